// The menu bar, built from the core's menu model.
#pragma once
#include <FL/Fl_Menu_Bar.H>

#include <vector>

class MenuBar : public Fl_Menu_Bar {
 public:
  MenuBar(int x, int y, int w, int h);
  // Builds the items of the menu bar in use anew.
  void Build();

 private:
  void TraceLayout();
  std::vector<Fl_Menu_Item> items_;
};
