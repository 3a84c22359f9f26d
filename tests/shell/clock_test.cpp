// Clocks, moves to go, levels and the move line.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/chesslib.h"
#include "engine/velmor.h"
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

// Plays n plies of knight moves, each after `ms` on the clock, and records
// the time control after every move.
std::vector<AfterMove> PlayKnights(const Lines& handshake, int plies, int ms) {
  static const char* white[] = {"g1f3", "f3g1"};
  static const char* black[] = {"g8f6", "f6g8"};
  ScriptClient c;
  c.handshake = handshake;
  c.handshake.push_back("new_game");
  for (int i = 0; i < plies; i++) {
    if (i > 0) c.script.push_back(Clock(ms));
    const char* m = i % 2 == 0 ? white[(i / 2) % 2] : black[(i / 2) % 2];
    c.script.push_back(Idle(std::string("make_move ") + m));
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
