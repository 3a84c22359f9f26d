#include "gui/fltk/boardview.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>

#include "gui/core/board.h"
#include "gui/core/guistate.h"
#include "gui/fltk/fltkview.h"

// Background of the value texts: the light 3-D colour.
constexpr Fl_Color VALUE_BACKGROUND = 0xE3E3E300;

BoardView::BoardView(int x, int y, int w, int h) : Fl_Widget(x, y, w, h) {
  box(FL_NO_BOX);
  clear_visible_focus();
}

void BoardView::draw() {
  const BoardFrame& f = board_frame;
  if (f.width != w() || f.height != h() || f.rgb.empty()) {
    // Nothing rendered for this size yet.
    fl_rectf(x(), y(), w(), h(), BOARD_BACKGROUND.r, BOARD_BACKGROUND.g, BOARD_BACKGROUND.b);
    return;
  }
  fl_draw_image(f.rgb.data(), x(), y(), f.width, f.height, 3, 0);
  if (f.values.empty()) return;
  fl_font(UI_FONT, UI_TEXT_SIZE);
  const int height = fl_height(), descent = fl_descent();
  for (const BoardText& t : f.values) {
    const int width = static_cast<int>(fl_width(t.text.c_str()) + 0.5);
    fl_rectf(x() + t.x, y() + t.bottom - height, width, height, VALUE_BACKGROUND);
    fl_color(FL_BLACK);
    fl_draw(t.text.c_str(), x() + t.x, y() + t.bottom - descent);
  }
}

int BoardView::handle(int event) {
  const int ex = Fl::event_x() - x(), ey = Fl::event_y() - y();
  switch (event) {
    case FL_PUSH:
      View_FocusMain();
      if (Fl::event_button() == FL_LEFT_MOUSE)
        UI_BoardLeftDown(ex, ey);
      else if (Fl::event_button() == FL_RIGHT_MOUSE)
        UI_BoardRightDown(ex, ey);
      return 1;
    case FL_DRAG:
    case FL_MOVE:
      // The pointer's place is kept for the men typed in setup mode; a man
      // left held after a release off the board follows it.
      UI_BoardMouseMove(ex, ey);
      return 1;
    case FL_RELEASE:
      if (Fl::event_button() == FL_LEFT_MOUSE) UI_BoardLeftUp(ex, ey);
      return 1;
    case FL_ENTER:
    case FL_LEAVE:
      return 1;  // FL_MOVE events come to a widget that takes FL_ENTER
    default:
      return Fl_Widget::handle(event);
  }
}
