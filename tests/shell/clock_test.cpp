// Clocks, moves to go, levels and the move line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/chesslib.h"
#include "engine/velmor.h"
#include "shell/replies.h"
#include "shell/shellint.h"
#include "tests/shell/shell_harness.h"

using namespace shelltest;
using Lines = std::vector<std::string>;

namespace {

class ShellClock : public ShellTest {};

// What the time control held after each move.
struct AfterMove {
  int ply;
  double clock[2];
  int moves_to_go[2];
};

// Ply i of a quiet game that is never drawn: the knights go out and back,
// then each side moves a pawn (the positions of a round come back once at
// most), so that every move is charged. Enough for 84 plies.
std::string QuietMove(int i) {
  static const char* knights[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
  static const char files[] = "abcdegh";
  const int round = i / 6, at = i % 6;
  if (at < 4) return knights[at];
  // Pawn moves of a file, two a side, White and Black in turn: a3 a6 a4 a5.
  const char f = files[round / 2];
  const bool white = at == 4, second = round % 2 == 1;
  const char from = white ? (second ? '3' : '2') : (second ? '6' : '7');
  const char to = static_cast<char>(white ? from + 1 : from - 1);
  return {f, from, f, to};
}

// Plays n plies of a quiet game, each after `ms` on the clock, and records
// the time control after every move.
std::vector<AfterMove> PlayKnights(const Lines& handshake, int plies, int ms) {
  ScriptClient c;
  c.handshake = handshake;
  c.handshake.push_back("new_game");
  for (int i = 0; i < plies; i++) {
    if (i > 0) c.script.push_back(Clock(ms));
    c.script.push_back(Idle("make_move " + QuietMove(i)));
  }
  std::vector<AfterMove> seen;
  c.on_reply = [&](const std::string& line) {
    if (line.rfind("ply ", 0) == 0 && Game->ply > 0 && (seen.empty() || seen.back().ply != Game->ply))
      seen.push_back({Game->ply,
                      {TimeControl->clock[0], TimeControl->clock[1]},
                      {TimeControl->moves_to_go[0], TimeControl->moves_to_go[1]}});
  };
  c.Run();
  EXPECT_TRUE(c.ok) << c.error;
  EXPECT_EQ(static_cast<int>(seen.size()), plies) << c.Dump();
  return seen;
}

TEST_F(ShellClock, TournamentLevel) {
  const std::vector<AfterMove> s = PlayKnights({"set_level tournament 40 300"}, 81, 5000);
  ASSERT_EQ(s.size(), 81u);
  // White's first move is free; every later move costs the same charge c
  // (5 s and the shell's own turns).
  EXPECT_EQ(s[0].clock[0], 300.0);
  const double c = 300.0 - s[1].clock[1];
  EXPECT_GT(c, 5.0);
  EXPECT_LT(c, 5.2);
  // ply, White's clock, Black's clock, moves to go after the move.
  struct Row {
    int ply;
    double white, black;
    int mtg;
  };
  const std::vector<Row> rows = {
      {1, 300, 300, 40},                          // 1. Nf3: free; move 1 is Black's, 40 to go
      {2, 300, 300 - c, 39},                      // 1... Nf6: move 2 next
      {3, 300 - c, 300 - c, 39},                  //
      {79, 300 - 39 * c, 300 - 39 * c, 1},        // 40. White: Black's 40th is the last of the period
      {80, 600 - 39 * c, 600 - 40 * c, 40},       // 40... Black: both clocks gain 300
      {81, 600 - 40 * c, 600 - 40 * c, 40},       // 41. White: Black's moves to go 40 again
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.ply);
    const AfterMove& a = s[r.ply - 1];
    EXPECT_NEAR(a.clock[0], r.white, 1e-6);
    EXPECT_NEAR(a.clock[1], r.black, 1e-6);
    EXPECT_EQ(a.moves_to_go[1], r.mtg);
    EXPECT_EQ(a.moves_to_go[0], r.mtg);
  }
}

TEST_F(ShellClock, GameLevelWithIncrement) {
  const std::vector<AfterMove> s = PlayKnights({"set_level game 300 5"}, 4, 5000);
  ASSERT_EQ(s.size(), 4u);
  const double c = 300.0 + 5.0 - s[1].clock[1];
  EXPECT_NEAR(s[0].clock[0], 305.0, 1e-6);  // the free first move gains the increment too
  EXPECT_NEAR(s[1].clock[1], 305.0 - c, 1e-6);
  EXPECT_NEAR(s[2].clock[0], 310.0 - c, 1e-6);
  EXPECT_NEAR(s[3].clock[1], 310.0 - 2 * c, 1e-6);
  EXPECT_EQ(s[3].moves_to_go[0], 1);
}

TEST_F(ShellClock, UntimedLevelsKeepNoClock) {
  for (const char* level : {"set_level average_time 5", "set_level fixed_time 5", "set_level fixed_depth 4",
                            "set_level fixed_nodes 1000"}) {
    SCOPED_TRACE(level);
    const std::vector<AfterMove> s = PlayKnights({"set_level game 300 5", "set_clock 100 200", level}, 2, 1000);
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[1].clock[0], 0.0);
    EXPECT_EQ(s[1].clock[1], 0.0);
  }
}

TEST_F(ShellClock, PausedTimeIsNotCharged) {
  ScriptClient c;
  c.handshake = {"set_level game 300", "new_game", "make_move e2e4", "pause_clock 1"};
  c.script = {Clock(20000), Idle("pause_clock 0"), Idle("make_move e7e5")};
  double black = 0;
  c.on_reply = [&](const std::string& line) {
    if (line == "ply 2") black = TimeControl->clock[1];
  };
  c.Run();
  EXPECT_GT(black, 299.5) << c.Dump();
}

TEST_F(ShellClock, ClockLines) {
  struct Case {
    const char* name;
    Lines setup;
    const char* command;
    Lines replies;
  };
  const std::vector<Case> cases = {
      {"set_clock at ply 0", {}, "set_clock 300 300", {"clock 300.000000 300.000000"}},
      {"get_clock at ply 0", {"set_level game 300"}, "get_clock", {"clock 300.000000 300.000000"}},
      {"levels", {"set_level tournament 40 7200"}, "get_level", {"level tournament 40 7200.0"}},
      {"game", {"set_level game 300 5", "set_level game 300"}, "get_level", {"level game 300.0 5.0"}},
      {"fixed depth", {"set_level fixed_depth 8"}, "get_level", {"level average_time 10000000.0"}},
      {"fixed nodes", {"set_level fixed_nodes 8000"}, "get_level", {"level average_time 10000000.0"}},
      {"unknown kind", {"set_level game 300 5", "set_level blitz 3"}, "get_level", {"level game 300.0 5.0"}},
      {"missing number", {"set_level game 300 5", "set_level average_time"}, "get_level", {"level game 300.0 5.0"}},
      {"target", {}, "get_target", {"target 0.00"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    EXPECT_EQ(RepliesTo(k.setup, k.command), k.replies);
  }
}

TEST_F(ShellClock, RunningClockCountsForTheSideToMove) {
  ScriptClient c;
  c.handshake = {"set_level game 300", "new_game", "make_move e2e4"};
  c.script = {Clock(10000), Idle("get_clock")};
  c.Run();
  const Lines clock = RepliesAfter(c, "get_clock");
  ASSERT_EQ(clock.size(), 1u);
  double w = 0, b = 0;
  ASSERT_EQ(std::sscanf(clock[0].c_str(), "clock %lf %lf", &w, &b), 2);
  EXPECT_EQ(w, 300.0);
  EXPECT_GT(b, 289.8);
  EXPECT_LT(b, 290.0);
}

// While the engine analyses, the clock line shows the clock the next move
// will be charged: in a timed game the side to move's runs (the analysis
// for a player costs that player's time); in an untimed level and in an
// analysis of a game both clocks stand.
TEST_F(ShellClock, ClockWhileAnalysing) {
  struct Case {
    const char* name;
    Lines handshake;
    std::vector<Step> script;
    bool black_runs;  // else both clocks show what they hold
    double held;      // what each clock holds
  };
  const Lines at_ply_1 = {"new_game", "make_move e2e4", "set_options analysis_mode 2", "set_options analysis_time 3"};
  auto with = [](Lines level, const Lines& rest) {
    level.insert(level.end(), rest.begin(), rest.end());
    return level;
  };
  const std::vector<Case> cases = {
      {"game level", with({"set_level game 300"}, at_ply_1),
       {Idle("begin_search"), After("report ce", "get_clock"), After("idle", "get_ply")}, true, 300.0},
      {"tournament level", with({"set_level tournament 40 300"}, at_ply_1),
       {Idle("begin_search"), After("report ce", "get_clock"), After("idle", "get_ply")}, true, 300.0},
      {"average time", with({"set_level average_time 5"}, at_ply_1),
       {Idle("begin_search"), After("report ce", "get_clock"), After("idle", "get_ply")}, false, 0.0},
      {"analysis of the game", {"set_level game 300", "new_game", "make_move e2e4", "make_move e7e5"},
       {Idle("analyze_game"), After("ply 1", "get_ply"), After("report ce", "get_clock"), Idle("abort_search")},
       false, 300.0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ScriptClient c;
    c.ms_per_poll = 100;
    c.handshake = k.handshake;
    c.script = k.script;
    c.Run();
    const Lines clock = RepliesAfter(c, "get_clock");
    ASSERT_FALSE(clock.empty()) << c.Dump();
    double w = -1, b = -1;
    ASSERT_EQ(std::sscanf(clock[0].c_str(), "clock %lf %lf", &w, &b), 2) << clock[0];
    EXPECT_EQ(w, k.held);
    if (k.black_runs) {
      EXPECT_LT(b, k.held - 0.05) << c.Dump();
      EXPECT_GT(b, k.held - 60.0);
    } else {
      EXPECT_EQ(b, k.held) << c.Dump();
    }
  }
}

// No clock runs once the game has ended; in a game that goes on the side to
// move's runs, however the position was reached. Each case reaches its
// position, then asks for the clocks, lets 3 s pass (with autoclock, whose
// own lines come in between) and asks again: every clock line from the
// first "get_clock" on shows the same clocks, or the side to move's went
// down by those seconds and the other's stayed.
TEST_F(ShellClock, ClocksStandOnceTheGameHasEndedAndTheSideToMovesRunsElse) {
  constexpr int NONE = -1, WHITE = 0, BLACK = 1;
  struct Case {
    const char* name;
    Lines handshake;
    std::vector<Step> reach;  // steps to the position, before the first get_clock
    int runs;                 // the side whose clock runs in it, or NONE
    const char* first;        // the first clock line, when fixed
  };
  const Lines game = {"set_options ponder 0", "set_level game 300 0", "set_options autoclock 1"};
  auto with = [&](const Lines& rest) {
    Lines all = game;
    all.insert(all.end(), rest.begin(), rest.end());
    return all;
  };
  const Lines e4_e5 = {"new_game", "make_move e2e4", "make_move e7e5"};
  const Lines flag = {"set_level game 2 0", "new_game", "make_move e2e4"};
  // Black, a queen down at ply 51, resigns with its move (as in the search
  // tests): White's king walks, Black's shuffles, then Black searches.
  static const char* white_path[] = {"a1b1", "b1c1", "c1d1", "d1e1", "e1f1", "f1g1", "g1h1", "h1h2", "h2g2",
                                     "g2f2", "f2e2", "e2d2", "d2c2", "c2b2", "b2a2", "a2a3", "a3b3", "b3c3",
                                     "c3d3", "d3e3", "e3f3", "f3g3", "g3g4", "g4f4", "f4e4", "e4d4"};
  std::vector<Step> to_resignation;
  for (int i = 0; i < 26; i++) {
    to_resignation.push_back(Idle(std::string("make_move ") + white_path[i]));
    if (i < 25) to_resignation.push_back(Idle(i % 2 == 0 ? "make_move a8b8" : "make_move b8a8"));
  }
  to_resignation.push_back(Idle("begin_search"));
  to_resignation.push_back(After("resign", "get_ply"));
  const std::string knights = "make_move g1f3\nmake_move g8f6\nmake_move f3g1\nmake_move f6g8";
  const std::vector<Case> cases = {
      {"checkmate", with({"set_position 6k1/5ppp/8/8/8/8/8/R5K1 w - -"}), {Idle("make_move a1a8")}, NONE,
       "clock 300.000000 300.000000"},
      {"stalemate", with({"set_position 7k/8/6Q1/8/8/8/8/6K1 w - -"}), {Idle("make_move g6f7")}, NONE,
       "clock 300.000000 300.000000"},
      {"draw by material", with({"set_position k7/8/8/8/8/8/1r6/K7 w - -"}), {Idle("make_move a1b2")}, NONE,
       "clock 300.000000 300.000000"},
      {"draw by repetition", with({"new_game"}), {Idle(knights), Idle(knights)}, NONE, nullptr},
      {"resignation", with({"set_position k7/8/8/8/8/7Q/8/K7 w - -"}), to_resignation, NONE, nullptr},
      {"a flag fallen", with(flag), {Clock(5000), Idle("get_ply")}, NONE, "clock 2.000000 0.000000"},
      {"a move after the flag", with(flag), {Clock(5000), Idle("make_move e7e5")}, NONE, "clock 2.000000 0.000000"},
      {"a move played", with(e4_e5), {Idle("make_move g1f3")}, BLACK, nullptr},
      {"a move taken back", with(e4_e5), {Idle("make_move g1f3"), Idle("back"), Idle("back")}, BLACK, nullptr},
      {"a jump", with(e4_e5), {Idle("set_ply 1")}, BLACK, nullptr},
      {"a stored move replayed", with(e4_e5), {Idle("back"), Idle("forward")}, WHITE, nullptr},
      // The search waits, paused, while the clock is watched.
      {"a game search after a take-back", with(e4_e5),
       {Idle("make_move g1f3"), Idle("back"), Idle("back"), Idle("begin_search"), After("searching", "pause_search 1")},
       BLACK, nullptr},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ScriptClient c;
    c.ms_per_poll = 200;
    c.handshake = k.handshake;
    c.script = k.reach;
    c.script.push_back(Now("get_clock"));
    c.script.push_back(Clock(3000));
    c.script.push_back(Now("get_clock"));
    c.script.push_back(Now("pause_search 0\nabort_search"));
    c.Run();
    ASSERT_TRUE(c.ok) << c.error;
    const Lines clock = c.LinesFrom("> get_clock", {"clock"});
    ASSERT_GE(clock.size(), 2u) << c.Dump();
    if (k.first) {
      EXPECT_EQ(clock.front(), k.first) << c.Dump();
    }
    double first[2] = {-1, -1}, last[2] = {-1, -1};
    ASSERT_EQ(std::sscanf(clock.front().c_str(), "clock %lf %lf", &first[0], &first[1]), 2);
    ASSERT_EQ(std::sscanf(clock.back().c_str(), "clock %lf %lf", &last[0], &last[1]), 2);
    EXPECT_GE(std::min({first[0], first[1], last[0], last[1]}), 0.0) << c.Dump();
    if (k.runs == NONE) {
      for (const std::string& line : clock) EXPECT_EQ(line, clock.front()) << c.Dump();
    } else {
      const int other = 1 - k.runs;
      EXPECT_EQ(last[other], first[other]) << c.Dump();
      EXPECT_LT(last[k.runs], first[k.runs] - 2.9) << c.Dump();
      EXPECT_GT(last[k.runs], first[k.runs] - 4.0) << c.Dump();
    }
  }
}

// However White came to be to move at ply 2 (after 1. e4 e5), White's clock
// runs there from the position on and the time is charged to White's next
// move: 3 s later "get_clock" shows White's 300 s less those seconds, and
// after 2. Nf3 White's clock holds what it showed.
TEST_F(ShellClock, TheSideToMoveIsChargedForTheTimeSinceTheTakeBackJumpOrLoad) {
  WriteFile("e4e5.pgn", "[Event \"?\"]\n\n1. e4 e5 *\n");
  struct Case {
    const char* name;
    Lines reach;  // after the level, from a new game
  };
  const std::vector<Case> cases = {
      {"a take-back", {"make_move e2e4", "make_move e7e5", "make_move g1f3", "back"}},
      {"a jump", {"make_move e2e4", "make_move e7e5", "make_move g1f3", "set_ply 2"}},
      {"a stored move replayed", {"make_move e2e4", "make_move e7e5", "back", "forward"}},
      {"a loaded game", {"load_game e4e5.pgn"}},
      {"a game set up by its moves", {"set_history e2e4 e7e5"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ScriptClient c;
    c.handshake = {"set_options ponder 0", "set_level game 300 0", "set_options autoclock 1", "new_game"};
    for (const std::string& line : k.reach) c.script.push_back(Idle(line));
    c.script.push_back(Idle("get_ply"));
    c.script.push_back(Clock(3000));
    c.script.push_back(Idle("get_clock"));
    c.script.push_back(Now("make_move g1f3"));
    double charged = -1;
    c.on_reply = [&](const std::string& line) {
      if (line == "ply 3") charged = TimeControl->clock[0];
    };
    c.Run();
    ASSERT_TRUE(c.ok) << c.error;
    // (autoclock's own clock lines may follow a reply)
    const Lines ply = RepliesAfter(c, "get_ply");
    ASSERT_FALSE(ply.empty()) << c.Dump();
    ASSERT_EQ(ply.front(), "ply 2") << c.Dump();
    const Lines clock = RepliesAfter(c, "get_clock");
    ASSERT_FALSE(clock.empty()) << c.Dump();
    double w = -1, b = -1;
    ASSERT_EQ(std::sscanf(clock[0].c_str(), "clock %lf %lf", &w, &b), 2) << clock[0];
    EXPECT_GT(b, 299.5) << c.Dump();  // Black's stands (its move cost a few turns)
    EXPECT_LT(w, 297.1) << c.Dump();
    EXPECT_GT(w, 296.0) << c.Dump();
    EXPECT_LE(charged, w) << c.Dump();
    EXPECT_GT(charged, w - 0.5) << c.Dump();
  }
}

// Time that "pause_clock" held counts nowhere: an engine asked to move
// after a hold searches as one asked at once, its reports' search time
// starting near 0, and is charged what it searched. Time that the side to
// move's clock ran before the engine was asked stays that side's: it is in
// the search time from the first report on, and charged with the rest. A
// search's own time runs on through a hold (it ends on its time), and only
// the charge leaves the hold out. Each case starts from 1. e4 e5 2. Nf3 Nc6
// with Nc6 taken back (Black to move).
TEST_F(ShellClock, HeldTimeIsNeitherSearchedNorCharged) {
  struct Case {
    const char* name;
    std::vector<Step> before;  // before the engine is asked
    double first_min, first_max;  // search time of the search's first report
    bool charged = true;          // charged its search time, else nothing
  };
  const std::vector<Case> cases = {
      {"held 14 s", {Idle("pause_clock 1"), Clock(14000), Idle("pause_clock 0")}, 0.0, 0.5},
      {"ran 4 s", {Clock(4000)}, 4.0, 4.5},
      {"held 14 s, then ran 3 s", {Idle("pause_clock 1"), Clock(14000), Idle("pause_clock 0"), Clock(3000)}, 3.0, 3.5},
      {"ran 3 s, then held 14 s", {Clock(3000), Idle("pause_clock 1"), Clock(14000), Idle("pause_clock 0")}, 3.0, 3.5},
      // White to move after the take-back of Nf3; the engine plays White.
      {"held 14 s, released after a take-back",
       {Idle("pause_clock 1"), Clock(14000), Idle("back"), Idle("pause_clock 0"), Clock(3000)}, 3.0, 3.5},
      // A hint searched (2 s) while the clock was held.
      {"held 14 s with a hint searched",
       {Idle("pause_clock 1"), Clock(14000), Idle("get_hint"), Idle("pause_clock 0")}, 0.0, 0.5},
      {"held through the search", {Idle("pause_clock 1"), Clock(14000)}, 0.0, 0.5, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ScriptClient c;
    c.ms_per_poll = 100;
    c.handshake = {"set_options ponder 0", "set_level game 300 0", "set_options autoclock 1", "new_game"};
    c.script = {Idle("make_move e2e4"), Idle("make_move e7e5"), Idle("make_move g1f3"), Idle("make_move b8c6"),
                Idle("back")};
    c.script.insert(c.script.end(), k.before.begin(), k.before.end());
    c.script.push_back(Idle("set_options analysis_mode 0"));
    c.script.push_back(Idle("begin_search"));
    c.script.push_back(After("move ", "get_ply"));
    int mover = -1;
    double before = -1, after = -1;
    std::vector<double> acs;
    c.on_reply = [&](const std::string& line) {
      if (line.rfind("searching", 0) == 0) {
        mover = Game->side & 1;
        before = TimeControl->clock[mover];
        acs.clear();
      } else if (line.rfind("report ", 0) == 0 && mover >= 0 && after < 0) {
        acs.push_back(ShellReadReport(line.substr(7)).acs);
      } else if (line.rfind("move ", 0) == 0 && mover >= 0) {
        after = TimeControl->clock[mover];
      }
    };
    c.Run();
    ASSERT_TRUE(c.ok) << c.error;
    ASSERT_GE(mover, 0) << c.Dump();
    ASSERT_GE(after, 0) << c.Dump();
    ASSERT_FALSE(acs.empty()) << c.Dump();
    EXPECT_GE(acs.front(), k.first_min) << c.Dump();
    EXPECT_LE(acs.front(), k.first_max) << c.Dump();
    // The engine searched to its own target (about 9.4 s), no longer.
    EXPECT_GT(acs.back(), k.first_max + 1.0) << c.Dump();
    EXPECT_LT(acs.back(), 13.0 + k.first_min) << c.Dump();
    // Charged what the search reports it used (its reports are cut to tenths).
    EXPECT_NEAR(before - after, k.charged ? acs.back() : 0.0, 0.3) << c.Dump();
  }
}

// An analysis of the game is no game: it steps through the game's moves
// without charging them the time it analysed, and the clocks hold what
// they held before it.
TEST_F(ShellClock, AnAnalysisOfTheGameChargesNoMove) {
  ScriptClient c;
  c.ms_per_poll = 100;
  c.handshake = {"set_options ponder 0", "set_level game 300 0", "set_options autoclock 1", "new_game"};
  c.script = {Idle("make_move e2e4"), Idle("make_move e7e5"), Idle("make_move g1f3"), Idle("make_move b8c6"),
              Idle("get_ply"), Idle("analyze_game"), After("batch_end game", "get_ply")};
  double before[2] = {-1, -1}, after[2] = {-1, -1};
  c.on_reply = [&](const std::string& line) {
    double* held = line == "ply 4" && before[0] < 0 ? before : line == "batch_end game" ? after : nullptr;
    if (!held) return;
    held[0] = TimeControl->clock[0];
    held[1] = TimeControl->clock[1];
  };
  c.Run();
  ASSERT_TRUE(c.ok) << c.error;
  ASSERT_EQ(c.Count("batch_end game"), 1) << c.Dump();
  EXPECT_GT(before[0], 299.0) << c.Dump();
  EXPECT_EQ(after[0], before[0]) << c.Dump();
  EXPECT_EQ(after[1], before[1]) << c.Dump();
}

TEST_F(ShellClock, AutoclockSendsAClockLineEverySecond) {
  ScriptClient c;
  c.handshake = {"set_options autoclock 1", "new_game"};
  c.script = {Clock(1000), Idle("get_ply"), Clock(1000), Idle("get_ply"), Clock(1000), Idle("get_ply")};
  c.Run();
  EXPECT_EQ(c.Count("clock "), 3) << c.Dump();
}

TEST_F(ShellClock, MoveLines) {
  // Black's 12th move, in SAN and, with notation 2, in coordinates.
  Lines moves;
  for (int i = 0; i < 11; i++) {
    moves.push_back(i % 2 == 0 ? "make_move b1c3" : "make_move c3b1");
    moves.push_back(i % 2 == 0 ? "make_move b8c6" : "make_move c6b8");
  }
  moves.push_back("make_move g1f3");
  EXPECT_EQ(RepliesTo(moves, "make_move g8f6").at(1), "move 12... Nf6");
  moves.insert(moves.begin(), "set_options notation 2");
  EXPECT_EQ(RepliesTo(moves, "make_move g8f6").at(1), "move 12... g8f6");
  EXPECT_EQ(RepliesTo({"set_options notation 0"}, "make_move e2e4").at(1), "move 1. e2e4");
}

}  // namespace
