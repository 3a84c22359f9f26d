/*
 * Defines the two menu bars as flat tables and derives, from the GUI globals, which of their
 * commands are greyed or checked. UI_MenuBar picks the setup table while setup is nonzero and the
 * main table otherwise. UI_GetMenuState rebuilds the whole state from scratch on each call.
 * UI_CommandEnabled and UI_MenuCommand use it to refuse commands that are greyed at the moment
 * they would run. Nothing is cached, so the state follows the current values of setup, computer,
 * searching, the analysis flags and prefs.
 */
#include "gui/core/menus.h"

#include <cstring>
#include <string>

#include "gui/core/commands.h"
#include "gui/core/guistate.h"
#include "gui/core/refresh.h"
#include "gui/core/seams.h"

// Shorthands for the model's tables.
#define ITEM(id, text) {MENU_COMMAND, id, text, 0, MENU_KEY_NONE}
// Each entry is {kind, id, text, flags, key}. RADIO entries carry MENU_CHECKABLE as well as
// MENU_RADIO.
#define CHECK(id, text) {MENU_COMMAND, id, text, MENU_CHECKABLE, MENU_KEY_NONE}
#define RADIO(id, text) {MENU_COMMAND, id, text, MENU_CHECKABLE | MENU_RADIO, MENU_KEY_NONE}
#define KEYED(id, text, key) {MENU_COMMAND, id, text, 0, key}
#define POPUP(text) {MENU_POPUP, 0, text, 0, MENU_KEY_NONE}
#define END {MENU_END, 0, "", 0, MENU_KEY_NONE}

// The table is flat: POPUP opens a submenu, END closes the innermost open one, and the last END
// closes the bar itself, so popups nest as Set Players... does inside Play.
const GuiMenuItem VELMOR_MENU[] = {
    POPUP("File"),
    ITEM(IDM_LOAD_GAME, "Load Game..."),
    ITEM(IDM_SAVE_GAME, "Save Game..."),
    ITEM(IDM_LOAD_POSITION, "Load Position..."),
    ITEM(IDM_SAVE_POSITION, "Save Position..."),
    KEYED(IDM_LOAD_PREVIOUS, "Load Previous          (PgUp)", MENU_KEY_PAGE_UP),
    KEYED(IDM_LOAD_NEXT, "Load Next               (PgDn)", MENU_KEY_PAGE_DOWN),
    ITEM(IDM_EXIT, "Exit"),
    END,

    POPUP("Clipboard"),
    ITEM(IDM_COPY_GAME, "Copy Game"),
    ITEM(IDM_PASTE_GAME, "Paste  Game"),
    ITEM(IDM_COPY_POSITION, "Copy Position"),
    ITEM(IDM_PASTE_POSITION, "Paste Position"),
    ITEM(IDM_COPY_DIAGRAM, "Copy Diagram"),
    END,

    POPUP("Play"),
    ITEM(IDM_NEW_GAME, "Start New Game"),
    ITEM(IDM_SETUP_POSITION, "Setup Position..."),
    POPUP("Set Players..."),
    RADIO(IDM_PLAYS_WHITE, "Velmor Plays White"),
    RADIO(IDM_PLAYS_BLACK, "Velmor Plays Black"),
    RADIO(IDM_HUMAN_PLAYS_BOTH, "Human Plays Both"),
    RADIO(IDM_PLAYS_BOTH, "Velmor Plays Both"),
    END,
    ITEM(IDM_SWITCH_SIDES, "Switch Sides"),
    ITEM(IDM_START_THINKING, "Start Thinking..."),
    ITEM(IDM_MOVE_NOW, "Move Now"),
    ITEM(IDM_PLAY_NEXT_BEST, "Play Next Best Move"),
    ITEM(IDM_REWIND, "Rewind"),
    ITEM(IDM_UNDO, "Undo                              ["),
    ITEM(IDM_FORWARD, "Forward                          ]"),
    ITEM(IDM_FAST_FORWARD, "Fast Forward"),
    ITEM(IDM_ANIMATE, "Animate"),
    ITEM(IDM_ADJUDICATE, "Adjudicate Game..."),
    ITEM(IDM_SHOW_RATING, "Show Rating..."),
    END,

    POPUP("Analysis"),
    ITEM(IDM_GET_HINT, "Get Hint..."),
    CHECK(IDM_SHOW_ANALYSIS, "Show Analysis"),
    ITEM(IDM_RECORD_PV, "Record Principal Variation"),
    ITEM(IDM_START_VARIATION, "Start Variation"),
    ITEM(IDM_END_VARIATION, "End Variation"),
    CHECK(IDM_LOG_SEARCH, "Log Search Information"),
    CHECK(IDM_ANALYZE_GAME, "Analyze Game..."),
    CHECK(IDM_ANALYZE_PGN, "Analyze PGN File..."),
    CHECK(IDM_ANALYZE_EPD, "Analyze EPD File..."),
    END,

    POPUP("Settings"),
    ITEM(IDM_TIME_CONTROL, "Set Time Control..."),
    ITEM(IDM_ADJUST_CLOCKS, "Adjust Clocks..."),
    ITEM(IDM_SELECT_BOOK, "Select Opening Book..."),
    POPUP("Set Opening Book Style..."),
    RADIO(IDM_BOOK_STANDARD, "Standard"),
    RADIO(IDM_BOOK_CLASSICAL, "Classical"),
    RADIO(IDM_BOOK_MODERN, "Modern"),
    RADIO(IDM_BOOK_GAMBIT, "Gambit"),
    RADIO(IDM_BOOK_UNORTHODOX, "Unorthodox"),
    END,
    POPUP("Set Opening Book Variety"),
    RADIO(IDM_VARIETY_NONE, "None"),
    RADIO(IDM_VARIETY_LOW, "Low"),
    RADIO(IDM_VARIETY_MEDIUM, "Medium"),
    RADIO(IDM_VARIETY_HIGH, "High"),
    RADIO(IDM_VARIETY_MAXIMUM, "Maximum"),
    END,
    ITEM(IDM_ENGINE_PARAMETERS, "Set Engine Parameters..."),
    ITEM(IDM_PLAYER_NAME, "Set Player Name..."),
    CHECK(IDM_SOUND, "Sound"),
    END,

    POPUP("View"),
    POPUP("Board Size"),
    RADIO(IDM_BOARD_SMALL, "Small"),
    RADIO(IDM_BOARD_MEDIUM, "Medium"),
    RADIO(IDM_BOARD_LARGE, "Large"),
    END,
    CHECK(IDM_ROTATE_BOARD, "Rotated Board"),
    CHECK(IDM_BOOK_WINDOW, "Opening Moves Window"),
    CHECK(IDM_EVAL_WINDOW, "Evaluation Window"),
    END,

    POPUP("Help"),
    ITEM(IDM_HELP_CONTENTS, "Contents..."),
    ITEM(IDM_ABOUT, "About Velmor..."),
    END,

    END,
};
// The count includes every POPUP and END entry, not only the commands.
const int VELMOR_MENU_COUNT = static_cast<int>(sizeof VELMOR_MENU / sizeof VELMOR_MENU[0]);

const GuiMenuItem SETUP_MENU[] = {
    POPUP("Edit"),
    ITEM(IDM_CLEAR_BOARD, "Clear Board"),
    RADIO(IDM_ADD_WHITE, "Add white pieces"),
    RADIO(IDM_ADD_BLACK, "Add black pieces"),
    ITEM(IDM_EXIT_SETUP_WHITE, "Exit, white to move"),
    ITEM(IDM_EXIT_SETUP_BLACK, "Exit, black to move"),
    END,
    END,
};
const int SETUP_MENU_COUNT = static_cast<int>(sizeof SETUP_MENU / sizeof SETUP_MENU[0]);

#undef ITEM
#undef CHECK
#undef RADIO
#undef KEYED
#undef POPUP
#undef END

const GuiMenuItem* UI_MenuBar(int* count) {
  // Setup mode swaps in the whole setup bar, so only its Edit items are offered then.
  if (setup) {
    *count = SETUP_MENU_COUNT;
    return SETUP_MENU;
  }
  *count = VELMOR_MENU_COUNT;
  return VELMOR_MENU;
}

void UI_TraceMenuBar() {
  int count;
  const GuiMenuItem* model = UI_MenuBar(&count);
  std::string line = std::string("menu model ") + (model == SETUP_MENU ? "SETUP_MENU" : "VELMOR_MENU");
  const char* sep = " ";
  for (int i = 0; i < count; i++) {
    const GuiMenuItem& m = model[i];
    // The first entry follows a blank and every later one a '|'.
    line += sep;
    sep = "|";
    if (m.kind == MENU_END) {
      line += "end";
    } else if (m.kind == MENU_POPUP) {
      line += std::string("popup ") + m.text;
    } else {
      // MENU_RADIO is tested first because radio entries also carry MENU_CHECKABLE.
      const char* kind = (m.flags & MENU_RADIO) ? "radio" : (m.flags & MENU_CHECKABLE) ? "check" : "item";
      line += std::string(kind) + " " + std::to_string(m.id) + " " + m.text;
    }
  }
  UI_Trace('=', line);
}

// ---- Menu state ----

static bool InRange(int id) { return id >= MENU_ID_FIRST && id <= MENU_ID_LAST; }

// An id outside MENU_ID_FIRST..MENU_ID_LAST reads as greyed and unchecked, so an unknown command
// is refused.
bool MenuState::Greyed(int id) const { return !InRange(id) || greyed[id - MENU_ID_FIRST] != 0; }
bool MenuState::Checked(int id) const { return InRange(id) && checked[id - MENU_ID_FIRST] != 0; }

// These index the arrays directly, so an id must lie within MENU_ID_FIRST..MENU_ID_LAST.
static void Grey(MenuState* s, int id, bool grey) { s->greyed[id - MENU_ID_FIRST] = grey ? 1 : 0; }
static void Check(MenuState* s, int id, bool check) { s->checked[id - MENU_ID_FIRST] = check ? 1 : 0; }

// The items that would change the game, greyed while an analysis runs.
static const int GAME_CHANGING[] = {
    IDM_LOAD_GAME,   IDM_SAVE_GAME,    IDM_LOAD_POSITION, IDM_SAVE_POSITION, IDM_LOAD_PREVIOUS,
    IDM_LOAD_NEXT,   IDM_PASTE_GAME,   IDM_REWIND,        IDM_UNDO,          IDM_FORWARD,
    IDM_FAST_FORWARD, IDM_ANIMATE,     IDM_PLAYS_WHITE,   IDM_PLAYS_BLACK,   IDM_PLAYS_BOTH,
    IDM_GET_HINT,
    // They change the game as well (a position, a variation's end).
    IDM_PASTE_POSITION, IDM_END_VARIATION,
};

// Book style values by item, and book variety values by item.
static const int STYLE_ITEMS[][2] = {{IDM_BOOK_STANDARD, 0}, {IDM_BOOK_CLASSICAL, 1},
                                     {IDM_BOOK_MODERN, 2},   {IDM_BOOK_GAMBIT, 4},
                                     {IDM_BOOK_UNORTHODOX, 8}};
// As with the style items, an item is checked only when the setting equals its value exactly: a
// book_style of 6, for example, checks no style item.
static const int VARIETY_ITEMS[][2] = {{IDM_VARIETY_NONE, 0},   {IDM_VARIETY_LOW, 1},
                                       {IDM_VARIETY_MEDIUM, 2}, {IDM_VARIETY_HIGH, 3},
                                       {IDM_VARIETY_MAXIMUM, 4}};

// The items of the engine's play while it plays a side (or both): the
// search commands follow who is to move and whether the engine searches.
static void EngineItems(MenuState* s) {
  // While the engine plays a side, the analyses are never offered and adjudication is.
  Grey(s, IDM_ANALYZE_GAME, true);
  Grey(s, IDM_ANALYZE_PGN, true);
  Grey(s, IDM_ANALYZE_EPD, true);
  Grey(s, IDM_ADJUDICATE, false);
  // computer holds a side letter, so this is true only when the engine plays exactly the side to
  // move. With ENGINE_PLAYS_BOTH ('s') it is never true: Start Thinking stays greyed, and Play
  // Next Best is offered once ply > 0.
  const bool engine_to_move = computer == side_to_move;
  // During the engine's own search, Move Now is the only one of these four offered. Pondering
  // counts as not searching here.
  if (searching == ENGINE_SEARCHING) {
    Grey(s, IDM_PLAY_NEXT_BEST, true);
    Grey(s, IDM_START_THINKING, true);
    Grey(s, IDM_SWITCH_SIDES, true);
    Grey(s, IDM_MOVE_NOW, false);
  } else {
    // Play Next Best needs a move played and the human to move. For example, with the engine
    // playing 'b', side_to_move 'w' and ply 3, it is enabled.
    Grey(s, IDM_PLAY_NEXT_BEST, ply <= 0 || engine_to_move);
    Grey(s, IDM_START_THINKING, !engine_to_move);
    Grey(s, IDM_SWITCH_SIDES, false);
    Grey(s, IDM_MOVE_NOW, true);
  }
}

void UI_GetMenuState(MenuState* s) {
  std::memset(s->checked, 0, sizeof s->checked);
  // Every id of the menu bar in use starts enabled, every other id greyed.
  std::memset(s->greyed, 1, sizeof s->greyed);
  int count;
  const GuiMenuItem* bar = UI_MenuBar(&count);
  // Only ids of the bar in use are enabled, so in setup mode every main-bar command reads greyed
  // and UI_CommandEnabled refuses it.
  for (int i = 0; i < count; i++)
    if (bar[i].kind == MENU_COMMAND && InRange(bar[i].id)) Grey(s, bar[i].id, false);

  // In setup mode only the two add-piece radios get checked, and no other rule applies.
  if (setup) {
    Check(s, IDM_ADD_WHITE, setup == 1);
    Check(s, IDM_ADD_BLACK, setup == 2);
    return;
  }

  // Greyed while the engine searches or ponders, not only while it searches.
  Grey(s, IDM_ENGINE_PARAMETERS, searching != ENGINE_IDLE);

  Check(s, IDM_ANALYZE_GAME, analyze_game != 0);
  Check(s, IDM_ANALYZE_PGN, analyze_pgn != 0);
  Check(s, IDM_ANALYZE_EPD, analyze_epd != 0);
  Check(s, IDM_PLAYS_WHITE, computer == ENGINE_PLAYS_WHITE);
  Check(s, IDM_PLAYS_BLACK, computer == ENGINE_PLAYS_BLACK);
  Check(s, IDM_HUMAN_PLAYS_BOTH, computer == HUMAN_PLAYS_BOTH);
  Check(s, IDM_PLAYS_BOTH, computer == ENGINE_PLAYS_BOTH);
  Check(s, IDM_SOUND, prefs.sound != 0);
  for (const auto& st : STYLE_ITEMS) Check(s, st[0], prefs.book_style == st[1]);
  for (const auto& v : VARIETY_ITEMS) Check(s, v[0], prefs.book_variety == v[1]);
  Check(s, IDM_BOARD_SMALL, prefs.piece_style == 0);
  Check(s, IDM_BOARD_MEDIUM, prefs.piece_style == 1);
  Check(s, IDM_BOARD_LARGE, prefs.piece_style == 2);
  Check(s, IDM_ROTATE_BOARD, prefs.boardrotation != 0);
  Check(s, IDM_SHOW_ANALYSIS, prefs.show_search != 0);
  Check(s, IDM_BOOK_WINDOW, prefs.show_book != 0);
  Check(s, IDM_EVAL_WINDOW, prefs.show_eval != 0);
  Check(s, IDM_LOG_SEARCH, prefs.log_search != 0);

  // Variations stay greyed unless the human plays both. Then Start is offered with no variation
  // open, and End only when variation is 1.
  Grey(s, IDM_START_VARIATION, true);
  Grey(s, IDM_END_VARIATION, true);
  if (computer == HUMAN_PLAYS_BOTH) {
    // The human plays both sides: the analyses and the variations are
    // offered, the engine's own commands are not.
    Grey(s, IDM_ANALYZE_GAME, false);
    Grey(s, IDM_ANALYZE_PGN, false);
    Grey(s, IDM_ANALYZE_EPD, false);
    for (int id : {IDM_ADJUDICATE, IDM_START_THINKING, IDM_SWITCH_SIDES, IDM_MOVE_NOW,
                   IDM_PLAY_NEXT_BEST})
      Grey(s, id, true);
    Grey(s, IDM_START_VARIATION, variation != 0);
    Grey(s, IDM_END_VARIATION, variation != 1);
  } else {
    EngineItems(s);
  }

  // Last, as it only greys: while an analysis runs, nothing may change the
  // game (the shell would end the analysis).
  if (analyze_game || analyze_pgn || analyze_epd)
    for (int id : GAME_CHANGING) Grey(s, id, true);
}

bool UI_CommandEnabled(int id) {
  // The whole state is rebuilt for each query, so there is no cached state to keep in step.
  MenuState s;
  UI_GetMenuState(&s);
  return !s.Greyed(id);
}

// The state as one trace line: the greyed items of the menu bar in use,
// then the checked ones.
static void TraceMenuState(const MenuState& s) {
  int count;
  const GuiMenuItem* bar = UI_MenuBar(&count);
  // Each id is preceded by a blank, so an empty list leaves just "greyed;" or "checked".
  std::string greyed, checked;
  for (int i = 0; i < count; i++) {
    // Popup and end entries carry id 0 and are skipped.
    if (bar[i].kind != MENU_COMMAND) continue;
    if (s.Greyed(bar[i].id)) greyed += " " + std::to_string(bar[i].id);
    if (s.Checked(bar[i].id)) checked += " " + std::to_string(bar[i].id);
  }
  UI_Trace('=', "menu greyed" + greyed + "; checked" + checked);
}

void UI_InitMenu(MenuState* state) {
  UI_StoreComment();
  // The state is taken after UI_StoreComment returns, so it reflects any globals that call
  // changed.
  UI_GetMenuState(state);
  TraceMenuState(*state);
}

void UI_MenuCommand(int id) {
  // The check is repeated at run time, so a command chosen from a menu drawn earlier does not run
  // if its item has since become greyed.
  if (UI_CommandEnabled(id)) UI_Command(id, 0);
}
