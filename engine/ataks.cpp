// Attack tests and the static exchange evaluation on the engine board.
#include "engine/ataks.h"

#include <cstring>

#include "engine/mvgen.h"

// Pawn word of each side, and the forward step of each side's pawns.
static constexpr int fpawn[2] = {WPAWN, BPAWN};
static constexpr int po[2] = {16, -16};

static void SetLine(int d, int kinds) {
  for (int k = 1; k <= 7; k++) {
    DiffTable[k * d] |= kinds;
    DirTable[k * d] = static_cast<int8_t>(-d);
  }
}

void InitializeAttacks() {
  std::memset(DiffStore, 0, sizeof DiffStore);
  std::memset(DirStore, 0, sizeof DirStore);
  for (const int* d = Offset[KNIGHT]; *d; d++) {
    DiffTable[*d] |= KNIGHT_BIT;
    DirTable[*d] = static_cast<int8_t>(-*d);
  }
  for (const int* d = Offset[BISHOP]; *d; d++) SetLine(*d, BISHOP_BIT | QUEEN_BIT);
  for (const int* d = Offset[ROOK]; *d; d++) SetLine(*d, ROOK_BIT | QUEEN_BIT);
  for (const int* d = Offset[KING]; *d; d++) {
    DiffTable[*d] |= KING_BIT;
    DirTable[*d] = static_cast<int8_t>(-*d);
  }
  for (int i = 0; i < 256; i++) {
    int n = 0;
    for (int b = i; b; b >>= 1) n += b & 1;
    bitcnt[i] = static_cast<uint8_t>(n);
  }
}

int SqAtakd(int side, int s) {
  int p = s - 1 + po[side ^ 1];
  if (OnBoard(p) && board[p] == fpawn[side]) return 1;
  p += 2;
  if (OnBoard(p) && board[p] == fpawn[side]) return 1;
  const int* list = PieceList[side];
  for (int i = PieceCnt[side] - 1; i >= 0; i--) {
    const int f = list[i];
    if (ManAttacks(f, board[f], s)) return 1;
  }
  return 0;
}

int Atakr(int side, int s) {
  int p = s - 1 + po[side ^ 1];
  if (OnBoard(p) && board[p] == fpawn[side]) return p;
  p += 2;
  if (OnBoard(p) && board[p] == fpawn[side]) return p;
  // The first attacker found of the lowest type; 7 outranks every type. A
  // hidden entry (127, an empty square) and a man on s itself attack nothing.
  int best = 127, best_type = 7;
  const int* list = PieceList[side];
  for (int i = PieceCnt[side] - 1; i >= 0; i--) {
    const int f = list[i];
    if (f < 0) continue;
    const int w = board[f];
    if (ManAttacks(f, w, s) && PieceType(w) < best_type) {
      best = f;
      best_type = PieceType(w);
    }
  }
  return best;
}

int swapoff(int side, int from, int to, int score, int alpha, int beta) {
  const bool forced = from >= 0;
  if (!forced) {
    from = Atakr(side, to);
    if (from == 127) return score;
  }
  const int victim = board[to];
  const int mover = board[from];
  if (!mover) return score;
  const int v = score + swap_value[PieceType(victim)];
  if (v - swap_value[PieceType(mover)] >= beta) return beta;
  if (PieceType(victim) == KING) return beta;

  // Play the capture; the mover's list entry is hidden so it is not found again.
  const int ms = PieceSide(mover);
  const int slot = PieceIndex[from];
  board[to] = mover;
  board[from] = 0;
  PieceList[ms][slot] = 127;
  const int r = -swapoff(side ^ 1, -1, to, -v, -beta, -alpha);
  PieceList[ms][slot] = from;
  board[from] = mover;
  board[to] = victim;

  return (r > score || forced) ? r : score;
}
