#include "gui/fltk/menubar.h"

#include <string>

#include "gui/core/menuids.h"
#include "gui/core/seams.h"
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
  TraceLayout();
}

// The places of the menu titles as the bar draws them (6 pixels in, each
// title as wide as its text and 16 pixels), for the trace.
void MenuBar::TraceLayout() {
  std::string line = "layout menubar " + std::to_string(h());
  int x = 6;
  const char* sep = " ";
  for (const Fl_Menu_Item* m = menu(); m && m->text; m = m->next()) {
    const int w = m->measure(nullptr, this) + 16;
    line += sep + std::string(m->text) + " " + std::to_string(x) + " " + std::to_string(w);
    sep = "|";
    x += w;
  }
  UI_Trace('=', line);
}
