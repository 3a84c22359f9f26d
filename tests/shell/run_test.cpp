// The shell run: start-up, the hand-over of requests, searches and their
// end, pause, and the end of the run.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "engine/velmor.h"
#include "platform/clock.h"
#include "shell/shellint.h"
#include "tests/shell/shell_harness.h"

using namespace shelltest;
using Lines = std::vector<std::string>;

namespace {

class ShellRun : public ShellTest {};

TEST_F(ShellRun, StartAndHandOver) {
  // The handshake asks for a search and changes the position before the
  // engine has been initialised.
  ScriptClient c;
  c.record_handovers = true;
  c.handshake = {"begin_search", "set_level fixed_depth 2", "new_game", "set_ply 0"};
  c.script = {Idle("get_ply")};
  c.Run();
  ASSERT_TRUE(c.ok) << c.error;
  EXPECT_EQ(c.inits, 1);
  // Turn 1 ran the handshake; turn 2 handed over the initialisation, turn 3
  // the evaluation of the handshake's position; no search was started.
  ASSERT_GE(c.handed.size(), 3u);
  EXPECT_EQ(c.handed[0], ENGCMD_INIT);
  EXPECT_EQ(c.handed[1], ENGCMD_EVAL);
  EXPECT_EQ(c.Count("searching"), 0) << c.Dump();
  EXPECT_EQ(c.Lines({"position", "ply", "idle"}),
            (Lines{"idle", "position rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", "ply 0",
                   "idle", "position rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", "ply 0", "ply 0",
                   "idle"}));
}

TEST_F(ShellRun, SearchFromTheHandshakeWaitsForTheInitialisation) {
  ScriptClient c;
  c.record_handovers = true;
  c.handshake = {"set_options ponder 0", "set_level fixed_depth 2", "new_game", "self_play"};
  c.script = {After("move 2.", "abort_search")};
  c.Run();
  ASSERT_TRUE(c.ok) << c.error;
  // The evaluation of the handshake's position comes between the two.
  ASSERT_GE(c.handed.size(), 3u);
  EXPECT_EQ(c.handed[0], ENGCMD_INIT);
  EXPECT_EQ(c.handed[1], ENGCMD_EVAL);
  EXPECT_EQ(c.handed[2], ENGCMD_THINK);
  EXPECT_GE(c.Count("move 2."), 1) << c.Dump();
}

// The diagnostic requests read and print on the console themselves: they go
// to the engine only for a client that owns one.
TEST_F(ShellRun, DiagnosticRequestsOnlyForAConsoleClient) {
  for (bool console : {false, true}) {
    SCOPED_TRACE(console);
    ScriptClient c;
    c.owns_console = console;
    c.record_handovers = true;
    c.handshake = {"new_game"};
    c.script = {Idle("get_ply"), Idle("get_ply")};
    bool queued = false;
    c.on_yield = [&]() {
      if (!queued && EngineIdle()) {
        queued = true;
        shell::QueueRequest(ENGCMD_TEST);
      }
    };
    c.Run();
    ASSERT_TRUE(c.ok) << c.error;
    EXPECT_EQ(std::count(c.handed.begin(), c.handed.end(), ENGCMD_TEST), console ? 1 : 0);
  }
}

TEST_F(ShellRun, SearchReplacedByPositionChangeStartsNothing) {
  ScriptClient c;
  c.handshake = {"set_level fixed_depth 2"};
  c.script = {Idle("begin_search\nset_ply 0"), Idle("get_ply")};
  c.Run();
  ASSERT_TRUE(c.ok) << c.error;
  EXPECT_EQ(c.Count("searching"), 0) << c.Dump();
  EXPECT_EQ(c.Count("move "), 0);
}

TEST_F(ShellRun, GameSearchPlaysItsMove) {
  ScriptClient c;
  c.handshake = {"set_options ponder 0", "set_level fixed_depth 3", "new_game"};
  c.script = {Idle("make_move e2e4"), Idle("begin_search"), After("move ", "get_ply")};
  c.Run();
  ASSERT_TRUE(c.ok) << c.error;
  const Lines end = c.LinesFrom("> begin_search", {"searching", "solution", "idle", "move", "ply"});
  ASSERT_EQ(end.size(), 7u) << c.Dump();
  EXPECT_EQ(end[0], "searching");
  // No key move was found in this position.
  EXPECT_EQ(end[1], "solution 9999999.0 0\n");
  EXPECT_EQ(end[2], "idle");
  EXPECT_EQ(end[3].substr(0, 8), "move 1..");
  EXPECT_EQ(end[4], "ply 2");
  EXPECT_EQ(end[5], "ply 2");
  // The final report: it -1, depth 3.
  const Lines reports = c.LinesFrom("solution", {"report"});
  ASSERT_FALSE(reports.empty());
  EXPECT_NE(reports[0].find("it -1; acd 3;"), std::string::npos) << reports[0];
}

// A request waiting at an idle turn is handed over at once: the turn's pause
// would hold every move back (on the fake clock, no time passes between the
// poll that asked for the search and its start).
TEST_F(ShellRun, WaitingRequestIsHandedOverWithoutAPause) {
  ScriptClient c;
  c.handshake = {"set_options ponder 0", "set_level fixed_depth 2", "new_game"};
  c.script = {Idle("begin_search"), After("move ", "get_ply")};
  int64_t asked = -1, started = -1;
  // The time of the last poll before the search started: the one that asked.
  c.on_yield = [&asked, &started] {
    if (started < 0) asked = plat::NowMs();
  };
  c.on_reply = [&started](const std::string& line) {
    if (line == "searching" && started < 0) started = plat::NowMs();
  };
  c.Run();
  ASSERT_TRUE(c.ok) << c.error;
  ASSERT_GE(started, 0) << c.Dump();
  EXPECT_EQ(started, asked);
}

TEST_F(ShellRun, PauseFreezesASearchWhileCommandsAreRead) {
  ScriptClient c;
  c.handshake = {"set_options ponder 0", "set_level fixed_nodes 300000", "new_game"};
  c.script = {Idle("begin_search"), After("report", "pause_search 1"), Now("get_ply"), Now("get_ply"),
              Now("get_ply"), Now("pause_search 0"), After("move ", "get_ply")};
  c.Run();
  ASSERT_TRUE(c.ok) << c.error;
  // Between the pause and its end only the queries are answered.
  const Lines paused = c.LinesFrom("> pause_search 1", {"report", "ply", "move"});
  ASSERT_GE(paused.size(), 5u) << c.Dump();
  EXPECT_EQ(paused[0], "ply 0");
  EXPECT_EQ(paused[1], "ply 0");
  EXPECT_EQ(paused[2], "ply 0");
  // Afterwards the search goes on and plays its move.
  EXPECT_EQ(c.LinesFrom("> pause_search 0", {"move"}).size(), 1u) << c.Dump();
}

TEST_F(ShellRun, QuickSaveHoldsTheGameWithClockTags) {
  ScriptClient c;
  c.handshake = {"set_level tournament 40 300", "new_game"};
  c.script = {Idle("make_move e2e4"), Idle("make_move e7e5"), Idle("make_move g1f3")};
  c.Run();
  ASSERT_TRUE(c.ok) << c.error;
  // Each move comes at the first poll after the last one, with no time
  // passing on the fake clock: nothing is charged.
  EXPECT_EQ(ReadFile("chess.000"),
            "$ Velmor quick-save format\n[TimeControl \"40/300\"]\n[WhiteClock \"300\"]\n"
            "[BlackClock \"300\"]\ne2e4 e7e5 g1f3 \n\n");
}

}  // namespace
