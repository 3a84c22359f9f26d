// Clients that answer the shell from inside its hooks: a client that reuses
// its line buffer for the commands it sends from notify, commands that change
// the game in answer to the engine's move, stops while a search is paused or
// ponders, and ponder moves that are not moves of the game position.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/chesslib.h"
#include "engine/velmor.h"
#include "shell/shellint.h"
#include "tests/shell/shell_harness.h"

using namespace shelltest;
using Lines = std::vector<std::string>;

namespace {

class ShellReentry : public ShellTest {};

// A client with one line buffer, as a program that reads its input into a
// fixed buffer has: the command it sends in answer to a reply overwrites the
// line of the command that is still running.
char client_line[SHELL_LINE_MAX + 1];

void SendFromBuffer(const char* line) {
  std::snprintf(client_line, sizeof client_line, "%s", line);
  current->transcript.push_back(std::string("> ") + line);
  ShellProcessCommand(client_line);
}

TEST_F(ShellReentry, CommandsKeepTheirLineWhenTheClientReusesItsBuffer) {
  // "set_position" reads its text after its "abort_search", whose "idle"
  // the client answers.
  const char* command = "set_position 4k3/8/8/8/8/8/8/R3K3 w - - id \"rook\";";
  ScriptClient c;
  c.handshake = {"set_options ponder 0", "new_game"};
  bool sent = false, answered = false;
  c.on_yield = [&]() {
    if (!sent && EngineIdle()) {
      sent = true;
      SendFromBuffer(command);
    }
  };
  c.on_reply = [&](const std::string& line) {
    if (sent && !answered && line == "idle") {
      answered = true;
      SendFromBuffer("get_legal_moves");
    }
  };
  c.Run();
  ASSERT_TRUE(c.ok) << c.error;
  EXPECT_EQ(c.Count("legal_moves"), 1);
  EXPECT_EQ(c.LinesFrom(std::string("> ") + command, {"idle", "position", "ply"}),
            (Lines{"idle", "position 4k3/8/8/8/8/8/8/R3K3 w - -", "ply 0", "idle"}))
      << c.Dump();
}

// The engine has played its move and the client answers the move's lines
// with a position of its own: the search's continuation (ponder search,
// next self-play search) belongs to the position that is gone.
TEST_F(ShellReentry, NoContinuationAfterTheClientChangedThePosition) {
  struct Case {
    const char* name;
    Lines handshake;
    const char* start;      // the command that starts the engine
    const char* answered;   // the reply that is answered
    const char* command;    // the answer
  };
  const std::vector<Case> cases = {
      // Black to move in the start position: every first reply of Black is
      // a legal move there.
      {"ponder search", {"set_level fixed_depth 3"}, "begin_search", "move 1.",
       "set_position rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq -"},
      {"ponder search, answer to ply", {"set_level fixed_depth 3"}, "begin_search", "ply 1",
       "set_position rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq -"},
      {"self play", {"set_options ponder 0", "set_level fixed_depth 2"}, "self_play", "move 1.", "init"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ScriptClient c;
    c.exit_at_end = false;
    c.max_yields = 20000;
    c.handshake = k.handshake;
    c.handshake.push_back("new_game");
    c.script = {Idle(k.start), After(k.answered, "get_ply"), Now("get_ply"), Now("get_ply"), Now("exit")};
    AnswerOnce(c, k.answered, k.command);
    c.Run();
    ASSERT_TRUE(c.ok) << c.error;
    EXPECT_FALSE(c.gave_up);
    EXPECT_EQ(c.LinesFrom(std::string("> ") + k.command, {"searching", "pondering", "move"}), Lines{}) << c.Dump();
  }
}

// A paused search waits for "pause_search 0", unless a command stops it or
// asks for the engine; a pause while idle lets a search start (and freeze).
TEST_F(ShellReentry, PauseEndsOnAStopOrARequest) {
  struct Case {
    const char* name;
    std::vector<Step> script;  // after "begin_search" and its first report
    Lines replies;             // keywords after "> pause_search 1"
  };
  const Lines words = {"searching", "solution", "idle", "move", "position", "ply"};
  const std::vector<Case> cases = {
      {"end_search", {After("report", "pause_search 1"), Now("end_search")},
       {"solution", "idle", "move", "position", "ply"}},
      {"new position", {After("report", "pause_search 1"), Now("new_game")}, {"idle", "position", "ply"}},
      // The re-initialisation waits for the search, which ends by itself.
      {"re-initialisation", {After("report", "pause_search 1"), Now("set_options ttable_size 512")},
       {"solution", "idle", "move", "position", "ply"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ScriptClient c;
    c.max_yields = 50000;
    c.handshake = {"set_options ponder 0", "set_options verbose 1", "set_level fixed_nodes 200000", "new_game"};
    c.script = {Idle("begin_search")};
    c.script.insert(c.script.end(), k.script.begin(), k.script.end());
    c.script.push_back(Idle("get_ply"));
    c.Run();
    ASSERT_TRUE(c.ok) << c.error;
    EXPECT_FALSE(c.gave_up) << c.Dump();
    Lines r = Keywords(c.LinesFrom("> pause_search 1", words));
    if (r.size() > k.replies.size()) r.resize(k.replies.size());
    EXPECT_EQ(r, k.replies) << c.Dump();
  }
  // Paused while idle: the search is handed over and waits in its poll.
  ScriptClient c;
  c.max_yields = 50000;
  c.handshake = {"set_options ponder 0", "set_level fixed_nodes 100000", "new_game"};
  c.script = {Idle("pause_search 1"), Idle("begin_search"), After("searching", "get_ply"), Now("get_ply"),
              Now("pause_search 0"), After("move", "get_ply")};
  c.Run();
  ASSERT_TRUE(c.ok) << c.error;
  EXPECT_FALSE(c.gave_up) << c.Dump();
  EXPECT_EQ(Keywords(c.LinesFrom("searching", {"searching", "ply", "move"})),
            (Lines{"searching", "ply", "ply", "move", "ply", "ply"}))
      << c.Dump();
}

TEST_F(ShellReentry, HintOfAPositionThatIsGoneIsNotAnswered) {
  // The hint analysis is dropped by a move; the engine's next game search
  // must not answer the old question with its own move.
  ScriptClient c;
  c.handshake = {"set_options ponder 0", "set_level fixed_depth 2", "new_game", "make_move e2e4"};
  c.script = {Idle("get_hint"), After("searching", "make_move e7e5\nset_options analysis_mode 0"),
              Idle("begin_search"), After("move 2.", "get_ply")};
  c.Run();
  ASSERT_TRUE(c.ok) << c.error;
  EXPECT_EQ(c.Count("move 2."), 1) << c.Dump();
  EXPECT_EQ(c.Count("hint"), 0) << c.Dump();
}

TEST_F(ShellReentry, EndSearchWhilePonderingSaysIdle) {
  // A ponder search that is stopped makes no finish call, so the "idle" that
  // "end_search" promises comes at once.
  ScriptClient c;
  c.handshake = {"set_level fixed_nodes 60000", "new_game"};
  c.script = {Idle("begin_search"), After("pondering", "end_search"), Idle("get_ply")};
  c.Run();
  ASSERT_TRUE(c.ok) << c.error;
  EXPECT_EQ(RepliesAfter(c, "end_search"), (Lines{"idle"})) << c.Dump();
}

// Ponder moves that are no moves of the game position: the shell neither
// hands them to the engine nor lets the report's make and take-back of them
// touch the game record.
TEST_F(ShellReentry, PonderMoveThatIsNoMoveOfThePosition) {
  const std::string after_e4 = "position rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3";
  // A ponder request with White's e2e4 after 1. e4.
  {
    ScriptClient c;
    c.handshake = {"set_level fixed_nodes 60000", "new_game", "make_move e2e4"};
    c.script = {Idle("get_ply"), Idle("get_ply"), Idle("get_report\nget_position")};
    bool queued = false;
    c.on_yield = [&]() {
      if (!queued && EngineIdle() && c.step_ == 1) {
        queued = true;
        PB->ponder_move = static_cast<uint16_t>(MoveWord("e2e4"));
        shell::QueueRequest(ENGCMD_PONDER);
      }
    };
    c.Run();
    ASSERT_TRUE(c.ok) << c.error;
    EXPECT_EQ(c.Count("pondering"), 0) << c.Dump();
    EXPECT_EQ(c.Count("error"), 0) << c.Dump();
    EXPECT_EQ(c.Lines({"position"}).back(), after_e4);
  }
  // The ponder move turns illegal while the ponder search runs: the report
  // leaves the game as it is.
  {
    ScriptClient c;
    c.handshake = {"set_options notation 0", "set_level fixed_nodes 60000", "new_game"};
    c.script = {Idle("begin_search"), After("pondering", "get_ply"), Now("get_position"), Now("exit")};
    c.exit_at_end = false;
    std::string before;
    c.on_reply = [&](const std::string& line) {
      if (line.rfind("pondering", 0) == 0 && before.empty()) {
        char fen[CL_FEN_SIZE];
        CL_GetPosition(fen);
        before = std::string("position ") + fen;
        PB->ponder_move = static_cast<uint16_t>(MoveWord("a1a8"));
        ShellProcessCommand("get_report");
      }
    };
    c.Run();
    ASSERT_TRUE(c.ok) << c.error;
    ASSERT_FALSE(before.empty());
    EXPECT_EQ(RepliesAfter(c, "get_position").at(0), before) << c.Dump();
  }
}

}  // namespace
