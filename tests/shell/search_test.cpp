// Commands while the engine searches or ponders, the end of a search and
// its continuations, and the end of the run.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/chesslib.h"
#include "engine/velmor.h"
#include "shell/shellint.h"
#include "tests/shell/shell_harness.h"

using namespace shelltest;
using Lines = std::vector<std::string>;

namespace {

class ShellSearch : public ShellTest {};

// A client whose engine plays White at a node limit and ponders after.
ScriptClient PonderingClient(std::vector<Step> after_pondering) {
  ScriptClient c;
  c.handshake = {"set_level fixed_nodes 60000", "new_game"};
  c.script = {Idle("begin_search")};
  c.script.insert(c.script.end(), after_pondering.begin(), after_pondering.end());
  return c;
}

TEST_F(ShellSearch, MoveWhilePonderingDropsThePonderSearch) {
  ScriptClient c = PonderingClient({After("pondering", "make_move a7a6")});
  c.Run();
  ASSERT_TRUE(c.ok) << c.error;
  const Lines r = RepliesAfter(c, "make_move a7a6");
  EXPECT_EQ(Keywords(r), (Lines{"idle", "move", "position", "ply"})) << c.Dump();
  ASSERT_EQ(r.size(), 4u);
  EXPECT_EQ(r[1], "move 1... a6");
  EXPECT_EQ(r[3], "ply 2");
}

TEST_F(ShellSearch, PonderOffStopsThePonderSearch) {
  ScriptClient c = PonderingClient({After("pondering", "set_options ponder 0")});
  c.Run();
  ASSERT_TRUE(c.ok) << c.error;
  EXPECT_EQ(RepliesAfter(c, "set_options ponder 0"), (Lines{"idle"})) << c.Dump();
}

// A re-initialisation asked for while a search runs waits for the search to
// end; the shell goes on taking commands meanwhile, since a ponder search or
// an endless analysis ends only by a command. (A node limit ends them here,
// so that a shell that stops listening shows it by the order of its lines
// instead of hanging the test.)
TEST_F(ShellSearch, ReinitialisationBehindARunningSearchKeepsTheInputLive) {
  struct Case {
    const char* name;
    Lines handshake;
    std::string started;  // the line that says the search runs
  };
  const std::vector<Case> cases = {
      {"ponder search", {"set_level fixed_nodes 60000", "new_game"}, "pondering"},
      {"endless analysis",
       {"set_options ponder 0", "set_level fixed_nodes 60000", "new_game", "set_options analysis_mode 2",
        "set_options analysis_time 1000000"},
       "searching"},
  };
  for (const Case& k : cases) {
    for (const std::string option : {"set_options learn 1", "set_options ttable_size 512"}) {
      SCOPED_TRACE(std::string(k.name) + ", " + option);
      ScriptClient c;
      c.record_handovers = true;
      c.handshake = k.handshake;
      c.script = {Idle("begin_search"), After(k.started, option), Now("get_ply"), Idle("get_ply")};
      c.Run();
      ASSERT_TRUE(c.ok) << c.error;
      EXPECT_FALSE(c.gave_up);
      // The query is answered while the search runs, before its end.
      const Lines r = c.LinesFrom("> " + option, {"ply", "idle"});
      ASSERT_GE(r.size(), 2u) << c.Dump();
      EXPECT_EQ(Keyword(r[0]), "ply") << c.Dump();
      // The engine is initialised again once the search has ended.
      EXPECT_EQ(std::count(c.handed.begin(), c.handed.end(), ENGCMD_INIT), 2);
    }
  }
}

TEST_F(ShellSearch, HintWhilePonderingIsThePonderMove) {
  ScriptClient c = PonderingClient({After("pondering", "get_hint")});
  c.Run();
  ASSERT_TRUE(c.ok) << c.error;
  const Lines pondering = c.Lines({"pondering"});
  ASSERT_EQ(pondering.size(), 1u);
  Lines hint;
  for (const std::string& l : RepliesAfter(c, "get_hint"))
    if (Keyword(l) == "hint") hint.push_back(l);
  ASSERT_EQ(hint.size(), 1u) << c.Dump();
  EXPECT_EQ(hint[0].substr(0, hint[0].rfind(' ')), "hint " + pondering[0].substr(10));
}

TEST_F(ShellSearch, HintWithoutAPonderMoveAnalysesTwoSeconds) {
  ScriptClient c;
  c.ms_per_poll = 50;
  c.handshake = {"new_game", "make_move e2e4"};
  c.script = {Idle("get_hint"), After("hint", "get_level")};
  c.Run();
  ASSERT_TRUE(c.ok) << c.error;
  const Lines r = c.LinesFrom("> get_hint", {"searching", "solution", "idle", "hint"});
  ASSERT_EQ(Keywords(r), (Lines{"searching", "solution", "idle", "hint", "idle"})) << c.Dump();
  // A legal reply of Black, as text and coordinates.
  EXPECT_EQ(r[3].rfind("hint ", 0), 0u);
}

TEST_F(ShellSearch, InitDuringASearchDropsItsResult) {
  ScriptClient c;
  c.handshake = {"set_options ponder 0", "set_level fixed_nodes 300000", "new_game"};
  c.script = {Idle("begin_search"), After("report", "init")};
  c.Run();
  ASSERT_TRUE(c.ok) << c.error;
  EXPECT_EQ(RepliesAfter(c, "init"),
            (Lines{"position rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", "ply 0"}));
  EXPECT_TRUE(c.LinesFrom("> init", {"move", "solution", "searching"}).empty()) << c.Dump();
}

TEST_F(ShellSearch, AbortLetsAGameSearchPlayItsMove) {
  ScriptClient c;
  c.handshake = {"set_options ponder 0", "set_level fixed_nodes 2000000", "new_game"};
  c.script = {Idle("begin_search"), After("report", "abort_search")};
  c.Run();
  ASSERT_TRUE(c.ok) << c.error;
  // "idle" at once, then the finish lines and the move.
  EXPECT_EQ(Keywords(RepliesAfter(c, "abort_search")),
            (Lines{"idle", "solution", "report", "idle", "move", "position", "ply"}))
      << c.Dump();
}

TEST_F(ShellSearch, NoPonderSearchWithoutAnExpectedReply) {
  ScriptClient c;
  c.handshake = {"set_level fixed_depth 1", "new_game"};
  c.script = {Idle("begin_search"), After("move", "get_ply")};
  c.Run();
  ASSERT_TRUE(c.ok) << c.error;
  EXPECT_EQ(c.Count("move 1."), 1) << c.Dump();
  EXPECT_EQ(c.Count("pondering"), 0);
}

TEST_F(ShellSearch, PonderSearchFollowsAGameMove) {
  ScriptClient c;
  c.handshake = {"set_level fixed_depth 4", "new_game"};
  c.script = {Idle("begin_search"), After("pondering", "get_ply")};
  c.Run();
  ASSERT_TRUE(c.ok) << c.error;
  Lines r = Keywords(c.LinesFrom("searching", {"searching", "solution", "idle", "move", "position", "pondering"}));
  r.resize(6);
  EXPECT_EQ(r, (Lines{"searching", "solution", "idle", "move", "position", "pondering"})) << c.Dump();
}

TEST_F(ShellSearch, CheckmateStartsNoSearch) {
  ScriptClient c;
  c.handshake = {"set_level fixed_depth 2", "set_position R5k1/5ppp/8/8/8/8/8/6K1 b - -"};
  c.script = {Idle("begin_search"), Idle("get_ply")};
  c.Run();
  ASSERT_TRUE(c.ok) << c.error;
  EXPECT_EQ(c.Count("checkmate"), 1);
  EXPECT_EQ(c.Count("searching"), 0) << c.Dump();
}

TEST_F(ShellSearch, RepetitionIsSaidOnceAndPlayGoesOn) {
  ScriptClient c;
  c.handshake = {"set_options ponder 0", "set_level fixed_depth 2", "new_game"};
  c.script = {Idle("make_move g1f3"), Idle("make_move g8f6"), Idle("make_move f3g1"), Idle("make_move f6g8"),
              Idle("make_move g1f3"), Idle("make_move g8f6"), Idle("make_move f3g1"), Idle("make_move f6g8"),
              Idle("begin_search"),   After("move", "get_ply")};
  c.Run();
  ASSERT_TRUE(c.ok) << c.error;
  EXPECT_EQ(c.Count("draw"), 1) << c.Dump();
  EXPECT_EQ(c.LinesFrom("ply 8", {"ply", "draw"}), (Lines{"ply 8", "draw", "ply 9", "ply 9"})) << c.Dump();
  EXPECT_EQ(c.LinesFrom("> begin_search", {"searching", "move"}).size(), 2u) << c.Dump();
}

TEST_F(ShellSearch, ResignAfterALostMoveLateInTheGame) {
  // White's king walks without repeating a position while Black's shuffles;
  // at ply 51 Black, a queen down, searches.
  static const char* white_path[] = {"a1b1", "b1c1", "c1d1", "d1e1", "e1f1", "f1g1", "g1h1", "h1h2", "h2g2",
                                     "g2f2", "f2e2", "e2d2", "d2c2", "c2b2", "b2a2", "a2a3", "a3b3", "b3c3",
                                     "c3d3", "d3e3", "e3f3", "f3g3", "g3g4", "g4f4", "f4e4", "e4d4"};
  ScriptClient c;
  c.handshake = {"set_options ponder 0", "set_level fixed_depth 3", "set_position k7/8/8/8/8/7Q/8/K7 w - -"};
  for (int i = 0; i < 26; i++) {
    c.script.push_back(Idle(std::string("make_move ") + white_path[i]));
    if (i < 25) c.script.push_back(Idle(i % 2 == 0 ? "make_move a8b8" : "make_move b8a8"));
  }
  c.script.push_back(Idle("begin_search"));
  c.script.push_back(After("move", "get_ply"));
  c.Run();
  ASSERT_TRUE(c.ok) << c.error;
  EXPECT_EQ(Keywords(c.LinesFrom("> begin_search", {"move", "position", "ply", "resign"})),
            (Lines{"move", "position", "ply", "resign", "ply"}))
      << c.Dump();
}

// Play Next Best Move in a book position: the engine's book move is taken
// back and listed in ignore_moves, and the next search plays another move:
// the book's next one, or, when the book knows no other, the search's.
TEST_F(ShellSearch, AnIgnoredMoveIsNotPlayedFromTheBook) {
  // Drawn games store both sides' moves: after 1. d4 d5 the book has c4
  // (8 games) and Nf3 (6), after 1. e4 e5 only Nf3.
  std::string pgn;
  auto games = [&](int n, const char* moves) {
    for (int i = 0; i < n; i++) pgn += std::string("[Result \"1/2-1/2\"]\n\n") + moves + " 1/2-1/2\n\n";
  };
  games(8, "1. d4 d5 2. c4 e6");
  games(6, "1. d4 d5 2. Nf3 Nf6");
  games(6, "1. e4 e5 2. Nf3 Nc6");
  WriteFile("book.pgn", pgn);
  struct Case {
    const char* name;
    const char* opening;  // moves to the book position, White to move
    const char* book_move;
    const char* book_line;  // the move line of the engine's book move
    const char* second;   // the move line of the search that leaves it out
    bool searched;        // that move comes from the search, not the book
  };
  const std::vector<Case> cases = {
      {"the book's next move", "make_move d2d4\nmake_move d7d5", "c2c4", "move 2. c4", "move 2. Nf3", false},
      {"the search's move", "make_move e2e4\nmake_move e7e5", "g1f3", "move 2. Nf3", nullptr, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ScriptClient c;
    c.handshake = {"set_options ponder 0", "set_options book_variety 0", "set_level fixed_depth 3",
                   "make_book book.pgn", "load_book book.vbk", "new_game"};
    const std::string ignore = std::string("ignore_moves ") + k.book_move;
    c.script = {Idle(k.opening), Idle("begin_search"), After("move 2.", "back"), Idle(ignore),
                Idle("begin_search"), After("move 2.", "get_ply")};
    c.Run();
    ASSERT_TRUE(c.ok) << c.error;
    const Lines moves = c.Lines({"move"});
    ASSERT_EQ(moves.size(), 4u) << c.Dump();
    EXPECT_EQ(moves[2], k.book_line) << "the book's first choice";
    const Lines second = c.LinesFrom("> " + ignore, {"searching", "move"});
    ASSERT_FALSE(second.empty()) << c.Dump();
    EXPECT_NE(second.back(), moves[2]) << c.Dump();
    if (k.second) {
      EXPECT_EQ(second, Lines{k.second}) << c.Dump();
    } else {
      EXPECT_EQ(second.size(), 2u) << c.Dump();
      EXPECT_EQ(second.front(), "searching") << c.Dump();
    }
    EXPECT_EQ(k.searched, c.LinesFrom("> " + ignore, {"searching"}).size() == 1u);
  }
}

TEST_F(ShellSearch, AnimateReplaysTheStoredMoves) {
  ScriptClient c;
  c.handshake = {"new_game", "make_move e2e4", "make_move e7e5", "set_ply 0"};
  c.script = {Idle("animate 100"), Clock(150), Idle("get_ply"), Clock(150), Idle("get_ply"), Clock(150),
              Idle("get_ply")};
  c.Run();
  ASSERT_TRUE(c.ok) << c.error;
  // Each replayed move comes after "idle" (the replay stops a search
  // first); after the last stored move the replay ends.
  EXPECT_EQ(c.LinesFrom("> animate", {"idle", "move"}), (Lines{"idle", "move 1. e4", "idle", "move 1... e5", "idle"}))
      << c.Dump();
}

// Every "exit" ends the run within a few idle turns, whatever ran.
TEST_F(ShellSearch, ExitEndsTheRunWhateverRuns) {
  struct ExitCase {
    const char* name;
    Lines handshake;
    std::vector<Step> script;
  };
  const std::vector<ExitCase> cases = {
      {"game search", {"set_options ponder 0", "set_level fixed_nodes 5000000"},
       {Idle("begin_search"), After("report", "exit")}},
      {"ponder search", {"set_level fixed_nodes 100000"},
       {Idle("begin_search"), After("pondering", "get_ply"), Now("exit")}},
      {"analysis", {"set_options analysis_mode 2", "set_options analysis_time 1000", "set_options analysis_moves 3"},
       {Idle("begin_search"), After("report", "exit")}},
      {"paused search", {"set_options ponder 0", "set_level fixed_nodes 5000000"},
       {Idle("begin_search"), After("report", "pause_search 1"), Now("get_ply"), Now("exit")}},
      {"self play", {"set_options ponder 0", "set_level fixed_depth 2"}, {Idle("self_play"), After("move 3", "exit")}},
      {"exit from the handshake", {"exit"}, {}},
  };
  for (const ExitCase& k : cases) {
    SCOPED_TRACE(k.name);
    ScriptClient c;
    c.exit_at_end = false;
    c.record_handovers = true;
    c.handshake = {"new_game"};
    c.handshake.insert(c.handshake.end(), k.handshake.begin(), k.handshake.end());
    c.script = k.script;
    size_t turns_at_exit = 0;
    // The "idle" that answers "exit" (after the "batch_end" lines of the
    // jobs it ended).
    c.on_reply = [&](const std::string& line) {
      if (turns_at_exit || line != "idle") return;
      for (auto it = c.transcript.rbegin() + 1; it != c.transcript.rend(); ++it) {
        if (*it == "> exit") turns_at_exit = c.handed.size() + 1;
        if (it->rfind("> ", 0) == 0 || it->rfind("batch_end ", 0) != 0) break;
      }
    };
    c.Run();
    EXPECT_TRUE(c.ok) << c.error;
    EXPECT_FALSE(c.gave_up) << c.Dump();
    EXPECT_LE(c.handed.size(), turns_at_exit + 3) << c.Dump();
  }
}

}  // namespace
