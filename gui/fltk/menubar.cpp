#include "gui/fltk/menubar.h"

#include "gui/core/menuids.h"
#include "gui/fltk/fltkview.h"

static void ExitCallback(Fl_Widget*, void*) { App_Close(); }

MenuBar::MenuBar(int x, int y, int w, int h) : Fl_Menu_Bar(x, y, w, h) {
  textfont(UI_FONT);
  textsize(UI_TEXT_SIZE);
  Build();
}

void MenuBar::Build() {
  items_.clear();
  items_.push_back({"File", 0, nullptr, nullptr, FL_SUBMENU, 0, 0, 0, 0});
  items_.push_back({"Exit", 0, ExitCallback, nullptr, 0, 0, 0, 0, 0});
  items_.push_back({nullptr, 0, nullptr, nullptr, 0, 0, 0, 0, 0});
  items_.push_back({nullptr, 0, nullptr, nullptr, 0, 0, 0, 0, 0});
  menu(items_.data());
  redraw();
}
