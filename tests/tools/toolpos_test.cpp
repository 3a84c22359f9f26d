// The tools' FEN reader: what it accepts and every position it must refuse
// before the engine board sees it.
#include "tests/engine/board_fixture.h"

TEST(ToolFen, RefusesPositionsTheBoardCannotHold) {
  // Each case pairs a FEN with a substring that the error text must contain, so only that part of
  // the message is fixed.
  const struct {
    const char* fen;
    const char* reason;  // part of the expected message
  } cases[] = {
      {"", "four fields"},
      {"4k3/8/8/8/8/8/8/4K3 w -", "four fields"},
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1 extra", "more than six"},
      {"8/8/8/8/8/8/8/8 w - -", "White has no king"},
      {"8/8/8/8/8/8/8/4K3 w - -", "Black has no king"},
      {"4k3/8/8/8/8/8/8/3KK3 w - -", "White has more than one king"},
      {"4k2k/8/8/8/8/8/8/4K3 w - -", "Black has more than one king"},
      {"4k3/8/8/8/8/PPPPPPPP/PPPPPPPP/4K3 w - -", "White has more than 16 men"},
      {"P3k3/8/8/8/8/8/8/4K3 w - -", "first or last rank"},
      {"4k3/8/8/8/8/8/8/p3K3 b - -", "first or last rank"},
      {"4k3/8/8/8/8/8/8/4K2X w - -", "bad character 'X'"},
      {"4k4/8/8/8/8/8/8/4K3 w - -", "more than 8 squares"},
      {"4k3/8/8/8/8/8/8/4K w - -", "8 squares"},
      {"4k3/8/8/8/8/8/4K3 w - -", "8 ranks"},
      {"4k3/8/8/8/8/8/8/8/4K3 w - -", "more than 8 ranks"},
      {"4k3/8/8/8/8/8/8/4K3 x - -", "side to move"},
      {"4k3/8/8/8/8/8/8/4K3 w KX -", "castling"},
      {"4k3/8/8/8/8/8/8/4K3 w KK -", "repeats"},
      {"4k3/8/8/8/8/8/8/4K3 w - z9", "en-passant field"},
      {"4k3/8/8/8/8/8/8/4K3 w - e6", "does not follow a double pawn advance"},
      {"4k3/8/8/4p3/8/8/8/4K3 w - e3", "does not follow"},
      {"4k3/8/4n3/4p3/8/8/8/4K3 w - e6", "does not follow"},
      {"4k3/4n3/8/4p3/8/8/8/4K3 w - e6", "does not follow"},
      {"4k3/8/8/8/4P3/8/8/4K3 w - e3", "does not follow"},
      {"4k3/8/8/8/8/8/4R3/4K3 w - -", "side not to move is in check"},
      {"4k3/8/8/8/8/8/3p4/4K3 b - -", "side not to move is in check"},
      {"4k3/8/8/8/8/8/8/4K3 w - - x 1", "half-move"},
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 0", "move number"},
  };
  // A known board is loaded first so that every refusal can be checked against one snapshot of it.
  Load("startpos");
  const BoardState before = BoardState::Take();
  for (const auto& c : cases) {
    std::string err;
    EXPECT_FALSE(LoadPosition(c.fen, err)) << c.fen;
    EXPECT_NE(err.find(c.reason), std::string::npos) << c.fen << " gave: " << err;
    // An empty Differs result means the board is unchanged: a refused FEN must leave no partial
    // set-up behind.
    EXPECT_EQ(BoardState::Take().Differs(before), "") << c.fen;
  }
}

TEST(ToolFen, AcceptsAndSetsUpTheHistoryRecord) {
  // d6 is a legal en-passant square here: Black's pawn on d5 can have just come from d7, and
  // White's e5 pawn can take it; 7 is the half-move count and 40 the move number.
  Load("4k3/8/8/3pP3/8/8/8/4K3 w - d6 7 40");
  // The history starts empty even though the FEN gives move 40.
  EXPECT_EQ(GameCnt, 0);
  EXPECT_EQ(GameList[0].side, WHITE);
  EXPECT_EQ(GameList[0].ep, Sq("d6"));
  EXPECT_EQ(GameList[0].rule50, 7);
  // The record's key matches the hash of the board just set up.
  EXPECT_EQ(GameList[0].key1, hashbd1);
  EXPECT_EQ(CheckBoard(), nullptr);
  // Rights without their king and rook at home are dropped.
  Load("r3k3/8/8/8/8/8/8/4K2R b KQkq -");
  EXPECT_EQ(GameList[0].castle_lost, CASTLE_WQ | CASTLE_BK);
  EXPECT_EQ(GameList[0].side, BLACK);
  EXPECT_EQ(GameList[0].ep, NO_EP);
  // Sixteen men a side is the most the board holds.
  Load("4k3/8/8/8/8/PPPPPPPP/PPPPPPP1/4K3 w - -");
  EXPECT_EQ(PawnCnt[WHITE], 15);
}
