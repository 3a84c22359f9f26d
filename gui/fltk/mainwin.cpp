#include "gui/fltk/mainwin.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Input_.H>
#include <FL/Fl_Text_Editor.H>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>

#include "gui/core/guistate.h"
#include "gui/core/keys.h"
#include "gui/core/places.h"
#include "gui/core/seams.h"
#include "gui/fltk/boardview.h"
#include "gui/fltk/fltkview.h"
#include "gui/fltk/menubar.h"
#include "gui/fltk/panes.h"

// The close box and File/Exit end the engine run; Escape, which FLTK sends
// to a window's callback too, does nothing here.
static void CloseCallback(Fl_Widget*, void*) {
  if (Fl::event() == FL_SHORTCUT && Fl::event_key() == FL_Escape) return;
  App_Close();
}

MainWindow::MainWindow(int x, int y, int w, int h) : Fl_Double_Window(x, y, w, h, "VELMOR") {
  menubar = new MenuBar(0, 0, w, MENU_H);
  // A black line under the menu bar.
  menu_line_ = new Fl_Box(FL_FLAT_BOX, 0, MENU_H, w, 1, nullptr);
  menu_line_->color(FL_BLACK);
  board = new BoardView(BOARD_MARGIN, MENU_H + BOARD_MARGIN, BoardWndWidth, BoardWndHeight);
  game = new GamePane(0, 0, 10, 10);
  annotation = new AnnotationPane(0, 0, 10, 10);
  search = new SearchPane(0, 0, w, SearchWndHeight);
  status = new StatusBar(0, 0, w, 10);
  end();
  resizable(nullptr);
  callback(CloseCallback);
  built_ = true;
  FitContents();
}

GuiMainMeasures MainWindow::Measures() const { return {MENU_H, status->h(), BOARD_MARGIN, PANE_GAP}; }

void MainWindow::MinimumSize(int* w, int* h) const { UI_MainWindowMinimum(Measures(), w, h); }

void MainWindow::Layout() {
  if (!built_) return;
  const int W = w(), H = h();
  menubar->resize(0, 0, W, MENU_H);
  menu_line_->resize(0, MENU_H, W, 1);
  const GuiMainLayout l = UI_MainWindowLayout(Measures(), W, H);
  for (const auto& [part, r] : {std::pair<Fl_Widget*, GuiRect>{board, l.board}, {game, l.game},
                                {annotation, l.annotation}, {search, l.search}, {status, l.status}})
    part->resize(r.x, r.y, r.w, r.h);
  TraceLayout();
  redraw();
}

// The places of the parts in the window, into the trace when they change
// (the tests click on the board and the game pane's buttons, and check that
// nothing overlaps).
void MainWindow::TraceLayout() {
  std::string line = "layout";
  const char* sep = " ";
  const struct {
    const char* name;
    const Fl_Widget* w;
  } parts[] = {{"board", board},          {"game", game},           {"annotation", annotation},
               {"search", search},        {"status", status},       {"rewind", game->buttons[0]},
               {"back", game->buttons[1]}, {"forward", game->buttons[2]}, {"fastforward", game->buttons[3]}};
  for (const auto& p : parts) {
    char text[96];
    std::snprintf(text, sizeof text, "%s%s %d %d %d %d", sep, p.name, p.w->x(), p.w->y(), p.w->w(), p.w->h());
    line += text;
    sep = "; ";
  }
  line += "; window " + std::to_string(w()) + " " + std::to_string(h());
  if (line == traced_layout_) return;
  traced_layout_ = line;
  UI_Trace('=', line);
}

void MainWindow::FitContents() {
  int mw, mh;
  MinimumSize(&mw, &mh);
  const int old_right = x() + w();
  if (w() < mw || h() < mh)
    size(std::max(w(), mw), std::max(h(), mh));  // lays out through resize()
  else
    Layout();
  if (x() + w() > old_right) View_MainWindowGrew(old_right, x() + w());
  // Set after the resize: FLTK fixes the range of a window without a
  // resizable part at each size the program gives it.
  size_range(mw, mh);
}

void MainWindow::resize(int x, int y, int w, int h) {
  Fl_Double_Window::resize(x, y, w, h);
  // A window manager keeps to the size range; without one (or with one that
  // does not) a window made too small grows back at once.
  if (built_) {
    int mw, mh;
    MinimumSize(&mw, &mh);
    if (w < mw || h < mh) {
      Fl_Double_Window::resize(x, y, std::max(w, mw), std::max(h, mh));
      size_range(mw, mh);
    }
  }
  Layout();
}

void MainWindow::show() {
  Fl_Double_Window::show();
  // FLTK raises a window clicked where no part takes the click.
  View_RaiseToolWindows();
}

// True when the keyboard focus is in a text field, which keeps its keys.
static bool FocusInText() {
  Fl_Widget* f = Fl::focus();
  return f && (dynamic_cast<Fl_Input_*>(f) || dynamic_cast<Fl_Text_Editor*>(f));
}

int MainWindow::handle(int event) {
  switch (event) {
    case FL_FOCUS:
    case FL_UNFOCUS:
      // The window itself takes the keyboard; a pane's field takes it only
      // when clicked.
      return 1;
    case FL_KEYBOARD:
      if (FocusInText()) return Fl_Double_Window::handle(event);
      return HandleKey();
    case FL_SHORTCUT:
      // The menu's keys first: a scroll bar (the game list's) would take
      // PgUp and PgDn as its own.
      return menubar->handle(event) || Fl_Double_Window::handle(event);
    default:
      return Fl_Double_Window::handle(event);
  }
}

int MainWindow::HandleKey() {
  const int key = Fl::event_key();
  // Escape never closes the main window.
  if (key == FL_Escape) return 1;
  if (key == FL_Enter || key == FL_KP_Enter) {
    UI_KeyChar(KEY_ENTER);
    return 1;
  }
  if (key == FL_BackSpace) {
    UI_KeyChar(KEY_BACKSPACE);
    return 1;
  }
  // Keys with a modifier, and keys that type nothing (PgUp, PgDn: the menu's
  // shortcuts), go on to the shortcuts.
  if (Fl::event_state() & (FL_CTRL | FL_ALT | FL_META) || Fl::event_length() != 1) return 0;
  const int c = static_cast<unsigned char>(Fl::event_text()[0]);
  if (c < ' ') return 0;
  // A man typed in setup mode goes where the pointer is at the key. FLTK
  // hands on a pointer motion only after the other events read with it, so
  // the board may not have heard of a motion that came just before the key.
  if (Fl::event_inside(board)) {
    cursx = Fl::event_x() - board->x();
    cursy = Fl::event_y() - board->y();
  }
  UI_KeyChar(c);
  return 1;
}
