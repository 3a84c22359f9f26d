// The board window: shows the core's frame of the board and its value
// texts, and hands the mouse to the core's drag and drop.
#pragma once
#include <FL/Fl_Widget.H>

#include <cstdint>
#include <vector>

#include "gui/core/board_render.h"

class BoardView : public Fl_Widget {
 public:
  BoardView(int x, int y, int w, int h);
  void draw() override;
  int handle(int event) override;
  // The core drew a new frame of the present size: the part of the window
  // that changed is drawn again (a step of a drag or of the slide touches a
  // few squares, not the whole board).
  void FrameChanged();

 private:
  // The frame the last change was worked out against.
  std::vector<uint8_t> last_rgb_;
  int last_width_ = 0;
  int last_height_ = 0;
  std::vector<BoardText> last_values_;
};
