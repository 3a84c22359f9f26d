#include "gui/fltk/boardview.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <cstring>

#include "gui/core/board.h"
#include "gui/core/guistate.h"
#include "gui/fltk/fltkview.h"

// Background of the value texts: the light 3-D colour.
constexpr Fl_Color VALUE_BACKGROUND = 0xE3E3E300;

BoardView::BoardView(int x, int y, int w, int h) : Fl_Widget(x, y, w, h) {
  box(FL_NO_BOX);
  clear_visible_focus();
}

// Only the part inside the clip is drawn: all of the window after redraw(),
// the changed part after FrameChanged().
void BoardView::draw() {
  const BoardFrame& f = board_frame;
  if (f.width != w() || f.height != h() || f.rgb.empty()) {
    // Nothing rendered for this size yet.
    fl_rectf(x(), y(), w(), h(), BOARD_BACKGROUND.r, BOARD_BACKGROUND.g, BOARD_BACKGROUND.b);
    return;
  }
  int X, Y, W, H;
  fl_clip_box(x(), y(), w(), h(), X, Y, W, H);
  if (W <= 0 || H <= 0) return;
  const size_t row = static_cast<size_t>(f.width) * 3;
  const uint8_t* first = f.rgb.data() + static_cast<size_t>(Y - y()) * row + static_cast<size_t>(X - x()) * 3;
  fl_draw_image(first, X, Y, W, H, 3, static_cast<int>(row));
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

static bool SameTexts(const std::vector<BoardText>& a, const std::vector<BoardText>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); i++)
    if (a[i].x != b[i].x || a[i].bottom != b[i].bottom || a[i].text != b[i].text) return false;
  return true;
}

void BoardView::FrameChanged() {
  const BoardFrame& f = board_frame;
  const bool whole = f.width != last_width_ || f.height != last_height_ || f.rgb.size() != last_rgb_.size() ||
                     !SameTexts(f.values, last_values_);
  // The box around the pixels that differ from the last frame.
  int left = f.width, top = f.height, right = -1, bottom = -1;
  if (!whole) {
    const size_t row = static_cast<size_t>(f.width) * 3;
    for (int yy = 0; yy < f.height; yy++) {
      const uint8_t* a = f.rgb.data() + static_cast<size_t>(yy) * row;
      const uint8_t* b = last_rgb_.data() + static_cast<size_t>(yy) * row;
      if (std::memcmp(a, b, row) == 0) continue;
      int l = 0, r = f.width - 1;
      while (std::memcmp(a + 3 * l, b + 3 * l, 3) == 0) l++;
      while (std::memcmp(a + 3 * r, b + 3 * r, 3) == 0) r--;
      left = std::min(left, l);
      right = std::max(right, r);
      top = std::min(top, yy);
      bottom = yy;
    }
  }
  last_rgb_ = f.rgb;
  last_width_ = f.width;
  last_height_ = f.height;
  last_values_ = f.values;
  if (whole)
    redraw();
  else if (bottom >= 0)
    damage(FL_DAMAGE_USER1, x() + left, y() + top, right - left + 1, bottom - top + 1);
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
