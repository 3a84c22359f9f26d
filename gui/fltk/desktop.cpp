// The view entries that reach the desktop: file choosers, the clipboard,
// the move sound and the help page.
#include <FL/Fl.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Help_Dialog.H>
#include <FL/Fl_Native_File_Chooser.H>
#include <FL/Fl_Widget.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "gui/core/cliptext.h"
#include "gui/core/seams.h"
#include "gui/core/view.h"
#include "gui/fltk/fltkview.h"
#include "gui/fltk/forms.h"
#include "platform/help.h"
#include "platform/process.h"
#include "platform/sound.h"

// ---- File choosers ----

static bool IsFolder(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The extension of a pattern such as "*.pgn" (".pgn"), or "".
static std::string PatternExtension(const char* pattern) {
  const char* dot = std::strrchr(pattern, '.');
  return dot && dot[1] && !std::strpbrk(dot, "*?[") ? dot : "";
}

// A name typed without an extension gets the pattern's, as the choosers of
// the Windows program did.
static std::string WithExtension(const std::string& path, const std::string& ext) {
  const size_t slash = path.find_last_of('/');
  const std::string base = path.substr(slash == std::string::npos ? 0 : slash + 1);
  if (ext.empty() || base.empty() || base.find('.') != std::string::npos) return path;
  return path + ext;
}

// The chooser's filter: the request's file kind, then every file. The kind's
// name loses its own "(*.pgn)", which the chooser adds right behind the
// name: the blank before it stays.
static std::string ChooserFilter(const GuiFileRequest* r) {
  std::string name = r->filter_name;
  const std::string shown = std::string("(") + r->pattern + ")";
  if (name.size() > shown.size() && name.compare(name.size() - shown.size(), shown.size(), shown) == 0)
    name.erase(name.size() - shown.size());
  return name + "\t" + r->pattern + "\nAll Files \t*";
}

static void ChooserRefusal(const GuiFileRequest* r, const std::string& path, const char* why) {
  gui_view.message_box((path + "\n" + why).c_str(), r->title, BOX_EXCLAMATION);
}

// Asks until the user chooses a file that the request can take or cancels:
// an open request needs a file that exists, a save request a name that is
// no folder (a new name is welcome: the shell appends to the file).
static bool AskForFile(const GuiFileRequest* r, std::string* path) {
  Fl_Native_File_Chooser chooser(r->save ? Fl_Native_File_Chooser::BROWSE_SAVE_FILE
                                         : Fl_Native_File_Chooser::BROWSE_FILE);
  chooser.title(r->title);
  const std::string filter = ChooserFilter(r);
  chooser.filter(filter.c_str());
  const char* folder = r->folder && r->folder[0] ? r->folder : ".";
  chooser.directory(folder);
  const std::string ext = PatternExtension(r->pattern);
  // Noted for the tests: what the chooser was given, and what it answered.
  std::string note = std::string("chooser ") + r->title + "|" + filter + "|" + folder + "|" + (r->save ? "save" : "open");
  for (char& c : note)
    if (c == '\n' || c == '\t') c = '|';
  UI_Trace('=', note);
  for (;;) {
    if (chooser.show() != 0 || !chooser.filename() || !chooser.filename()[0]) {
      UI_Trace('=', std::string("chooser ") + r->title + " cancelled");
      return false;
    }
    std::string chosen = chooser.filename();
    UI_Trace('=', std::string("chooser ") + r->title + " chose " + chosen);
    if (r->save) {
      chosen = WithExtension(chosen, ext);
      if (IsFolder(chosen)) {
        ChooserRefusal(r, chosen, "This is a folder. Choose a file.");
        continue;
      }
    } else {
      if (!plat::FileExists(chosen) && plat::FileExists(WithExtension(chosen, ext)))
        chosen = WithExtension(chosen, ext);
      if (!plat::FileExists(chosen)) {
        ChooserRefusal(r, chosen, "File not found.\nCheck the file name and try again.");
        continue;
      }
    }
    *path = chosen;
    return true;
  }
}

bool Forms_ChooseFile(const GuiFileRequest* request, std::string* path) {
  // The program's work files are named relative to the current folder: a
  // chooser must leave it where it was.
  const int here = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  const bool chosen = AskForFile(request, path);
  if (here >= 0) {
    if (fchdir(here) != 0) gui_view.message_box("The current folder was lost.", "Velmor", BOX_EXCLAMATION);
    close(here);
  }
  return chosen;
}

// ---- Clipboard ----

void Forms_ClipboardPut(const char* text) { Fl::copy(text, static_cast<int>(std::strlen(text)), 1); }

// Takes the clipboard's text when it comes: at once when this program owns
// the clipboard, later when another program must send it. The core checks
// then whether the paste may still happen.
class PasteReceiver : public Fl_Widget {
 public:
  PasteReceiver() : Fl_Widget(0, 0, 0, 0) {}
  void draw() override {}
  int handle(int event) override {
    if (event != FL_PASTE) return Fl_Widget::handle(event);
    const std::string text(Fl::event_text() ? Fl::event_text() : "",
                           static_cast<size_t>(std::max(0, Fl::event_length())));
    // Noted for the tests: a paste that brings nothing leaves no other trace.
    UI_Trace('=', "paste " + std::to_string(kind) + " " + std::to_string(text.size()));
    UI_PasteText(kind, text.c_str());
    return 1;
  }
  int kind = 0;
};

void Forms_ClipboardPaste(int kind) {
  static PasteReceiver* receiver = nullptr;
  if (!receiver) {
    Fl_Group::current(nullptr);
    receiver = new PasteReceiver;
  }
  receiver->kind = kind;
  Fl::paste(*receiver, 1);
}

// ---- Sound and help ----

void Forms_PlaySound(const char* path) { plat::PlaySoundFile(path); }

void Forms_OpenHelp(const char* path) {
  if (!plat::FileExists(path)) {
    gui_view.message_box((std::string("The help page is missing:\n") + path).c_str(), "Velmor", BOX_EXCLAMATION);
    return;
  }
  std::string why;
  if (plat::OpenDocument(path, &why)) return;
  // No desktop viewer: FLTK's own, whose window is ours once it has shown
  // (the viewer gives no other way to it).
  static Fl_Help_Dialog* viewer = nullptr;
  static Fl_Window* window = nullptr;
  if (!viewer) {
    Fl_Group::current(nullptr);
    viewer = new Fl_Help_Dialog;
  }
  viewer->load(path);
  if (window) {
    View_ShowAboveMain(window);
    return;
  }
  // The first time it opens beside the main window. It is made transient
  // for the main window before a window manager, held off meanwhile, can
  // take it on.
  int x, y;
  View_PlaceBesideMain(viewer->w(), viewer->h(), &x, &y);
  viewer->position(x, y);
  XGrabServer(fl_display);
  viewer->show();
  for (Fl_Window* w = Fl::first_window(); w; w = Fl::next_window(w))
    if (w->user_data() == viewer) window = w;
  if (window) View_KeepAboveMain(window);
  XUngrabServer(fl_display);
  XFlush(fl_display);
}
