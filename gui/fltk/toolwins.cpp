#include "gui/fltk/toolwins.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Hold_Browser.H>
#include <FL/Fl_Return_Button.H>
#include <FL/fl_draw.H>

#include <string>

#include "gui/core/commands.h"
#include "gui/core/gamepane.h"
#include "gui/core/guistate.h"
#include "gui/core/seams.h"
#include "gui/fltk/fltkview.h"
#include "gui/fltk/panes.h"

constexpr int BOOK_W = 170;
constexpr int BOOK_H = 220;
// The evaluation window: a label column, White's and Black's columns.
constexpr int EVAL_LABEL_W = 80;
constexpr int EVAL_VALUE_W = 60;
constexpr int EVAL_MARGIN = 8;

static_assert(INFO_FIELDS == 15, "one box per field of the info reply");

// Escape does nothing in a tool window: it reaches the window's callback as
// its close box does.
static bool EscapePressed() { return Fl::event() == FL_SHORTCUT && Fl::event_key() == FL_Escape; }

// The close box hides the book window (its setting stays).
static void HideCallback(Fl_Widget* w, void*) {
  if (EscapePressed()) return;
  w->hide();
  View_FocusMain();
}

static void BookListCallback(Fl_Widget* w, void*) {
  ListBox* list = static_cast<ListBox*>(w);
  if (!Fl::event_clicks() || list->value() <= 0) return;
  Fl::event_clicks(0);
  const char* text = list->text(list->value());
  if (text) UI_BookMovePick(text);
  View_FocusMain();
}

BookWindow::BookWindow(int x, int y) : Fl_Double_Window(x, y, BOOK_W, BOOK_H, "Opening Moves") {
  list = new ListBox(4, 4, BOOK_W - 8, BOOK_H - 8);
  list->callback(BookListCallback);
  // The note lies over the list, in its place, and grows with it.
  note = new TextBox(FL_DOWN_BOX, 4, 4, BOOK_W - 8, BOOK_H - 8, FL_ALIGN_TOP_LEFT | FL_ALIGN_WRAP);
  note->color(FL_BACKGROUND2_COLOR);
  note->hide();
  end();
  resizable(list);
  set_non_modal();
  callback(HideCallback);
  BookWndWidth = w();
  BookWndHeight = h();
}

void BookWindow::SetList(const char* const* lines, int count) { list->SetLines(lines, count); }

void BookWindow::SetNote(const char* text) {
  if (note->Text() == text && note->visible() == (*text != 0)) return;
  note->Text(text);
  if (*text) {
    list->hide();
    note->show();
    UI_Trace('=', std::string("book note ") + text);
  } else {
    note->hide();
    list->show();
  }
}

// The evaluation window's OK and its close box close it as the View menu
// does: its setting goes off with it.
static void EvalCloseCallback(Fl_Widget*, void*) {
  if (EscapePressed()) return;
  UI_EvalWindowClosed();
  View_FocusMain();
}

static int RowHeight() { return fl_height(UI_FONT, UI_TEXT_SIZE) + 6; }

EvalWindow::EvalWindow(int x, int y)
    : Fl_Double_Window(x, y, 2 * EVAL_MARGIN + EVAL_LABEL_W + 2 * EVAL_VALUE_W,
                       2 * EVAL_MARGIN + (EVAL_ROWS + 1) * RowHeight() + 2 * RowHeight(), "Evaluation") {
  const int rh = RowHeight();
  const int xw = EVAL_MARGIN + EVAL_LABEL_W, xb = xw + EVAL_VALUE_W;
  int y0 = EVAL_MARGIN;
  (new TextBox(FL_FLAT_BOX, xw, y0, EVAL_VALUE_W, rh, FL_ALIGN_RIGHT))->Text("White");
  (new TextBox(FL_FLAT_BOX, xb, y0, EVAL_VALUE_W, rh, FL_ALIGN_RIGHT))->Text("Black");
  for (int row = 0; row < EVAL_ROWS; row++) {
    const int ry = y0 + (row + 1) * rh;
    (new TextBox(FL_FLAT_BOX, EVAL_MARGIN, ry, EVAL_LABEL_W, rh))->Text(EVAL_ROW_LABELS[row]);
    if (row < EVAL_ROWS - 1) {
      // Fields 1 and 2 (material) in the first row, and so on.
      fields_[1 + 2 * row] = new TextBox(FL_FLAT_BOX, xw, ry, EVAL_VALUE_W, rh, FL_ALIGN_RIGHT);
      fields_[2 + 2 * row] = new TextBox(FL_FLAT_BOX, xb, ry, EVAL_VALUE_W, rh, FL_ALIGN_RIGHT);
    } else {
      fields_[0] = new TextBox(FL_FLAT_BOX, xw, ry, EVAL_VALUE_W, rh, FL_ALIGN_RIGHT);
    }
  }
  const int bw = 70;
  Fl_Return_Button* ok = new Fl_Return_Button((w() - bw) / 2, h() - EVAL_MARGIN - rh - 4, bw, rh + 4, "OK");
  ok->labelsize(UI_TEXT_SIZE);
  ok->callback(EvalCloseCallback);
  end();
  set_non_modal();
  callback(EvalCloseCallback);
  EvalWndWidth = w();
  EvalWndHeight = h();
}

void EvalWindow::SetFields(const char* const* values) {
  // What the window shows, for the tests, when it changes: the values in
  // the order of the reply.
  std::string shown = "eval";
  bool changed = false;
  for (int n = 0; n < INFO_FIELDS; n++) {
    shown += std::string(n ? "|" : " ") + values[n];
    changed = changed || fields_[n]->Text() != values[n];
  }
  if (changed) UI_Trace('=', shown);
  for (int n = 0; n < INFO_FIELDS; n++) fields_[n]->Text(values[n]);
}
