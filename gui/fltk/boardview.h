// The board window: shows the core's frame of the board and its value
// texts, and hands the mouse to the core's drag and drop.
#pragma once
#include <FL/Fl_Widget.H>

class BoardView : public Fl_Widget {
 public:
  BoardView(int x, int y, int w, int h);
  void draw() override;
  int handle(int event) override;
};
