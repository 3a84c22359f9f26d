// The static evaluation: worked examples, the draw scaling, single terms
// measured against a twin position, worst-case positions for the bounded
// tables, the lazy estimate, and colour symmetry over a table of positions.
#include <gtest/gtest.h>

#include <string>

#include "engine/eval.h"
#include "engine/mvgen.h"
#include "tests/engine/eval_setup.h"

using namespace evaltest;

namespace {

class Eval : public ::testing::Test {
 protected:
  void SetUp() override { StartEngine(); }
};

constexpr const char* START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

TEST_F(Eval, StartPositionScoresTheTempoForEitherSide) {
  EXPECT_EQ(EvalFEN(START), 7);
  EXPECT_EQ(evtrace.decided_by, EVAL_FULL);
  EXPECT_EQ(evtrace.positional, 0);
  // Both development counters end at 0, and no rook counts as shut in.
  EXPECT_EQ(evtrace.opening[TERM_DEVELOPMENT][WHITE], 0);
  EXPECT_EQ(evtrace.opening[TERM_DEVELOPMENT][BLACK], 0);
  EXPECT_EQ(evtrace.opening[TERM_ROOKS][WHITE], evtrace.opening[TERM_ROOKS][BLACK]);
  EXPECT_EQ(PB->stage, 0);
  EXPECT_EQ(EvalFEN("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1"), 7);
}

TEST_F(Eval, KingAndPawnAgainstKing) {
  struct Case {
    const char* fen;
    int score;
  } cases[] = {
      {"4k3/8/4K3/4P3/8/8/8/8 w - - 0 1", 2 * (2 + 2 * 4) + 700},  // a win whoever moves
      {"4k3/8/4K3/4P3/8/8/8/8 b - - 0 1", -(2 * (2 + 2 * 4) + 700)},
      {"8/3k4/8/3K4/3P4/8/8/8 w - - 0 1", 2 * (2 + 2 * 3)},  // a draw with White to move
      {"8/3k4/8/3K4/3P4/8/8/8 b - - 0 1", -716},              // a win with Black to move
      {"7k/8/8/7P/7K/8/8/8 w - - 0 1", 20},                   // rook pawn: no win
      {"7k/8/8/7P/7K/8/8/8 b - - 0 1", -20},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EvalFEN(c.fen), c.score) << c.fen;
    EXPECT_EQ(evtrace.decided_by, EVAL_KPK) << c.fen;
    EXPECT_EQ(EvalFEN(FlipFEN(c.fen)), c.score) << FlipFEN(c.fen);
  }
}

TEST_F(Eval, DrawnMaterialScoresZero) {
  const char* fens[] = {
      "8/8/3k4/8/8/3K4/8/8 w - - 0 1",      // bare kings
      "8/8/3k4/8/8/3K4/8/6N1 w - - 0 1",    // KNK
      "8/8/3k4/8/8/3K4/8/6b1 b - - 0 1",    // KBK
      "8/8/3k4/8/8/3K4/8/5NN1 w - - 0 1",   // KNNK
      "8/8/3k2n1/8/8/3K4/8/6N1 w - - 0 1",  // KNKN
  };
  for (const char* fen : fens) EXPECT_EQ(EvalFEN(fen), 0) << fen;
}

TEST_F(Eval, KingDangerTable) {
  EXPECT_EQ(KDNGR[7], 0);
  EXPECT_EQ(KDNGR[8], -6);
  EXPECT_EQ(KDNGR[16], -70);
  EXPECT_EQ(KDNGR[29], -228);
}

TEST_F(Eval, AdjustScoreSmallScoresAndFiftyMoveCounter) {
  // Equal material with rooks and pawns: only the counter step can apply.
  const char* base = "r3k3/pppp4/8/8/8/8/PPPP4/R3K3 w - - ";
  EvalFEN(std::string(base) + "40 1");
  EXPECT_EQ(AdjustScore(WHITE, 5), 5);
  EXPECT_EQ(AdjustScore(WHITE, -5), -5);
  EXPECT_EQ(AdjustScore(WHITE, 100), 90);
  EXPECT_EQ(AdjustScore(WHITE, -100), -90);
  EvalFEN(std::string(base) + "20 1");
  EXPECT_EQ(AdjustScore(WHITE, 100), 100);
  // Far past the counter's draw the factor stops at 0 instead of turning the sign.
  EvalFEN(std::string(base) + "250 1");
  EXPECT_EQ(AdjustScore(WHITE, 100), 0);
}

TEST_F(Eval, AdjustScoreDrawishMaterial) {
  // Opposite-coloured lone bishops, two pawns each: halved.
  EvalFEN("4k3/5p2/4p3/3b4/8/2B1P3/5P2/4K3 w - - 0 1");
  EXPECT_EQ(AdjustScore(WHITE, 100), 50);
  EXPECT_EQ(AdjustScore(BLACK, 100), 50);
  // Same-coloured bishops: not halved.
  EvalFEN("4k3/5p2/4p3/3b4/8/4P3/4BP2/4K3 w - - 0 1");
  EXPECT_EQ(AdjustScore(WHITE, 100), 100);
  // Rook pawn with the bishop of the wrong colour, the defender in the corner.
  EvalFEN("k7/8/8/8/8/8/P7/K1B5 w - - 0 1");
  EXPECT_EQ(AdjustScore(WHITE, 320), 20);
  // The right bishop keeps the score.
  EvalFEN("k7/8/8/8/8/8/P7/KB6 w - - 0 1");
  EXPECT_EQ(AdjustScore(WHITE, 320), 320);
  // A queen on the weaker side takes a sixteenth.
  EvalFEN("4k3/pppp4/8/8/8/8/PPPP4/QQ2K3 b - - 0 1");
  EXPECT_EQ(AdjustScore(WHITE, 1600), 1600);
  EXPECT_EQ(AdjustScore(BLACK, -1600), -1600);
  EvalFEN("3qk3/pppp4/8/8/8/8/PPPP4/QQ2K3 b - - 0 1");
  EXPECT_EQ(AdjustScore(WHITE, 1600), 1600 - 100);
}

TEST_F(Eval, RookAndPawnAgainstRook) {
  // 10 x (1 + 2 - 1 - 4) + 10 x 3 + 20 = 30.
  const char* fen = "8/8/3k4/8/3KP3/8/7r/R7 w - - 0 1";
  EXPECT_EQ(EvalFEN(fen), 30);
  EXPECT_EQ(evtrace.decided_by, EVAL_KRPKR);
  EXPECT_EQ(PB->square_eval[0x34], 30);
  EXPECT_EQ(PB->pawns[WHITE], 30);
  EXPECT_EQ(EvalFEN("8/8/3k4/8/3KP3/8/7r/R7 b - - 0 1"), -30);
  EXPECT_EQ(EvalFEN(FlipFEN(fen)), 30);
}

TEST_F(Eval, MinorAndPawnAgainstMinor) {
  // 10 x (1 - 1) + 60, one blocker (the king on e6): 60 / 2.
  const char* fen = "8/8/4k3/8/3KP3/8/5n2/2B5 w - - 0 1";
  EXPECT_EQ(EvalFEN(fen), 30);
  EXPECT_EQ(evtrace.decided_by, EVAL_KMPKM);
  EXPECT_EQ(EvalFEN("8/8/4k3/8/3KP3/8/5n2/2B5 b - - 0 1"), -30);
  EXPECT_EQ(EvalFEN(FlipFEN(fen)), 30);
}

TEST_F(Eval, BishopAndKnightMate) {
  // Light bishop: the weak king's square is file-mirrored (e5 -> d5, 0);
  // 2 x EDGE[a1] - 8 x 4 + 0 = -32.
  EXPECT_EQ(EvalFEN("8/8/8/4k3/8/8/8/KBN5 w - - 0 1"), 700 - 32);
  EXPECT_EQ(evtrace.decided_by, EVAL_KBNK);
  EXPECT_EQ(PB->kings[BLACK], 32);
  EXPECT_EQ(EvalFEN("8/8/8/4k3/8/8/8/KBN5 b - - 0 1"), -700 + 32);
}

TEST_F(Eval, PawnlessEndings) {
  // Rook against knight: not winning, the defender central: factor 0.25;
  // (15 + 540) - (30 + 340) = 185 -> 46.
  EXPECT_EQ(EvalFEN("8/8/3k4/8/8/3n4/8/R3K3 w - - 0 1"), 46);
  EXPECT_EQ(evtrace.decided_by, EVAL_PAWNLESS);
  EXPECT_EQ(EvalFEN("8/8/3k4/8/8/3n4/8/R3K3 b - - 0 1"), -46);
  // Two bishops against a knight count as winning: 677 + 500 - 25 - 60 - 370.
  EXPECT_EQ(EvalFEN("8/8/3k4/3n4/8/8/8/BB2K3 w - - 0 1"), 722);
  EXPECT_EQ(EvalFEN("8/8/3k4/3n4/8/8/8/BB2K3 b - - 0 1"), -722);
  // Exactly two rooks' worth falls under the rule for both colours.
  EvalFEN("8/8/3k4/3r4/8/8/8/RR2K3 w - - 0 1");
  EXPECT_EQ(evtrace.decided_by, EVAL_PAWNLESS);
  EvalFEN("rr2k3/8/8/8/3R4/3K4/8/8 b - - 0 1");
  EXPECT_EQ(evtrace.decided_by, EVAL_PAWNLESS);
}

TEST_F(Eval, RootBreakdownIsFilledBySpecialEndings) {
  for (auto& v : PB->square_eval) v = 123;
  PB->knights[WHITE] = PB->queens[BLACK] = 55;
  EvalFEN("8/8/3k4/8/3KP3/8/7r/R7 w - - 0 1");
  EXPECT_EQ(PB->knights[WHITE], 0);
  EXPECT_EQ(PB->queens[BLACK], 0);
  EXPECT_EQ(PB->square_eval[0x00], 0);  // the rook's square, cleared
  EXPECT_EQ(PB->pawns[WHITE], 30);
}

TEST_F(Eval, TrappedBishopNeedsADefendedPawn) {
  EvalFEN("4k3/B1p5/1p6/8/8/8/5PPP/6K1 w - - 0 1");
  const int trapped = evtrace.opening[TERM_BISHOPS][WHITE];
  EvalFEN("4k3/B7/1p6/8/8/8/5PPP/6K1 w - - 0 1");
  EXPECT_EQ(trapped - evtrace.opening[TERM_BISHOPS][WHITE], -150);
  // The same for Black on the mirrored squares.
  EvalFEN("6k1/5ppp/8/8/8/1P6/b1P5/4K3 b - - 0 1");
  const int black_trapped = evtrace.opening[TERM_BISHOPS][BLACK];
  EvalFEN("6k1/5ppp/8/8/8/1P6/b7/4K3 b - - 0 1");
  EXPECT_EQ(black_trapped - evtrace.opening[TERM_BISHOPS][BLACK], -150);
}

TEST_F(Eval, PawnStormWithOppositeCastling) {
  // White king g1, Black king c8: the pawns on the far wing pay 20 each in the
  // opening; with the Black king on d8 there is no storm.
  EvalFEN("2k5/ppp2ppp/8/8/8/1P6/P1P2PPP/6K1 w - - 0 1");
  const int w = evtrace.opening[TERM_PAWNS][WHITE], b = evtrace.opening[TERM_PAWNS][BLACK];
  EvalFEN("3k4/ppp2ppp/8/8/8/1P6/P1P2PPP/6K1 w - - 0 1");
  EXPECT_EQ(w - evtrace.opening[TERM_PAWNS][WHITE], -60);
  EXPECT_EQ(b - evtrace.opening[TERM_PAWNS][BLACK], -60);
}

TEST_F(Eval, PawnWhoseSquareInFrontIsAttackedAndNotCoveredByAPawn) {
  // Only the Black knight differs from the twin with the knight out of play
  // on a8, so White's pawn terms change by the -4 of the pawn on e4 alone.
  // The knight on f7 hits e5, the square in front; on d6 it hits the pawn
  // itself, which does not count; with a pawn on d4 covering e5 nothing is lost.
  struct Case {
    const char* fen;
    const char* away;
    int penalty;
  } cases[] = {
      {"6k1/5n2/8/8/4P3/8/8/6K1 w - - 0 1", "n5k1/8/8/8/4P3/8/8/6K1 w - - 0 1", -4},
      {"6k1/8/3n4/8/4P3/8/8/6K1 w - - 0 1", "n5k1/8/8/8/4P3/8/8/6K1 w - - 0 1", 0},
      {"6k1/5n2/8/8/3PP3/8/8/6K1 w - - 0 1", "n5k1/8/8/8/3PP3/8/8/6K1 w - - 0 1", 0},
  };
  auto pawn_terms = [](const std::string& fen, int side) {
    EvalFEN(fen);
    return evtrace.opening[TERM_PAWNS][side];
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pawn_terms(c.fen, WHITE) - pawn_terms(c.away, WHITE), c.penalty) << c.fen;
    EXPECT_EQ(pawn_terms(FlipFEN(c.fen), BLACK) - pawn_terms(FlipFEN(c.away), BLACK), c.penalty) << c.fen;
  }
}

TEST_F(Eval, PawnsOnTheirFirstOrLastRankAreReadSafely) {
  // No game reaches these, but a set-up board may hold one: the single-pawn
  // endings (bitbase, squares ahead of the pawn) leave them to the general
  // terms, and nothing reads outside the board or a table.
  const char* fens[] = {
      "P3k3/8/8/8/8/8/8/4K3 w - - 0 1",      // K+P on the last rank against K
      "4k3/8/8/8/8/8/8/P3K3 b - - 0 1",      // on the first rank
      "P3k3/8/8/8/8/8/r7/R3K3 w - - 0 1",    // rook and pawn against rook
      "P3k3/8/8/8/8/8/n7/B3K3 b - - 0 1",    // minor and pawn against minor
      "7P/2k5/8/8/8/8/3K4/p7 w - - 0 1",     // a pawn of each side on its last rank
      "4k2P/8/8/8/8/8/pp6/4K3 w - - 0 1",
  };
  for (const char* fen : fens) {
    const int a = EvalFEN(fen);
    EXPECT_EQ(evtrace.decided_by, EVAL_FULL) << fen;
    EXPECT_EQ(EvalFEN(FlipFEN(fen)), a) << fen;
  }
}

TEST_F(Eval, RearPawnOfADoubledPasserScoresAThird) {
  EvalFEN("k7/8/4P3/4P3/8/8/8/4K3 w - - 0 1");
  // 7 x (dist(a8, e6) - dist(e1, e6)) + PP_ADVANCE[4] = -7 + 55, a third of it.
  EXPECT_EQ(ScorePassedPawn(WHITE, 0x44), 16);
}

TEST_F(Eval, QueenContactFlagOnlyForTheSideToMove) {
  // h2 is next to the White king, attacked by the queen and the bishop and
  // defended by no White piece.
  const char* fen_w = "r5k1/5ppp/3b4/8/8/7q/5PP1/5RK1 w - - 0 1";
  const char* fen_b = "r5k1/5ppp/3b4/8/8/7q/5PP1/5RK1 b - - 0 1";
  INFO[1].ext_flags = 0;
  EvalFEN(fen_w);
  EXPECT_TRUE(INFO[1].ext_flags & EXT_QUEEN_CONTACT);
  const int index_w = evtrace.king_index[WHITE];
  INFO[1].ext_flags = 0;
  EvalFEN(fen_b);
  EXPECT_FALSE(INFO[1].ext_flags & EXT_QUEEN_CONTACT);
  EXPECT_EQ(evtrace.king_index[WHITE], index_w);
  EXPECT_LE(index_w, 29);
  // The same with colours exchanged.
  INFO[1].ext_flags = 0;
  EvalFEN(FlipFEN(fen_w));
  EXPECT_TRUE(INFO[1].ext_flags & EXT_QUEEN_CONTACT);
  EXPECT_EQ(evtrace.king_index[BLACK], index_w);
  INFO[1].ext_flags = 0;
  EvalFEN(FlipFEN(fen_b));
  EXPECT_FALSE(INFO[1].ext_flags & EXT_QUEEN_CONTACT);
}

TEST_F(Eval, BoundedTablesHoldForImpossibleMaterial) {
  // Eight knights on the first rank: a development difference of 8.
  EvalFEN("4k3/8/8/8/8/8/3QK3/NNNNNNNN w - - 0 1");
  EXPECT_EQ(evtrace.opening[TERM_DEVELOPMENT][WHITE], -150);
  // Fifteen threatened Black queens and a pinned one: 16 threat counts.
  EvalFEN("1NNNNNN1/8/qqqqqq2/qqqqqqqq/PPPPPPPP/Rq5k/8/K7 w - - 0 1");
  EXPECT_EQ(INFO[1].king_flags[BLACK], 16);
  EXPECT_EQ(evtrace.threats[BLACK], -230);
  // A king stripped bare among enemy pieces: the danger index stops at 29.
  EvalFEN("k7/8/8/2qqq3/2qKq3/2qqq3/8/8 w - - 0 1");
  EXPECT_LE(evtrace.king_index[WHITE], 29);
}

TEST_F(Eval, LazyEstimateAtShallowDepth) {
  SetFEN("r1bqkb1r/pppp1ppp/2n2n2/4p3/4P3/2N2N2/PPPP1PPP/R1BQKB1R w KQkq - 4 4");
  INFO[0] = tPLY{};
  INFO[1] = tPLY{};
  LazyEvalMargin[1] = 100;
  const int evals = PB->evals;
  // Far outside the window at depth 1: the estimate, no full evaluation.
  const int lazy = evaluate(WHITE, 2, 1, 2000, 2001);
  EXPECT_EQ(PB->evals, evals);
  EXPECT_EQ(lazy, 7);
  // Deeper, the full evaluation runs whatever the window.
  evaluate(WHITE, 2, 3, 2000, 2001);
  EXPECT_EQ(PB->evals, evals + 1);
  // Inside the window it runs too, and the margin follows the error.
  evaluate(WHITE, 2, 1, -50, 50);
  EXPECT_EQ(PB->evals, evals + 2);
  EXPECT_GE(LazyEvalMargin[2], 75);
}

// Every position scores the same for the side to move as its twin with ranks
// mirrored, colours and the side to move exchanged.
TEST_F(Eval, ColourSymmetry) {
  const char* fens[] = {
      // Openings.
      START,
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1",
      "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1",
      "rnbqkbnr/pp1ppppp/8/2p5/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2",
      "r1bqk1nr/pppp1ppp/2n5/2b1p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4",
      "rnbqkb1r/ppp2ppp/4pn2/3p2B1/2PP4/2N5/PP2PPPP/R2QKBNR b KQkq - 3 4",
      "rnbq1rk1/ppp1ppbp/3p1np1/8/2PPP3/2N2N2/PP3PPP/R1BQKB1R w KQ - 0 6",
      "2kr1b1r/pppq1ppp/2n1pn2/3p1b2/3P1B2/2N1PN2/PPPQ1PPP/R3KB1R w KQ - 0 8",
      "r1bqk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/3P1N2/PPP2PPP/RNBQK2R w KQkq - 1 5",
      "rnbqk2r/pppp1ppp/5n2/4p3/4P3/B4N2/PPPP1PPP/RN1QKB1R b Qkq - 0 1",  // f8 attacked, short castling open
      "r1bq1rk1/ppp2ppp/2np1n2/2b1p3/2B1P3/2NP1N2/PPP2PPP/R1BQ1K1R w - - 0 1",  // rook shut in by its king
      // Middlegames.
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
      "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
      "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
      "2kr3r/ppp2ppp/2n5/8/8/5N2/PPP2PPP/2KR3R b - - 0 14",
      "r5k1/5ppp/3b4/8/8/7q/5PP1/5RK1 w - - 0 1",
      "r5k1/5ppp/3b4/8/8/7q/5PP1/5RK1 b - - 0 1",
      "4k3/B1p5/1p6/8/8/8/5PPP/6K1 w - - 0 1",
      "6k1/1R3ppp/8/8/8/8/5PPP/6K1 b - - 0 1",
      "3k4/8/8/3q4/8/8/3R4/3K4 w - - 0 1",
      "6k1/5p2/4q3/8/2B5/8/5PPP/6K1 w - - 0 1",
      "1q2r1k1/5ppp/8/8/8/8/Q4PPP/1R4K1 w - - 0 1",
      "2kr4/ppp5/8/8/8/8/PPP2PPP/6K1 w - - 0 1",
      // Pieces on edge squares, pawns on the 2nd and 7th ranks by the edges.
      "r1b1k2r/8/8/n6n/N6N/8/8/R1B1K2R w KQkq - 0 1",
      "4k3/pP4Pp/8/8/8/8/Pp4pP/4K3 w - - 0 1",
      "N3k2N/P6P/8/b6b/B6B/8/p6p/n3K2n b - - 0 1",
      "q3k2q/8/8/Q6Q/r6r/8/8/R3K2R w - - 0 1",
      "7k/PPPPPPPP/8/8/8/8/pppppppp/7K w - - 0 1",
      "k6K/1p4P1/8/8/8/8/1p4P1/8 b - - 0 1",
      // Endings.
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
      "8/5pk1/6p1/8/8/6P1/5PK1/8 w - - 0 1",
      "8/5pk1/6p1/8/8/6P1/r4PK1/R7 w - - 0 1",
      "8/p7/8/8/8/8/7P/K6k w - - 0 1",
      "8/1p4k1/8/P7/8/6K1/8/8 b - - 0 1",
      "4k3/5p2/4p3/3b4/8/2B1P3/5P2/4K3 w - - 0 1",
      "4k3/5p2/4p3/3b4/8/4P3/3B1P2/4K3 b - - 0 1",
      "k7/8/8/8/8/8/P7/K1B5 w - - 0 1",
      "3qk3/pppp4/8/8/8/8/PPPP4/QQ2K3 b - - 30 1",
      // Special endings.
      "8/8/3k4/8/8/3K4/8/8 w - - 0 1",
      "4k3/8/4K3/4P3/8/8/8/8 w - - 0 1",
      "8/3k4/8/3K4/3P4/8/8/8 b - - 0 1",
      "8/8/3k4/8/3KP3/8/7r/R7 w - - 0 1",
      "8/8/4k3/8/3KP3/8/5n2/2B5 b - - 0 1",
      "8/8/4k3/1b6/2K5/6P1/8/2B5 w - - 0 1",
      "8/8/8/4k3/8/8/8/KBN5 w - - 0 1",
      "7k/8/8/8/8/8/8/K3NB2 b - - 0 1",
      "8/8/3k4/8/8/3n4/8/R3K3 w - - 0 1",
      "8/8/3k4/3r4/8/8/8/Q3K3 w - - 0 1",
      "8/8/3k4/3n4/8/8/8/BB2K3 w - - 0 1",
      "8/8/3k4/3r4/8/8/8/RR2K3 b - - 0 1",
      "8/8/3k4/3q4/8/8/8/Q3K3 w - - 0 1",
      "8/8/3k4/8/8/8/8/QQ2K3 w - - 0 1",
      "QQQ1k3/8/8/8/8/8/8/4K3 b - - 0 1",
      // Impossible material.
      "4k3/8/8/8/8/8/3QK3/NNNNNNNN w - - 0 1",
      "1NNNNNN1/8/qqqqqq2/qqqqqqqq/PPPPPPPP/Rq5k/8/K7 w - - 0 1",
      "k7/8/8/2qqq3/2qKq3/2qqq3/8/8 w - - 0 1",
  };
  for (const char* fen : fens) {
    const std::string twin = FlipFEN(fen);
    const int a = EvalFEN(fen);
    const int b = EvalFEN(twin);
    EXPECT_EQ(a, b) << fen << "  vs  " << twin;
  }
}

}  // namespace
