// The engine board: incremental state, make and unmake, the generators and
// the legality test.
#include <vector>

#include "tests/engine/board_fixture.h"

namespace {

// Restores the generation switch the tools set, for tests of the engine's
// own promotion rule.
struct EngineGeneration {
  bool saved = gen_all_promotions;
  EngineGeneration() { gen_all_promotions = false; }
  ~EngineGeneration() { gen_all_promotions = saved; }
};

// Walks the legal-move tree. At every node the incremental state must equal
// a fresh CreatePieceList of the same board and the keys of the history
// record; every pseudo-legal move's MoveIsLegal answer (and in check
// EvasionIsLegal's) must equal making it and asking SqAtakd; every unmake
// must restore the node exactly.
struct Walker {
  uint64_t leaves = 0;
  int faults = 0;

  void Fault(const std::string& what) {
    if (++faults <= 5) ADD_FAILURE() << what;
  }

  // Legality by playing: the mover's king is not attacked afterwards, and for
  // castling the king also was not in check and did not pass an attacked square.
  bool LegalByPlaying(int side, int ply, bool in_check, unsigned m) {
    const int from = MoveFrom(m), to = MoveTo(m);
    const bool castle = from == KingSq[side] && (to == from + 2 || to == from - 2);
    if (castle) {
      if (in_check) return false;
      Play(side, static_cast<unsigned>(from << 8 | (from + to) / 2), ply);
      const bool passed = !SqAtakd(side ^ 1, KingSq[side]);
      UnmakeMove(side);
      if (!passed) return false;
    }
    Play(side, m, ply);
    const bool ok = !SqAtakd(side ^ 1, KingSq[side]);
    UnmakeMove(side);
    return ok;
  }

  void CheckAgainstRebuild() {
    const BoardState incremental = BoardState::Take();
    CreatePieceList();
    const BoardState fresh = BoardState::Take();
    const std::string d = incremental.Differs(fresh);
    if (!d.empty()) Fault("incremental state differs from a rebuild: " + d);
    if (GameList[GameCnt].key1 != incremental.hashbd1 || GameList[GameCnt].key2 != incremental.hashbd2)
      Fault("history record keys differ from the board keys");
    incremental.Restore();
  }

  void Walk(int side, int ply, int depth) {
    CheckAgainstRebuild();
    if (depth == 0) {
      leaves++;
      return;
    }
    GenerateAll(side, ply);
    const bool in_check = SqAtakd(side ^ 1, KingSq[side]);
    tCHECKS checks;
    if (in_check) FindChecks(side, &checks);
    for (tNODE* p = INFO[ply].list; p->move != END_OF_LIST; p++) {
      const BoardState before = BoardState::Take();
      const bool legal = MoveIsLegal(side, in_check, p->move);
      if (legal != LegalByPlaying(side, ply, in_check, p->move)) {
        char t[6];
        Fault(std::string("MoveIsLegal disagrees on ") + MoveCoordText(p->move, t, COORD_LOWER));
      }
      if (in_check && static_cast<bool>(EvasionIsLegal(side, checks, p->move)) != legal) {
        char t[6];
        Fault(std::string("EvasionIsLegal disagrees on ") + MoveCoordText(p->move, t, COORD_LOWER));
      }
      if (!legal) continue;
      MakeMove(side, ply, p);
      Walk(side ^ 1, ply + 1, depth - 1);
      UnmakeMove(side);
      const std::string d = BoardState::Take().Differs(before);
      if (!d.empty()) {
        char t[6];
        Fault(std::string("unmake of ") + MoveCoordText(p->move, t, COORD_LOWER) + " left " + d);
      }
    }
  }
};

struct WalkCase {
  const char* fen;
  int depth;
  uint64_t count;  // published leaf count, 0 when not checked
};

void PrintTo(const WalkCase& c, std::ostream* os) { *os << c.fen << " depth " << c.depth; }

const WalkCase walk_cases[] = {
    {"startpos", 4, 197281},
    {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", 3, 97862},
    {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -", 4, 43238},
    {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -", 3, 9467},
    {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ -", 3, 62379},
    {"r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - -", 3, 89890},
    {"8/8/1k6/2b5/2pP4/8/5K2/8 b - d3", 4, 0},
    {"2K2r2/4P3/8/8/8/8/8/3k4 w - -", 4, 0},
    // Many checks: double checks, blocks, captures of the checker, pinned men.
    {"8/8/2k5/5q2/5n2/8/5K2/8 b - -", 4, 23527},
    {"r3k2r/8/3Q4/8/8/5q2/8/R3K2R b KQkq -", 3, 0},
    // Double check where a pawn could take one checker and a knight block the other.
    {"4r2k/8/8/8/1b6/P7/2N5/4K3 w - -", 2, 0},
};

}  // namespace

class BoardWalk : public ::testing::TestWithParam<WalkCase> {};

TEST_P(BoardWalk, IncrementalStateLegalityAndUnmakeHoldAtEveryNode) {
  const WalkCase& c = GetParam();
  Load(c.fen);
  gen_all_promotions = true;
  Walker w;
  w.Walk(SideToMove(), 1, c.depth);
  gen_all_promotions = false;
  if (c.count) {
    EXPECT_EQ(w.leaves, c.count);
  }
  EXPECT_EQ(w.faults, 0);
  EXPECT_EQ(GameCnt, 0);
}

INSTANTIATE_TEST_SUITE_P(Positions, BoardWalk, ::testing::ValuesIn(walk_cases));

TEST(Board, EmptyListIsJustTheEndMarker) {
  Load("startpos");
  GenerateSome(WHITE, 1, 0);
  EXPECT_EQ(root[0].move, END_OF_LIST);
  EXPECT_EQ(root[0].score, -32000);
  EXPECT_EQ(INFO[2].list, root + 1);
}

TEST(Board, DoubleAdvanceRecordsEpOnlyWithAnEnemyPawnBeside) {
  Load("4k3/8/8/8/3p4/8/4P1P1/4K3 w - -");
  Play(WHITE, Mv("g2", "g4"));
  EXPECT_EQ(GameList[1].ep, NO_EP);
  UnmakeMove(WHITE);
  Play(WHITE, Mv("e2", "e4"));
  EXPECT_EQ(GameList[1].ep, Sq("e3"));
  EXPECT_EQ(GameList[1].side, BLACK);
}

TEST(Board, EnPassantCaptureScoresAsQuietAndUnmakesBehindTheTarget) {
  Load("4k3/8/8/3pP3/8/8/8/4K3 w - d6");
  GenerateAll(WHITE, 1);
  const unsigned ep = Mv("e5", "d6");
  bool found = false;
  for (tNODE* p = root; p->move != END_OF_LIST; p++)
    if (p->move == ep) {
      found = true;
      EXPECT_EQ(p->score, -1);
    }
  ASSERT_TRUE(found);
  const BoardState before = BoardState::Take();
  Play(WHITE, ep);
  EXPECT_EQ(board[Sq("d5")], 0);
  EXPECT_EQ(PawnCnt[BLACK], 0);
  EXPECT_EQ(GameList[1].rule50, 0);
  UnmakeMove(WHITE);
  EXPECT_EQ(board[Sq("d5")], BPAWN);
  EXPECT_EQ(BoardState::Take().Differs(before), "");
}

TEST(Board, PromotionFormsByPly) {
  EngineGeneration engine_rule;
  Load("1n2k3/P7/8/8/8/8/8/4K3 w - -");
  GenerateAll(WHITE, 1);
  // Root list: queen first, then knight, bishop and rook, for both targets.
  std::vector<tNODE> promos;
  for (tNODE* p = root; p->move != END_OF_LIST; p++)
    if (MoveFrom(p->move) == Sq("a7")) promos.push_back(*p);
  ASSERT_EQ(promos.size(), 8u);
  EXPECT_EQ(promos[0].move, Mv("a7", "a8", MOVE_QUEEN_PROMO));
  EXPECT_EQ(promos[0].score, 800);
  EXPECT_EQ(promos[1].move, Mv("a7", "a8", MOVE_KNIGHT_PROMO));
  EXPECT_EQ(promos[2].move, Mv("a7", "a8", MOVE_BISHOP_PROMO));
  EXPECT_EQ(promos[3].move, Mv("a7", "a8", MOVE_ROOK_PROMO));
  EXPECT_EQ(promos[3].score, 0);
  EXPECT_EQ(promos[4].move, Mv("a7", "b8", MOVE_QUEEN_PROMO));
  EXPECT_EQ(promos[4].score, 300 + 800);

  // A list for ply 5 (the last move made at ply 4) has the queen form only.
  current_ply = 4;
  INFO[5].list = root;
  GenerateAll(WHITE, 5);
  int n = 0;
  for (tNODE* p = root; p->move != END_OF_LIST; p++)
    if (MoveFrom(p->move) == Sq("a7")) {
      n++;
      EXPECT_TRUE(p->move & MOVE_QUEEN_PROMO);
    }
  EXPECT_EQ(n, 2);
  current_ply = 0;
}

TEST(Board, EveryPromotionFormUnmakesToThePawn) {
  Load("1n2k3/P7/8/8/8/8/8/4K3 w - -");
  const BoardState before = BoardState::Take();
  const struct { unsigned flag; int piece; } forms[] = {
      {MOVE_QUEEN_PROMO, WQUEEN}, {MOVE_KNIGHT_PROMO, WKNIGHT}, {MOVE_BISHOP_PROMO, WBISHOP}, {MOVE_ROOK_PROMO, WROOK}};
  for (const auto& f : forms) {
    for (const char* to : {"a8", "b8"}) {
      Play(WHITE, Mv("a7", to, f.flag));
      EXPECT_EQ(board[Sq(to)], f.piece);
      EXPECT_EQ(PawnCnt[WHITE], 0);
      EXPECT_EQ(CheckBoard(), nullptr);
      UnmakeMove(WHITE);
      EXPECT_EQ(BoardState::Take().Differs(before), "") << to << " form " << f.flag;
    }
  }
}

TEST(Board, CapturingARookAtHomeTakesAwayThatCastlingRight) {
  Load("r3k2r/8/8/8/8/8/8/R3K2R w KQkq -");
  EXPECT_EQ(GameList[0].castle_lost, 0);
  Play(WHITE, Mv("a1", "a8"));
  // Black loses the long right (rook taken on a8), White too (rook left a1).
  EXPECT_EQ(GameList[1].castle_lost, CASTLE_BQ | CASTLE_WQ);
  EXPECT_EQ(GameList[0].captured, BROOK & 0xFF);
}

TEST(Board, CastlingMovesTheRookAndUnmakes) {
  Load("r3k2r/8/8/8/8/8/8/R3K2R w KQkq -");
  const BoardState before = BoardState::Take();
  Play(WHITE, Mv("e1", "g1"));
  EXPECT_EQ(board[Sq("f1")], WROOK);
  EXPECT_EQ(board[Sq("h1")], 0);
  EXPECT_EQ(KingSq[WHITE], Sq("g1"));
  EXPECT_EQ(GameList[1].castle_lost, CASTLE_WK | CASTLE_WQ);
  EXPECT_EQ(GameList[1].rule50, 0);
  Play(BLACK, Mv("e8", "c8"), 2);
  EXPECT_EQ(board[Sq("d8")], BROOK);
  UnmakeMove(BLACK);
  UnmakeMove(WHITE);
  EXPECT_EQ(BoardState::Take().Differs(before), "");
}

TEST(Board, AddingAndRemovingTheSameManRestoresTheKeys) {
  Load("startpos");
  const uint32_t k1 = hashbd1, k2 = hashbd2;
  EXPECT_NE(k1, 0u);
  UpdateHash(BLACK, QUEEN, Sq("d4"));
  EXPECT_NE(hashbd1, k1);
  UpdateHash(BLACK, QUEEN, Sq("d4"));
  EXPECT_EQ(hashbd1, k1);
  EXPECT_EQ(hashbd2, k2);
  UpdateHash(WHITE, 0, Sq("d4"));  // an empty square changes nothing
  EXPECT_EQ(hashbd1, k1);
}

TEST(Board, RandomTablesStartFromTheFixedSequenceAndSurviveReinitialisation) {
  InitHashKeys();
  EXPECT_EQ(rtable1[0], 715136305u);
  EXPECT_EQ(rtable1[1], 715136305u * 2147001325u + 715136305u);
  Load("startpos");
  const uint32_t k1 = hashbd1, k2 = hashbd2;
  InitBoardTables();
  InitHashKeys();
  CreatePieceList();
  EXPECT_EQ(hashbd1, k1);
  EXPECT_EQ(hashbd2, k2);
  // The white and the black man on one square have different words.
  EXPECT_NE(rtable1[0 * 128 + 0x20], rtable1[0 * 128 + 0x20 + 8]);
}

TEST(Board, NullMoveChangesNothingButTheRecord) {
  Load("4k3/8/8/8/3p4/8/4P3/4K3 w - -");
  Play(WHITE, Mv("e2", "e4"));
  Play(BLACK, Mv("e8", "d8"), 2);
  const BoardState before = BoardState::Take();
  Play(WHITE, 0, 3);
  EXPECT_EQ(BoardState::Take().Differs(before), "GameCnt");
  EXPECT_EQ(GameList[3].side, BLACK);
  EXPECT_EQ(GameList[3].rule50, 0);
  EXPECT_EQ(GameList[3].ep, NO_EP);
  EXPECT_EQ(GameList[3].key1, hashbd1);
  EXPECT_EQ(INFO[3].mv, 0);
  UnmakeMove(WHITE);
  EXPECT_EQ(BoardState::Take().Differs(before), "");
}

TEST(Board, MoveIsLegalPinsAndCastling) {
  // The rook on e2 is pinned by the rook on e7.
  Load("4k3/4r3/8/8/8/8/4R3/R3K2R w KQ -");
  EXPECT_EQ(MoveIsLegal(WHITE, 0, Mv("e2", "d2")), 0);
  EXPECT_EQ(MoveIsLegal(WHITE, 0, Mv("e2", "e5")), 1);
  EXPECT_EQ(MoveIsLegal(WHITE, 0, Mv("e2", "e7")), 1);
  EXPECT_EQ(MoveIsLegal(WHITE, 0, Mv("e1", "g1")), 1);
  EXPECT_EQ(MoveIsLegal(WHITE, 0, 0), 0);
  // In check: no castling either way.
  Load("4k3/8/8/8/8/8/4r3/R3K2R w KQ -");
  ASSERT_TRUE(SqAtakd(BLACK, KingSq[WHITE]));
  EXPECT_EQ(MoveIsLegal(WHITE, 1, Mv("e1", "g1")), 0);
  EXPECT_EQ(MoveIsLegal(WHITE, 1, Mv("e1", "c1")), 0);
  EXPECT_EQ(MoveIsLegal(WHITE, 1, Mv("e1", "e2")), 1);
  EXPECT_EQ(MoveIsLegal(WHITE, 1, Mv("a1", "a5")), 0);
  // The square passed over is attacked: short castling only is illegal.
  Load("4k3/8/8/8/8/8/5r2/R3K2R w KQ -");
  EXPECT_EQ(MoveIsLegal(WHITE, 0, Mv("e1", "g1")), 0);
  EXPECT_EQ(MoveIsLegal(WHITE, 0, Mv("e1", "c1")), 1);
  // En passant that would open the rank to the king.
  Load("8/8/8/K2pP2r/8/8/8/4k3 w - d6");
  EXPECT_EQ(MoveIsLegal(WHITE, 0, Mv("e5", "d6")), 0);
  EXPECT_EQ(MoveIsLegal(WHITE, 0, Mv("e5", "e6")), 1);
}

TEST(Board, GenerateSomeCapturesAndPossibleChecks) {
  // Knight quiet moves onto knight-check squares of the enemy king.
  Load("4k3/8/8/8/4N3/8/8/4K3 w - -");
  GenerateSome(WHITE, 1, 1);
  EXPECT_TRUE(InList(1, Mv("e4", "d6")));
  EXPECT_TRUE(InList(1, Mv("e4", "f6")));
  EXPECT_FALSE(InList(1, Mv("e4", "c5")));
  GenerateSome(WHITE, 1, 0);
  EXPECT_EQ(root[0].move, END_OF_LIST);

  // A pawn advance onto a square that attacks the king, only with checks;
  // the marked squares are cleared again.
  Load("8/8/4k3/8/3P4/8/8/4K3 w - -");
  GenerateSome(WHITE, 1, 1);
  EXPECT_TRUE(InList(1, Mv("d4", "d5")));
  EXPECT_EQ(pgen[Sq("d5")], 0);
  EXPECT_EQ(pgen[Sq("f5")], 0);
  GenerateSome(WHITE, 1, 0);
  EXPECT_FALSE(InList(1, Mv("d4", "d5")));

  // Sliders: squares on a line to the king, not along the line they came from.
  Load("4k3/8/8/8/8/8/R7/K7 w - -");
  GenerateSome(WHITE, 1, 1);
  int n = 0;
  for (tNODE* p = root; p->move != END_OF_LIST; p++) {
    n++;
    EXPECT_EQ(p->score, -ROOK);
  }
  EXPECT_EQ(n, 2);
  EXPECT_TRUE(InList(1, Mv("a2", "a8")));
  EXPECT_TRUE(InList(1, Mv("a2", "e2")));
  Load("4k3/4p3/8/8/8/8/4R3/K7 w - -");
  GenerateSome(WHITE, 1, 1);
  EXPECT_FALSE(InList(1, Mv("e2", "e3")));

  // Captures, promotions and pushes to the seventh rank, but no double advances.
  Load("4k3/8/2P5/3p4/4P3/8/1P5p/4K1N1 b - -");
  GenerateSome(BLACK, 1, 0);
  EXPECT_TRUE(InList(1, Mv("d5", "e4")));
  EXPECT_TRUE(InList(1, Mv("h2", "h1", MOVE_QUEEN_PROMO)));
  EXPECT_TRUE(InList(1, Mv("h2", "g1", MOVE_QUEEN_PROMO)));
  EXPECT_FALSE(InList(1, Mv("d5", "d4")));
}

TEST(Board, SixHundredMovesAndASearchPathFitTheHistory) {
  Load("startpos");
  const uint32_t k1 = hashbd1;
  const unsigned shuffle[4] = {Mv("g1", "f3"), Mv("g8", "f6"), Mv("f3", "g1"), Mv("f6", "g8")};
  int side = WHITE;
  for (int i = 0; i < MAX_GAME_PLY; i++, side ^= 1) Play(side, shuffle[i % 4], 0);
  EXPECT_EQ(GameCnt, MAX_GAME_PLY);
  // The fifty-move counter stops at its largest value instead of wrapping.
  EXPECT_EQ(GameList[GameCnt].rule50, 255);
  EXPECT_EQ(hashbd1, k1);
  for (int ply = 1; ply < MAXPLY; ply++, side ^= 1) Play(side, shuffle[(ply - 1) % 4], ply);
  EXPECT_LT(GameCnt, MAX_HISTORY);
  EXPECT_EQ(CheckBoard(), nullptr);
  while (GameCnt > 0) side ^= 1, UnmakeMove(side);
  EXPECT_EQ(hashbd1, k1);
}

TEST(Board, GenerateAllOrderAndScores) {
  // Pawns from slot 16 - PawnCnt up (c2 before a2: a2 was placed first),
  // pieces from the top slot down (rook h1, knight b1), the king last, then
  // castling. Captures score victim minus mover type; quiet moves -1 for
  // pawns and minus the type for pieces.
  EngineGeneration engine_rule;
  Load("4k3/8/8/7n/8/1p6/P1P2b2/1N2K2R w K -");
  const struct { const char* from; const char* to; int score; } want[] = {
      {"c2", "c3", -1},  {"c2", "c4", -1},  {"c2", "b3", 199}, {"a2", "a3", -1},  {"a2", "a4", -1},
      {"a2", "b3", 199}, {"h1", "g1", -4},  {"h1", "f1", -4},  {"h1", "h2", -4},  {"h1", "h3", -4},
      {"h1", "h4", -4},  {"h1", "h5", 296}, {"b1", "d2", -2},  {"b1", "a3", -2},  {"b1", "c3", -2},
      {"e1", "f1", -6},  {"e1", "d1", -6},  {"e1", "e2", -6},  {"e1", "d2", -6},  {"e1", "f2", 294},
      {"e1", "g1", -6},
  };
  GenerateAll(WHITE, 1);
  size_t i = 0;
  for (tNODE* p = root; p->move != END_OF_LIST; p++, i++) {
    char t[6];
    ASSERT_LT(i, std::size(want)) << "extra move " << MoveCoordText(p->move, t, COORD_LOWER);
    EXPECT_EQ(p->move, Mv(want[i].from, want[i].to)) << "entry " << i << " is " << MoveCoordText(p->move, t, COORD_LOWER);
    EXPECT_EQ(p->score, want[i].score) << "entry " << i;
  }
  EXPECT_EQ(i, std::size(want));
  EXPECT_EQ(INFO[2].list, root + i + 1);
}

TEST(Board, MakeMoveHistoryFields) {
  const struct {
    const char* fen;
    int side;
    unsigned move;
    int castle_lost, rule50, captured, ep;
  } cases[] = {
      // A quiet piece move counts on; a king move loses both rights.
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 7 1", WHITE, Mv("a1", "b1"), CASTLE_WQ, 8, 0, NO_EP},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 7 1", WHITE, Mv("e1", "f1"), CASTLE_WK | CASTLE_WQ, 8, 0, NO_EP},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 7 1", BLACK, Mv("h8", "h1"), CASTLE_BK | CASTLE_WK, 0, WROOK & 0xFF, NO_EP},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 7 1", BLACK, Mv("e8", "c8"), CASTLE_BK | CASTLE_BQ, 0, 0, NO_EP},
      // Pawn moves reset the count; the ep square only with an enemy pawn beside.
      {"4k3/p7/8/1P6/8/8/8/4K3 b - - 7 1", BLACK, Mv("a7", "a5"), 0, 0, 0, Sq("a6")},
      {"4k3/7p/8/P7/8/8/8/4K3 b - - 7 1", BLACK, Mv("h7", "h5"), 0, 0, 0, NO_EP},
      {"4k3/8/8/8/6p1/8/7P/4K3 w - - 7 1", WHITE, Mv("h2", "h4"), 0, 0, 0, Sq("h3")},
      {"4k3/8/8/8/8/8/1p6/N3K3 b - - 7 1", BLACK, Mv("b2", "a1", MOVE_ROOK_PROMO), 0, 0, WKNIGHT & 0xFF, NO_EP},
      // The null move resets the count and captures nothing.
      {"4k3/8/8/8/8/8/8/R3K3 w - - 7 1", WHITE, 0, 0, 0, 0, NO_EP},
  };
  for (const auto& c : cases) {
    Load(c.fen);
    const int lost_before = GameList[0].castle_lost;
    Play(c.side, c.move, 3);
    EXPECT_EQ(GameList[1].castle_lost, lost_before | c.castle_lost) << c.fen;
    EXPECT_EQ(GameList[1].rule50, c.rule50) << c.fen;
    EXPECT_EQ(GameList[1].ep, c.ep) << c.fen;
    EXPECT_EQ(GameList[1].side, c.side ^ 1) << c.fen;
    EXPECT_EQ(GameList[0].move, c.move) << c.fen;
    EXPECT_EQ(GameList[0].captured, c.captured) << c.fen;
    EXPECT_EQ(INFO[3].mv, c.move) << c.fen;
    EXPECT_EQ(current_ply, 3) << c.fen;
    UnmakeMove(c.side);
    EXPECT_EQ(current_ply, 2) << c.fen;
    current_ply = 0;
  }
}

TEST(Board, RemovePieceFillsTheFreedSlotFromTheLastOne) {
  Load("4k3/8/8/8/8/8/PPP5/RNB1K3 w - -");
  // A rebuild places pieces from slot 1 up and pawns from slot 15 down, in
  // square order; free slots hold -1.
  const int rebuilt[16] = {Sq("e1"), Sq("a1"), Sq("b1"), Sq("c1"), -1, -1, -1, -1,
                           -1, -1, -1, -1, -1, Sq("c2"), Sq("b2"), Sq("a2")};
  for (int i = 0; i < 16; i++) EXPECT_EQ(PieceList[WHITE][i], rebuilt[i]) << "slot " << i;

  RemovePiece(Sq("a1"));  // the bishop of the last piece slot moves in
  EXPECT_EQ(PieceList[WHITE][1], Sq("c1"));
  EXPECT_EQ(PieceIndex[Sq("c1")], 1);
  EXPECT_EQ(PieceList[WHITE][3], 127);
  EXPECT_EQ(PieceCnt[WHITE], 3);
  RemovePiece(Sq("a2"));  // the pawn placed last (c2, slot 13) moves in
  EXPECT_EQ(PieceList[WHITE][15], Sq("c2"));
  EXPECT_EQ(PieceIndex[Sq("c2")], 15);
  EXPECT_EQ(PieceList[WHITE][13], 127);
  EXPECT_EQ(PawnCnt[WHITE], 2);
  RemovePiece(Sq("b1"));  // the last piece leaves its own slot free
  EXPECT_EQ(PieceList[WHITE][1], Sq("c1"));
  EXPECT_EQ(PieceList[WHITE][2], 127);
  EXPECT_EQ(CheckBoard(), nullptr);
}

TEST(Board, KeysXorTheWordsOfEveryManByTypeSquareAndColour) {
  // The two tables are the first 1536 outputs of the generator, in order.
  uint32_t words[1536], x = 0;
  for (uint32_t& w : words) w = x = x * 2147001325u + 715136305u;
  // Index (type - 1) * 128 + square + 8 * colour.
  struct Man {
    int word;
    const char* sq;
  };
  const struct {
    const char* fen;
    Man men[4];
  } cases[] = {
      {"4k3/8/8/8/8/8/8/4K3 w - -", {{WKING, "e1"}, {BKING, "e8"}}},
      {"4k3/p7/8/8/8/8/7P/4K3 w - -", {{WKING, "e1"}, {BKING, "e8"}, {BPAWN, "a7"}, {WPAWN, "h2"}}},
      {"q3k3/8/8/8/8/8/8/4K2N b - -", {{WKING, "e1"}, {BKING, "e8"}, {BQUEEN, "a8"}, {WKNIGHT, "h1"}}},
      {"4k3/8/8/3b4/8/2R5/8/4K3 w - -", {{WKING, "e1"}, {BKING, "e8"}, {BBISHOP, "d5"}, {WROOK, "c3"}}},
  };
  auto key = [&](const Man* men, int table) {
    uint32_t k = 0;
    for (int i = 0; i < 4 && men[i].word; i++)
      k ^= words[table * 768 + (PieceType(men[i].word) - 1) * 128 + Sq(men[i].sq) + 8 * PieceSide(men[i].word)];
    return k;
  };
  for (const auto& c : cases) {
    Load(c.fen);
    EXPECT_EQ(hashbd1, key(c.men, 0)) << c.fen;
    EXPECT_EQ(hashbd2, key(c.men, 1)) << c.fen;
  }
}

TEST(Board, PawnsOnTheirLastRankAreReadSafely) {
  // The FEN reader refuses such positions, but the board of a front-end may
  // hold one; the generators must not read beyond the board for them.
  Load("4k3/8/8/8/8/8/8/4K3 w - -");
  board[Sq("h8")] = WPAWN;
  board[Sq("a1")] = BPAWN;
  CreatePieceList();
  for (int side : {WHITE, BLACK}) {
    GenerateAll(side, 1);
    for (tNODE* p = root; p->move != END_OF_LIST; p++) EXPECT_EQ(PieceType(board[MoveFrom(p->move)]), KING);
    GenerateSome(side, 1, 1);
    for (tNODE* p = root; p->move != END_OF_LIST; p++) EXPECT_EQ(PieceType(board[MoveFrom(p->move)]), KING);
  }
}
