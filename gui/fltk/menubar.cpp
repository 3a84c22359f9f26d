#include "gui/fltk/menubar.h"

#include <FL/Fl.H>

#include <cstdint>
#include <string>

#include "gui/core/menus.h"
#include "gui/core/seams.h"
#include "gui/fltk/fltkview.h"

static int ItemId(const Fl_Menu_Item& item) {
  return static_cast<int>(reinterpret_cast<intptr_t>(item.user_data()));
}

static void ItemCallback(Fl_Widget*, void* id) { UI_MenuCommand(static_cast<int>(reinterpret_cast<intptr_t>(id))); }

static int ShortcutOf(int key) {
  if (key == MENU_KEY_PAGE_UP) return FL_Page_Up;
  if (key == MENU_KEY_PAGE_DOWN) return FL_Page_Down;
  return 0;
}

MenuBar::MenuBar(int x, int y, int w, int h) : Fl_Menu_Bar(x, y, w, h) {
  textfont(UI_FONT);
  textsize(UI_TEXT_SIZE);
  Build();
}

void MenuBar::Build() {
  int count;
  const GuiMenuItem* model = UI_MenuBar(&count);
  items_.assign(static_cast<size_t>(count), Fl_Menu_Item());
  keys_.assign(static_cast<size_t>(count), 0);
  for (int i = 0; i < count; i++) {
    const GuiMenuItem& m = model[i];
    Fl_Menu_Item& it = items_[static_cast<size_t>(i)];
    it = Fl_Menu_Item{};
    // A MENU_END stays the null item that ends a popup (or the bar).
    if (m.kind == MENU_END) continue;
    it.text = m.text;
    if (m.kind == MENU_POPUP) {
      it.flags = FL_SUBMENU;
      continue;
    }
    it.callback_ = ItemCallback;
    it.user_data_ = reinterpret_cast<void*>(static_cast<intptr_t>(m.id));
    if (m.flags & MENU_RADIO)
      it.flags = FL_MENU_RADIO;
    else if (m.flags & MENU_CHECKABLE)
      it.flags = FL_MENU_TOGGLE;
    keys_[static_cast<size_t>(i)] = ShortcutOf(m.key);
  }
  menu(items_.data());
  redraw();
  UI_TraceMenuBar();
  TraceLayout();
}

void MenuBar::Refresh() {
  MenuState state;
  UI_InitMenu(&state);
  for (Fl_Menu_Item& it : items_) {
    if (!it.text || it.callback_ != ItemCallback) continue;
    const int id = ItemId(it);
    if (state.Greyed(id))
      it.deactivate();
    else
      it.activate();
    if (it.flags & (FL_MENU_TOGGLE | FL_MENU_RADIO)) {
      if (state.Checked(id))
        it.set();
      else
        it.clear();
    }
  }
}

// The items' shortcuts are tested here rather than by FLTK, which would
// draw the key's name beside the hint that the item's text already holds.
int MenuBar::Shortcut() {
  for (size_t i = 0; i < items_.size(); i++) {
    if (!keys_[i] || !Fl::test_shortcut(keys_[i])) continue;
    Refresh();
    if (items_[i].active()) picked(&items_[i]);
    return 1;
  }
  return 0;
}

int MenuBar::handle(int event) {
  if (event == FL_PUSH) Refresh();
  if (event == FL_SHORTCUT && Shortcut()) return 1;
  return Fl_Menu_Bar::handle(event);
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
