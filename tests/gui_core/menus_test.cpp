// The menu model and the menu state.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "gui/core/commands.h"
#include "gui/core/guistate.h"
#include "gui/core/menuids.h"
#include "gui/core/menus.h"
#include "gui/core/refresh.h"
#include "gui/core/seams.h"
#include "guitest.h"

using namespace guitest;

namespace {

// A popup of a model: its text and the command ids it holds, its own popups'
// ids included.
struct Popup {
  std::string text;
  std::vector<int> ids;
};

// Every popup of a model, at any depth, with its command items.
std::vector<Popup> Popups(const GuiMenuItem* m, int count) {
  std::vector<Popup> all;
  // Indexes are kept rather than pointers or references, because push_back on all may reallocate
  // and move every Popup it holds.
  std::vector<size_t> open;  // indexes into all
  for (int i = 0; i < count; i++) {
    if (m[i].kind == MENU_POPUP) {
      all.push_back({m[i].text, {}});
      open.push_back(all.size() - 1);
    } else if (m[i].kind == MENU_END) {
      // The bar's own closing END arrives with no popup open; the guard ignores it instead of
      // popping an empty stack.
      if (!open.empty()) open.pop_back();
    } else {
      // Any entry that is neither a popup nor an END is credited to every popup still open, so a
      // nested popup's items also count in each popup around it.
      for (size_t k : open) all[k].ids.push_back(m[i].id);
    }
  }
  return all;
}

std::map<std::string, int> PopupSizes(const GuiMenuItem* m, int count) {
  std::map<std::string, int> sizes;
  // Popups are keyed by their text. If two popups share a caption, the later one's count
  // overwrites the earlier one's.
  for (const Popup& p : Popups(m, count)) sizes[p.text] = static_cast<int>(p.ids.size());
  return sizes;
}

TEST(MenuModel, PopupsHoldTheirItems) {
  std::map<std::string, int> want = {
      {"File", 7},
      {"Clipboard", 5},
      {"Play", 17},
      {"Set Players...", 4},
      {"Analysis", 9},
      {"Settings", 16},
      {"Set Opening Book Style...", 5},
      {"Set Opening Book Variety", 5},
      {"View", 6},
      {"Board Size", 3},
      {"Help", 2},
  };
  // The counts include items of nested popups, so a parent's number is never smaller than that of
  // any popup inside it.
  EXPECT_EQ(PopupSizes(VELMOR_MENU, VELMOR_MENU_COUNT), want);
  EXPECT_EQ(PopupSizes(SETUP_MENU, SETUP_MENU_COUNT), (std::map<std::string, int>{{"Edit", 5}}));
}

TEST(MenuModel, EveryCommandOnceAndTheBarClosed) {
  std::multiset<int> ids;
  for (const auto& model : {std::make_pair(VELMOR_MENU, VELMOR_MENU_COUNT),
                            std::make_pair(SETUP_MENU, SETUP_MENU_COUNT)}) {
    // The depth goes up on each POPUP and down on each END. The bar itself has no opening POPUP,
    // so a well-formed model ends at -1.
    int depth = 0;
    for (int i = 0; i < model.second; i++) {
      const GuiMenuItem& it = model.first[i];
      if (it.kind == MENU_POPUP) depth++;
      if (it.kind == MENU_END) depth--;
      if (it.kind == MENU_COMMAND) {
        ids.insert(it.id);
        EXPECT_GE(it.id, MENU_ID_FIRST);
        EXPECT_LE(it.id, MENU_ID_LAST);
        EXPECT_GT(std::string(it.text).size(), 0u);
      }
      // The depth may reach -1 only at the very last END. An extra END earlier would drop it lower
      // and fail here at once.
      EXPECT_GE(depth, -1);
    }
    // Each popup closed, then one END for the bar itself.
    EXPECT_EQ(depth, -1);
  }
  // The expected total is the sum of the top-level popup sizes from the first test: Edit 5 plus
  // the main bar's Clipboard, Play, Analysis, Settings, View, Help and File, giving 67.
  EXPECT_EQ(ids.size(), 5u + 5 + 17 + 9 + 16 + 6 + 2 + 7);
  // The multiset holds ids from both models, so this also catches an id shared between the main
  // bar and the setup bar.
  for (int id : ids) EXPECT_EQ(ids.count(id), 1u) << id;
}

std::string TextOf(int id) {
  // The search covers only the main bar's command entries.
  for (int i = 0; i < VELMOR_MENU_COUNT; i++)
    if (VELMOR_MENU[i].kind == MENU_COMMAND && VELMOR_MENU[i].id == id) return VELMOR_MENU[i].text;
  // An unknown id yields an empty string, so the comparisons below fail with a readable value
  // instead of crashing.
  return "";
}

TEST(MenuModel, TextsKeepTheirSpacingAndKeyHints) {
  // The texts are compared byte for byte, because the blanks that align the key hints are part of
  // each text.
  EXPECT_EQ(TextOf(IDM_PASTE_GAME), "Paste  Game");
  EXPECT_EQ(TextOf(IDM_LOAD_PREVIOUS), "Load Previous          (PgUp)");
  EXPECT_EQ(TextOf(IDM_LOAD_NEXT), "Load Next               (PgDn)");
  EXPECT_EQ(TextOf(IDM_UNDO), "Undo                              [");
  EXPECT_EQ(TextOf(IDM_FORWARD), "Forward                          ]");
  for (int i = 0; i < VELMOR_MENU_COUNT; i++) {
    const GuiMenuItem& it = VELMOR_MENU[i];
    // Only the two Load items carry a key code. Every other entry, popups and ENDs included, must
    // hold MENU_KEY_NONE.
    int want = it.id == IDM_LOAD_PREVIOUS ? MENU_KEY_PAGE_UP
               : it.id == IDM_LOAD_NEXT   ? MENU_KEY_PAGE_DOWN
                                          : MENU_KEY_NONE;
    EXPECT_EQ(it.key, want) << it.text;
  }
}

// ---- Menu state ----

class MenuStateTest : public GuiCoreTest {};

// Every command id of a model.
std::set<int> ModelIds(const GuiMenuItem* m, int count) {
  // Only command entries are collected. Each case checks greying within one bar and requires every
  // id of the other bar to be greyed.
  std::set<int> ids;
  for (int i = 0; i < count; i++)
    if (m[i].kind == MENU_COMMAND) ids.insert(m[i].id);
  return ids;
}

struct StateCase {
  const char* name;
  // This runs after Restart and sets the globals the case needs.
  std::function<void()> set;
  // These sets are exact. An item greyed or checked that is not listed here fails the case as much
  // as a listed item that is missing.
  std::set<int> greyed;   // every greyed item of the menu bar in use
  std::set<int> checked;  // every checked item
};

// The checks of the default settings: Standard, Medium variety, Small board,
// Show Analysis.
const std::set<int> DEFAULT_CHECKS = {IDM_BOOK_STANDARD, IDM_VARIETY_MEDIUM, IDM_BOARD_SMALL,
                                      IDM_SHOW_ANALYSIS};

// The first set is taken by value, so the result is a fresh union and the constant sets stay
// unchanged.
std::set<int> With(std::set<int> a, const std::set<int>& b) {
  a.insert(b.begin(), b.end());
  return a;
}

// What the engine's items show while the human plays both sides.
const std::set<int> HUMAN_GREYS = {IDM_ADJUDICATE, IDM_START_THINKING, IDM_SWITCH_SIDES,
                                   IDM_MOVE_NOW, IDM_PLAY_NEXT_BEST, IDM_END_VARIATION};
const std::set<int> ANALYSES = {IDM_ANALYZE_GAME, IDM_ANALYZE_PGN, IDM_ANALYZE_EPD};
const std::set<int> VARIATIONS = {IDM_START_VARIATION, IDM_END_VARIATION};
// The items that change the game, greyed while an analysis runs.
const std::set<int> GAME_CHANGING = {
    IDM_LOAD_GAME, IDM_SAVE_GAME,  IDM_LOAD_POSITION, IDM_SAVE_POSITION, IDM_LOAD_PREVIOUS,
    IDM_LOAD_NEXT, IDM_PASTE_GAME, IDM_PASTE_POSITION, IDM_REWIND,       IDM_UNDO,
    IDM_FORWARD,   IDM_FAST_FORWARD, IDM_ANIMATE,     IDM_PLAYS_WHITE,   IDM_PLAYS_BLACK,
    IDM_PLAYS_BOTH, IDM_GET_HINT,  IDM_END_VARIATION};

TEST_F(MenuStateTest, TheGreyedAndCheckedItemsFollowTheGuiState) {
  std::set<int> setup_ids = ModelIds(SETUP_MENU, SETUP_MENU_COUNT);
  std::set<int> main_ids = ModelIds(VELMOR_MENU, VELMOR_MENU_COUNT);
  const std::vector<StateCase> cases = {
      {"start: the human plays both", [] {}, HUMAN_GREYS,
       With(DEFAULT_CHECKS, {IDM_HUMAN_PLAYS_BOTH})},
      {"a variation is being entered", [] { variation = 1; },
       {IDM_ADJUDICATE, IDM_START_THINKING, IDM_SWITCH_SIDES, IDM_MOVE_NOW, IDM_PLAY_NEXT_BEST,
        IDM_START_VARIATION},
       With(DEFAULT_CHECKS, {IDM_HUMAN_PLAYS_BOTH})},
      {"an analysis of the game greys what would change the game",
       [] { analyze_game = 1; }, With(HUMAN_GREYS, GAME_CHANGING),
       With(DEFAULT_CHECKS, {IDM_HUMAN_PLAYS_BOTH, IDM_ANALYZE_GAME})},
      {"a PGN and an EPD analysis, the engine analysing",
       [] {
         // The chained assignment sets both flags to 1, so two analyses are running at once.
         analyze_pgn = analyze_epd = 1;
         searching = 1;
         variation = 1;
       },
       With(With(HUMAN_GREYS, GAME_CHANGING), {IDM_START_VARIATION, IDM_ENGINE_PARAMETERS}),
       With(DEFAULT_CHECKS, {IDM_HUMAN_PLAYS_BOTH, IDM_ANALYZE_PGN, IDM_ANALYZE_EPD})},
      {"the engine searches its move: only Move Now of the four",
       [] {
         computer = 'w';
         side_to_move = 'w';
         searching = 1;
         // Ply is nonzero here. The "pondering at ply 0" case differs by also greying Switch
         // Sides.
         ply = 6;
       },
       With(With(ANALYSES, VARIATIONS),
            {IDM_PLAY_NEXT_BEST, IDM_START_THINKING, IDM_SWITCH_SIDES, IDM_ENGINE_PARAMETERS}),
       With(DEFAULT_CHECKS, {IDM_PLAYS_WHITE})},
      {"the engine waits on its turn",
       [] {
         computer = 'w';
         side_to_move = 'w';
         ply = 6;
       },
       With(With(ANALYSES, VARIATIONS), {IDM_PLAY_NEXT_BEST, IDM_MOVE_NOW}),
       With(DEFAULT_CHECKS, {IDM_PLAYS_WHITE})},
      {"the human to move after the engine's move",
       [] {
         computer = 'b';
         side_to_move = 'w';
         ply = 5;
       },
       With(With(ANALYSES, VARIATIONS), {IDM_START_THINKING, IDM_MOVE_NOW}),
       With(DEFAULT_CHECKS, {IDM_PLAYS_BLACK})},
      {"pondering at ply 0",
       [] {
         computer = 'b';
         side_to_move = 'w';
         searching = 2;
         ply = 0;
       },
       With(With(ANALYSES, VARIATIONS),
            {IDM_PLAY_NEXT_BEST, IDM_START_THINKING, IDM_MOVE_NOW, IDM_ENGINE_PARAMETERS}),
       With(DEFAULT_CHECKS, {IDM_PLAYS_BLACK})},
      {"the engine plays both",
       [] {
         computer = 's';
         searching = 1;
         ply = 9;
       },
       With(With(ANALYSES, VARIATIONS),
            {IDM_PLAY_NEXT_BEST, IDM_START_THINKING, IDM_SWITCH_SIDES, IDM_ENGINE_PARAMETERS}),
       With(DEFAULT_CHECKS, {IDM_PLAYS_BOTH})},
      {"every setting that shows a check",
       [] {
         prefs.sound = 1;
         // From the expected checks: book style 8 checks Unorthodox, variety 4 checks Maximum, and
         // piece style 2 checks Large board.
         prefs.book_style = 8;
         prefs.book_variety = 4;
         prefs.piece_style = 2;
         prefs.boardrotation = 1;
         // Show Analysis, one of the default checks, is turned off, so it is left out of this
         // case's set.
         prefs.show_search = 0;
         prefs.show_book = 1;
         prefs.show_eval = 1;
         prefs.log_search = 1;
       },
       HUMAN_GREYS,
       {IDM_HUMAN_PLAYS_BOTH, IDM_SOUND, IDM_BOOK_UNORTHODOX, IDM_VARIETY_MAXIMUM, IDM_BOARD_LARGE,
        IDM_ROTATE_BOARD, IDM_BOOK_WINDOW, IDM_EVAL_WINDOW, IDM_LOG_SEARCH}},
      {"values without an item check none",
       [] {
         // None of these three values matches an item. The default Standard, Medium and Small
         // checks therefore vanish and only Show Analysis remains.
         prefs.book_style = 3;
         prefs.book_variety = 7;
         prefs.piece_style = 5;
       },
       HUMAN_GREYS, {IDM_HUMAN_PLAYS_BOTH, IDM_SHOW_ANALYSIS}},
      {"setup mode, white men: the setup menu alone", [] { setup = 1; }, {}, {IDM_ADD_WHITE}},
      {"setup mode, black men, during a search",
       [] {
         setup = 2;
         searching = 1;
         // Even a running search and an analysis grey nothing on the setup bar.
         analyze_game = 1;
       },
       {}, {IDM_ADD_BLACK}},
  };
  for (const StateCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a restarted GUI state, so the globals set by one case never leak into
    // the next.
    Restart();
    c.set();
    MenuState s;
    UI_GetMenuState(&s);
    // Any nonzero setup value selects the setup bar, matching what UI_MenuBar returns.
    const std::set<int>& bar = setup ? setup_ids : main_ids;
    const std::set<int>& other = setup ? main_ids : setup_ids;
    std::set<int> greyed, checked;
    for (int id : bar) {
      if (s.Greyed(id)) greyed.insert(id);
      if (s.Checked(id)) checked.insert(id);
      // The enabled check used elsewhere must agree item by item with the greying the menu shows.
      EXPECT_EQ(UI_CommandEnabled(id), !s.Greyed(id)) << id;
    }
    EXPECT_EQ(greyed, c.greyed);
    EXPECT_EQ(checked, c.checked);
    // The items of the other menu are not offered.
    for (int id : other) EXPECT_TRUE(s.Greyed(id)) << id;
  }
}

TEST_F(MenuStateTest, TheStateIsWorkedOutWithoutChangingAnything) {
  computer = 'w';
  searching = 1;
  // The counts are taken after the fixture's own startup traffic, so only calls made by
  // UI_GetMenuState would change them.
  size_t sent = shell.sent.size(), calls = view.calls.size();
  MenuState s;
  UI_GetMenuState(&s);
  EXPECT_EQ(shell.sent.size(), sent);
  EXPECT_EQ(view.calls.size(), calls);
  // Working out the state must not alter the globals it reads.
  EXPECT_EQ(computer, 'w');
}

TEST_F(MenuStateTest, OpeningAMenuStoresThePendingCommentFirstAndTracesTheState) {
  std::string trace = folder + "trace";
  UI_OpenTrace(trace.c_str());
  view.annotation = "a note";
  UI_AnnotationEdited();
  MenuState s;
  // Opening a menu first stores the edited annotation with set_comment, then works out the state.
  UI_InitMenu(&s);
  EXPECT_EQ(shell.sent, std::vector<std::string>({"set_comment a note"}));
  std::string text = ReadFile(trace);
  // The trace must show the stored comment before the menu state line, proving the order of the
  // two steps.
  EXPECT_NE(text.find("> set_comment a note\n= menu greyed"), std::string::npos) << text;
  // The trace lists checked items by their numeric ids.
  EXPECT_NE(text.find("; checked 30064 "), std::string::npos) << text;
}

TEST_F(MenuStateTest, AChosenItemRunsOnlyWhenOffered) {
  analyze_game = 1;
  // While a game analysis runs, Undo is greyed, so choosing it sends nothing.
  UI_MenuCommand(IDM_UNDO);
  EXPECT_FALSE(WasSent("back"));
  analyze_game = 0;
  UI_MenuCommand(IDM_UNDO);
  // Once the analysis flag is cleared, the same choice sends "back".
  EXPECT_TRUE(WasSent("back"));
}

TEST_F(MenuStateTest, TheBarInUseFollowsSetupMode) {
  int count;
  EXPECT_EQ(UI_MenuBar(&count), VELMOR_MENU);
  EXPECT_EQ(count, VELMOR_MENU_COUNT);
  // The value 2 selects the setup bar just as 1 does in the trace test below.
  setup = 2;
  EXPECT_EQ(UI_MenuBar(&count), SETUP_MENU);
  EXPECT_EQ(count, SETUP_MENU_COUNT);
}

// The trace names the bar in use and every entry of it, in order, so that
// the tests of the program find the items where it has them.
TEST_F(MenuStateTest, TheTraceHoldsTheMenuBarInUse) {
  std::string trace = folder + "trace";
  UI_OpenTrace(trace.c_str());
  setup = 1;
  UI_TraceMenuBar();
  // Entries are joined by '|' in model order. The line ends with one end for the Edit popup and
  // one for the bar.
  EXPECT_EQ(ReadFile(trace),
            "= menu model SETUP_MENU popup Edit|item 30027 Clear Board|radio 30028 Add white pieces|"
            "radio 30029 Add black pieces|item 30045 Exit, white to move|item 30046 Exit, black to move|end|end\n");

  // The main menu: one entry per model entry, no text that would split the line.
  setup = 0;
  UI_TraceMenuBar();
  const std::string text = ReadFile(trace);
  // The trace file keeps the earlier setup line, so the last "= menu model " line is taken.
  const std::string last = text.substr(text.rfind("= menu model "));
  // Calling rfind at position 0 is a starts-with check on that line.
  EXPECT_EQ(last.rfind("= menu model VELMOR_MENU popup File|item 30011 Load Game...|", 0), 0u) << last;
  EXPECT_NE(last.find("|check 30021 Show Analysis|"), std::string::npos) << last;
  size_t bars = 0;
  for (char c : last) bars += c == '|';
  // Each '|' separates two entries, so the bar count plus one must equal the model's entry count.
  // A text containing '|' would break this equality.
  EXPECT_EQ(bars + 1, static_cast<size_t>(VELMOR_MENU_COUNT));
}

}  // namespace
