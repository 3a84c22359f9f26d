// The client hooks and the shared rules: UI_Init's lines, the command line,
// UI_Yield, the search-start rule, the PGN tags, the engine run and its end.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "gui/core/client.h"
#include "gui/core/cliptext.h"
#include "gui/core/commands.h"
#include "gui/core/gamefiles.h"
#include "gui/core/guistate.h"
#include "gui/core/menuids.h"
#include "gui/core/seams.h"
#include "gui/core/view.h"
#include "guitest.h"

using namespace guitest;

namespace {

class ClientTest : public GuiCoreTest {
 protected:
  void HoldForTheEngine();
};

// The lines UI_Init sends with the default settings, the replies of the
// scripted shell included (it answers "init" with the start position).
std::vector<std::string> InitLines(const std::string& folder) {
  return {
      "init Vclient",
      // the new position announced by "init"
      "pause_clock 1", "get_prev_move", "get_pgnheader", "get_history", "get_ply",
      "get_book_moves", "get_comment", "get_clock", "pause_clock 0",
      "set_options analysis_mode 2", "set_options analysis_time 999999", "begin_search",
      // the handshake
      "get_version", "set_options verbose 1", "set_options ponder 1", "set_options notation 1",
      "set_options ttable_size 1024", "set_options book_variety 2",
      "set_options book_style standard", "set_options hash 1", "set_options learn 1",
      "set_options ponder 1", "set_options notation 1",
      "set_options diagram_map --PPNNBBRRQQKKppnnbbrrqqkk$$$$$$$$*",
      "set_options attention 100", "set_options selectivity 1",
      "set_options capture_search_depth 13", "set_options check_extension 1",
      "set_options capture_extension 1", "set_options threat_extension 1",
      "set_options checks_in_quiescence 1", "set_options pawn_value 100",
      "set_options knight_value 325", "set_options bishop_value 335",
      "set_options rook_value 540", "set_options queen_value 1060", "set_options draw_score 0",
      "set_options persistent_ttable 1",
      "set_level game 600 0", "set_options operator_time 0", "set_options autoclock 1", "get_clock",
      "load_book \"" + folder + "velmor.vbk\"", "get_book_moves", "get_position",
  };
}

const std::vector<std::string> ANALYSE = {"set_options analysis_mode 2",
                                          "set_options analysis_time 999999", "begin_search"};
const std::vector<std::string> PLAY = {"set_options analysis_mode 0", "begin_search"};

TEST_F(ClientTest, InitSendsTheHandshakeAndTheSearchRuleRunsAgainFromTheFirstYield) {
  UI_Init();
  EXPECT_EQ(shell.sent, InitLines(folder));
  // The two tool windows are set up by the program, not toggled.
  ASSERT_EQ(UI_DeferredCount(), 2);
  GuiDeferredFn fn;
  int a, b;
  UI_DeferredAt(0, &fn, &a, &b);
  EXPECT_EQ(a, IDM_EVAL_WINDOW);
  EXPECT_EQ(b, CMD_FROM_PROGRAM);
  UI_DeferredAt(1, &fn, &a, &b);
  EXPECT_EQ(a, IDM_BOOK_WINDOW);
  EXPECT_EQ(b, CMD_FROM_PROGRAM);

  size_t mark = shell.sent.size();
  UI_Yield();
  EXPECT_EQ(UI_DeferredCount(), 0);
  // The evaluation window's command tells the shell whether to send it.
  std::vector<std::string> want = {"set_options eval_info 0"};
  want.insert(want.end(), ANALYSE.begin(), ANALYSE.end());
  EXPECT_EQ(SentFrom(mark), want);
  EXPECT_EQ(view.calls.back(), "tool 1 0 100 100");
  mark = shell.sent.size();
  UI_Yield();
  EXPECT_EQ(SentFrom(mark), std::vector<std::string>());
}

TEST_F(ClientTest, InitWithAnAverageTimeOnTheCommandLine) {
  Restart({"-t", "7"});
  UI_Init();
  std::vector<std::string> want = InitLines(folder);
  want.insert(want.end(),
              {"set_level average_time 7", "set_options operator_time 0", "set_options autoclock 0", "get_clock"});
  EXPECT_EQ(shell.sent, want);
  EXPECT_EQ(tc.kind, TCK_AVERAGE);
  EXPECT_EQ(tc.moves, 1);
  EXPECT_EQ(tc.seconds, 7);
  EXPECT_EQ(tc.increment, 0);
}

TEST_F(ClientTest, CommandLine) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> extra_sent;  // after UI_Init's own lines
    std::vector<std::string> files;       // the file of each start-up command, in order
    std::string epdfile;
  } cases[] = {
      {{"my games.PGN"}, {}, {"my games.PGN"}, ""},
      {{"-s", "suite one.epd"}, {}, {"suite one.epd"}, "suite one.epd"},
      {{"-s", "x.pgn"}, {}, {"x.pgn"}, "x.pgn"},  // the value of -s is no game file
      {{"a.pgn", "-s", "b.epd", "c.pgn"}, {}, {"a.pgn", "b.epd"}, "b.epd"},
      {{"-s"}, {}, {}, ""},
      {{"-t"}, {}, {}, ""},
      {{"-t", "soon"}, {}, {}, ""},
      {{"-t", "-5"}, {}, {}, ""},
      {{"game.pgn.txt", "-x", "pgn"}, {}, {}, ""},
      {{"-t", "3", "-t", "9"},
       {"set_level average_time 3", "set_options operator_time 0", "set_options autoclock 0", "get_clock",
        "set_level average_time 9", "set_options operator_time 0", "set_options autoclock 0", "get_clock"},
       {},
       ""},
  };
  for (const Case& c : cases) {
    Restart(c.args);
    UI_Init();
    EXPECT_EQ(SentFrom(InitLines(folder).size()), c.extra_sent) << c.args[0];
    EXPECT_EQ(epdfile, c.epdfile) << c.args[0];
    // Each start-up command finds its own file, even when another command
    // was posted after it.
    std::vector<std::string> files;
    GuiDeferredFn fn;
    int a, b;
    for (int i = 2; UI_DeferredAt(i, &fn, &a, &b); i++) {
      fn(a, b);
      files.push_back(szFileName);
    }
    EXPECT_EQ(files, c.files) << c.args[0];
  }
}

TEST_F(ClientTest, YieldRefreshesTheClocksAtMostOnceASecond) {
  int pumps = 0;
  view.pump = [&pumps] { pumps++; };
  UI_Init();
  UI_Yield();
  int refreshes = 0;
  for (int step = 0; step < 40; step++) {
    Advance(100);
    size_t mark = shell.sent.size();
    UI_Yield();
    for (const std::string& l : SentFrom(mark)) refreshes += l == "get_clock";
  }
  EXPECT_EQ(refreshes, 3);  // after 1100, 2200 and 3300 ms
  EXPECT_EQ(pumps, 41);
}

// ---- The search-start rule ----

enum Via { DIRECT, SHELL_POSITION, ASKED_POSITION };

struct RuleCase {
  int computer, side, oktomove, show_search;
  int analyze_game, analyze_pgn, analyze_epd, animate, setup, loading_game;
  Via via;
  const std::vector<std::string>* want;  // null: nothing
};

TEST_F(ClientTest, SearchStartRule) {
  const RuleCase cases[] = {
      {'w', 'w', 1, 1, 0, 0, 0, 0, 0, 0, DIRECT, &PLAY},
      {'w', 'w', 0, 1, 0, 0, 0, 0, 0, 0, DIRECT, nullptr},
      {'w', 'b', 1, 1, 0, 0, 0, 0, 0, 0, DIRECT, nullptr},
      {'b', 'b', 1, 0, 0, 0, 0, 0, 0, 0, DIRECT, &PLAY},
      {'b', 'w', 1, 1, 0, 0, 0, 0, 0, 0, DIRECT, nullptr},
      {'p', 'w', 1, 1, 0, 0, 0, 0, 0, 0, DIRECT, &ANALYSE},
      {'p', 'b', 0, 1, 0, 0, 0, 0, 0, 0, DIRECT, &ANALYSE},
      {'p', 'w', 1, 0, 0, 0, 0, 0, 0, 0, DIRECT, nullptr},
      {'s', 'w', 1, 1, 0, 0, 0, 0, 0, 0, DIRECT, nullptr},
      {'s', 'b', 1, 1, 0, 0, 0, 0, 0, 0, DIRECT, nullptr},
      {'w', 'w', 1, 1, 1, 0, 0, 0, 0, 0, DIRECT, nullptr},
      {'p', 'w', 0, 1, 0, 1, 0, 0, 0, 0, DIRECT, nullptr},
      {'p', 'w', 0, 1, 0, 0, 1, 0, 0, 0, DIRECT, nullptr},
      {'w', 'w', 1, 1, 0, 0, 0, 1, 0, 0, DIRECT, nullptr},
      {'p', 'w', 0, 1, 0, 0, 0, 0, 1, 0, DIRECT, nullptr},
      {'p', 'b', 0, 1, 0, 0, 0, 0, 2, 0, DIRECT, nullptr},
      {'b', 'b', 1, 1, 0, 0, 0, 0, 0, 1, DIRECT, nullptr},
      // A new position announced by the shell runs the rule at its end.
      {'b', 'b', 1, 1, 0, 0, 0, 0, 0, 0, SHELL_POSITION, &PLAY},
      {'p', 'w', 0, 1, 0, 0, 0, 0, 0, 0, SHELL_POSITION, &ANALYSE},
      {'w', 'b', 1, 1, 0, 0, 0, 0, 0, 0, SHELL_POSITION, nullptr},
      // The answer to the GUI's own "get_position" (Copy Position while the
      // engine thinks) does not.
      {'b', 'b', 1, 1, 0, 0, 0, 0, 0, 0, ASKED_POSITION, nullptr},
      {'p', 'w', 0, 1, 0, 0, 0, 0, 0, 0, ASKED_POSITION, nullptr},
  };
  int row = 0;
  for (const RuleCase& c : cases) {
    Restart();
    computer = c.computer;
    oktomove = c.oktomove;
    prefs.show_search = c.show_search;
    analyze_game = c.analyze_game;
    analyze_pgn = c.analyze_pgn;
    analyze_epd = c.analyze_epd;
    animate = c.animate;
    setup = c.setup;
    loading_game = c.loading_game;
    std::string epd = std::string("8/8/8/8/8/8/8/K6k ") + static_cast<char>(c.side) + " - -";
    std::vector<std::string> sent;
    if (c.via == DIRECT) {
      side_to_move = c.side;
      UI_StartSearchIfDue();
      sent = shell.sent;
    } else if (c.via == SHELL_POSITION) {
      Reply("position " + epd);
      std::vector<std::string> all = shell.sent;
      size_t i = 0;
      while (i < all.size() && all[i] != "pause_clock 0") i++;
      ASSERT_LT(i, all.size()) << row;
      sent.assign(all.begin() + static_cast<long>(i) + 1, all.end());
    } else {
      searching = 1;
      shell.game.epd = epd;
      UI_Send("get_position");
      sent.assign(shell.sent.begin() + 1, shell.sent.end());
    }
    EXPECT_EQ(sent, c.want ? *c.want : std::vector<std::string>()) << "row " << row;
    row++;
  }
}

// ---- The clocks the GUI holds ----

// The "pause_clock" lines among the lines sent from index from on, and
// whether a game search (or self-play) was asked for after the last of them.
std::vector<std::string> PauseLines(size_t from) {
  std::vector<std::string> out;
  for (const std::string& l : SentFrom(from))
    if (l.rfind("pause_clock ", 0) == 0 || l == "begin_search" || l == "self_play") out.push_back(l);
  return out;
}

const std::vector<std::string> HELD = {"pause_clock 1"};
const std::vector<std::string> RUNS = {"pause_clock 1", "pause_clock 0"};
const std::vector<std::string> ASKED = {"pause_clock 1", "pause_clock 0", "begin_search"};

// Black to move, the engine's side.
const std::string ENGINE_TO_MOVE = "position 8/8/8/8/8/8/8/K6k b - -";

// A fresh start in which the engine, Velmor Plays Black, is to move and has
// not been asked (a take-back of its move): its clock is held.
void ClientTest::HoldForTheEngine() {
  Restart();
  computer = 'b';
  oktomove = 0;
  prefs.show_search = 0;
  Reply(ENGINE_TO_MOVE);
  ASSERT_EQ(PauseLines(0), HELD);
}

// In a new position the shell runs the side to move's clock; the GUI holds
// it (leaves the pause of the position's start in force) where the engine
// plays that side and has not been asked to move: after a take-back or a
// jump (oktomove 0), and in Velmor Plays Both once self-play has stopped.
TEST_F(ClientTest, TheClockOfAnEngineNotAskedToMoveIsHeld) {
  struct Case {
    const char* name;
    int computer, side, oktomove, self_playing;
    const std::vector<std::string>& want;
  };
  const Case cases[] = {
      {"the engine's side after a take-back", 'b', 'b', 0, 0, HELD},
      {"the engine's side as White after a jump", 'w', 'w', 0, 0, HELD},
      {"the player's side after a take-back", 'b', 'w', 0, 0, RUNS},
      {"the engine's side after the player's move", 'b', 'b', 1, 0, ASKED},
      {"the player's side after the engine's move", 'w', 'b', 1, 0, RUNS},
      {"human plays both", 'p', 'w', 0, 0, RUNS},
      {"human plays both, Black to move", 'p', 'b', 1, 0, RUNS},
      {"Velmor Plays Both while self-play runs", 's', 'w', 1, 1, RUNS},
      {"Velmor Plays Both once self-play stopped", 's', 'b', 0, 0, HELD},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    computer = c.computer;
    oktomove = c.oktomove;
    prefs.show_search = 0;
    clock_hold.self_playing = c.self_playing;
    Reply(std::string("position 8/8/8/8/8/8/8/K6k ") + static_cast<char>(c.side) + " - -");
    EXPECT_EQ(PauseLines(0), c.want);
  }
}

// From a held engine's clock: the players change, or the engine is asked to
// move, and the clock runs again (before the search is asked for); a
// players' change that leaves the engine to move and not asked keeps it held.
TEST_F(ClientTest, TheHeldClockRunsOnceTheEngineIsAskedOrNoLongerToMove) {
  struct Case {
    const char* name;
    int id;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {"Start Thinking", IDM_START_THINKING, {"pause_clock 0", "begin_search"}},
      {"Velmor Plays Black again", IDM_PLAYS_BLACK, {"pause_clock 0", "begin_search"}},
      {"Velmor Plays White", IDM_PLAYS_WHITE, {"pause_clock 0"}},
      {"Human Plays Both", IDM_HUMAN_PLAYS_BOTH, {"pause_clock 0"}},
      {"Switch Sides", IDM_SWITCH_SIDES, {"pause_clock 0"}},
      {"Setup Position", IDM_SETUP_POSITION, {"pause_clock 0"}},
      {"Velmor Plays Both", IDM_PLAYS_BOTH, {"pause_clock 0", "self_play"}},
      {"Show Rating", IDM_SHOW_RATING, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(HoldForTheEngine());
    size_t mark = shell.sent.size();
    UI_Command(c.id, 0);
    UI_RunDeferred();
    EXPECT_EQ(PauseLines(mark), c.want);
  }
  // Self-play stopped (its "batch_end"): the engine's next position waits.
  Restart();
  computer = 's';
  clock_hold.self_playing = 1;
  Reply("position 8/8/8/8/8/8/8/K6k w - -");
  EXPECT_EQ(PauseLines(0), RUNS);
  Reply("batch_end self_play");
  size_t mark = shell.sent.size();
  Reply("position 8/8/8/8/8/8/8/K6k b - -");
  EXPECT_EQ(PauseLines(mark), HELD);
}

// A paste or a set-up that the shell refuses gives the players back, and
// the hold is looked at again for them: here the shell announced the
// position once more before it refused (the human, who played both sides
// meanwhile, had the clock run), and the engine, to move and not asked, is
// held again.
TEST_F(ClientTest, ARefusedPasteOrSetUpHoldsTheClockForThePlayersItGivesBack) {
  struct Case {
    const char* name;
    const char* command;  // the keyword the shell refuses
    std::function<void()> act;
  };
  const Case cases[] = {
      {"a pasted game", "load_game", [] { UI_PasteText(PASTE_GAME, "[Event \"?\"]\n\n1. e4 e5 *"); }},
      {"a pasted position", "set_position", [] { UI_PasteText(PASTE_POSITION, "4k3/8/8/8/8/8/8/4K3 b - -"); }},
      {"a position of an EPD file", "set_position",
       [this] {
         WriteFile(folder + "suite.epd", "4k3/8/8/8/8/8/8/4K3 b - - id \"one\";\n");
         epdfile = folder + "suite.epd";
         epd_cnt = 0;
         UI_LoadPosition("");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(HoldForTheEngine());
    const std::string word = std::string(c.command) + " ";
    shell.handler = [&](const std::string& line) {
      if (line.rfind(word, 0) != 0) return false;
      Reply(ENGINE_TO_MOVE);
      Reply("error " + std::string(c.command) + ": refused");
      return true;
    };
    size_t mark = shell.sent.size();
    c.act();
    UI_RunDeferred();
    shell.handler = nullptr;
    EXPECT_EQ(computer, 'b');
    EXPECT_EQ(PauseLines(mark), (std::vector<std::string>{"pause_clock 1", "pause_clock 0", "pause_clock 1"}));
  }
}

// ---- PGN tags ----

TEST_F(ClientTest, PgnHeaderOfANewGameFollowsThePlayers) {
  std::strcpy(prefs.human, "Ann Lee");
  struct Case {
    int computer;
    const char* white;
    const char* black;
  } cases[] = {{'w', "Velmor", "Ann Lee"}, {'b', "Ann Lee", "Velmor"},
               {'p', "Ann Lee", "Ann Lee"}, {'s', "Velmor", "Velmor"}};
  for (const Case& c : cases) {
    computer = c.computer;
    size_t mark = shell.sent.size();
    UI_Set_PGN_Header(1);
    std::vector<std::string> sent = SentFrom(mark);
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent[0], std::string("set_pgnheader Event \"?\"; Site \"?\"; Date \"??.??.??\"; "
                                   "Round \"?\"; White \"") +
                           c.white + "\"; Black \"" + c.black + "\"; Result \"*\";");
    EXPECT_EQ(sent[1], "get_pgnheader");  // the game pane is refreshed
  }
  // reset 0 sends the tags as they are.
  ui_pgn_header = {"Club", "Hall", "2024.05.06", "2", "X", "Y Z", "1-0"};
  size_t mark = shell.sent.size();
  UI_Set_PGN_Header(0);
  EXPECT_EQ(SentFrom(mark)[0],
            "set_pgnheader Event \"Club\"; Site \"Hall\"; Date \"2024.05.06\"; Round \"2\"; "
            "White \"X\"; Black \"Y Z\"; Result \"1-0\";");
}

// ---- The engine run ----

std::string run_error;
bool run_result;
int runs;
bool FakeRun(const char*, std::string* error) {
  runs++;
  *error = run_error;
  return run_result;
}

TEST_F(ClientTest, EngineRunEnds) {
  struct Case {
    bool closed_by_user;
    bool result;
    const char* error;
    bool ini_written_at_end;
    const char* box;
  } cases[] = {
      {false, true, "", true, nullptr},   // the run ended by itself: settings written
      {true, true, "", false, nullptr},   // written once, at the close
      {false, false, "Not enough memory for transposition table", false,
       "box Velmor|Not enough memory for transposition table|1"},
  };
  UI_SetRun(FakeRun);
  for (const Case& c : cases) {
    Restart();
    runs = 0;
    run_result = c.result;
    run_error = c.error;
    if (c.closed_by_user) {
      UI_Close();
      UI_Close();
      EXPECT_EQ(shell.sent, std::vector<std::string>{"exit"});
      ASSERT_EQ(std::remove((folder + "velmor.ini").c_str()), 0);
    }
    EXPECT_EQ(UI_RunEngine(), c.result);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(!ReadFile(folder + "velmor.ini").empty(), c.ini_written_at_end);
    if (c.box)
      EXPECT_EQ(view.calls, std::vector<std::string>{c.box});
    else
      EXPECT_TRUE(view.calls.empty());
  }
  UI_SetRun(nullptr);
}

// A settings file that Velmor leaves as it is (one that cannot be read, or
// another program's) is named to the player once, when the main window
// shows; it stays as it was, and nothing more is said at the end.
TEST_F(ClientTest, ASettingsFileLeftAloneIsToldOnceAtStart) {
  const std::string path = folder + "velmor.ini";
  struct Case {
    const char* name;
    std::function<void()> make;
    std::string box;  // "" for none
  };
  const Case cases[] = {
      {"another program's", [&] { WriteFile(path, "[Window]\nx=1\n"); },
       "box Velmor|" + path + " is not a settings file of Velmor.\n\nVelmor leaves it as it is and saves no "
       "settings into it.|1"},
      {"a folder", [&] { std::filesystem::create_directory(path); },
       "box Velmor|The settings file could not be read:\ncannot open " + path +
           ": it is a folder\n\nVelmor starts with its default settings and leaves the file as it is.|1"},
      {"the GUI's own", [&] { WriteFile(path, "[Engine]\nttable_size=2048\n"); }, ""},
      {"none yet", [] {}, ""},
  };
  UI_SetRun(FakeRun);
  run_result = true;
  run_error = "";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(path);
    c.make();
    const std::string before = std::filesystem::is_regular_file(path) ? ReadFile(path) : "";
    Restart();
    EXPECT_EQ(UI_ReportSettingsFile(), !c.box.empty());
    EXPECT_FALSE(UI_ReportSettingsFile());
    EXPECT_EQ(view.calls, c.box.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.box});
    view.calls.clear();
    UI_Close();
    EXPECT_TRUE(UI_RunEngine());
    EXPECT_TRUE(view.calls.empty());
    if (!c.box.empty()) {
      EXPECT_EQ(std::filesystem::is_regular_file(path) ? ReadFile(path) : "", before);
    } else {
      EXPECT_NE(ReadFile(path).find("[Preferences]"), std::string::npos);
    }
  }
  UI_SetRun(nullptr);
}

// Settings that could not be saved at the end of the program are told to
// the player, naming the file and why; a write at the close that failed is
// tried again at the end of the run.
TEST_F(ClientTest, SettingsThatCannotBeSavedAreToldAtTheEnd) {
  struct Case {
    const char* name;
    bool closed_by_user;
    std::function<void()> before_end;  // between the close and the end of the run
    const char* box_start;             // "" for none; %s stands for the file
    bool written;
  };
  const Case cases[] = {
      {"closed by the player", true, [] {}, "box Velmor|The settings could not be saved to %s:\ncannot create %s.",
       false},
      {"the run ended by itself", false, [] {},
       "box Velmor|The settings could not be saved to %s:\ncannot create %s.", false},
      {"the write at the close failed, the one at the end works", true,
       [] { std::filesystem::create_directory(std::filesystem::path(ini_file).parent_path()); }, "", true},
  };
  UI_SetRun(FakeRun);
  run_result = true;
  run_error = "";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    std::filesystem::remove_all(folder + "gone");
    // A folder that is not there: no file can be made in it.
    ini_file = folder + "gone/velmor.ini";
    if (c.closed_by_user) {
      UI_Close();
      EXPECT_TRUE(view.calls.empty());
    }
    c.before_end();
    EXPECT_TRUE(UI_RunEngine());
    std::string box = c.box_start;
    for (size_t at; (at = box.find("%s")) != std::string::npos;) box.replace(at, 2, ini_file);
    if (box.empty()) {
      EXPECT_TRUE(view.calls.empty());
    } else {
      ASSERT_EQ(view.calls.size(), 1u);
      EXPECT_EQ(view.calls[0].substr(0, box.size()), box);
    }
    EXPECT_EQ(std::filesystem::is_regular_file(ini_file), c.written);
  }

  // A file that became another program's after the start is left as it is,
  // and the player hears of it at the close.
  const std::string path = folder + "velmor.ini";
  Restart();
  WriteFile(path, "[Window]\nx=1\n");
  UI_Close();
  EXPECT_EQ(view.calls, std::vector<std::string>{"box Velmor|The settings were not saved: Velmor leaves " + path +
                                                 " as it is.\n" + path + " is not a settings file of Velmor|1"});
  EXPECT_TRUE(UI_RunEngine());
  EXPECT_EQ(view.calls.size(), 1u);
  EXPECT_EQ(ReadFile(path), "[Window]\nx=1\n");
  UI_SetRun(nullptr);
}

TEST_F(ClientTest, ProgramFolderLimit) {
  UI_SetRun(FakeRun);
  run_result = true;
  run_error = "";
  // 109 characters with the trailing '/' is the most the shell takes.
  for (size_t len : {109u, 110u}) {
    runs = 0;
    view.calls.clear();
    UI_SetProgramFolder(folder + std::string(len - folder.size() - 1, 'd') + "/");
    ASSERT_EQ(prog_path.size(), len);
    // The settings are written there at the end of the run.
    std::filesystem::create_directory(prog_path);
    bool ok = UI_RunEngine();
    EXPECT_EQ(ok, len <= 109);
    EXPECT_EQ(runs, len <= 109 ? 1 : 0);
    EXPECT_EQ(view.calls.size(), len <= 109 ? 0u : 1u);
  }
  UI_SetRun(nullptr);
}

}  // namespace
