// The KPK bitbase: consistency of every position with its successors,
// worked out here on the ordinary board (White's pawn moving up, all eight
// files) through the public lookup, and results known from endgame theory.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/kpk.h"

namespace {

constexpr int KING_STEPS[8] = {1, -1, 16, -16, 15, -15, 17, -17};

bool On(int s) { return (s & 0x88) == 0; }
int Distance(int a, int b) { return std::max(std::abs((a >> 4) - (b >> 4)), std::abs((a & 7) - (b & 7))); }
bool WhitePawnAttacks(int pawn, int s) { return s == pawn + 15 || s == pawn + 17; }

// A White rook or queen on q attacks s; only the White king blocks (the
// Black king is the man about to move).
bool Attacks(int q, int s, int wk, bool queen) {
  const int dr = (s >> 4) - (q >> 4), df = (s & 7) - (q & 7);
  if (!dr && !df) return false;
  if (dr && df && !(queen && std::abs(dr) == std::abs(df))) return false;
  const int step = ((dr > 0) - (dr < 0)) * 16 + ((df > 0) - (df < 0));
  for (int t = q + step; t != s; t += step)
    if (t == wk) return false;
  return true;
}

bool PromotionWins(int q, int wk, int bk, bool queen) {
  if (Distance(bk, q) == 1 && Distance(wk, q) > 1) return false;
  for (int d : KING_STEPS) {
    const int t = bk + d;
    if (On(t) && t != q && Distance(t, wk) > 1 && !Attacks(q, t, wk, queen)) return true;
  }
  return Attacks(q, bk, wk, queen);  // mate, else stalemate
}

bool Legal(int pawn, int wk, int bk, int white_to_move) {
  if (wk == bk || wk == pawn || bk == pawn || Distance(wk, bk) < 2) return false;
  return !(white_to_move && WhitePawnAttacks(pawn, bk));
}

int Probe(int pawn, int wk, int bk, int stm) { return ProbeKPK(0, pawn, wk, bk, stm); }

TEST(KPK, EveryPositionAgreesWithItsSuccessors) {
  InitializeKPK();
  int wins[2] = {0, 0}, faults = 0;
  for (int pawn = 0x10; pawn < 0x70; pawn++) {
    if (!On(pawn)) continue;
    for (int wk = 0; wk < 0x78; wk++) {
      if (!On(wk)) continue;
      for (int bk = 0; bk < 0x78; bk++) {
        if (!On(bk)) continue;
        // White to move: a win needs a move to a win or a winning promotion.
        if (Legal(pawn, wk, bk, 1)) {
          bool best = false;
          for (int d : KING_STEPS) {
            const int t = wk + d;
            if (On(t) && t != pawn && Distance(t, bk) > 1 && Probe(pawn, t, bk, 1)) best = true;
          }
          const int to = pawn + 16;
          if (to != wk && to != bk) {
            if (to >= 0x70) {
              best = best || PromotionWins(to, wk, bk, true) || PromotionWins(to, wk, bk, false);
            } else {
              best = best || Probe(to, wk, bk, 1);
              if (pawn < 0x20 && to + 16 != wk && to + 16 != bk) best = best || Probe(to + 16, wk, bk, 1);
            }
          }
          const int got = Probe(pawn, wk, bk, 0);
          wins[0] += got;
          if (got != best) faults++;
        }
        // Black to move: a win for White needs every Black move to lose.
        if (Legal(pawn, wk, bk, 0)) {
          bool all_lose = true, has_move = false;
          for (int d : KING_STEPS) {
            const int t = bk + d;
            if (!On(t) || Distance(t, wk) < 2 || WhitePawnAttacks(pawn, t)) continue;
            has_move = true;
            if (t == pawn || !Probe(pawn, wk, t, 0)) all_lose = false;
          }
          const bool expect = has_move ? all_lose : WhitePawnAttacks(pawn, bk);
          const int got = Probe(pawn, wk, bk, 1);
          wins[1] += got;
          if (got != expect) faults++;
        }
      }
    }
  }
  EXPECT_EQ(faults, 0);
  EXPECT_GT(wins[0], 0);
  EXPECT_GT(wins[1], 0);
}

TEST(KPK, KnownResults) {
  InitializeKPK();
  struct Case {
    int pawn, wk, bk, stm, win;
    const char* what;
  } cases[] = {
      {0x33, 0x43, 0x63, 0, 0, "Kd5 Pd4 / Kd7, White to move: the defender keeps the opposition"},
      {0x33, 0x43, 0x63, 1, 1, "Kd5 Pd4 / Kd7, Black to move: White has the opposition"},
      {0x44, 0x54, 0x74, 0, 1, "Ke6 Pe5 / Ke8, White to move"},
      {0x44, 0x54, 0x74, 1, 1, "Ke6 Pe5 / Ke8, Black to move"},
      {0x33, 0x53, 0x73, 0, 1, "Kd6 Pd4 / Kd8: king two ranks in front"},
      {0x33, 0x53, 0x73, 1, 1, "Kd6 Pd4 / Kd8, Black to move"},
      {0x63, 0x53, 0x73, 0, 1, "Kd6 Pd7 / Kd8, White to move: Kc7 wins"},
      {0x63, 0x53, 0x73, 1, 0, "Kd6 Pd7 / Kd8, Black to move: stalemate"},
      {0x47, 0x37, 0x77, 0, 0, "Kh4 Ph5 / Kh8: rook pawn"},
      {0x47, 0x56, 0x77, 0, 0, "Kg6 Ph5 / Kh8: rook pawn"},
      {0x47, 0x56, 0x77, 1, 0, "Kg6 Ph5 / Kh8, Black to move"},
      {0x10, 0x04, 0x60, 0, 0, "Pa2 Ke1 / Ka7: the defender stands in front of the rook pawn"},
      {0x10, 0x66, 0x00, 0, 1, "Pa2 Kg7 / Ka1: the defender is behind the pawn"},
      {0x64, 0x53, 0x00, 0, 1, "Pe7 Kd6 / Ka1: the pawn queens"},
      {0x40, 0x07, 0x47, 0, 1, "Pa5 / Kh5: the defender is outside the square"},
      {0x40, 0x07, 0x47, 1, 1, "Pa5 / Kh5, Black to move: still outside"},
      {0x13, 0x04, 0x43, 1, 0, "Pd2 Ke1 / Kd5, Black to move: the defender gets in front"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ProbeKPK(0, c.pawn, c.wk, c.bk, c.stm), c.win) << c.what;
    // The same position with colours exchanged.
    EXPECT_EQ(ProbeKPK(1, c.pawn ^ 0x70, c.wk ^ 0x70, c.bk ^ 0x70, c.stm ^ 1), c.win) << c.what << " (Black pawn)";
  }
}

}  // namespace
