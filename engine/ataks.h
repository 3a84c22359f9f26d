// Attack questions on the engine board: is a square attacked, by which man
// most cheaply, and what an exchange on a square yields; with the
// square-difference tables that answer them.
#pragma once
#include <cstdint>

#include "engine/mvgen.h"

// Both tables are indexed by a difference a - b of two on-board 0x88 squares
// (-119 .. 119); the pointers stand at the middle of 255 entries.
// DiffTable[a - b]: kind bits of the men that could attack from a to b on an
// empty board (pawns not entered).
extern uint16_t DiffStore[255];
inline constexpr uint16_t* DiffTable = DiffStore + 127;
// DirTable[a - b]: the step that leads from a toward b along a line or a
// knight jump, 0 otherwise.
extern int8_t DirStore[255];
inline constexpr int8_t* DirTable = DirStore + 127;

// Number of set bits of each byte value.
extern uint8_t bitcnt[256];

// Exchange values of swapoff, by piece type.
inline constexpr int swap_value[7] = {0, 100, 330, 330, 530, 1040, 5000};

// Fills DiffTable, DirTable and bitcnt.
void InitializeAttacks();

// Whether the man on f (word w) attacks s, the board as it stands.
inline bool ManAttacks(int f, int w, int s) {
  if (!(DiffTable[f - s] & w)) return false;
  if (w & (KNIGHT_BIT | KING_BIT)) return true;
  const int step = DirTable[f - s];
  for (int t = f + step; t != s; t += step)
    if (board[t]) return false;
  return true;
}

// 1 when side attacks square, else 0.
int SqAtakd(int side, int square);
// Square of side's least valuable attacker of square, 127 when none.
int Atakr(int side, int square);
// Static exchange on to for side, bounded by alpha and beta; from < 0 lets
// side choose its first capturer (and decline), from >= 0 forces it. score is
// the value gained so far.
int swapoff(int side, int from, int to, int score, int alpha, int beta);
