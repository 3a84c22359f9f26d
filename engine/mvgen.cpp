// The engine board: rebuilding the incremental data, making and taking back
// moves, the two move generators and the legality test.
#include "engine/mvgen.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <cstdio>

#include "engine/ataks.h"
#include "engine/bitboard.h"

// Random key generator: x = x * RKEY_MUL + RKEY_ADD (mod 2^32) from x = 0.
constexpr uint32_t RKEY_MUL = 2147001325u;
constexpr uint32_t RKEY_ADD = 715136305u;
// Ordering score of the extra promotion forms and of quiet piece moves.
constexpr int QUEEN_PROMO_BONUS = 800;
constexpr int UNDERPROMO_SCORE = 0;

#ifndef NDEBUG
#define DEBUG_CHECK_BOARD() assert(CheckBoard() == nullptr)
#else
#define DEBUG_CHECK_BOARD() ((void)0)
#endif

static bool hash_keys_made = false;

void InitHashKeys() {
  if (hash_keys_made) return;
  uint32_t x = 0;
  for (uint32_t& r : rtable1) r = x = x * RKEY_MUL + RKEY_ADD;
  for (uint32_t& r : rtable2) r = x = x * RKEY_MUL + RKEY_ADD;
  hash_keys_made = true;
}

void InitBoardTables() {
  InitializeAttacks();
  root = INFO[1].list = Tree;
  InitializeBitboards();
}

static inline int KeyIndex(int side, int type, int sq) { return ((type - 1) << 7) + sq + (side << 3); }

static inline void HashMan(int side, int type, int sq) {
  const int i = KeyIndex(side, type, sq);
  hashbd1 ^= rtable1[i];
  hashbd2 ^= rtable2[i];
}

void UpdateHash(int side, int piece, int sq) {
  const int type = PieceType(piece);
  if (type) HashMan(side, type, sq);
}

// Bit of an on-board 0x88 square: rank * 16 + file becomes rank * 8 + file.
static inline uint64_t SquareBit(int sq) { return BB_ONE << ((sq + (sq & 7)) >> 1); }

// Puts the man w on the empty square sq with full bookkeeping: the next free
// pawn or piece slot, material, signature and, when asked, the keys.
template <bool Keys>
static inline void AddPiece(int w, int sq) {
  const int s = PieceSide(w);
  const int type = PieceType(w);
  int slot;
  if (type == PAWN) {
    slot = 15 - PawnCnt[s]++;
    mtl[s] += valueP;
    PawnBB[s] |= SquareBit(sq);
  } else if (type == KING) {
    slot = 0;
    KingSq[s] = sq;
  } else {
    slot = PieceCnt[s]++;
    mtl[s] += value[type];
    npmtl[s] += value[type];
  }
  board[sq] = w;
  PieceList[s][slot] = sq;
  PieceIndex[sq] = slot;
  mtl_sig[s] += msig[type];
  if (Keys) HashMan(s, type, sq);
}

// Takes the man off sq; the last man of its group fills the freed slot.
template <bool Keys>
static inline void TakePiece(int sq) {
  const int w = board[sq];
  const int s = PieceSide(w);
  const int type = PieceType(w);
  const int slot = PieceIndex[sq];
  int last;
  board[sq] = 0;
  if (type == PAWN) {
    last = 16 - PawnCnt[s]--;
    mtl[s] -= valueP;
    PawnBB[s] &= ~SquareBit(sq);
  } else {
    last = --PieceCnt[s];
    mtl[s] -= value[type];
    npmtl[s] -= value[type];
  }
  const int moved = PieceList[s][last];
  PieceList[s][slot] = moved;
  PieceIndex[moved] = slot;
  PieceList[s][last] = 127;
  mtl_sig[s] -= msig[type];
  if (Keys) HashMan(s, type, sq);
}

void RemovePiece(int sq) { TakePiece<true>(sq); }

void CreatePieceList() {
  PawnBB[0] = PawnBB[1] = 0;
  hashbd1 = hashbd2 = 0;
  for (int s = 0; s < 2; s++) {
    PawnCnt[s] = mtl[s] = npmtl[s] = mtl_sig[s] = 0;
    PieceCnt[s] = 1;
    for (int i = 0; i < 16; i++) PieceList[s][i] = -1;
  }
  for (int sq = 0; sq < 0x78; sq++)
    if (OnBoard(sq) && board[sq]) AddPiece<true>(board[sq], sq);
  KingSq[0] = PieceList[0][0];
  KingSq[1] = PieceList[1][0];
}

// Moves the man of side from one square to another, keeping its slot.
static inline void Relocate(int side, int from, int to) {
  const int slot = PieceIndex[from];
  board[to] = board[from];
  board[from] = 0;
  PieceIndex[to] = slot;
  PieceList[side][slot] = to;
}

void MakeMove(int side, int ply, tNODE* node) {
  const unsigned m = node->move;
  const int g = GameCnt;
  tGAMEHIST* cur = &GameList[g];
  tGAMEHIST* next = cur + 1;
  const int to = MoveTo(m);
  const int from = MoveFrom(m);

  INFO[ply].mv = static_cast<uint16_t>(m);
  cur->move = static_cast<uint16_t>(m);
  cur->captured = static_cast<int16_t>(board[to] & 0xFF);
  next->side = static_cast<int8_t>(side ^ 1);
  next->ep = NO_EP;
  next->castle_lost = cur->castle_lost;
  next->rule50 = cur->rule50 == 255 ? 255 : cur->rule50 + 1;
  next->move = 0;
  next->captured = 0;
  GameCnt = g + 1;
  current_ply = ply;

  if (m == 0) {
    next->rule50 = 0;
    cur->captured = 0;
    next->key1 = hashbd1;
    next->key2 = hashbd2;
    return;
  }

  if (board[to]) {
    next->rule50 = 0;
    TakePiece<true>(to);
  }

  const int w = board[from];
  const int type = PieceType(w);
  Relocate(side, from, to);
  {
    const int i = KeyIndex(side, type, from), j = KeyIndex(side, type, to);
    hashbd1 ^= rtable1[i] ^ rtable1[j];
    hashbd2 ^= rtable2[i] ^ rtable2[j];
  }
  next->castle_lost |= csbits[from] | csbits[to];

  if (type == PAWN) {
    PawnBB[side] ^= SquareBit(from) | SquareBit(to);
    next->rule50 = 0;
    const int enemy_pawn = PAWN_BIT | color_bit[side ^ 1] | PAWN;
    if (to - from == 32 || from - to == 32) {
      // Record the square passed over only when a capture onto it is possible.
      if ((OnBoard(to - 1) && board[to - 1] == enemy_pawn) || (OnBoard(to + 1) && board[to + 1] == enemy_pawn))
        next->ep = static_cast<int8_t>((from + to) / 2);
    } else if (to == cur->ep) {
      TakePiece<true>(to + pawn_offs[side ^ 1]);
    } else if (pgen[to] & 1) {
      int promo;
      switch (m & MOVE_ROOK_PROMO) {
        case MOVE_KNIGHT_PROMO: promo = KNIGHT; break;
        case MOVE_BISHOP_PROMO: promo = BISHOP; break;
        case MOVE_ROOK_PROMO: promo = ROOK; break;
        default: promo = QUEEN; break;
      }
      TakePiece<true>(to);
      AddPiece<true>(piece_bit[promo] | color_bit[side] | promo, to);
    }
  } else if (type == KING) {
    if (to == from + 2 || to == from - 2) {
      const int rfrom = to > from ? from + 3 : from - 4;
      const int rto = (from + to) / 2;
      Relocate(side, rfrom, rto);
      const int i = KeyIndex(side, ROOK, rfrom), j = KeyIndex(side, ROOK, rto);
      hashbd1 ^= rtable1[i] ^ rtable1[j];
      hashbd2 ^= rtable2[i] ^ rtable2[j];
      next->rule50 = 0;
    }
    KingSq[side] = to;
  }

  next->key1 = hashbd1;
  next->key2 = hashbd2;
  DEBUG_CHECK_BOARD();
}

void UnmakeMove(int side) {
  const int g = --GameCnt;
  current_ply--;
  const tGAMEHIST* r = &GameList[g];
  const unsigned m = r->move;
  if (m) {
    const int to = MoveTo(m);
    const int from = MoveFrom(m);
    const int type = PieceType(board[to]);
    Relocate(side, to, from);
    if (r->captured) AddPiece<false>(r->captured | piece_bit[r->captured & 7], to);
    if (type == PAWN) {
      PawnBB[side] ^= SquareBit(from) | SquareBit(to);
      if (to == r->ep) AddPiece<false>(PAWN_BIT | color_bit[side ^ 1] | PAWN, to + pawn_offs[side ^ 1]);
    } else if (type == KING) {
      if (to == from + 2 || to == from - 2) Relocate(side, (from + to) / 2, to > from ? from + 3 : from - 4);
      KingSq[side] = from;
    }
    if (m & MOVE_PROMO_BITS) {
      TakePiece<false>(from);
      AddPiece<false>(PAWN_BIT | color_bit[side] | PAWN, from);
    }
  }
  hashbd1 = r->key1;
  hashbd2 = r->key2;
  DEBUG_CHECK_BOARD();
}

// Appends one pawn move at cursor c (all promotion forms when required).
static inline tNODE* PushPawnMove(tNODE* c, int from, int to) {
  const int cv = capture_value[PieceType(board[to])];
  const uint16_t m = static_cast<uint16_t>(from << 8 | to);
  if (!(pgen[to] & 1)) {
    *c++ = {m, static_cast<int16_t>(cv - 1), 0};
    return c;
  }
  *c++ = {static_cast<uint16_t>(m | MOVE_QUEEN_PROMO), static_cast<int16_t>(cv + QUEEN_PROMO_BONUS), 0};
  if (current_ply <= 3 || gen_all_promotions) {
    *c++ = {static_cast<uint16_t>(m | MOVE_KNIGHT_PROMO), UNDERPROMO_SCORE, 0};
    *c++ = {static_cast<uint16_t>(m | MOVE_BISHOP_PROMO), UNDERPROMO_SCORE, 0};
    *c++ = {static_cast<uint16_t>(m | MOVE_ROOK_PROMO), UNDERPROMO_SCORE, 0};
  }
  return c;
}

void AddPawnMove(int from, int to) { Xnode = PushPawnMove(Xnode, from, to); }

static inline tNODE* EndList(tNODE* c, int ply) {
  *c++ = {END_OF_LIST, END_SCORE, 0};
  INFO[ply + 1].list = c;
  Xnode = c;
  return c;
}

// What the piece generators produce: every move; captures and the quiet moves
// that may give check; captures only.
enum { GEN_ALL, GEN_CHECKS, GEN_CAPTURES };

// Moves of the piece of type Type on f, in the order of its steps: captures
// of enemy men, and by Mode moves to empty squares. GEN_CHECKS takes the empty
// squares from which the piece would stand on a line or jump to the enemy
// king on e (for a slider not along the line it already shares with it).
template <int Type, int Mode> static inline tNODE* PieceMoves(tNODE* c, int f, int enemy, int e) {
  constexpr int steps = Type == BISHOP || Type == ROOK ? 4 : 8;
  constexpr int kind = piece_bit[Type];
  const uint16_t fm = static_cast<uint16_t>(f << 8);
  auto quiet = [&](int t) { *c++ = {static_cast<uint16_t>(fm | t), static_cast<int16_t>(-Type), 0}; };
  auto capture = [&](int t, int v) {
    *c++ = {static_cast<uint16_t>(fm | t), static_cast<int16_t>(capture_value[PieceType(v)] - Type), 0};
  };
  if constexpr (Type == KNIGHT || Type == KING) {
#pragma GCC unroll 8
    for (int i = 0; i < steps; i++) {
      const int t = f + Offset[Type][i];
      if (!OnBoard(t)) continue;
      const int v = board[t];
      if (v & enemy)
        capture(t, v);
      else if (!v && (Mode == GEN_ALL || (Mode == GEN_CHECKS && (DiffTable[t - e] & kind))))
        quiet(t);
    }
  } else {
    const int origin_dir = Mode == GEN_CHECKS ? DirTable[e - f] : 0;
#pragma GCC unroll 8
    for (int i = 0; i < steps; i++) {
      const int d = Offset[Type][i];
      for (int t = f + d; OnBoard(t); t += d) {
        const int v = board[t];
        if (!v) {
          if (Mode == GEN_ALL || (Mode == GEN_CHECKS && (DiffTable[t - e] & kind) && DirTable[e - t] != origin_dir))
            quiet(t);
          continue;
        }
        if (v & enemy) capture(t, v);
        break;
      }
    }
  }
  return c;
}

template <int Mode> static inline tNODE* AnyPieceMoves(tNODE* c, int f, int enemy, int e) {
  switch (PieceType(board[f])) {
    case KNIGHT: return PieceMoves<KNIGHT, Mode>(c, f, enemy, e);
    case BISHOP: return PieceMoves<BISHOP, Mode>(c, f, enemy, e);
    case ROOK: return PieceMoves<ROOK, Mode>(c, f, enemy, e);
    case QUEEN: return PieceMoves<QUEEN, Mode>(c, f, enemy, e);
    case KING: return PieceMoves<KING, Mode>(c, f, enemy, e);
    default: return c;
  }
}

void GenerateAll(int side, int ply) {
  tNODE* c = INFO[ply].list;
  const int enemy = color_bit[side ^ 1];
  const int fwd = pawn_offs[side];
  const int* list = PieceList[side];

  // 1. Pawns; the ep square looks like an enemy man for the duration.
  const int ep = GameList[GameCnt].ep;
  board[ep] ^= enemy;
  for (int i = 16 - PawnCnt[side]; i < 16; i++) {
    const int f = list[i];
    const int to = f + fwd;
    if (!OnBoard(to)) continue;  // a pawn set up on its last rank has no moves
    if (!board[to]) {
      c = PushPawnMove(c, f, to);
      if ((f >> 4) == rank2[side] && !board[to + fwd]) c = PushPawnMove(c, f, to + fwd);
    }
    if (OnBoard(to - 1) && (board[to - 1] & enemy)) c = PushPawnMove(c, f, to - 1);
    if (OnBoard(to + 1) && (board[to + 1] & enemy)) c = PushPawnMove(c, f, to + 1);
  }
  board[ep] ^= enemy;

  // 2. Pieces, the king last.
  for (int i = PieceCnt[side] - 1; i >= 0; i--) c = AnyPieceMoves<GEN_ALL>(c, list[i], enemy, 0);

  // 3. Castling; attacked squares are left to MoveIsLegal.
  const int k = list[0];
  if (k == ksq0[side]) {
    const int lost = GameList[GameCnt].castle_lost >> (2 * side);
    const uint16_t km = static_cast<uint16_t>(k << 8);
    if (!(lost & 1) && !board[k + 1] && !board[k + 2])
      *c++ = {static_cast<uint16_t>(km | (k + 2)), -KING, 0};
    if (!(lost & 2) && !board[k - 1] && !board[k - 2] && !board[k - 3])
      *c++ = {static_cast<uint16_t>(km | (k - 2)), -KING, 0};
  }

  EndList(c, ply);
}

void GenerateSome(int side, int ply, int checks) {
  tNODE* c = INFO[ply].list;
  const int enemy = color_bit[side ^ 1];
  const int fwd = pawn_offs[side];
  const int* list = PieceList[side];
  const int e = KingSq[side ^ 1];

  // Squares from which a pawn of side would attack the enemy king.
  int pc1 = 127, pc2 = 127;
  if (checks) {
    if (OnBoard(e - fwd - 1)) pc1 = e - fwd - 1;
    if (OnBoard(e - fwd + 1)) pc2 = e - fwd + 1;
  }
  const uint8_t keep1 = pgen[pc1], keep2 = pgen[pc2];
  pgen[pc1] |= 4;
  pgen[pc2] |= 4;
  const int ep = GameList[GameCnt].ep;
  board[ep] ^= enemy;

  // 1. Pawns: advances that promote, reach the seventh or check; captures.
  for (int i = 16 - PawnCnt[side]; i < 16; i++) {
    const int f = list[i];
    const int to = f + fwd;
    if (!OnBoard(to)) continue;
    if (!board[to] && pgen[to]) c = PushPawnMove(c, f, to);
    if (OnBoard(to - 1) && (board[to - 1] & enemy)) c = PushPawnMove(c, f, to - 1);
    if (OnBoard(to + 1) && (board[to + 1] & enemy)) c = PushPawnMove(c, f, to + 1);
  }
  board[ep] ^= enemy;
  pgen[pc2] = keep2;
  pgen[pc1] = keep1;

  // 2. Pieces: captures, and with checks quiet moves that may give check.
  if (checks)
    for (int i = PieceCnt[side] - 1; i >= 0; i--) c = AnyPieceMoves<GEN_CHECKS>(c, list[i], enemy, e);
  else
    for (int i = PieceCnt[side] - 1; i >= 0; i--) c = AnyPieceMoves<GEN_CAPTURES>(c, list[i], enemy, e);

  EndList(c, ply);
}

// Pin test of a move from `from` to `to` of a man other than side's king on
// k: 1 when the move uncovers no enemy slider on the line from k through
// `from` (only a man on a line from the king can be pinned).
static inline int NotPinned(int side, int k, int from, int to) {
  if (!(DiffTable[from - k] & SLIDER_BITS)) return 1;
  const int step = DirTable[k - from];
  for (int t = k + step;; t += step) {
    if (!OnBoard(t) || t == to) return 1;
    if (t == from) continue;
    const int w = board[t];
    if (!w) continue;
    return (w & color_bit[side]) || !(w & DiffTable[t - k] & SLIDER_BITS);
  }
}

int MoveIsLegal(int side, int in_check, unsigned move) {
  if (move == 0) return 0;
  const int k = KingSq[side];
  const int from = MoveFrom(move);
  const int to = MoveTo(move);
  const int mover = board[from];
  const bool ep = to == GameList[GameCnt].ep && PieceType(mover) == PAWN;
  const bool king = from == k;

  if (in_check) {
    if (!DiffTable[to - k]) return 0;
  } else if (!king && !ep) {
    return NotPinned(side, k, from, to);
  }

  if (king && (to == from + 2 || to == from - 2)) {
    if (in_check) return 0;
    return !SqAtakd(side ^ 1, to) && !SqAtakd(side ^ 1, (from + to) / 2);
  }

  // Play the move on the board alone and look at the king.
  const int victim = board[to];
  int vslot = -1, vsq = to, vside = side ^ 1;
  if (ep) {
    vsq = to + pawn_offs[side ^ 1];
    board[vsq] = 0;
  } else if (victim) {
    vslot = PieceIndex[to];
    PieceList[vside][vslot] = 127;
  }
  const int vword = ep ? (PAWN_BIT | color_bit[side ^ 1] | PAWN) : victim;
  board[to] = mover;
  board[from] = 0;
  const int attacked = SqAtakd(side ^ 1, king ? to : k);
  board[from] = mover;
  board[to] = victim;
  if (ep) board[vsq] = vword;
  if (vslot >= 0) PieceList[vside][vslot] = to;
  return !attacked;
}

void FindChecks(int side, tCHECKS* checks) {
  const int enemy = side ^ 1;
  const int k = KingSq[side];
  int count = 0, checker = -1;
  auto found = [&](int sq) {
    if (count++ == 0) checker = sq;
  };
  const int pawn = PAWN_BIT | color_bit[enemy] | PAWN;
  for (int sq : {k + pawn_offs[side] - 1, k + pawn_offs[side] + 1})
    if (OnBoard(sq) && board[sq] == pawn) found(sq);
  for (int i = PieceCnt[enemy] - 1; i >= 0 && count < 2; i--) {
    const int f = PieceList[enemy][i];
    if (ManAttacks(f, board[f], k)) found(f);
  }
  checks->king = k;
  checks->count = std::min(count, 2);
  checks->checker = checker;
}

// A move of a man other than the king answers a single check by taking the
// checker or by standing between it and the king; two checks only a king move
// answers. The man must also not uncover its own king, which the pin test of
// MoveIsLegal (NotPinned) decides. King moves and en-passant captures are played out.
int EvasionIsLegal(int side, const tCHECKS& checks, unsigned move) {
  if (move == 0) return 0;
  const int k = checks.king;
  const int from = MoveFrom(move);
  const int to = MoveTo(move);
  const bool ep = to == GameList[GameCnt].ep && PieceType(board[from]) == PAWN;
  if (from == k || ep) return MoveIsLegal(side, 1, move);
  if (!DiffTable[to - k] || checks.count != 1) return 0;
  const int c = checks.checker;
  if (to != c && (DirTable[k - to] != DirTable[k - c] || std::abs(to - k) >= std::abs(c - k))) return 0;
  return NotPinned(side, k, from, to);
}

const char* CheckBoard() {
  static char why[160];
  int pawns[2] = {0, 0}, pieces[2] = {1, 1}, kings[2] = {0, 0};
  int m[2] = {0, 0}, npm[2] = {0, 0}, sig[2] = {0, 0};
  uint64_t pbb[2] = {0, 0};
  uint32_t k1 = 0, k2 = 0;

  if (board[127]) return "scratch square not empty";
  for (int sq = 0; sq < 128; sq++) {
    const int w = board[sq];
    if (!OnBoard(sq)) {
      if (w && sq != 127) {
        std::snprintf(why, sizeof why, "off-board square %d holds %#x", sq, w);
        return why;
      }
      continue;
    }
    if (!w) continue;
    const int s = PieceSide(w), type = PieceType(w);
    if (type < PAWN || type > KING || w != (piece_bit[type] | color_bit[s] | type)) {
      std::snprintf(why, sizeof why, "bad piece word %#x on square %d", w, sq);
      return why;
    }
    const int slot = PieceIndex[sq];
    if (slot < 0 || slot > 15 || PieceList[s][slot] != sq) {
      std::snprintf(why, sizeof why, "square %d not in its piece list (slot %d)", sq, slot);
      return why;
    }
    if (type == PAWN) {
      pawns[s]++;
      m[s] += valueP;
      pbb[s] |= SquareBit(sq);
    } else if (type == KING) {
      kings[s]++;
      if (slot != 0 || KingSq[s] != sq) return "king not in slot 0 or KingSq";
    } else {
      pieces[s]++;
      m[s] += value[type];
      npm[s] += value[type];
    }
    sig[s] += msig[type];
    const int i = KeyIndex(s, type, sq);
    k1 ^= rtable1[i];
    k2 ^= rtable2[i];
  }
  for (int s = 0; s < 2; s++) {
    if (kings[s] != 1) return "not exactly one king per side";
    if (pawns[s] != PawnCnt[s]) return "PawnCnt differs from the board";
    if (pieces[s] != PieceCnt[s]) return "PieceCnt differs from the board";
    if (m[s] != mtl[s] || npm[s] != npmtl[s]) return "material differs from the board";
    if (sig[s] != mtl_sig[s]) return "material signature differs from the board";
    if (pbb[s] != PawnBB[s]) return "pawn bitboard differs from the board";
    for (int i = 0; i < 16; i++) {
      const bool used = i < PieceCnt[s] || i >= 16 - PawnCnt[s];
      const int sq = PieceList[s][i];
      if (used && (sq < 0 || sq > 0x77 || !OnBoard(sq) || PieceIndex[sq] != i || !board[sq] ||
                   PieceSide(board[sq]) != s || (PieceType(board[sq]) == PAWN) != (i >= 16 - PawnCnt[s]))) {
        std::snprintf(why, sizeof why, "slot %d of side %d is wrong (square %d)", i, s, sq);
        return why;
      }
      if (!used && sq != -1 && sq != 127) return "free slot holds a square";
    }
  }
  if (k1 != hashbd1 || k2 != hashbd2) return "keys differ from the board";
  return nullptr;
}

// Lookups run in a part of the move store beyond the search's limit and at a
// ply the search never reaches, so neither a running search's root list nor
// a pondered root list that a think request may continue is touched.
constexpr int LOOKUP_PLY = MAXPLY - 2;

bool FindMove(int side, unsigned* move) {
  tNODE* const saved_lists[2] = {INFO[LOOKUP_PLY].list, INFO[LOOKUP_PLY + 1].list};
  tNODE* const saved_cursor = Xnode;
  const bool saved_promotions = gen_all_promotions;
  INFO[LOOKUP_PLY].list = Tree + MAX_TREE_USED;
  gen_all_promotions = true;
  GenerateAll(side, LOOKUP_PLY);
  unsigned want = *move;
  bool found = false;
  for (const tNODE* p = INFO[LOOKUP_PLY].list; p->move != END_OF_LIST; p++) {
    const unsigned m = p->move;
    if ((m & 0x7777) != (want & 0x7777)) continue;
    // A pawn move to the last rank without a promotion mark is a queen promotion.
    if ((m & MOVE_PROMO_BITS) && !(want & MOVE_PROMO_BITS)) want |= MOVE_QUEEN_PROMO;
    if (m == want) {
      found = true;
      break;
    }
  }
  INFO[LOOKUP_PLY].list = saved_lists[0];
  INFO[LOOKUP_PLY + 1].list = saved_lists[1];
  Xnode = saved_cursor;
  gen_all_promotions = saved_promotions;
  if (found) *move = want;
  return found;
}

bool IsLegalMove(int side, unsigned move) {
  if (!move || move == END_OF_LIST) return false;
  unsigned found = move;
  if (!FindMove(side, &found) || found != move) return false;
  return MoveIsLegal(side, SqAtakd(side ^ 1, KingSq[side]), move) != 0;
}
