// Command transcripts: the replies of the run, search, move and position
// commands, a table per group.
#include <gtest/gtest.h>

#include "engine/velmor.h"
#include "shell/shellint.h"
#include "tests/shell/shell_harness.h"

using namespace shelltest;
using Lines = std::vector<std::string>;

namespace {

constexpr const char* START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";

struct Case {
  const char* name;
  Lines setup;
  const char* command;
  Lines replies;
};

class ShellCommands : public ShellTest {
 protected:
  void RunTable(const std::vector<Case>& cases) {
    for (const Case& k : cases) {
      SCOPED_TRACE(k.name);
      EXPECT_EQ(RepliesTo(k.setup, k.command), k.replies);
    }
  }
};

TEST_F(ShellCommands, Moves) {
  RunTable({
      {"knight in lower case", {}, "make_move nf3",
       {"idle", "move 1. Nf3", "position rnbqkbnr/pppppppp/8/8/8/5N2/PPPPPPPP/RNBQKB1R b KQkq -", "ply 1"}},
      {"coordinates", {}, "make_move e2e4",
       {"idle", "move 1. e4", "position rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3", "ply 1"}},
      {"promotion without a piece", {"set_position 7k/4P3/8/8/8/8/8/K7 w - -"}, "make_move e7e8", {"promote"}},
      {"promotion to a knight", {"set_position 7k/4P3/8/8/8/8/8/K7 w - -"}, "make_move e7e8N",
       {"idle", "move 1. e8=N", "position 4N2k/8/8/8/8/8/8/K7 b - -", "ply 1", "draw"}},
      {"illegal", {}, "make_move e2e5", {"illegal_move"}},
      {"the other side's move", {}, "make_move e7e5", {"illegal_move"}},
      {"no argument", {}, "make_move", {}},
      {"ambiguous", {"set_position 4k3/8/8/8/8/8/8/2N1K1N1 w - -"}, "make_move Ne2",
       {"message ?", "illegal_move"}},
      {"back", {"make_move e2e4", "make_move e7e5"}, "back",
       {"idle", "position rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3", "ply 1"}},
      {"forward", {"make_move e2e4", "make_move e7e5", "back"}, "forward",
       {"idle", "move 1... e5", "position rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6", "ply 2"}},
      {"forward with no stored move", {}, "forward", {"idle"}},
      {"set_ply", {"make_move e2e4", "make_move e7e5", "make_move g1f3"}, "set_ply 2",
       {"idle", "position rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6", "ply 2"}},
      {"set_ply without its number", {"make_move e2e4"}, "set_ply", {}},
  });
}

TEST_F(ShellCommands, Queries) {
  RunTable({
      {"get_ply", {}, "get_ply", {"ply 0"}},
      {"case matters", {}, "Get_ply", {}},
      {"unknown word", {}, "get_plies", {}},
      {"get_position", {"make_move d2d4"}, "get_position",
       {"position rnbqkbnr/pppppppp/8/8/3P4/8/PPP1PPPP/RNBQKBNR b KQkq d3", "ply 1"}},
      {"prev_move at the start", {}, "get_prev_move", {"prev_move none"}},
      {"prev_move", {"make_move g1f3"}, "get_prev_move", {"prev_move g1f3"}},
      {"prev_move en passant", {"set_position 4k3/8/8/3pP3/8/8/8/4K3 w - d6", "make_move e5d6"}, "get_prev_move",
       {"prev_move e5d6ep"}},
      {"kibitz", {}, "get_kibitz", {"kibitz 0"}},
      {"version", {}, "get_version", {"version Velmor 1.0 shell protocol, Linux build"}},
      {"abort while idle", {}, "abort_search", {"idle"}},
      {"end while idle", {}, "end_search", {"idle"}},
      {"legal moves", {"set_position 4k3/8/8/8/8/8/8/4K2R w K -"}, "get_legal_moves",
       {"legal_moves e1d2 e1f2 e1f1 e1d1 e1e2 e1g1 h1g1 h1f1 h1h2 h1h3 h1h4 h1h5 h1h6 h1h7 h1h8"}},
      {"no book", {}, "get_book_moves", {"book_moves "}},
  });
}

TEST_F(ShellCommands, Results) {
  RunTable({
      {"a rook up", {"set_position 4k3/8/8/8/8/8/8/R3K3 w - -"}, "get_result", {"result 1-0"}},
      {"Black a rook up", {"set_position 4k3/8/8/8/8/8/8/r3K3 w - -"}, "get_result", {"result 0-1"}},
      {"knight against two pawns", {"set_position 4k3/pp6/8/8/8/8/8/1N2K3 w - -"}, "get_result",
       {"result 1/2-1/2"}},
      {"White mated", {"set_position rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq -"}, "get_result",
       {"result 0-1"}},
      {"Black mated", {"set_position R5k1/5ppp/8/8/8/8/8/6K1 b - -"}, "get_result", {"result 1-0"}},
      {"stalemate", {"set_position 7k/5Q2/6K1/8/8/8/8/8 b - -"}, "get_result", {"result 1/2-1/2"}},
      {"start", {}, "get_result", {"result 1/2-1/2"}},
  });
}

TEST_F(ShellCommands, PositionsAnnounceTheEndOfTheGame) {
  RunTable({
      {"checkmate", {}, "set_position R5k1/5ppp/8/8/8/8/8/6K1 b - -",
       {"idle", "position R5k1/5ppp/8/8/8/8/8/6K1 b - -", "ply 0", "checkmate"}},
      {"stalemate", {}, "set_position 7k/5Q2/6K1/8/8/8/8/8 b - -",
       {"idle", "position 7k/5Q2/6K1/8/8/8/8/8 b - -", "ply 0", "stalemate"}},
      {"insufficient material", {}, "set_position 7k/8/6K1/8/8/8/8/6N1 w - -",
       {"idle", "position 7k/8/6K1/8/8/8/8/6N1 w - -", "ply 0", "draw"}},
      {"new game", {"make_move e2e4"}, "new_game", {"idle", std::string("position ") + START, "ply 0"}},
      {"init keeps no search and says no idle", {"make_move e2e4"}, "init",
       {std::string("position ") + START, "ply 0"}},
  });
}

TEST_F(ShellCommands, IgnoreMovesStopsAtTheFirstWordThatIsNoMove) {
  ScriptClient c;
  uint16_t seen[3] = {1, 1, 1};
  c.handshake = {"new_game"};
  c.script = {Idle("ignore_moves e2e4 xx d2d4"), Idle("get_ply")};
  c.on_reply = [&](const std::string& line) {
    if (line == "ply 0") std::copy(PB->ignore_moves, PB->ignore_moves + 3, seen);
  };
  c.Run();
  EXPECT_EQ(seen[0], MoveWord("e2e4"));
  EXPECT_EQ(seen[1], 0);
}

TEST_F(ShellCommands, ArgumentsKeepQuotedBlanks) {
  // "^" stands for the blanks inside quotes while the line is split; the
  // argument gets them back (with its quotes).
  ScriptClient c;
  std::string map;
  c.handshake = {"set_options diagram_map \"--PPNNBBRRQQKKppnnbbrrqqkk$$$$$$$$* \""};
  c.script = {Idle("get_ply")};
  c.on_reply = [&](const std::string& line) {
    if (line == "ply 0") map = dgstr;
  };
  c.Run();
  EXPECT_EQ(map, "\"--PPNNBBRRQQKKppnnbbrrqqkk$$$$$$$$* \"");
}

TEST_F(ShellCommands, LongAndDeeplyNestedLinesAreRefused) {
  ScriptClient c;
  c.handshake = {"new_game"};
  const std::string longest = "get_ply" + std::string(SHELL_LINE_MAX - 7, ' ');
  const std::string too_long = longest + " ";
  c.script = {Idle(longest), Idle(too_long), Idle("get_position")};
  // A client that answers every "ply" with "get_ply" again.
  int answers = 0;
  c.on_reply = [&](const std::string& line) {
    if (line.rfind("ply", 0) == 0 && answers < 100) {
      answers++;
      ShellProcessCommand("get_ply");
    }
  };
  c.Run();
  ASSERT_TRUE(c.ok);
  EXPECT_EQ(c.Count("error command line longer than 2047 characters"), 1) << c.Dump();
  // One refusal for each chain: the handshake's, the long line's and
  // "get_position"'s.
  EXPECT_EQ(c.Count("error commands nested deeper than"), 3) << c.Dump();
  EXPECT_LT(answers, 100);
}

}  // namespace
