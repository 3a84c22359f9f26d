// Game record: move generation, making and taking back moves, replay, mate
// and draw tests.
#include <cstdint>
#include <cstring>

#include "tests/gamelib/gamelib_util.h"

// Leaf count of the legal-move tree, made with the record's own moves.
static uint64_t GamePerft(int depth) {
  const std::vector<uint16_t> list(Game->legal_moves, Game->legal_moves + Game->legal_count);
  uint64_t total = 0;
  for (uint16_t m : list) {
    if (depth == 1) {
      total += CL_TestLegality(m);
      continue;
    }
    if (CL_PerformMove(m) != 0) continue;
    CL_GenerateMoveList(Game->side);
    total += GamePerft(depth - 1);
    CL_PerformUnmove();
  }
  return total;
}

// Published perft counts: the record's legality (castling, en passant,
// promotions, pins, checks) agrees with them.
TEST(GameRecord, PerftMatchesPublishedCounts) {
  struct Case {
    const char* fen;
    int depth;
    uint64_t nodes;
  } cases[] = {
      {"startpos", 4, 197281},
      {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 3, 97862},
      {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 4, 43238},
      {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 3, 9467},
      {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 3, 62379},
      {"r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10", 3, 89890},
  };
  for (const Case& c : cases) {
    SetUpPosition(c.fen);
    const GameSnapshot before = GameSnapshot::Take();
    EXPECT_EQ(GamePerft(c.depth), c.nodes) << c.fen;
    CL_GenerateMoveList(Game->side);
    // Taken-back moves stay stored beyond the current ply; nothing else may differ.
    for (int i = 0; i < c.depth; i++) Game->moves[i] = Game->move_info[i] = 0;
    const GameSnapshot after = GameSnapshot::Take();
    EXPECT_TRUE(after == before) << "perft left the record changed at byte " << after.FirstDifference(before)
                                 << ": " << c.fen;
  }
}

TEST(GameRecord, NewGameListsTheOpeningMovesInGeneratorOrder) {
  NewGame();
  char text[CL_LEGAL_TEXT_SIZE];
  CL_CreateLegalMoveList(text);
  EXPECT_STREQ(text,
               "b1a3 b1c3 g1f3 g1h3 a2a3 a2a4 b2b3 b2b4 c2c3 c2c4 d2d3 d2d4 e2e3 e2e4 "
               "f2f3 f2f4 g2g3 g2g4 h2h3 h2h4");
  EXPECT_EQ(Game->castling, 15);
  EXPECT_EQ(Game->ep_square, -1);
  EXPECT_EQ(Game->ply, 0);
  EXPECT_EQ(Game->board[0x04], 0x2016);  // white king
  EXPECT_EQ(Game->board[0x73], 0x1025);  // black queen
  EXPECT_STREQ(pgn_header.Event, "?");
  EXPECT_STREQ(pgn_header.Result, "*");
}

// Generator order beyond the opening: squares from a1 up, then per man its
// own order (pawn step, double step, captures toward +15 then +17 or -15
// then -17, promotions Q N B R; knight and king steps in their fixed order,
// short castling before long; sliders ray by ray). Expected lists written
// from those rules by a separate model.
TEST(GameRecord, LegalMovesComeInGeneratorOrder) {
  struct Case {
    const char* fen;
    const char* moves;
  } cases[] = {
      {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
       "a1b1 a1c1 a1d1 e1f1 e1d1 e1g1 e1c1 h1g1 h1f1 a2a3 a2a4 b2b3 d2e3 d2f4 d2g5 d2h6 d2c1 e2d3 e2c4 "
       "e2b5 e2a6 e2f1 e2d1 g2g3 g2g4 g2h3 c3a4 c3b5 c3d1 c3b1 f3g4 f3h5 f3g3 f3h3 f3e3 f3d3 f3f4 f3f5 "
       "f3f6 d5d6 d5e6 e5c6 e5g4 e5g6 e5c4 e5d7 e5f7 e5d3"},
      {"r3k2r/8/8/8/1pP5/8/6p1/R3K2R b KQkq c3 0 1",
       "g2g1=Q g2g1=N g2g1=B g2g1=R g2h1=Q g2h1=N g2h1=B g2h1=R b4b3 b4c3 a8b8 a8c8 a8d8 a8a7 a8a6 a8a5 "
       "a8a4 a8a3 a8a2 a8a1 e8f7 e8d7 e8f8 e8d8 e8e7 e8g8 e8c8 h8g8 h8f8 h8h7 h8h6 h8h5 h8h4 h8h3 h8h2 "
       "h8h1"},
  };
  for (const Case& c : cases) {
    SetUpPosition(c.fen);
    char text[CL_LEGAL_TEXT_SIZE];
    CL_CreateLegalMoveList(text);
    EXPECT_STREQ(text, c.moves) << c.fen;
  }
}

TEST(GameRecord, PromotionsAreListedQueenKnightBishopRookAndABareWordQueens) {
  SetUpPosition("k7/4P3/8/8/8/8/8/4K3 w - - 0 1");
  std::vector<uint16_t> promotions;
  for (int i = 0; i < Game->legal_count; i++)
    if ((Game->legal_moves[i] >> 8 & 0x77) == 0x64) promotions.push_back(Game->legal_moves[i]);
  const std::vector<uint16_t> expected = {0x6474 | 0x800, 0x6474 | 0x08, 0x6474 | 0x80, 0x6474 | 0x88};
  EXPECT_EQ(promotions, expected);

  ASSERT_EQ(CL_PerformMove(0x6474), 0);
  EXPECT_EQ(Game->moves[0], 0x6474 | 0x800);
  EXPECT_EQ(Game->board[0x74], 0x1015);  // white queen
  EXPECT_EQ(Game->move_info[0] & 0x0F00, MI_PROMOTION | MI_CHECK) << "promotion and check both kept";
  ASSERT_EQ(CL_PerformUnmove(), 0);
  EXPECT_EQ(Game->board[0x64], 0x111);
  EXPECT_EQ(Game->board[0x74], 0);

  ASSERT_EQ(CL_PerformMove(0x6474 | 0x88), 0);
  EXPECT_EQ(Game->board[0x74], 0x814);  // white rook
}

TEST(GameRecord, DoubleStepSetsTheEnPassantSquareAndTakeBackClearsIt) {
  NewGame();
  ASSERT_EQ(CL_PerformMove(Coord("e2e4")), 0);
  EXPECT_EQ(Game->ep_square, 0x24);
  CL_GenerateMoveList(Game->side);
  ASSERT_EQ(CL_PerformMove(Coord("g8f6")), 0);
  EXPECT_EQ(Game->ep_square, -1);
  ASSERT_EQ(CL_PerformUnmove(), 0);
  EXPECT_EQ(Game->ep_square, 0x24) << "rebuilt from the move before";
  ASSERT_EQ(CL_PerformUnmove(), 0);
  EXPECT_EQ(Game->ep_square, -1);
  EXPECT_EQ(CL_PerformUnmove(), -1);
}

TEST(GameRecord, EnPassantCaptureIsMadeAndTakenBack) {
  SetUpPosition("4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1");
  const GameSnapshot before = GameSnapshot::Take();
  ASSERT_EQ(CL_PerformMove(Coord("e5d6")), 0);
  EXPECT_EQ(Game->board[0x43], 0) << "the black pawn is gone";
  EXPECT_EQ(Game->board[0x53], 0x111);
  EXPECT_EQ(Game->move_info[0] & 0xFF, 0x10) << "a pawn move that names no captured man";
  ASSERT_EQ(CL_PerformUnmove(), 0);
  CL_GenerateMoveList(Game->side);
  Game->moves[0] = 0;
  Game->move_info[0] = 0;
  EXPECT_TRUE(GameSnapshot::Take() == before);
}

TEST(GameRecord, CapturingTheRookOnH8TakesBlacksShortCastling) {
  SetUpPosition("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
  ASSERT_EQ(CL_PerformMove(Coord("h1h8")), 0);
  EXPECT_EQ(Game->castling, 2 | 8) << "white's short right goes with the rook, black's with its rook";
  EXPECT_EQ(Game->move_info[0] & 0xFF, 0x44);  // rook takes rook
  ASSERT_EQ(CL_PerformUnmove(), 0);
  EXPECT_EQ(Game->castling, 15);
  EXPECT_EQ(Game->board[0x77], 0x824);
  // A king that moves and returns keeps no right.
  CL_GenerateMoveList(Game->side);
  ASSERT_EQ(CL_PerformMove(Coord("e1f1")), 0);
  CL_GenerateMoveList(Game->side);
  ASSERT_EQ(CL_PerformMove(Coord("e8f8")), 0);
  CL_GenerateMoveList(Game->side);
  ASSERT_EQ(CL_PerformMove(Coord("f1e1")), 0);
  CL_GenerateMoveList(Game->side);
  ASSERT_EQ(CL_PerformMove(Coord("f8e8")), 0);
  EXPECT_EQ(Game->castling, 0);
}

TEST(GameRecord, CastlingMovesTheRookBothWays) {
  SetUpPosition("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
  ASSERT_EQ(CL_PerformMove(Coord("e1c1")), 0);
  EXPECT_EQ(Game->board[0x02], 0x2016);
  EXPECT_EQ(Game->board[0x03], 0x814);
  EXPECT_EQ(Game->board[0x00], 0);
  EXPECT_EQ(wksq, 0x02);
  CL_GenerateMoveList(Game->side);
  ASSERT_EQ(CL_PerformMove(Coord("e8g8")), 0);
  EXPECT_EQ(Game->board[0x75], 0x824);
  EXPECT_EQ(Game->castling, 0);
  ASSERT_EQ(CL_PerformUnmove(), 0);
  ASSERT_EQ(CL_PerformUnmove(), 0);
  EXPECT_EQ(Game->board[0x00], 0x814);
  EXPECT_EQ(Game->board[0x77], 0x824);
  EXPECT_EQ(Game->castling, 15);
  EXPECT_EQ(wksq, 0x04);
}

// Moves that do not fit the position are refused and change nothing: an
// empty square, the opponent's man, castling without the right or through
// check, en passant without a pawn to take.
TEST(GameRecord, MovesThatDoNotFitThePositionAreRefused) {
  struct Case {
    const char* fen;
    unsigned move;
  } cases[] = {
      {"startpos", 0},
      {"startpos", 0x2434},                                   // e3e4: empty square
      {"startpos", 0x6444},                                   // e7e5: black's pawn, white to move
      {"startpos", 0x0101},                                   // b1b1
      {"startpos", 0x0010},                                   // a1a2: onto its own pawn
      {"r3k2r/8/8/8/8/8/8/R3K2R w kq - 0 1", 0x0406},         // castling without the right
      {"4k3/8/b7/8/8/8/8/R3K2R w KQ - 0 1", 0x0406},          // castling through f1
      {"4k3/8/8/3pP3/8/8/8/4K3 w - - 0 1", 0x4453},           // e5d6 with no en-passant square
      {"4k3/8/8/8/4r3/8/8/4K3 w - - 0 1", 0x0414},            // e1e2: into check
  };
  for (const Case& c : cases) {
    SetUpPosition(c.fen);
    Game->moves[0] = 0;
    const GameSnapshot before = GameSnapshot::Take();
    EXPECT_EQ(CL_PerformMove(c.move), -1) << c.fen << " " << std::hex << c.move;
    Game->moves[0] = 0;  // a move refused for check stays in the entry at ply
    Game->move_info[0] = 0;
    EXPECT_TRUE(GameSnapshot::Take() == before) << c.fen << " " << std::hex << c.move;
  }
}

TEST(GameRecord, ReplayFromASetUpPositionKeepsItsRightsAndEnPassantSquare) {
  // Kings and rooks at home but no castling rights: a replay must not grant them.
  SetUpPosition("r3k2r/8/8/8/8/8/8/R3K2R w - - 0 1");
  ASSERT_EQ(CL_PerformMove(Coord("a1a2")), 0);
  EXPECT_EQ(CL_JumpToPly(0), 0);
  EXPECT_EQ(Game->castling, 0);
  EXPECT_EQ(CL_JumpToPly(1), 1);
  EXPECT_EQ(Game->castling, 0);

  // The en-passant square of the start position survives take-back and replay.
  SetUpPosition("4k3/8/8/8/3pP3/8/8/4K3 b - e3 0 1");
  ASSERT_NE(Coord("d4e3"), 0u);
  ASSERT_EQ(CL_PerformMove(Coord("d4e3")), 0);
  EXPECT_EQ(Game->board[0x34], 0) << "the white pawn was taken";
  ASSERT_EQ(CL_PerformUnmove(), 0);
  EXPECT_EQ(Game->ep_square, 0x24);
  EXPECT_EQ(Game->board[0x34], 0x111);
  EXPECT_EQ(CL_JumpToPly(0), 0);
  EXPECT_EQ(Game->ep_square, 0x24);
  EXPECT_NE(Coord("d4e3"), 0u);
  EXPECT_EQ(CL_JumpToPly(5), 1);
  EXPECT_EQ(Game->board[0x24], 0x121);
  EXPECT_EQ(Game->board[0x34], 0);
}

TEST(GameRecord, JumpToPlyReplaysStoredMovesUpToTheFirstZeroWord) {
  NewGame();
  for (const char* m : {"e2e4", "e7e5", "g1f3", "b8c6"}) {
    ASSERT_EQ(CL_PerformMove(Coord(m)), 0);
    CL_GenerateMoveList(Game->side);
  }
  const uint16_t fourth = Game->moves[3];
  EXPECT_EQ(CL_JumpToPly(2), 2);
  EXPECT_EQ(Game->side, 0);
  EXPECT_EQ(Game->moves[3], fourth) << "later moves stay";
  EXPECT_EQ(CL_JumpToPly(100), 4);
  EXPECT_EQ(Game->ply, 4);
  EXPECT_EQ(CL_JumpToPly(-3), 0);
  EXPECT_EQ(Game->ply, 0);
  EXPECT_EQ(Game->legal_count, 20);
}

TEST(GameRecord, ClearBeyondDropsLaterMovesAndTheirComments) {
  NewGame();
  for (const char* m : {"e2e4", "e7e5", "g1f3"}) {
    ASSERT_EQ(CL_PerformMove(Coord(m)), 0);
    CL_GenerateMoveList(Game->side);
  }
  for (int i = 0; i <= 3; i++) CL_SetComment(i, ("comment " + std::to_string(i)).c_str());
  Game->annotations[2] = 8;
  CL_PerformUnmove();
  CL_PerformUnmove();
  CL_ClearBeyond();
  EXPECT_NE(Game->moves[0], 0);
  EXPECT_EQ(Game->moves[1], 0);
  EXPECT_EQ(Game->moves[2], 0);
  EXPECT_EQ(Game->annotations[2], 0);
  EXPECT_STREQ(Game->comments[0], "comment 0");
  EXPECT_STREQ(Game->comments[1], "comment 1");
  EXPECT_EQ(Game->comments[2], nullptr);
  EXPECT_EQ(Game->comments[3], nullptr);
  EXPECT_EQ(CL_JumpToPly(5), 1);
}

// A full game record refuses a further move and writes nothing past its arrays.
TEST(GameRecord, AFullGameRefusesTheNextMove) {
  NewGame();
  const char* cycle[4] = {"g1f3", "g8f6", "f3g1", "f6g8"};
  for (int i = 0; i < MAX_GAME_PLY - 1; i++) {
    ASSERT_EQ(CL_PerformMove(Coord(cycle[i % 4])), 0) << i;
    CL_GenerateMoveList(Game->side);
  }
  EXPECT_EQ(Game->ply, MAX_GAME_PLY - 1);
  EXPECT_EQ(CL_PerformMove(Coord(cycle[(MAX_GAME_PLY - 1) % 4])), -1);
  EXPECT_EQ(Game->moves[MAX_GAME_PLY - 1], 0);
  // Every position of the full record can be reached, the last one too, and
  // clearing beyond it keeps the whole game.
  const struct {
    int asked, reached;
  } jumps[] = {{598, 598}, {599, 599}, {600, 599}, {1000, 599}, {598, 598}};
  for (const auto& j : jumps) {
    EXPECT_EQ(CL_JumpToPly(j.asked), j.reached) << j.asked;
    EXPECT_EQ(Game->ply, j.reached) << j.asked;
  }
  CL_JumpToPly(MAX_GAME_PLY - 1);
  CL_ClearBeyond();
  EXPECT_NE(Game->moves[MAX_GAME_PLY - 2], 0);
  CL_JumpToPly(MAX_GAME_PLY - 2);
  CL_ClearBeyond();
  EXPECT_EQ(Game->moves[MAX_GAME_PLY - 2], 0);
}

// 28 queens on the edge of the board have 283 moves: more than the 128
// entries a move list of the record once had.
TEST(GameRecord, MoveListHoldsLargeMoveCounts) {
  SetUpPosition("QQQQQQQQ/Q6Q/Q6Q/Q6Q/Q6Q/Q6Q/Q6Q/KQQQQQQQ w - - 0 1");
  EXPECT_EQ(Game->legal_count, 283);
}

TEST(GameRecord, MateAndStalemate) {
  struct Case {
    const char* fen;
    int expected;
  } cases[] = {
      {"startpos", 0},
      {"rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3", CL_MATE},
      {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", CL_STALEMATE},
      // Black's only man besides the king is pinned: every move exposes the king.
      {"k7/1nK5/1P6/3B4/8/8/8/8 b - - 0 1", CL_STALEMATE},
      // Double check: only the king may move, and it can.
      {"4r1k1/8/8/8/8/3n4/8/R3KR2 w Q - 0 1", 0},
      {"R5k1/5ppp/8/8/8/8/8/6K1 b - - 0 1", CL_MATE},
  };
  for (const Case& c : cases) {
    SetUpPosition(c.fen);
    EXPECT_EQ(CL_IsMate(), c.expected) << c.fen;
  }
}

TEST(GameRecord, DrawByRepetition) {
  NewGame();
  const char* moves[8] = {"g1f3", "g8f6", "f3g1", "f6g8", "g1f3", "g8f6", "f3g1", "f6g8"};
  for (int i = 0; i < 8; i++) {
    ASSERT_EQ(CL_PerformMove(Coord(moves[i])), 0);
    CL_GenerateMoveList(Game->side);
    EXPECT_EQ(CL_IsDraw(), i == 7 ? CL_DRAW : 0) << "after move " << i + 1;
  }
}

// 100 moves without a pawn move or capture draw; 99 do not. The moves are
// picked so that no position repeats.
TEST(GameRecord, DrawByOneHundredQuietMoves) {
  SetUpPosition("r3k3/8/8/8/8/8/8/4K2R w - - 0 1");
  std::vector<std::string> seen;
  char fen[CL_FEN_SIZE];
  CL_GetPosition(fen);
  seen.push_back(fen);
  for (int ply = 1; ply <= 100; ply++) {
    bool made = false;
    const std::vector<uint16_t> list(Game->legal_moves, Game->legal_moves + Game->legal_count);
    for (uint16_t m : list) {
      if (Game->board[m & 0x77]) continue;  // no captures
      if (CL_PerformMove(m) != 0) continue;
      CL_GenerateMoveList(Game->side);
      CL_GetPosition(fen);
      if (std::find(seen.begin(), seen.end(), fen) == seen.end() && CL_IsMate() == 0) {
        seen.push_back(fen);
        made = true;
        break;
      }
      CL_PerformUnmove();
      CL_GenerateMoveList(Game->side);
    }
    ASSERT_TRUE(made) << "no fresh quiet move at ply " << ply;
    EXPECT_EQ(CL_IsDraw(), ply == 100 ? CL_DRAW : 0) << "after " << ply << " quiet moves";
  }
}

TEST(GameRecord, DrawByInsufficientMaterial) {
  struct Case {
    const char* fen;
    int expected;
  } cases[] = {
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", CL_DRAW},
      {"4k3/8/8/8/8/8/8/2N1K3 w - - 0 1", CL_DRAW},
      {"4kb2/8/8/8/8/8/8/2N1K3 w - - 0 1", CL_DRAW},
      {"4k3/8/8/8/8/8/8/1NN1K3 w - - 0 1", 0},
      {"4k3/8/8/8/8/8/P7/4K3 w - - 0 1", 0},
      {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", 0},
  };
  for (const Case& c : cases) {
    SetUpPosition(c.fen);
    EXPECT_EQ(CL_IsDraw(), c.expected) << c.fen;
  }
}
