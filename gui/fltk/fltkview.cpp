#include "gui/fltk/fltkview.h"

#include <FL/Fl.H>
#include <FL/fl_ask.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "gui/core/board.h"
#include "gui/core/guistate.h"
#include "gui/core/places.h"
#include "gui/core/seams.h"
#include "gui/core/settings.h"
#include "gui/core/view.h"
#include "gui/fltk/boardview.h"
#include "gui/fltk/forms.h"
#include "gui/fltk/mainwin.h"
#include "gui/fltk/menubar.h"
#include "gui/fltk/msgbox.h"
#include "gui/fltk/panes.h"
#include "gui/fltk/toolwins.h"
#include "gui/fltk/wmframe.h"
#include "platform/clock.h"

MainWindow* main_window = nullptr;
BookWindow* book_window = nullptr;
EvalWindow* eval_window = nullptr;

void View_FocusMain() {
  if (main_window) Fl::focus(main_window);
}

// ---- The view table ----

static void BoardChanged() {
  BoardView* b = main_window->board;
  if (board_frame.width != b->w() || board_frame.height != b->h()) main_window->FitContents();
  b->FrameChanged();
}

// One step of the slide: the frame goes to the screen now; no event is
// handled while it waits.
static void BoardFlushSleep(int ms) {
  Fl::flush();
  plat::SleepMs(ms);
}

static void SetTitle(const char* text) { main_window->copy_label(text); }
static void SetStatus(int part, const char* text) { main_window->status->Set(part, text); }
static void SetSearchPane(const char* score, const char* pv) { main_window->search->Set(score, pv); }

static void SetGameList(const char* const* lines, int count, int selected) {
  main_window->game->SetList(lines, count, selected);
}

static void SetClocks(const char* white, const char* black) { main_window->game->SetClocks(white, black); }
static void SetBookList(const char* const* lines, int count) { book_window->SetList(lines, count); }
static void SetBookNote(const char* text) { book_window->SetNote(text); }
static void SetEvalFields(const char* const* values) { eval_window->SetFields(values); }
static void SetOpening(const char* name) { main_window->game->SetOpening(name); }
static void AnnotationGet(std::string* text) { main_window->annotation->GetText(text); }
static void AnnotationSet(const char* text) { main_window->annotation->SetText(text); }

// A message box over the window it belongs to: the dialog in front, else
// the main window. It is also noted in the trace (one line: the text's line
// ends as "\n"), where the tests read what it says.
static void MessageBox(const char* text, const char* title, int icon) {
  std::string note = std::string("message ") + title + ": ";
  for (const char* p = text; *p; p++) note += *p == '\n' ? std::string("\\n") : std::string(1, *p);
  UI_Trace('=', note);
  Fl_Window* owner = Fl::modal() && Fl::modal()->shown() ? Fl::modal() : main_window;
  MsgBox_Run(owner, text, title, icon);
}

static Fl_Window* ToolWindow(int which) {
  if (which == WIN_BOOK) return book_window;
  if (which == WIN_EVAL) return eval_window;
  return nullptr;
}

// The frame a window manager puts around each window: none without one,
// the one it tells once the main window is in it, else room for one.
static GuiFrame window_frame = NO_FRAME;

// The room for the client areas of windows on the main window's screen.
static GuiRect WindowRoom() {
  GuiRect r;
  Fl::screen_work_area(r.x, r.y, r.w, r.h, main_window->x(), main_window->y());
  return UI_ClientRoom(r, window_frame);
}

// A tool window whose left edge lies this close right of the main window
// counts as beside it.
constexpr int TOOL_FOLLOW_GAP = 40;

// A tool window shown in this run has a place of its own, which it keeps
// when it is hidden and shown again.
static bool tool_shown[WIN_EVAL + 1];

// A tool window is shown at the place given the first time, wholly on the
// screen of the main window, and transient for the main window (above it).
static void ShowToolWindow(int which, int show, int x, int y) {
  Fl_Window* w = ToolWindow(which);
  if (!w) return;
  if (!show) {
    w->hide();
    return;
  }
  if (!w->shown() && !tool_shown[which]) {
    UI_KeepInRoom(WindowRoom(), w->w(), w->h(), &x, &y);
    // (Made with a place, the window keeps FLTK's mark that its place is
    // the program's: a window manager puts it there.)
    w->position(x, y);
  }
  View_ShowAboveMain(w);
  tool_shown[which] = true;
}

// The help window (FLTK's viewer), once it has shown: it stays above the
// main window and follows it as the tool windows do.
static Fl_Window* help_window = nullptr;

// The windows kept above the main window.
static std::vector<Fl_Window*> AboveMain() {
  std::vector<Fl_Window*> all;
  for (Fl_Window* w : {static_cast<Fl_Window*>(book_window), static_cast<Fl_Window*>(eval_window), help_window})
    if (w) all.push_back(w);
  return all;
}

void View_PlaceBesideMain(int w, int h, int* x, int* y) {
  UI_PlaceBeside({main_window->x(), main_window->y(), main_window->w(), main_window->h()}, w, h, WindowRoom(), x, y);
}

void View_KeepAboveMain(Fl_Window* w) {
  help_window = w;
  // From now on FLTK makes it transient whenever it shows it (as it does
  // the tool windows): it is non-modal.
  w->set_non_modal();
  if (w->shown() && main_window->shown()) XSetTransientForHint(fl_display, fl_xid(w), fl_xid(main_window));
}

void View_ShowAboveMain(Fl_Window* w) {
  // FLTK makes a window it shows transient for its first window.
  if (!w->shown() && main_window->shown()) Fl::first_window(main_window);
  w->show();
}

void View_MainWindowGrew(int old_right, int new_right) {
  for (Fl_Window* w : AboveMain()) {
    if (!w->shown() || w->x() < old_right || w->x() >= new_right + TOOL_FOLLOW_GAP) continue;
    int x = w->x() + new_right - old_right, y = w->y();
    UI_KeepInRoom(WindowRoom(), w->w(), w->h(), &x, &y);
    w->position(x, w->y());
  }
}

void View_RaiseToolWindows() {
  for (Fl_Window* w : AboveMain())
    if (w->shown()) w->show();
}

// The main window's place, and a tool window's once it has been shown.
static bool WindowRect(int which, int* x, int* y, int* w, int* h) {
  Fl_Window* win = which == WIN_MAIN ? main_window : ToolWindow(which);
  if (!win) return false;
  if (win != main_window && !tool_shown[which]) return false;
  *x = win->x();
  *y = win->y();
  *w = win->w();
  *h = win->h();
  return true;
}

static void MenuChanged() { main_window->menubar->Build(); }
static void Pump() { Fl::check(); }

static const GuiView FLTK_VIEW = {
    BoardChanged,  BoardFlushSleep, SetTitle,        SetStatus,        SetSearchPane,
    SetGameList,   SetClocks,       SetBookList,     SetEvalFields,    SetOpening,
    AnnotationGet, AnnotationSet,   MessageBox,      Forms_RunDialog,  Forms_ChooseFile,
    Forms_ClipboardPut, Forms_ClipboardPaste, Forms_PlaySound, Forms_OpenHelp,
    ShowToolWindow, WindowRect,     MenuChanged,     Pump,            SetBookNote,
};

// Text height and average character width of the panes' font.
static void MeasureFont() {
  fl_font(UI_FONT, UI_TEXT_SIZE);
  txth = fl_height();
  static const char ALPHABET[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
  txtw = static_cast<int>(fl_width(ALPHABET) / (sizeof ALPHABET - 1) + 0.5);
}

// The places and sizes of the settings file, and their values as read: they
// are fitted again when the window manager tells its frame.
static int tGUIPREFS::*const PLACES[] = {
    &tGUIPREFS::MainWindowX,      &tGUIPREFS::MainWindowY,         &tGUIPREFS::MainWindowWidth,
    &tGUIPREFS::MainWindowHeight, &tGUIPREFS::GameWindowX,         &tGUIPREFS::GameWindowY,
    &tGUIPREFS::GameWindowWidth,  &tGUIPREFS::GameWindowHeight,    &tGUIPREFS::AnnotateWindowX,
    &tGUIPREFS::AnnotateWindowY,  &tGUIPREFS::AnnotateWindowWidth, &tGUIPREFS::AnnotateWindowHeight,
    &tGUIPREFS::BookWindowX,      &tGUIPREFS::BookWindowY,         &tGUIPREFS::EvalWindowX,
    &tGUIPREFS::EvalWindowY,
};
static int read_places[std::size(PLACES)];

// The places and sizes of the settings file onto the screen, each window's
// frame (window_frame) included, while no tool window shows yet.
static void FitToScreen() {
  GuiRect screen;
  Fl::screen_work_area(screen.x, screen.y, screen.w, screen.h, prefs.MainWindowX, prefs.MainWindowY);
  UI_FitWindowsToWorkArea(screen, window_frame, main_window->Measures());
  main_window->resize(prefs.MainWindowX, prefs.MainWindowY, prefs.MainWindowWidth, prefs.MainWindowHeight);
  main_window->FitContents();
  book_window->position(prefs.BookWindowX, prefs.BookWindowY);
  eval_window->position(prefs.EvalWindowX, prefs.EvalWindowY);
}

// How long the window manager may take to put the main window in a frame.
constexpr int64_t FRAME_WAIT_MS = 1000;

void View_FitFrame() {
  if (!Wm_Running()) {
    UI_Trace('=', "frame none");
    return;
  }
  GuiFrame f;
  bool told = false;
  const int64_t deadline = plat::NowMs() + FRAME_WAIT_MS;
  while (main_window->shown() && !(told = Wm_FrameOf(main_window, &f)) && plat::NowMs() < deadline) Fl::wait(0.02);
  if (!told) f = window_frame;
  const GuiFrame& w = window_frame;
  if (told && main_window->shown() &&
      (f.left != w.left || f.top != w.top || f.right != w.right || f.bottom != w.bottom)) {
    // Fitted again from the places read, with the frame that is there.
    window_frame = f;
    for (size_t i = 0; i < std::size(PLACES); i++) prefs.*PLACES[i] = read_places[i];
    FitToScreen();
    Fl::flush();
  }
  // Told once the main window has its place for good.
  UI_Trace('=', std::string("frame ") + (told ? "told " : "assumed ") + std::to_string(f.left) + " " +
                    std::to_string(f.top) + " " + std::to_string(f.right) + " " + std::to_string(f.bottom));
}

void View_Create() {
  FL_NORMAL_SIZE = UI_TEXT_SIZE;
  fl_close = "OK";
  MeasureFont();
  Panes_Measure();
  main_window = new MainWindow(prefs.MainWindowX, prefs.MainWindowY, prefs.MainWindowWidth, prefs.MainWindowHeight);
  book_window = new BookWindow(prefs.BookWindowX, prefs.BookWindowY);
  eval_window = new EvalWindow(prefs.EvalWindowX, prefs.EvalWindowY);
  // Under a window manager room is left for a frame until it tells its own.
  window_frame = Wm_Running() ? ASSUMED_FRAME : NO_FRAME;
  for (size_t i = 0; i < std::size(PLACES); i++) read_places[i] = prefs.*PLACES[i];
  FitToScreen();
  UI_SetView(&FLTK_VIEW);
  UI_BoardLayout();
}
