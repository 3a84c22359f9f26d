// Command transcripts: the replies of the run, search, move and position
// commands, a table per group.
#include <gtest/gtest.h>

#include "engine/velmor.h"
#include "shell/shellint.h"
#include "tests/shell/shell_harness.h"

using namespace shelltest;
using Lines = std::vector<std::string>;

namespace {

// Start position as the shell writes it, without move counters; the new_game and init cases build
// their expected "position" reply from it.
constexpr const char* START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";

// One transcript: the setup commands run first, then the command, whose replies must match the
// listed lines exactly and in order. An empty list means the command produced no reply at all.
struct Case {
  const char* name;
  Lines setup;
  const char* command;
  Lines replies;
};

class ShellCommands : public ShellTest {
 protected:
  // Each case runs through RepliesTo on its own. SCOPED_TRACE names the failing case, and EXPECT
  // rather than ASSERT lets the remaining cases still run.
  void RunTable(const std::vector<Case>& cases) {
    for (const Case& k : cases) {
      SCOPED_TRACE(k.name);
      EXPECT_EQ(RepliesTo(k.setup, k.command), k.replies);
    }
  }
};

// A legal move answers idle, move in SAN, position and ply, in that order. A promotion without a
// piece gets only "promote". A missing argument gets nothing. An ambiguous SAN gets "message ?"
// before "illegal_move". The knight promotion leaves king and knight against king, so "draw"
// follows the ply.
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

// Command words are case sensitive: "Get_ply" and the unknown "get_plies" both get no reply. The
// legal-move list is compared in the shell's own order, castling e1g1 included. With no book,
// "book_moves" is followed by a single blank.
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

// Mated and stalemated positions give the decided result. Otherwise the expected result follows
// the material: a rook up is a win for that side, while the start position and a knight against
// two pawns both read 1/2-1/2.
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

// set_position reports the end of the game after "ply 0": "checkmate", "stalemate", or "draw" for
// insufficient material. init answers like new_game but without the leading "idle".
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

// The value that a probe reads once the handshake's commands have run.
long long AfterHandshake(const Lines& commands, long long (*probe)()) {
  ScriptClient c;
  c.handshake = commands;
  // The sentinel -999999 is one no option expected value takes, so a run that never yields fails
  // the comparison instead of passing by chance.
  long long value = -999999;
  // Only the first yield is read, so script steps after the handshake cannot change the value
  // seen.
  c.on_yield = [&]() {
    if (value == -999999) value = probe();
  };
  c.Run();
  EXPECT_TRUE(c.ok) << c.error;
  return value;
}

TEST_F(ShellCommands, Options) {
  struct OptionCase {
    Lines commands;
    long long (*probe)();
    long long expected;
  };
  // The ponder probe packs two fields into one number, PB's value times ten plus the shell's, so
  // 15 means 1 and 5. ttable_size is given in kilobytes: 4096 becomes 4096 * 1024 = 4194304 bytes.
  // Out-of-range values fall back: book_style 3 and trace -2 both read 0.
  const std::vector<OptionCase> cases = {
      {{"set_options book_style classical gambit"}, [] { return (long long)PB->book_style; }, 5},
      {{"set_options book_style modern"}, [] { return (long long)PB->book_style; }, 2},
      {{"set_options book_style modern", "set_options book_style 3"}, [] { return (long long)PB->book_style; }, 0},
      {{"set_options trace 4"}, [] { return (long long)PB->trace; }, 4},
      {{"set_options trace 4", "set_options trace -2"}, [] { return (long long)PB->trace; }, 0},
      {{"set_options ponder 0"}, [] { return (long long)PB->ponder * 10 + shell::ponder; }, 0},
      {{"set_options ponder 5"}, [] { return (long long)PB->ponder * 10 + shell::ponder; }, 15},
      {{"set_options notation 0"}, [] { return (long long)notation; }, 0},
      {{"set_options hash 0"}, [] { return (long long)PB->transposition_table; }, 0},
      {{"set_options ttable_size 4096"}, [] { return (long long)PB->ttable_bytes; }, 4096 * 1024},
      {{"set_options learn 2"}, [] { return (long long)PB->learn_table; }, 2},
      {{"set_options book_variety 4"}, [] { return (long long)PB->book_variety; }, 4},
      {{"set_options draw_score -25"}, [] { return (long long)PB->draw_score; }, -25},
      // A value that is no number is refused: the start value stays.
      {{"set_options attention x"}, [] { return (long long)PB->attention; }, 100},
      {{"set_options queen_value 975"}, [] { return (long long)PB->piece_value[4]; }, 975},
      {{"set_options pawn_value 90"}, [] { return (long long)PB->piece_value[0]; }, 90},
      {{"set_options passed_pawns 150"}, [] { return (long long)PB->passed_pawn_weight; }, 150},
      {{"set_options king_safety 50"}, [] { return (long long)PB->king_safety_weight; }, 50},
      {{"set_options persistent_ttable 0"}, [] { return (long long)PB->persistent_ttable; }, 0},
      {{"set_options operator_time 1.5"}, [] { return (long long)(TimeControl->operator_time * 10); }, 15},
      {{"set_options analysis_time 2.5"}, [] { return (long long)(shell::analysis_time * 10); }, 25},
      {{"set_options compat_mode 0"}, [] { return (long long)shell::kept.compat_mode; }, 1},
      {{"set_options capture_extension 0"}, [] { return (long long)shell::kept.extensions; }, 0x7D},
      {{"set_options capture_extension 0", "set_options capture_extension 1"},
       [] { return (long long)shell::kept.extensions; }, 0x7F},
      {{"set_options checks_in_quiescence 0", "set_options threat_extension 0"},
       [] { return (long long)shell::kept.extensions; }, 0x57},
      {{"set_options selectivity 3"}, [] { return (long long)shell::kept.selectivity; }, 3},
      {{"set_options junk 7"}, [] { return (long long)shell::kept.junk; }, 7},
      {{"set_options Verbose 0"}, [] { return (long long)shell::verbose; }, 1},
      {{"set_options verbose"}, [] { return (long long)shell::verbose; }, 1},
      {{"set_options no_such_option 3"}, [] { return (long long)shell::verbose; }, 1},
  };
  for (const OptionCase& k : cases) {
    // Each case is named by its last command, the one under test.
    SCOPED_TRACE(k.commands.back());
    EXPECT_EQ(AfterHandshake(k.commands, k.probe), k.expected);
  }
}

TEST_F(ShellCommands, Levels) {
  struct LevelCase {
    const char* command;
    int mode, moves;
    double seconds, increment;
    int depth;
    long long nodes;
    double clock;
  };
  // Every level starts from "game 300 5" with clocks of 100 and 200.
  const std::vector<LevelCase> cases = {
      {"set_level tournament 40 7200", TC_TOURNAMENT, 40, 7200, 5, 110, 2000000000, 7200},
      {"set_level game 600", TC_GAME, 1, 600, 5, 110, 2000000000, 600},
      {"set_level game 600 10", TC_GAME, 1, 600, 10, 110, 2000000000, 600},
      {"set_level average_time 7.5", TC_AVERAGE, 1, 7.5, 5, 110, 2000000000, 0},
      {"set_level fixed_time 3", TC_FIXED_TIME, 1, 3, 5, 110, 2000000000, 0},
      {"set_level fixed_depth 8", TC_FIXED_DEPTH, 1, 10000000, 5, 8, 2000000000, 0},
      {"set_level fixed_nodes 50000", TC_FIXED_NODES, 1, 10000000, 5, 110, 50000, 0},
      {"set_level tournament 40", TC_GAME, 1, 300, 5, 110, 2000000000, 100},
      {"set_level Game 600", TC_GAME, 1, 300, 5, 110, 2000000000, 100},
  };
  for (const LevelCase& k : cases) {
    SCOPED_TRACE(k.command);
    ScriptClient c;
    // Each case starts from game 300 5 with clocks of 100 and 200, so a refused level shows as
    // those values unchanged.
    c.handshake = {"set_level game 300 5", "set_clock 100 200", k.command};
    tTIMECONTROL tc{};
    // Every yield copies the whole time control, so tc holds its state at the last yield of the
    // run.
    c.on_yield = [&]() { tc = *TimeControl; };
    c.Run();
    EXPECT_EQ(tc.mode, k.mode);
    EXPECT_EQ(tc.moves, k.moves);
    EXPECT_EQ(tc.seconds, k.seconds);
    EXPECT_EQ(tc.increment, k.increment);
    EXPECT_EQ(tc.depth, k.depth);
    // The expected node count is narrowed to uint32_t, the type the time control stores.
    EXPECT_EQ(tc.nodes, static_cast<uint32_t>(k.nodes));
    EXPECT_EQ(tc.clock[0], k.clock);
    // Black's clock keeps 200 only where White's kept its 100. Every other case sets both clocks
    // to the same value.
    EXPECT_EQ(tc.clock[1], k.clock == 100 ? 200 : k.clock);
  }
}

TEST_F(ShellCommands, IgnoreMovesStopsAtTheFirstWordThatIsNoMove) {
  ScriptClient c;
  // The ones are overwritten only by the copy, so a zero in slot 1 must have come from PB.
  uint16_t seen[3] = {1, 1, 1};
  c.handshake = {"new_game"};
  c.script = {Idle("ignore_moves e2e4 xx d2d4"), Idle("get_ply")};
  c.on_reply = [&](const std::string& line) {
    if (line == "ply 0") std::copy(PB->ignore_moves, PB->ignore_moves + 3, seen);
  };
  c.Run();
  // e2e4 is stored, and "xx" ends the list, so d2d4 is never read and slot 1 stays 0.
  EXPECT_EQ(seen[0], MoveWord("e2e4"));
  EXPECT_EQ(seen[1], 0);
}

TEST_F(ShellCommands, ArgumentsKeepQuotedBlanks) {
  // Blanks inside quotes do not split an argument; the argument keeps them,
  // its quotes and every other character as written.
  const std::string map = "--PPNNBBRRQQKKppnnbbrrqqkk$$$$$$$$*";  // the shortest map taken
  // The fourth case swaps the map's first six characters for a"b c", keeping the argument as long
  // as the map with quotes in mid-word. The blank between those quotes must not end the argument,
  // but the blank before "more" does.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"\"" + map + " \"", "\"" + map + " \""},
      {"\"" + map + "^ \" more", "\"" + map + "^ \""},
      {map + "^", map + "^"},
      {"a\"b c\"" + map.substr(6) + " more", "a\"b c\"" + map.substr(6)},
  };
  for (const auto& [value, expected] : cases) {
    SCOPED_TRACE(value);
    ScriptClient c;
    std::string got;
    c.handshake = {"set_options diagram_map " + value};
    c.script = {Idle("get_ply")};
    c.on_reply = [&](const std::string& line) {
      // dgstr is read when "ply 0" arrives, after the handshake's set_options has run.
      if (line == "ply 0") got = dgstr;
    };
    c.Run();
    EXPECT_EQ(got, expected) << c.Dump();
  }
}

TEST_F(ShellCommands, LongAndDeeplyNestedLinesAreRefused) {
  ScriptClient c;
  c.handshake = {"new_game"};
  // "get_ply" is 7 characters, so longest is exactly SHELL_LINE_MAX characters and is accepted;
  // too_long adds one blank and is refused.
  const std::string longest = "get_ply" + std::string(SHELL_LINE_MAX - 7, ' ');
  const std::string too_long = longest + " ";
  c.script = {Idle(longest), Idle(too_long), Idle("get_position")};
  // A client that answers every "ply" with "get_ply" again.
  int answers = 0;
  // Handing "get_ply" back to the shell from inside a reply nests one command within another. The
  // 100-answer cap only stops the loop if the shell's own nesting limit never does.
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
  // The nesting limit, not the cap, ended every chain.
  EXPECT_LT(answers, 100);
}

}  // namespace
