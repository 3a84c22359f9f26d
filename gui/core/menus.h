// The menus: the model the view builds its menu bar from (the main menu and
// the setup menu), the state of every item as a function of the GUI state,
// and the way a chosen item reaches its command.
#pragma once

#include "gui/core/menuids.h"

// Kinds of the entries of a menu model. A model is a flat list: a popup
// entry opens a popup whose entries follow it, up to its MENU_END.
enum {
  MENU_COMMAND = 0,  // an item that runs its command id
  MENU_POPUP = 1,    // opens a popup (id 0)
  MENU_END = 2,      // ends the innermost open popup (no text)
};

// Flags of a command item.
enum {
  MENU_CHECKABLE = 1,  // shows a check mark when checked
  MENU_RADIO = 2,      // one of a group of neighbouring items, at most one checked
};

// Keys the view gives to an item as its shortcut (besides the hint that the
// item's text already shows).
enum {
  MENU_KEY_NONE = 0,
  MENU_KEY_PAGE_UP = 1,
  MENU_KEY_PAGE_DOWN = 2,
};

struct GuiMenuItem {
  int kind;          // MENU_COMMAND, MENU_POPUP, MENU_END
  int id;            // command id of a MENU_COMMAND, else 0
  const char* text;  // as shown, key hints included; "" for MENU_END
  int flags;         // MENU_CHECKABLE, MENU_RADIO
  int key;           // MENU_KEY_*
};

// The main menu "VELMOR_MENU" and the setup menu, each ending with one
// MENU_END for the menu bar itself.
extern const GuiMenuItem VELMOR_MENU[];
extern const int VELMOR_MENU_COUNT;
extern const GuiMenuItem SETUP_MENU[];
extern const int SETUP_MENU_COUNT;

// The menu bar in use: the setup menu while setup mode lasts, else the main
// menu. *count gets its number of entries.
const GuiMenuItem* UI_MenuBar(int* count);

// Writes the menu bar in use to the trace, for the tests to find its items
// where the program has them: one line "= menu model NAME ENTRY|ENTRY|...",
// NAME "VELMOR_MENU" or "SETUP_MENU", each entry "popup TEXT", "end", or a
// command "item ID TEXT" ("check ID TEXT" for one with a check mark,
// "radio ID TEXT" for one of a group). The view calls it whenever it builds
// its menu bar.
void UI_TraceMenuBar();

// The state of every command id, indexed by id - MENU_ID_FIRST. An id that
// the menu bar in use does not hold is greyed.
constexpr int MENU_ID_FIRST = 30001;
constexpr int MENU_ID_LAST = 30091;
constexpr int MENU_ID_COUNT = MENU_ID_LAST - MENU_ID_FIRST + 1;
struct MenuState {
  unsigned char greyed[MENU_ID_COUNT];
  unsigned char checked[MENU_ID_COUNT];
  bool Greyed(int id) const;
  bool Checked(int id) const;
};

// Works out the state of every item from the GUI state alone; changes
// nothing.
void UI_GetMenuState(MenuState* state);

// The view calls this before a menu opens and before it tests a shortcut:
// a comment being typed in the annotation pane is stored first, then the
// state is worked out (and written to the trace).
void UI_InitMenu(MenuState* state);

// The view's report of a chosen item: runs its command when the menu offers
// it now.
void UI_MenuCommand(int id);
