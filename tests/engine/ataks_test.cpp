// Attack tables, attack tests, the exchange evaluation and the bitboards.
#include "engine/bitboard.h"
#include "tests/engine/board_fixture.h"

TEST(Ataks, DifferenceTablesAndTheirSignConvention) {
  InitBoardTables();
  // DirTable[a - b] is the step from a toward b.
  EXPECT_EQ(DirTable[Sq("e1") - Sq("e8")], 16);
  EXPECT_EQ(DirTable[Sq("e8") - Sq("e1")], -16);
  EXPECT_EQ(DirTable[Sq("b1") - Sq("c3")], 33);
  EXPECT_EQ(DirTable[Sq("h1") - Sq("a8")], 15);
  int sq = Sq("a1");
  for (int i = 0; i < 7; i++) sq += DirTable[Sq("a1") - Sq("h8")];
  EXPECT_EQ(sq, Sq("h8"));

  const struct { int diff; int kinds; } cases[] = {
      {17, BISHOP_BIT | QUEEN_BIT | KING_BIT}, {-15, BISHOP_BIT | QUEEN_BIT | KING_BIT},
      {34, BISHOP_BIT | QUEEN_BIT},           {1, ROOK_BIT | QUEEN_BIT | KING_BIT},
      {-7, ROOK_BIT | QUEEN_BIT},             {112, ROOK_BIT | QUEEN_BIT},
      {119, BISHOP_BIT | QUEEN_BIT},          {33, KNIGHT_BIT},
      {-14, KNIGHT_BIT},                      {19, 0},
      {8, 0},                                 {0, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(DiffTable[c.diff], c.kinds) << c.diff;
  EXPECT_EQ(DirTable[19], 0);
  EXPECT_EQ(bitcnt[0], 0);
  EXPECT_EQ(bitcnt[0xB5], 5);
  EXPECT_EQ(bitcnt[255], 8);
}

TEST(Ataks, SqAtakdSeesThroughNothing) {
  Load("4k3/8/8/8/8/8/1P6/B3K3 w - -");
  EXPECT_EQ(SqAtakd(WHITE, Sq("d4")), 0);  // bishop behind its own pawn
  EXPECT_EQ(SqAtakd(WHITE, Sq("b2")), 1);  // the bishop defends its pawn
  EXPECT_EQ(SqAtakd(WHITE, Sq("c3")), 1);  // pawn
  EXPECT_EQ(SqAtakd(WHITE, Sq("d2")), 1);  // king next to it
  EXPECT_EQ(SqAtakd(WHITE, Sq("a2")), 0);
  EXPECT_EQ(SqAtakd(BLACK, Sq("d7")), 1);
  EXPECT_EQ(SqAtakd(BLACK, Sq("e6")), 0);
  // Pawn attacks at the board's edges.
  Load("4k3/8/8/8/8/8/P6P/4K3 w - -");
  EXPECT_EQ(SqAtakd(WHITE, Sq("b3")), 1);
  EXPECT_EQ(SqAtakd(WHITE, Sq("g3")), 1);
  EXPECT_EQ(SqAtakd(WHITE, Sq("a3")), 0);
  EXPECT_EQ(SqAtakd(WHITE, Sq("h3")), 0);
}

TEST(Ataks, AtakrFindsTheLeastValuableAttacker) {
  // d5 is attacked by the e4 pawn, the c3 knight, the g2 bishop and the d1 rook.
  Load("4k3/8/8/8/4P3/2N5/6B1/3RK3 w - -");
  board[Sq("d5")] = 0;
  EXPECT_EQ(Atakr(WHITE, Sq("d5")), Sq("e4"));
  EXPECT_EQ(board[127], 0);
  // Without the pawn the knight comes before the bishop.
  Load("4k3/8/8/8/8/2N5/6B1/3RK3 w - -");
  EXPECT_EQ(Atakr(WHITE, Sq("d5")), Sq("c3"));
  EXPECT_EQ(Atakr(WHITE, Sq("a8")), Sq("g2"));
  EXPECT_EQ(Atakr(WHITE, Sq("a7")), 127);
  EXPECT_EQ(Atakr(BLACK, Sq("d8")), Sq("e8"));
  EXPECT_EQ(board[127], 0);
  // Equal types: the man in the higher slot (f1, placed after b1) wins; a
  // lower type wins from any slot; the square's own man is not its attacker.
  Load("4k3/8/8/8/8/8/8/1N2KN2 w - -");
  EXPECT_EQ(Atakr(WHITE, Sq("d2")), Sq("f1"));
  Load("4k3/8/8/8/8/8/8/1B2KR2 w - -");
  EXPECT_EQ(Atakr(WHITE, Sq("f5")), Sq("b1"));  // the rook on f1 attacks it too
  EXPECT_EQ(Atakr(WHITE, Sq("f4")), Sq("f1"));
  EXPECT_EQ(Atakr(WHITE, Sq("f1")), Sq("e1"));
  EXPECT_EQ(board[127], 0);
}

TEST(Ataks, SwapoffExamples) {
  struct Case {
    const char* fen;
    int side;
    const char* from;  // nullptr: the side chooses
    const char* to;
    int expected;
  } cases[] = {
      // A pawn takes a defended queen and is recaptured: 1040 - 100.
      {"4k3/8/2p5/3q4/4P3/8/8/4K3 w - -", WHITE, "e4", "d5", 940},
      // A queen forced to take a pawn defended by a pawn: 100 - 1040.
      {"4k3/8/2p5/3p4/8/8/8/3QK3 w - -", WHITE, "d1", "d5", -940},
      // Free to choose, the side declines that capture.
      {"4k3/8/2p5/3p4/8/8/8/3QK3 w - -", WHITE, nullptr, "d5", 0},
      // A pawn takes a defended knight: 330 - 100.
      {"4k3/8/2p5/3n4/4P3/8/8/4K3 w - -", WHITE, "e4", "d5", 230},
      // An undefended rook.
      {"4k3/8/8/3r4/8/8/8/3QK3 w - -", WHITE, nullptr, "d5", 530},
      // Rook behind rook: the x-ray supports the second capture.
      {"3rk3/3r4/8/3p4/8/8/3R4/3RK3 w - -", WHITE, "d2", "d5", -430},
  };
  for (const Case& c : cases) {
    Load(c.fen);
    const BoardState before = BoardState::Take();
    EXPECT_EQ(swapoff(c.side, c.from ? Sq(c.from) : -1, Sq(c.to), 0, -9000, 9000), c.expected) << c.fen;
    EXPECT_EQ(BoardState::Take().Differs(before), "") << c.fen;
    EXPECT_EQ(std::memcmp(before.PieceList, PieceList, sizeof PieceList), 0);
  }
  // Bounds: a capture that wins at least beta answers beta at once.
  Load("4k3/8/2p5/3q4/4P3/8/8/4K3 w - -");
  EXPECT_EQ(swapoff(WHITE, Sq("e4"), Sq("d5"), 0, -50, 0), 0);
}

TEST(Bitboards, ScansAndCounts) {
  EXPECT_EQ(GetLSB(0), 63);
  for (int i = 0; i < 64; i++) {
    EXPECT_EQ(GetLSB(BB_ONE << i), i);
    EXPECT_EQ(GetLSB((BB_ONE << i) | 0x8000000000000000ULL), i);
  }
  BITBOARD b = 0x8000000000010100ULL;
  EXPECT_EQ(PopLSB(&b), 8);
  EXPECT_EQ(PopLSB(&b), 16);
  EXPECT_EQ(PopLSB(&b), 63);
  EXPECT_EQ(b, 0u);
  EXPECT_EQ(PopLSB(&b), 63);
  EXPECT_EQ(b, 0u);
  EXPECT_EQ(CountBits(~BB_EMPTY), 64);
  EXPECT_EQ(CountBits(0), 0);
  EXPECT_EQ(CountBits(0xF0F0000000000001ULL), 9);
}

TEST(Bitboards, Masks) {
  InitializeBitboards();
  EXPECT_EQ(s64lut[Sq("a1")], 0);
  EXPECT_EQ(s64lut[Sq("h8")], 63);
  EXPECT_EQ(s64lut[Sq("c2")], 10);
  EXPECT_EQ(s64lut[0x08], 64);
  EXPECT_EQ(s64lut[0x7F], 64);
  EXPECT_TRUE(BB_DkSquares & 1);                 // a1 is dark
  EXPECT_TRUE(BB_LtSquares & (BB_ONE << 1));    // b1 is light
  EXPECT_TRUE(BB_LtSquares & (BB_ONE << 8));    // a2 is light
  EXPECT_EQ(BB_LtSquares | BB_DkSquares, ~BB_EMPTY);
  EXPECT_EQ(CountBits(BB_LtSquares), 32);
  EXPECT_EQ(BB_a_file, 0x0101010101010101ULL);
  EXPECT_EQ(BB_h_file, 0x8080808080808080ULL);
  EXPECT_EQ(BB_File[3], BB_d_file);
  EXPECT_EQ(BB_rank1, 0xFFULL);
  EXPECT_EQ(BB_rank8, 0xFF00000000000000ULL);
  EXPECT_EQ(BB_Rank[6], BB_rank7);
  EXPECT_EQ(BB_abcd_files | BB_efgh_files, ~BB_EMPTY);
  EXPECT_EQ(BB_abc_files & BB_fgh_files, 0u);
  EXPECT_EQ(BB_bcdefg_files, BB_abcdefg_files & BB_bcdefgh_files);
  EXPECT_EQ(BB_rank2345, BB_rank2 | BB_rank3 | BB_rank4 | BB_rank5);
  EXPECT_EQ(BB_rank4567 & BB_rank234, BB_rank4);
  EXPECT_EQ(BB_rank567, BB_rank5 | BB_rank6 | BB_rank7);
  EXPECT_EQ(CountBits(BB_WhiteOutpost), 24);
  EXPECT_TRUE(BB_WhiteOutpost & (BB_ONE << s64lut[Sq("b4")]));
  EXPECT_FALSE(BB_WhiteOutpost & (BB_ONE << s64lut[Sq("a4")]));
  EXPECT_FALSE(BB_WhiteOutpost & (BB_ONE << s64lut[Sq("g8")]));
  EXPECT_TRUE(BB_BlackOutpost & (BB_ONE << s64lut[Sq("g2")]));
  EXPECT_FALSE(BB_BlackOutpost & (BB_ONE << s64lut[Sq("g6")]));
  EXPECT_EQ(BB_North[7], 0u);
  EXPECT_EQ(BB_South[0], 0u);
  EXPECT_EQ(BB_North[0], ~BB_rank1);
  EXPECT_EQ(BB_South[3], BB_rank1 | BB_rank2 | BB_rank3);
  EXPECT_EQ(BB_AdjacentFiles[0], BB_b_file);
  EXPECT_EQ(BB_AdjacentFiles[7], BB_g_file);
  EXPECT_EQ(BB_AdjacentFiles[4], BB_d_file | BB_f_file);
}
