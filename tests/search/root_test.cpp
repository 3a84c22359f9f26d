// Whole searches through the engine loop: mates, determinism, excluded root
// moves and the root search's end rules.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/mvgen.h"
#include "tools/toolpos.h"
#include "tools/toolsearch.h"

namespace {

constexpr int32_t TABLE_BYTES = 4 << 20;

std::string Text(unsigned m) {
  char buf[6];
  return m ? MoveCoordText(m, buf, COORD_LOWER) : "none";
}

unsigned Move(const char* t) {
  return static_cast<unsigned>(((t[1] - '1') * 16 + (t[0] - 'a')) << 8 | ((t[3] - '1') * 16 + (t[2] - 'a')));
}

SearchOutcome RunOne(const SearchJob& job, int16_t draw_score = 0) {
  static ParamBlock pb;
  pb = ParamBlock{};
  SetToolDefaults(&pb, TABLE_BYTES);
  pb.draw_score = draw_score;
  std::vector<SearchOutcome> out = RunSearches(&pb, {job});
  EXPECT_TRUE(out[0].ok) << out[0].error;
  return out[0];
}

struct MateCase {
  const char* fen;
  const char* move;  // nullptr: any move
  int score;
};

TEST(RootSearch, FindsMatesWithExactScores) {
  const MateCase cases[] = {
      {"6k1/5ppp/8/8/8/8/8/R6K w - -", "a1a8", 9998},
      {"r1b2k1r/ppp1bppp/8/1B1Q4/5q2/2P5/PPP2PPP/R3R1K1 w - -", "d5d8", 9996},
      {"7k/8/5K2/8/8/8/8/6R1 w - -", nullptr, 9996},
      {"k7/2K5/8/8/8/8/8/7R b - -", "a8a7", -9997},
      {"4k3/8/4K3/8/8/8/8/R7 b - -", nullptr, -9995},
  };
  for (const MateCase& c : cases) {
    SearchJob job{c.fen, {}, {}};
    job.limits.depth = 12;
    const SearchOutcome o = RunOne(job);
    EXPECT_EQ(o.score, c.score) << c.fen;
    if (c.move) {
      EXPECT_EQ(Text(o.move), c.move) << c.fen;
    }
    // Mating in k plies ends the search after iteration k, being mated in k
    // plies after iteration k + 1.
    EXPECT_EQ(o.depth, c.score > 0 ? 9999 - c.score : 10000 + c.score) << c.fen;
  }
  // The quiet first move of the third position: no capture, no check.
  SearchJob job{"7k/8/5K2/8/8/8/8/6R1 w - -", {}, {}};
  job.limits.depth = 12;
  const unsigned m = RunOne(job).move;
  std::string err;
  ASSERT_TRUE(LoadPosition(job.fen, err));
  EXPECT_EQ(board[MoveTo(m)], 0);
  EXPECT_NE(Text(m).substr(0, 2), "g1") << Text(m);
}

TEST(RootSearch, SameSearchTwiceGivesTheSameTree) {
  for (const char* fen : {"startpos", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -"}) {
    SearchJob job{fen, {}, {}};
    job.limits.depth = 7;
    static ParamBlock pb;
    pb = ParamBlock{};
    SetToolDefaults(&pb, TABLE_BYTES);
    // Twice in one session (the table is cleared between them) and once more
    // in a fresh session.
    std::vector<SearchOutcome> out = RunSearches(&pb, {job, job});
    const SearchOutcome third = RunOne(job);
    ASSERT_TRUE(out[0].ok && out[1].ok);
    EXPECT_GT(out[0].nodes, 1000);
    EXPECT_EQ(out[0].nodes, out[1].nodes) << fen;
    EXPECT_EQ(out[0].nodes, third.nodes) << fen;
    EXPECT_EQ(out[0].move, out[1].move);
    EXPECT_EQ(out[0].move, third.move);
    EXPECT_EQ(out[0].score, third.score);
  }
}

TEST(RootSearch, NodeLimitIsDeterministicToo) {
  SearchJob job{"startpos", {}, {}};
  job.limits.nodes = 60000;
  const SearchOutcome a = RunOne(job), b = RunOne(job);
  EXPECT_EQ(a.nodes, b.nodes);
  EXPECT_EQ(a.move, b.move);
  EXPECT_GT(a.nodes, 60000);
  EXPECT_LT(a.nodes, 60000 + 20000);
}

TEST(RootSearch, ExcludedMovesAreNeverPlayed) {
  SearchJob job{"startpos", {}, {}};
  job.limits.depth = 5;
  const unsigned best = RunOne(job).move;
  ASSERT_NE(best, 0u);

  job.ignore = {static_cast<uint16_t>(best)};
  const SearchOutcome o = RunOne(job);
  EXPECT_NE(o.move, best);
  EXPECT_NE(o.move, 0u);

  // Words after the list's 0 word are not looked at.
  job.ignore = {0, static_cast<uint16_t>(best)};
  EXPECT_EQ(RunOne(job).move, best);

  // Three king moves: two excluded leave the third; all three leave none.
  SearchJob kings{"k7/8/8/8/8/8/8/K7 w - -", {}, {}};
  kings.limits.depth = 4;
  kings.ignore = {static_cast<uint16_t>(Move("a1a2")), static_cast<uint16_t>(Move("a1b2"))};
  EXPECT_EQ(Text(RunOne(kings).move), "a1b1");
  kings.ignore.push_back(static_cast<uint16_t>(Move("a1b1")));
  EXPECT_EQ(RunOne(kings).move, 0u);

  // An excluded capture that the first ordering puts in front must not stay
  // the first root entry: the reported score is that of the searched moves
  // (queens on the board, about equal), not the capture's ordering score.
  SearchJob queens{"7k/8/8/3q4/8/8/8/K2Q4 w - -", {}, {}};
  queens.limits.depth = 4;
  queens.ignore = {static_cast<uint16_t>(Move("d1d5"))};
  const SearchOutcome q = RunOne(queens);
  EXPECT_NE(q.move, Move("d1d5"));
  EXPECT_NE(q.move, 0u);
  EXPECT_LT(std::abs(q.score), 300) << Text(q.move);
}

TEST(RootSearch, PositionsWithoutLegalMoves) {
  // Stalemate: the draw score (contempt included), no move.
  SearchJob stalemate{"k7/2Q5/1K6/8/8/8/8/8 b - -", {}, {}};
  stalemate.limits.depth = 10;
  SearchOutcome o = RunOne(stalemate, 25);
  EXPECT_EQ(o.move, 0u);
  EXPECT_EQ(o.score, -25);
  EXPECT_EQ(o.depth, 0);
  // Checkmate: every root move is illegal, the first entry scores -20000.
  SearchJob mated{"k7/1Q6/1K6/8/8/8/8/8 b - -", {}, {}};
  mated.limits.depth = 10;
  o = RunOne(mated);
  EXPECT_EQ(o.move, 0u);
  EXPECT_EQ(o.score, -20000);
}

TEST(RootSearch, DepthLimitEndsAfterThatIteration) {
  for (int d : {1, 2, 5}) {
    SearchJob job{"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", {}, {}};
    job.limits.depth = d;
    EXPECT_EQ(RunOne(job).depth, d);
  }
}

}  // namespace
