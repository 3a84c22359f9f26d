#include "gui/fltk/msgbox.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Return_Button.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <string>

#include "gui/core/view.h"
#include "gui/fltk/fltkview.h"

// Margins and gaps of the box, its icon, the width at which the text's
// lines wrap, and the smallest box. Its button is a dialog's (BUTTON_W by
// BUTTON_H).
constexpr int BOX_MARGIN = 12;
constexpr int ICON_SIZE = 40;
constexpr int ICON_FONT_SIZE = 34;
constexpr int TEXT_WRAP_W = 460;
constexpr int BOX_MIN_W = 260;

// The message, drawn as it is (no "@" symbols), its lines wrapped at blanks.
class MessageText : public Fl_Widget {
 public:
  MessageText(int x, int y, int w, int h, const char* text) : Fl_Widget(x, y, w, h), text_(text) {}
  void draw() override {
    fl_font(UI_FONT, UI_TEXT_SIZE);
    fl_color(FL_FOREGROUND_COLOR);
    fl_draw(text_.c_str(), x(), y(), w(), h(), FL_ALIGN_TOP_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_WRAP, nullptr, 0);
  }

 private:
  std::string text_;
};

static void CloseBox(Fl_Widget* w, void*) {
  Fl_Window* win = w->as_window() ? w->as_window() : w->window();
  win->hide();
}

// Places a window that is not shown yet centred over owner, wholly on the
// screen that holds owner's middle, and makes owner FLTK's first window: a
// window FLTK shows next is made transient for it, so that a window manager
// keeps it above owner. The window must have been made with a place
// (FLTK's X, Y, W, H constructor), so that a window manager keeps to it.
static void PlaceOver(Fl_Window* window, Fl_Window* owner) {
  int x, y, sx, sy, sw, sh;
  if (owner && owner->shown()) {
    x = owner->x() + (owner->w() - window->w()) / 2;
    y = owner->y() + (owner->h() - window->h()) / 2;
    Fl::screen_work_area(sx, sy, sw, sh, owner->x() + owner->w() / 2, owner->y() + owner->h() / 2);
  } else {
    Fl::screen_work_area(sx, sy, sw, sh, 0, 0);
    x = sx + (sw - window->w()) / 2;
    y = sy + (sh - window->h()) / 2;
  }
  x = std::max(sx, std::min(x, sx + sw - window->w()));
  y = std::max(sy, std::min(y, sy + sh - window->h()));
  window->position(x, y);
  if (owner && owner->shown()) Fl::first_window(owner);
}

void MsgBox_Run(Fl_Window* owner, const char* text, const char* title, int icon) {
  fl_font(UI_FONT, UI_TEXT_SIZE);
  int tw = TEXT_WRAP_W, th = 0;
  fl_measure(text, tw, th, 0);
  const int text_x = BOX_MARGIN + ICON_SIZE + BOX_MARGIN;
  const int text_h = std::max(th, ICON_SIZE);
  const int W = std::max(text_x + tw + BOX_MARGIN, BOX_MIN_W);
  const int H = BOX_MARGIN + text_h + BOX_MARGIN + BUTTON_H + BOX_MARGIN;

  Fl_Group::current(nullptr);
  // Made with a place: FLTK then tells a window manager that the place is
  // the program's.
  Fl_Double_Window box(0, 0, W, H);
  box.copy_label(title);
  // The window deletes its parts.
  Fl_Box* mark = new Fl_Box(FL_THIN_UP_BOX, BOX_MARGIN, BOX_MARGIN, ICON_SIZE, ICON_SIZE,
                            icon == BOX_EXCLAMATION ? "!" : "i");
  mark->labelfont(FL_TIMES_BOLD);
  mark->labelsize(ICON_FONT_SIZE);
  mark->color(FL_WHITE);
  mark->labelcolor(FL_BLUE);
  new MessageText(text_x, BOX_MARGIN, W - text_x - BOX_MARGIN, text_h, text);
  Fl_Return_Button* ok =
      new Fl_Return_Button(W - BOX_MARGIN - BUTTON_W, H - BOX_MARGIN - BUTTON_H, BUTTON_W, BUTTON_H, "OK");
  ok->labelsize(UI_TEXT_SIZE);
  ok->callback(CloseBox);
  box.end();
  box.callback(CloseBox);  // the close box and Escape
  box.set_modal();
  PlaceOver(&box, owner);
  box.show();
  ok->take_focus();
  while (box.shown()) Fl::wait();
}
