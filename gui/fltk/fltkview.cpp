#include "gui/fltk/fltkview.h"

#include <FL/Fl.H>
#include <FL/fl_ask.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <string>

#include "gui/core/board.h"
#include "gui/core/guistate.h"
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
  if (!w->shown()) {
    if (!tool_shown[which]) {
      int sx, sy, sw, sh;
      Fl::screen_work_area(sx, sy, sw, sh, main_window->x(), main_window->y());
      // (Made with a place, the window keeps FLTK's mark that its place is
      // the program's: a window manager puts it there.)
      w->position(std::max(sx, std::min(x, sx + sw - w->w())), std::max(sy, std::min(y, sy + sh - w->h())));
    }
    // FLTK makes a window it shows transient for its first window.
    if (main_window->shown()) Fl::first_window(main_window);
  }
  w->show();
  tool_shown[which] = true;
}

void View_MainWindowGrew(int old_right, int new_right) {
  for (Fl_Window* w : {static_cast<Fl_Window*>(book_window), static_cast<Fl_Window*>(eval_window)}) {
    if (!w || !w->shown() || w->x() < old_right || w->x() >= new_right + TOOL_FOLLOW_GAP) continue;
    int sx, sy, sw, sh;
    Fl::screen_work_area(sx, sy, sw, sh, main_window->x(), main_window->y());
    w->position(std::max(sx, std::min(w->x() + new_right - old_right, sx + sw - w->w())), w->y());
  }
}

void View_RaiseToolWindows() {
  for (Fl_Window* w : {static_cast<Fl_Window*>(book_window), static_cast<Fl_Window*>(eval_window)})
    if (w && w->shown()) w->show();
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

// The places and sizes of the settings file onto the screen (none of the
// windows shows yet): the panes get the room of a main window that fills
// the screen, less the board left of them and the menu bar, the search pane
// and the status bar above and below them.
static void FitToScreen() {
  GuiRect screen;
  Fl::screen_work_area(screen.x, screen.y, screen.w, screen.h, prefs.MainWindowX, prefs.MainWindowY);
  const int left = BOARD_MARGIN + BoardWndWidth + PANE_GAP;
  const GuiRect panes = {left, 0, screen.w - BOARD_MARGIN - left,
                         screen.h - MENU_H - PANE_GAP - SearchWndHeight - main_window->status->h()};
  UI_FitWindowsToScreen(screen, panes);
  main_window->resize(prefs.MainWindowX, prefs.MainWindowY, prefs.MainWindowWidth, prefs.MainWindowHeight);
  main_window->FitContents();
  book_window->position(prefs.BookWindowX, prefs.BookWindowY);
  eval_window->position(prefs.EvalWindowX, prefs.EvalWindowY);
}

void View_Create() {
  FL_NORMAL_SIZE = UI_TEXT_SIZE;
  fl_close = "OK";
  MeasureFont();
  Panes_Measure();
  main_window = new MainWindow(prefs.MainWindowX, prefs.MainWindowY, prefs.MainWindowWidth, prefs.MainWindowHeight);
  book_window = new BookWindow(prefs.BookWindowX, prefs.BookWindowY);
  eval_window = new EvalWindow(prefs.EvalWindowX, prefs.EvalWindowY);
  FitToScreen();
  UI_SetView(&FLTK_VIEW);
  UI_BoardLayout();
}
