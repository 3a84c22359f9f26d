// The menu bar, built from the core's menu model. FLTK sends no notice
// before a menu opens: the bar works out the greying and the checks itself
// when it is pressed and before it runs an item by its shortcut key (an item
// greyed then does not run).
#pragma once
#include <FL/Fl_Menu_Bar.H>

#include <vector>

class MenuBar : public Fl_Menu_Bar {
 public:
  MenuBar(int x, int y, int w, int h);
  // Builds the items of the menu bar in use (the main menu, or the setup
  // menu while a position is set up) anew.
  void Build();
  int handle(int event) override;

 private:
  // Greying and check marks of every item from the core's menu state.
  void Refresh();
  // Runs the item whose shortcut the key being pressed is; 1 when the key
  // is one.
  int Shortcut();
  void TraceLayout();
  std::vector<Fl_Menu_Item> items_;
  std::vector<int> keys_;  // shortcut key of each item, 0 none
};
