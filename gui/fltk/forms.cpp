#include "gui/fltk/forms.h"

#include <string>

#include "gui/core/seams.h"
#include "gui/core/view.h"

// No forms yet: every dialog answers as a user who closes it at once, so
// the core keeps its preset choices (the promotion takes a queen).
int Forms_RunDialog(int dialog, void*) {
  UI_Trace('=', "dialog " + std::to_string(dialog) + " (no form)");
  return 0;
}

bool Forms_ChooseFile(const GuiFileRequest*, std::string*) { return false; }
void Forms_ClipboardPut(const char*) {}
void Forms_ClipboardPaste(int) {}
void Forms_PlaySound(const char*) {}
void Forms_OpenHelp(const char*) {}
