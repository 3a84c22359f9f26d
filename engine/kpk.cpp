// King and pawn against king bitbase.
//
// Positions are stored in a normal form: the pawn moves toward rank 1 and
// stands on files a-d. Inside this file squares are numbered 0-63 (rank * 8 +
// file); the pawn side is A, the defending side D.
#include "engine/kpk.h"

#include <cstdlib>

uint8_t kpkdb[KPK_BYTES];

namespace {

bool kpk_built = false;

int Rank(int s) { return s >> 3; }
int File(int s) { return s & 7; }

bool Adjacent(int a, int b) {
  return std::abs(Rank(a) - Rank(b)) <= 1 && std::abs(File(a) - File(b)) <= 1;
}

// The pawn moves toward rank 0, so it attacks the two squares diagonally below it.
bool PawnAttacks(int pawn, int s) {
  return Rank(s) == Rank(pawn) - 1 && std::abs(File(s) - File(pawn)) == 1;
}

// Bit number from 0-63 squares; the pawn stands on ranks 1-6, files 0-3.
int Index64(int pawn, int ka, int kd, int a_to_move) {
  int p = (Rank(pawn) - 1) * 4 + File(pawn);
  return ((p * 4096) + ka * 64 + kd) * 2 + a_to_move;
}

bool Get(int pawn, int ka, int kd, int a_to_move) {
  int bit = Index64(pawn, ka, kd, a_to_move);
  return (kpkdb[bit >> 3] >> (bit & 7)) & 1;
}

void Set(int pawn, int ka, int kd, int a_to_move) {
  int bit = Index64(pawn, ka, kd, a_to_move);
  kpkdb[bit >> 3] |= static_cast<uint8_t>(1 << (bit & 7));
}

constexpr int KING_DR[8] = {-1, -1, -1, 0, 0, 1, 1, 1};
constexpr int KING_DF[8] = {-1, 0, 1, -1, 1, -1, 0, 1};

// Square reached by a king step, -1 when it leaves the board.
int KingStep(int s, int dir) {
  int r = Rank(s) + KING_DR[dir], f = File(s) + KING_DF[dir];
  return (r < 0 || r > 7 || f < 0 || f > 7) ? -1 : r * 8 + f;
}

// Does a rook (or a queen) of A on `from` attack `to`? Only A's king blocks:
// the defending king is the man that moves, so the square it leaves is empty.
bool SliderAttacks(int from, int to, int ka, bool queen) {
  int dr = Rank(to) - Rank(from), df = File(to) - File(from);
  if (dr == 0 && df == 0) return false;
  bool straight = dr == 0 || df == 0;
  bool diagonal = std::abs(dr) == std::abs(df);
  if (!straight && !(queen && diagonal)) return false;
  int sr = (dr > 0) - (dr < 0), sf = (df > 0) - (df < 0);
  int r = Rank(from) + sr, f = File(from) + sf;
  while (r != Rank(to) || f != File(to)) {
    if (r * 8 + f == ka) return false;
    r += sr;
    f += sf;
  }
  return true;
}

// The pawn has just promoted on q to a queen or rook; D is to move. King and
// queen or king and rook against king wins unless D takes the new piece at
// once or is stalemated.
bool PromotionWins(int q, int ka, int kd, bool queen) {
  if (Adjacent(kd, q) && !Adjacent(ka, q)) return false;
  bool in_check = SliderAttacks(q, kd, ka, queen);
  for (int dir = 0; dir < 8; dir++) {
    int t = KingStep(kd, dir);
    if (t < 0 || t == q || Adjacent(t, ka)) continue;
    if (!SliderAttacks(q, t, ka, queen)) return true;
  }
  return in_check;
}

bool Valid(int pawn, int ka, int kd, int a_to_move) {
  if (ka == kd || ka == pawn || kd == pawn || Adjacent(ka, kd)) return false;
  return !(a_to_move && PawnAttacks(pawn, kd));
}

// A to move: is there a move to a won position or a winning promotion?
bool AWins(int pawn, int ka, int kd) {
  for (int dir = 0; dir < 8; dir++) {
    int t = KingStep(ka, dir);
    if (t < 0 || t == pawn || Adjacent(t, kd)) continue;
    if (Get(pawn, t, kd, 0)) return true;
  }
  int to = pawn - 8;
  if (to == ka || to == kd) return false;
  if (Rank(to) == 0) return PromotionWins(to, ka, kd, true) || PromotionWins(to, ka, kd, false);
  if (Get(to, ka, kd, 0)) return true;
  if (Rank(pawn) == 6) {
    int to2 = pawn - 16;
    if (to2 != ka && to2 != kd && Get(to2, ka, kd, 0)) return true;
  }
  return false;
}

// D to move: does every legal move lead to a won position (or is D mated)?
bool DLoses(int pawn, int ka, int kd) {
  bool has_move = false;
  for (int dir = 0; dir < 8; dir++) {
    int t = KingStep(kd, dir);
    if (t < 0 || Adjacent(t, ka) || PawnAttacks(pawn, t)) continue;
    if (t == pawn) return false;  // takes the undefended pawn: a draw
    has_move = true;
    if (!Get(pawn, ka, t, 1)) return false;
  }
  return has_move || PawnAttacks(pawn, kd);
}

}  // namespace

int KPKIndex(int pawn, int attacker_king, int defender_king, int pawn_side_to_move) {
  auto sq64 = [](int s) { return (s >> 4) * 8 + (s & 7); };
  return Index64(sq64(pawn), sq64(attacker_king), sq64(defender_king), pawn_side_to_move ? 1 : 0);
}

void KPKNormalForm(int pawn_side, int* pawn, int* attacker_king, int* defender_king) {
  if (pawn_side == 0) {
    *pawn ^= 0x70;
    *attacker_king ^= 0x70;
    *defender_king ^= 0x70;
  }
  if ((*pawn & 7) > 3) {
    *pawn ^= 7;
    *attacker_king ^= 7;
    *defender_king ^= 7;
  }
}

int ProbeKPK(int pawn_side, int pawn, int attacker_king, int defender_king, int stm) {
  KPKNormalForm(pawn_side, &pawn, &attacker_king, &defender_king);
  int bit = KPKIndex(pawn, attacker_king, defender_king, stm == pawn_side);
  return (kpkdb[bit >> 3] >> (bit & 7)) & 1;
}

void InitializeKPK() {
  if (kpk_built) return;
  for (auto& b : kpkdb) b = 0;
  // Repeat until nothing changes: each pass marks the positions that are won
  // one move deeper than those already known.
  bool changed = true;
  while (changed) {
    changed = false;
    for (int r = 1; r <= 6; r++) {
      for (int f = 0; f < 4; f++) {
        int pawn = r * 8 + f;
        for (int ka = 0; ka < 64; ka++) {
          for (int kd = 0; kd < 64; kd++) {
            if (!Get(pawn, ka, kd, 1) && Valid(pawn, ka, kd, 1) && AWins(pawn, ka, kd)) {
              Set(pawn, ka, kd, 1);
              changed = true;
            }
            if (!Get(pawn, ka, kd, 0) && Valid(pawn, ka, kd, 0) && DLoses(pawn, ka, kd)) {
              Set(pawn, ka, kd, 0);
              changed = true;
            }
          }
        }
      }
    }
  }
  kpk_built = true;
}
