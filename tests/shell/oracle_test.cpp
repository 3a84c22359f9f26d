// The shell's positions and legal moves against fixtures computed with
// Debian's stockfish (tests/shell/make_position_fixtures.py), and the
// quick-save game read back by the game library.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/chesslib.h"
#include "engine/velmor.h"
#include "tests/shell/position_fixtures.h"
#include "tests/shell/shell_harness.h"

using namespace shelltest;
using Lines = std::vector<std::string>;

namespace {

class ShellOracle : public ShellTest {};

TEST_F(ShellOracle, PositionsAndLegalMovesMatchStockfish) {
  const std::vector<Fixture> fixtures = ReadFixtures();
  // ReadFixtures skips lines with fewer than three '|' fields and returns nothing when the file
  // cannot be opened, so this floor keeps a missing or damaged data file from passing with no
  // cases.
  ASSERT_GE(fixtures.size(), 20u);
  for (const Fixture& k : fixtures) {
    std::string moves_text;
    for (const std::string& m : k.moves) moves_text += m + " ";
    SCOPED_TRACE(k.start + " | " + moves_text);
    ScriptClient c;
    // "startpos" is the fixture's word for the initial position, reached with new_game; any other
    // start is a FEN given to set_position.
    c.handshake = {"set_options ponder 0",
                   k.start == "startpos" ? std::string("new_game") : "set_position " + k.start};
    for (const std::string& m : k.moves) c.script.push_back(Idle("make_move " + ShellMove(m)));
    c.script.push_back(Idle("get_position\nget_legal_moves"));
    c.Run();
    ASSERT_TRUE(c.ok) << c.error;
    const Lines r = RepliesAfter(c, "get_position\nget_legal_moves");
    ASSERT_EQ(r.size(), 3u) << c.Dump();

    ExpectOraclePosition(r[0], k);

    // The third reply is the legal-move line; substr(12) drops its leading word and blank, leaving
    // the moves.
    Lines legal = SplitWords(r[2].substr(12));
    // OracleMove lower-cases and drops '=', so promotions match stockfish's form; the sort removes
    // the shell's own order, so the fixture's list must be stored sorted.
    for (std::string& m : legal) m = OracleMove(m);
    std::sort(legal.begin(), legal.end());
    EXPECT_EQ(legal, k.legal);
  }
}

TEST_F(ShellOracle, QuickSaveReadsBackToTheSameMoves) {
  const std::vector<Fixture> fixtures = ReadFixtures();
  // The random games from the start.
  int games = 0;
  for (const Fixture& k : fixtures) {
    // Only games from the initial position with at least 30 plies are read back.
    if (k.start != "startpos" || k.moves.size() < 30) continue;
    games++;
    ScriptClient c;
    c.handshake = {"new_game"};
    for (const std::string& m : k.moves) c.script.push_back(Idle("make_move " + ShellMove(m)));
    c.Run();
    ASSERT_TRUE(c.ok) << c.error;
    // The game library works through the global PB, which must point at a live block before
    // CL_Init and is cleared after CL_Close because pb dies at the end of the iteration.
    ParamBlock pb{};
    PB = &pb;
    CL_Init();
    // chess.000 is the file the shell leaves behind after the run; game 1 of it must load.
    ASSERT_EQ(CL_LoadPGN("chess.000", 1), 1);
    ASSERT_EQ(Game->ply, static_cast<int>(k.moves.size()));
    for (size_t i = 0; i < k.moves.size(); i++) {
      // Fills mvstr1 with the text of ply i, which is compared after OracleMove.
      CL_CreateMoveStrings(Game->moves[i], Game->move_info[i]);
      EXPECT_EQ(OracleMove(mvstr1), k.moves[i]) << i;
    }
    CL_Close();
    PB = nullptr;
  }
  // Requires at least ten such games, so the loop above cannot pass by skipping every fixture.
  EXPECT_GE(games, 10);
}

}  // namespace
