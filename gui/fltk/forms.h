// The view entries that open modal forms or reach the desktop: the dialogs
// of the core's dialog records (gui/core/dialogs.h), the file choosers, the
// clipboard, sound and the help page. The view table takes them from here.
#pragma once
#include <string>

struct GuiFileRequest;

int Forms_RunDialog(int dialog, void* record);
bool Forms_ChooseFile(const GuiFileRequest* request, std::string* path);
void Forms_ClipboardPut(const char* text);
void Forms_ClipboardPaste(int kind);
void Forms_PlaySound(const char* path);
void Forms_OpenHelp(const char* path);
