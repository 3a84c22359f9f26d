// The host codecs of Velmor5: host positions to the engine board, host moves
// to move words and back, score bytes, the reported variation, table sizes.
#include <gtest/gtest.h>

#include <cstring>

#include "dll/dllint.h"
#include "engine/mvgen.h"
#include "engine/search.h"
#include "tests/dll/host_board.h"

namespace {

using dlltest::EngineSq;
using dlltest::HostSq;
using dlltest::kStart;

unsigned Move(const char* from, const char* to) { return (unsigned)EngineSq(from) << 8 | (unsigned)EngineSq(to); }

// A host position from the board field of a FEN text.
HostPosition FromFen(const char* placement, int ply = 0, int castling = 0, int ep = 0) {
  HostPosition p{};
  dlltest::SetPlacement(p, placement);
  p.ply = (int16_t)ply;
  p.castling = (uint8_t)castling;
  p.en_passant = (uint8_t)ep;
  return p;
}

class Codec : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetCoreState();
    PB = new ParamBlock();
    InitBoardTables();
    InitHashKeys();
  }
  void TearDown() override {
    delete PB;
    ResetCoreState();
  }
  void Load(const HostPosition& p) { ASSERT_EQ(eng_LoadPosition(&p), 0); }
};

TEST(HostMoveDecode, TableOfCases) {
  struct Case {
    HostMove hm;
    unsigned move;
  } cases[] = {
      {{52, 36, 1}, Move("e2", "e4")},
      {{12, 4, 0x0F}, Move("e7", "e8") | MOVE_QUEEN_PROMO},
      {{12, 4, 0x0E}, Move("e7", "e8") | MOVE_ROOK_PROMO},
      {{12, 4, 0x0D}, Move("e7", "e8") | MOVE_BISHOP_PROMO},
      {{12, 4, 0x0B}, Move("e7", "e8") | MOVE_KNIGHT_PROMO},
      {{12, 3, 0x6F}, Move("e7", "d8") | MOVE_QUEEN_PROMO},
      {{60, 62, 0x0A}, Move("e1", "g1")},
      {{60, 58, 0x08}, Move("e1", "c1")},
      // Bit 7 of the squares (the root list's exclusion mark) and the capture
      // and check bits are not part of the move.
      {{52 | 0x80, 36, 0xC1}, Move("e2", "e4")},
      {{0, 63, 0x07}, Move("a8", "h1")},
  };
  for (const Case& c : cases)
    EXPECT_EQ(eng_DecodeMove(c.hm), c.move) << int(c.hm.from) << "," << int(c.hm.to);
}

TEST(HostSquares, NumberedFromA8) {
  EXPECT_EQ(HostToSquare(0), EngineSq("a8"));
  EXPECT_EQ(HostToSquare(7), EngineSq("h8"));
  EXPECT_EQ(HostToSquare(56), EngineSq("a1"));
  EXPECT_EQ(HostToSquare(63), EngineSq("h1"));
  for (int h = 0; h < 64; h++)
    EXPECT_EQ(SquareToHost(HostToSquare(h)), h);
}

TEST(ScoreBytes, TableOfCases) {
  struct Case {
    int score;
    uint8_t hi, lo;
  } cases[] = {
      {-245, 0x82, 45}, {9996, 0x7F, 2}, {-9997, 0xFF, 1}, {0, 0, 0},     {150, 1, 50},
      {-5, 0x80, 5},    {9000, 90, 0},   {-9000, 0xDA, 0},
      // Beyond the mate range: an illegal root position, or no legal root move.
      {10000, 0x7F, 0}, {-20000, 0xFF, 0},
  };
  for (const Case& c : cases) {
    uint8_t hi = 0xAA, lo = 0xAA;
    eng_EncodeScore(c.score, &hi, &lo);
    EXPECT_EQ(hi, c.hi) << c.score;
    EXPECT_EQ(lo, c.lo) << c.score;
  }
}

TEST(TableSize, KilobytesToBytes) {
  EXPECT_EQ(eng_TableBytes(2), 4096);  // raised to the least size
  EXPECT_EQ(eng_TableBytes(0), 4096);
  EXPECT_EQ(eng_TableBytes(4), 4096);
  EXPECT_EQ(eng_TableBytes(65536), 64LL * 1024 * 1024);
  EXPECT_EQ(eng_TableBytes(2097151), 2097151LL * 1024);
  // 2 GB and more does not fit the parameter block's byte count; 4 GB
  // wraps to 0 in 32 bits.
  EXPECT_EQ(eng_TableBytes(2097152), -1);
  EXPECT_EQ(eng_TableBytes(4194304), -1);
  EXPECT_EQ(eng_TableBytes(0xFFFFFFFFu), -1);
}

TEST_F(Codec, StartPositionOnTheEngineBoard) {
  Load(FromFen(kStart, 0, 0x1E));
  const int back[8] = {WROOK, WKNIGHT, WBISHOP, WQUEEN, WKING, WBISHOP, WKNIGHT, WROOK};
  for (int f = 0; f < 8; f++) {
    EXPECT_EQ(board[f], back[f]);
    EXPECT_EQ(board[0x70 + f], back[f] + (BLACK_BIT - WHITE_BIT));
    EXPECT_EQ(board[0x10 + f], WPAWN);
    EXPECT_EQ(board[0x60 + f], BPAWN);
    for (int r = 2; r < 6; r++)
      EXPECT_EQ(board[r * 16 + f], 0);
  }
  EXPECT_EQ(GameCnt, 0);
  EXPECT_EQ(GameList[0].side, WHITE);
  EXPECT_EQ(GameList[0].castle_lost, 0);
  EXPECT_EQ(GameList[0].ep, NO_EP);
  EXPECT_EQ(KingSq[WHITE], EngineSq("e1"));
  EXPECT_EQ(KingSq[BLACK], EngineSq("e8"));
  EXPECT_EQ(PawnCnt[WHITE], 8);
  EXPECT_EQ(CheckBoard(), nullptr);
  EXPECT_EQ(GameList[0].key1, hashbd1);
}

TEST_F(Codec, KindCodesAndColourBits) {
  // Kind 4 counts as empty; any of bits 4-7 makes a man Black.
  EXPECT_EQ(eng_PieceFromHost(0), 0);
  EXPECT_EQ(eng_PieceFromHost(4), 0);
  EXPECT_EQ(eng_PieceFromHost(0x14), 0);
  EXPECT_EQ(eng_PieceFromHost(1), WPAWN);
  EXPECT_EQ(eng_PieceFromHost(2), WKING);
  EXPECT_EQ(eng_PieceFromHost(3), WKNIGHT);
  EXPECT_EQ(eng_PieceFromHost(5), WBISHOP);
  EXPECT_EQ(eng_PieceFromHost(6), WROOK);
  EXPECT_EQ(eng_PieceFromHost(7), WQUEEN);
  EXPECT_EQ(eng_PieceFromHost(0x17), BQUEEN);
  EXPECT_EQ(eng_PieceFromHost(0x81), BPAWN);
  EXPECT_EQ(eng_PieceFromHost(0xF2), BKING);
  EXPECT_EQ(eng_PieceFromHost(0x0A), WKING);  // bit 3 is not a colour bit
}

TEST_F(Codec, OddPlyIsBlackToMove) {
  Load(FromFen(kStart, 7));
  EXPECT_EQ(GameList[0].side, BLACK);
}

TEST_F(Codec, CastlingRightsFromTheHostByteAndTheMen) {
  struct Case {
    const char* placement;
    int host_rights;
    int lost;
  } cases[] = {
      {"r3k2r/8/8/8/8/8/8/R3K2R", 0x1E, 0},
      {"r3k2r/8/8/8/8/8/8/R3K2R", 0x00, CASTLE_WK | CASTLE_WQ | CASTLE_BK | CASTLE_BQ},
      {"r3k2r/8/8/8/8/8/8/R3K2R", HCASTLE_WHITE_A | HCASTLE_BLACK_H, CASTLE_WK | CASTLE_BQ},
      {"r3k2r/8/8/8/8/8/8/R3K2R", HCASTLE_WHITE_H | HCASTLE_BLACK_A, CASTLE_WQ | CASTLE_BK},
      // The king or a rook away from home loses the right whatever the byte says.
      {"r3k2r/8/8/8/8/8/8/R4K1R", 0x1E, CASTLE_WK | CASTLE_WQ},
      {"r3k3/8/8/8/8/8/8/1R2K2R", 0x1E, CASTLE_WQ | CASTLE_BK},
      {"1r2k2r/8/8/8/8/8/8/R3K2R", 0x1E, CASTLE_BQ},
  };
  for (const Case& c : cases) {
    Load(FromFen(c.placement, 0, c.host_rights));
    EXPECT_EQ(GameList[0].castle_lost, c.lost) << c.placement << " " << c.host_rights;
  }
}

TEST_F(Codec, EnPassantCode) {
  // White to move: the code names the file of Black's pawn that has just
  // advanced two squares, and the square passed over is on the sixth rank.
  Load(FromFen("4k3/8/8/3pP3/8/8/8/4K3", 0, 0));
  eng_SetEnPassant(4, WHITE);
  EXPECT_EQ(GameList[0].ep, EngineSq("d6"));
  // Black to move: the third rank.
  Load(FromFen("4k3/8/8/8/3Pp3/8/8/4K3", 1, 0));
  eng_SetEnPassant(4, BLACK);
  EXPECT_EQ(GameList[0].ep, EngineSq("d3"));
  // Codes that name no such pawn leave no en-passant square.
  struct Bad {
    const char* placement;
    int ply, code;
  } bad[] = {
      {"4k3/8/8/4P3/8/8/8/4K3", 0, 4},   // no pawn on d5
      {"4k3/8/8/3PP3/8/8/8/4K3", 0, 4},  // the pawn on d5 is White's
      {"4k3/3p4/8/3pP3/8/8/8/4K3", 0, 4},  // d7 occupied: it cannot have come from there
      {"4k3/8/3n4/3pP3/8/8/8/4K3", 0, 4},  // d6 occupied
      {"4k3/8/8/3pP3/8/8/8/4K3", 0, 9},
      {"4k3/8/8/3pP3/8/8/8/4K3", 0, 0},
  };
  for (const Bad& b : bad) {
    Load(FromFen(b.placement, b.ply));
    eng_SetEnPassant(b.code, b.ply & 1);
    EXPECT_EQ(GameList[0].ep, NO_EP) << b.placement << " code " << b.code;
  }
}

TEST_F(Codec, PositionsTheBoardCannotHoldAreRefused) {
  const char* bad[] = {
      "8/8/8/8/8/8/8/8",                               // no kings
      "4k3/8/8/8/8/8/8/8",                             // no White king
      "4k3/8/8/8/8/8/8/3KK3",                          // two White kings
      "P3k3/8/8/8/8/8/8/4K3",                          // White pawn on the eighth rank
      "4k3/8/8/8/8/8/8/p3K3",                          // Black pawn on the first rank
      "4k3/8/8/8/8/8/8/P3K3",                          // White pawn on the first rank
      "QQQQk3/QQQQ4/QQQQ4/QQQQ4/8/8/8/4K3",            // seventeen White men
  };
  Load(FromFen(kStart));
  uint32_t key = hashbd1;
  for (const char* placement : bad) {
    HostPosition p = FromFen(placement);
    EXPECT_EQ(eng_CheckPosition(&p), ENG_ERR_POSITION) << placement;
    EXPECT_EQ(eng_LoadPosition(&p), ENG_ERR_POSITION) << placement;
  }
  // A refused position leaves the engine board as it was.
  EXPECT_EQ(hashbd1, key);
  EXPECT_EQ(board[EngineSq("e1")], WKING);
  // Sixteen men a side is the most.
  HostPosition full = FromFen("QQQQk3/QQQQ4/QQQ5/QQQQ4/8/8/8/4K3");
  EXPECT_EQ(eng_CheckPosition(&full), 0);
}

TEST_F(Codec, EncodeMoveFlags) {
  struct Case {
    const char* placement;
    int ply;
    unsigned move;
    HostMove expect;
  } cases[] = {
      {"r3k2r/8/8/8/8/8/8/R3K2R", 0, Move("e1", "g1"), {60, 62, 0x0A}},
      {"r3k2r/8/8/8/8/8/8/R3K2R", 0, Move("e1", "c1"), {60, 58, 0x08}},
      {"r3k2r/8/8/8/8/8/8/R3K2R", 1, Move("e8", "g8"), {4, 6, 0x0A}},
      {"r3k2r/8/8/8/8/8/8/R3K2R", 1, Move("e8", "c8"), {4, 2, 0x08}},
      {"r3k2r/8/8/8/8/8/8/R3K2R", 0, Move("e1", "f1"), {60, 61, 0x02}},
      {"r3k2r/8/8/8/8/8/8/R3K2R", 0, Move("a1", "a8"), {56, 0, 0x46}},
      {"4k3/8/8/3p4/8/2N5/8/4K3", 0, Move("c3", "d5"), {42, 27, 0x43}},
      {"4k3/8/8/3p4/4P3/8/8/4K3", 0, Move("e4", "d5"), {36, 27, 0x61}},
      {"4k3/8/8/3p4/4P3/8/8/4K3", 0, Move("e4", "e5"), {36, 28, 0x01}},
      {"4k3/8/8/3p4/4P3/8/8/4K3", 1, Move("d5", "e4"), {27, 36, 0x61}},
      {"3n1k2/4P3/8/8/8/8/8/4K3", 0, Move("e7", "e8") | MOVE_QUEEN_PROMO, {12, 4, 0x0F}},
      {"3n1k2/4P3/8/8/8/8/8/4K3", 0, Move("e7", "e8") | MOVE_ROOK_PROMO, {12, 4, 0x0E}},
      {"3n1k2/4P3/8/8/8/8/8/4K3", 0, Move("e7", "e8") | MOVE_BISHOP_PROMO, {12, 4, 0x0D}},
      {"3n1k2/4P3/8/8/8/8/8/4K3", 0, Move("e7", "d8") | MOVE_KNIGHT_PROMO, {12, 3, 0x6B}},
      {"3n1k2/4P3/8/8/8/8/8/4K3", 0, Move("e7", "d8") | MOVE_QUEEN_PROMO, {12, 3, 0x6F}},
      {"4k3/8/8/8/8/8/3B4/Q3K3", 0, Move("a1", "a5"), {56, 24, 0x07}},
      {"4k3/8/8/8/8/8/3B4/Q3K3", 0, Move("d2", "g5"), {51, 30, 0x05}},
  };
  for (const Case& c : cases) {
    Load(FromFen(c.placement, c.ply));
    HostMove hm = eng_EncodeMove(c.move);
    EXPECT_EQ(hm.from, c.expect.from) << c.placement;
    EXPECT_EQ(hm.to, c.expect.to) << c.placement;
    EXPECT_EQ(hm.flags, c.expect.flags) << c.placement << " move " << std::hex << c.move;
  }
  // An en-passant capture goes to an empty square: no capture bit.
  Load(FromFen("4k3/8/8/3pP3/8/8/8/4K3"));
  eng_SetEnPassant(4, WHITE);
  HostMove ep = eng_EncodeMove(Move("e5", "d6"));
  EXPECT_EQ(ep.flags, 0x01);
}

TEST_F(Codec, EveryMoveSurvivesTheRoundTrip) {
  const char* positions[] = {
      kStart,
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R",
      "4k3/1P4P1/8/8/8/8/1p4p1/R3K2R",
  };
  for (const char* placement : positions)
    for (int ply = 0; ply < 2; ply++) {
      Load(FromFen(placement, ply, 0x1E));
      int side = ply & 1;
      GenerateAll(side, 1);
      int n = 0;
      for (tNODE* p = INFO[1].list; p->move != END_OF_LIST; p++, n++) {
        HostMove hm = eng_EncodeMove(p->move);
        EXPECT_EQ(eng_DecodeMove(hm), p->move) << placement << " " << std::hex << p->move;
        // The flag byte names the mover unless the move is special.
        int nibble = hm.flags & 0xF;
        int type = PieceType(board[MoveFrom(p->move)]);
        if (!(p->move & MOVE_PROMO_BITS) && nibble != HMF_CASTLE_A && nibble != HMF_CASTLE_H) {
          EXPECT_EQ(eng_PieceFromHost((uint8_t)nibble), type | WHITE_BIT | piece_bit[type]);
        }
      }
      EXPECT_GT(n, 0);
    }
}

TEST_F(Codec, FindMoveMarksAnUnmarkedPromotion) {
  Load(FromFen("3n1k2/4P3/8/8/8/8/8/4K3"));
  unsigned m = Move("e7", "e8");
  ASSERT_TRUE(FindMove(WHITE, &m));
  EXPECT_EQ(m, Move("e7", "e8") | MOVE_QUEEN_PROMO);
  m = Move("e7", "d8") | MOVE_KNIGHT_PROMO;
  ASSERT_TRUE(FindMove(WHITE, &m));
  EXPECT_EQ(m, Move("e7", "d8") | MOVE_KNIGHT_PROMO);
  m = Move("e1", "e3");
  EXPECT_FALSE(FindMove(WHITE, &m));
  m = Move("f8", "g8");  // Black's king: not a move of White
  EXPECT_FALSE(FindMove(WHITE, &m));
}

TEST_F(Codec, VariationWithPromotionAndCheck) {
  Load(FromFen("k7/4P3/8/8/8/8/8/4K3"));
  uint32_t key = hashbd1;
  eng_info = EngineInfo{};
  std::memset(PB->pv, 0, sizeof PB->pv);
  PB->pv[1] = (uint16_t)Move("e7", "e8");  // no promotion mark
  PB->pv[2] = (uint16_t)Move("a8", "a7");
  PB->pv[3] = (uint16_t)Move("e1", "e3");  // not a move of the position
  PB->pv[4] = (uint16_t)Move("a7", "a6");
  eng_EncodePV(WHITE, 1);
  EXPECT_EQ(eng_info.moves[1].from, 12);
  EXPECT_EQ(eng_info.moves[1].to, 4);
  EXPECT_EQ(eng_info.moves[1].flags, 0x8F);  // queen promotion giving check
  EXPECT_EQ(PB->pv[1], Move("e7", "e8") | MOVE_QUEEN_PROMO);
  EXPECT_EQ(eng_info.moves[2].from, HostSq("a8"));
  EXPECT_EQ(eng_info.moves[2].to, HostSq("a7"));
  EXPECT_EQ(eng_info.moves[2].flags, 0x02);
  EXPECT_EQ(eng_info.moves[3].from | eng_info.moves[3].to | eng_info.moves[3].flags, 0);
  EXPECT_EQ(eng_info.moves[4].from | eng_info.moves[4].to | eng_info.moves[4].flags, 0);
  // The board is back where it was.
  EXPECT_EQ(hashbd1, key);
  EXPECT_EQ(GameCnt, 0);
  EXPECT_EQ(board[EngineSq("e7")], WPAWN);
  EXPECT_EQ(CheckBoard(), nullptr);
}

TEST_F(Codec, VariationEndsAtAMoveIntoCheck) {
  // The knight on e2 is pinned: moving it leaves the king attacked.
  Load(FromFen("4k3/4r3/8/8/8/8/4N3/4K3"));
  eng_info = EngineInfo{};
  std::memset(PB->pv, 0, sizeof PB->pv);
  PB->pv[1] = (uint16_t)Move("e2", "c3");
  PB->pv[2] = (uint16_t)Move("e8", "d8");
  eng_EncodePV(WHITE, 1);
  EXPECT_EQ(eng_info.moves[1].from | eng_info.moves[1].to | eng_info.moves[1].flags, 0);
  EXPECT_EQ(board[EngineSq("e2")], WKNIGHT);
  EXPECT_EQ(GameCnt, 0);
  EXPECT_EQ(CheckBoard(), nullptr);
}

}  // namespace
