// The game library's move legality: attacks, the move list, making and
// taking back moves, mate and draw.
#include "engine/chesslib.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/clint.h"

// ---- Attacks and move generation ----

int IsAtakd(int square, int side) {
  if (!Game || (square & ~0x77) || (side & ~1)) return 0;
  return SquareAttackedOn(Game->board, square, side);
}

bool CastlingAllowed(int side, bool short_side) {
  const int home = side == WHITE ? SQ_E1 : SQ_E8;
  const int right = side == WHITE ? (short_side ? CASTLE_WK : CASTLE_WQ)
                                  : (short_side ? CASTLE_BK : CASTLE_BQ);
  const uint16_t* b = Game->board;
  const int enemy = side ^ 1;
  if (!(Game->castling & right) || !Is(b[home], KING, side)) return false;
  if (short_side) {
    return !b[home + 1] && !b[home + 2] && Is(b[home + 3], ROOK, side) && !IsAtakd(home, enemy) &&
           !IsAtakd(home + 1, enemy) && !IsAtakd(home + 2, enemy);
  }
  return !b[home - 1] && !b[home - 2] && !b[home - 3] && Is(b[home - 4], ROOK, side) &&
         !IsAtakd(home, enemy) && !IsAtakd(home - 1, enemy) && !IsAtakd(home - 2, enemy);
}

void CL_GenerateMoveList(int side) {
  if (!Game) return;
  side &= 1;
  const uint16_t* b = Game->board;
  uint16_t* list = Game->legal_moves;
  int n = 0;
  // The list is bounded; a position with more moves than it holds loses the last ones.
  auto add = [&](int from, int to) {
    if (n < MAX_LEGAL_MOVES) list[n++] = static_cast<uint16_t>(from << 8 | to);
  };
  auto add_pawn = [&](int from, int to) {
    const int last = side == WHITE ? 7 : 0;
    if (RankOf(to) != last) {
      add(from, to);
      return;
    }
    // Queen, knight, bishop, rook.
    add(from, to | 0x800);
    add(from, to | 0x08);
    add(from, to | 0x80);
    add(from, to | 0x88);
  };

  for (int sq = 0; sq < 128; sq++) {
    if (!OnBoard(sq) || !IsSide(b[sq], side)) continue;
    const int type = TypeOf(b[sq]);
    switch (type) {
      case PAWN: {
        const int fwd = side == WHITE ? 16 : -16;
        const int second = side == WHITE ? 1 : 6;
        const int one = sq + fwd;
        if (OnBoard(one) && !b[one]) {
          add_pawn(sq, one);
          const int two = one + fwd;
          if (RankOf(sq) == second && OnBoard(two) && !b[two]) add(sq, two);
        }
        const int caps[2] = {side == WHITE ? 15 : -15, side == WHITE ? 17 : -17};
        for (int d : caps) {
          const int to = sq + d;
          if (!OnBoard(to)) continue;
          if (IsSide(b[to], side ^ 1) || EpVictimSquare(to, side) >= 0) add_pawn(sq, to);
        }
        break;
      }
      case KNIGHT:
        for (int d : KNIGHT_STEPS)
          if (OnBoard(sq + d) && !IsSide(b[sq + d], side)) add(sq, sq + d);
        break;
      case KING:
        for (int d : KING_STEPS)
          if (OnBoard(sq + d) && !IsSide(b[sq + d], side)) add(sq, sq + d);
        if (sq == (side == WHITE ? SQ_E1 : SQ_E8)) {
          if (CastlingAllowed(side, true)) add(sq, sq + 2);
          if (CastlingAllowed(side, false)) add(sq, sq - 2);
        }
        break;
      case BISHOP:
      case ROOK:
      case QUEEN: {
        const int first = type == ROOK ? 4 : 0;
        const int last = type == BISHOP ? 4 : 8;
        for (int i = first; i < last; i++) {
          for (int to = sq + Dir[i]; OnBoard(to); to += Dir[i]) {
            if (IsSide(b[to], side)) break;
            add(sq, to);
            if (b[to]) break;
          }
        }
        break;
      }
      default:
        break;
    }
  }
  Game->legal_count = static_cast<int16_t>(n);
  mvcnt = &Game->legal_count;
  mvlist = Game->legal_moves;
}

int CL_TestLegality(unsigned move) {
  if (!Game) return 0;
  uint16_t* b = Game->board;
  const int side = Game->side;
  const int from = FromSq(move), to = ToSq(move);
  const uint16_t piece = b[from], target = b[to];
  // En passant: the captured pawn leaves its square too, and comes back as it was.
  int victim = -1;
  uint16_t victim_piece = 0;
  if (TypeOf(piece) == PAWN && FileOf(from) != FileOf(to) && !target) {
    victim = EpVictimSquare(to, side);
    if (victim >= 0) {
      victim_piece = b[victim];
      b[victim] = 0;
    }
  }
  b[to] = piece;
  b[from] = 0;
  const int king = TypeOf(piece) == KING ? to : KingSquare(side);
  const int attacked = IsAtakd(king, side ^ 1);
  b[from] = piece;
  b[to] = target;
  if (victim >= 0) b[victim] = victim_piece;
  return attacked ? 0 : 1;
}

// A move word that the record can make: a man of the side to move that does
// not land on its own man, en passant only onto the en-passant square, and
// castling only under the castling rules.
static bool MoveFitsPosition(unsigned move) {
  const uint16_t* b = Game->board;
  const int side = Game->side;
  const int from = FromSq(move), to = ToSq(move);
  const int piece = b[from];
  if (!IsSide(piece, side) || IsSide(b[to], side) || from == to) return false;
  const int type = TypeOf(piece);
  if (type == PAWN && FileOf(from) != FileOf(to) && !b[to]) return EpVictimSquare(to, side) >= 0;
  if (type == KING && (to - from == 2 || from - to == 2)) {
    return from == (side == WHITE ? SQ_E1 : SQ_E8) && CastlingAllowed(side, to > from);
  }
  return true;
}

int CL_PerformMove(unsigned move) {
  // 1. Nothing to make, no room left, or a move that does not fit the position.
  if (!Game || (move & 0xFFFF) == 0) return -1;
  move &= 0xFFFF;
  const int ply = Game->ply;
  if (ply >= MAX_GAME_PLY - 1) return -1;
  if (!MoveFitsPosition(move)) return -1;

  uint16_t* b = Game->board;
  const int side = Game->side;
  const int from = FromSq(move), to = ToSq(move);
  const int piece = b[from];
  const int type = TypeOf(piece);

  // 2. Store the move; a pawn reaching the last rank without a piece named becomes a queen.
  if (type == PAWN && !(move & 0x0888) && (RankOf(to) == 0 || RankOf(to) == 7)) move |= 0x0800;
  Game->moves[ply] = static_cast<uint16_t>(move);
  Game->move_info[ply] = 0;

  // 3. The move texts before the move.
  const unsigned r = CL_CreateMoveStrings(move, 0);

  // 4. Move the man.
  const int captured = TypeOf(b[to]);
  const int victim = (type == PAWN && FileOf(from) != FileOf(to) && !b[to]) ? EpVictimSquare(to, side) : -1;
  b[to] = static_cast<uint16_t>(piece);
  b[from] = 0;
  Game->move_info[ply] = static_cast<uint16_t>(r << 8 | type << 4 | captured);

  // 5. Castling moves the rook.
  MoveCastlingRook(b, type, from, to);

  // 6. Pawn: en passant, promotion, the new en-passant square.
  Game->ep_square = -1;
  if (type == PAWN) {
    if (victim >= 0) b[victim] = 0;
    if (RankOf(to) == 0 || RankOf(to) == 7) {
      const int promoted = PromotionType(move);
      b[to] = static_cast<uint16_t>(MakePiece(promoted ? promoted : QUEEN, side));
    }
    if (to - from == 32 || from - to == 32) Game->ep_square = static_cast<int16_t>((from + to) / 2);
  }

  // 7. Castling rights, ply, side, king square.
  CountCastling(from, 1);
  CountCastling(to, 1);
  RebuildCastling();
  Game->ply = static_cast<int16_t>(ply + 1);
  Game->side = static_cast<int16_t>(side ^ 1);
  if (type == KING) KingSquare(side) = to;

  // 8. A move that leaves the own king attacked is taken back.
  if (IsAtakd(KingSquare(side), side ^ 1)) {
    CL_PerformUnmove();
    return -1;
  }

  // 9. Check: mark it and make the texts again with the check mark.
  if (IsAtakd(KingSquare(side ^ 1), side)) {
    Game->move_info[ply] |= MI_CHECK;
    CL_CreateMoveStrings(move, Game->move_info[ply]);
  }
  return 0;
}

int CL_PerformUnmove() {
  if (!Game || Game->ply <= 0) return -1;
  uint16_t* b = Game->board;
  const int side = Game->side ^ 1;  // the side that made the move
  Game->side = static_cast<int16_t>(side);
  const int ply = --Game->ply;
  const unsigned move = Game->moves[ply];
  const unsigned info = Game->move_info[ply];
  const int from = FromSq(move), to = ToSq(move);
  const int type = (info & MI_MOVER) >> 4;
  const int captured = info & MI_CAPTURED;

  // The man goes back (a promoted piece as a pawn), the captured man returns.
  b[from] = type == PAWN ? static_cast<uint16_t>(MakePiece(PAWN, side)) : b[to];
  b[to] = captured ? static_cast<uint16_t>(MakePiece(captured, side ^ 1)) : 0;
  MoveCastlingRook(b, type, from, to, true);
  if (type == PAWN && FileOf(from) != FileOf(to) && !captured) {
    b[to + (side == WHITE ? -16 : 16)] = static_cast<uint16_t>(MakePiece(PAWN, side ^ 1));
  }

  CountCastling(from, -1);
  CountCastling(to, -1);
  RebuildCastling();
  if (type == KING) KingSquare(side) = from;

  // The en-passant square follows from the move before; at the start it is the start position's.
  Game->ep_square = ply == 0 ? Game->start_ep : -1;
  if (ply >= 1) {
    const unsigned prev = Game->moves[ply - 1];
    const int pf = FromSq(prev), pt = ToSq(prev);
    if (((Game->move_info[ply - 1] & MI_MOVER) >> 4) == PAWN && (pt - pf == 32 || pf - pt == 32))
      Game->ep_square = static_cast<int16_t>((pf + pt) / 2);
  }
  return 0;
}

int CL_JumpToPly(int n) {
  if (!Game) return 0;
  std::memcpy(Game->board, Game->start_board, sizeof Game->board);
  Game->side = Game->start_side;
  CL_InitGame(CL_REPLAY, Game->start_castling, Game->start_ep);
  // Every position of a full record can be reached, its last one too.
  if (n > MAX_RECORD_PLY) n = MAX_RECORD_PLY;
  if (n < 1) return 0;
  int made = 0;
  while (made < n && Game->moves[made] != 0) {
    if (CL_PerformMove(Game->moves[made]) != 0) break;
    made++;
  }
  CL_GenerateMoveList(Game->side);
  return made;
}

void CL_ClearBeyond() {
  if (!Game) return;
  for (int i = Game->ply; i < MAX_RECORD_PLY; i++) {
    Game->moves[i] = 0;
    Game->move_info[i] = 0;
    Game->annotations[i] = 0;
    ReleaseComment(i + 1);
  }
}

int CL_IsMate() {
  if (!Game) return 0;
  const int attacked = IsAtakd(KingSquare(Game->side), Game->side ^ 1);
  for (int i = 0; i < Game->legal_count; i++)
    if (CL_TestLegality(Game->legal_moves[i])) return 0;
  return attacked ? CL_MATE : CL_STALEMATE;
}

int CL_IsDraw() {
  if (!Game) return 0;
  const int ply = Game->ply;
  auto irreversible = [](int i) {
    const unsigned info = Game->move_info[i];
    return ((info & MI_MOVER) >> 4) == PAWN || (info & MI_CAPTURED) != 0;
  };

  // 1. Repetition: a signature of the moves walked back returns to 0 each time
  // the position comes back.
  int last_irreversible = ply - 1;
  if (ply >= 1 && !irreversible(ply - 1)) {
    uint32_t s = 0;
    int returns = 0;
    int i = ply - 1;
    for (; i >= 0 && !irreversible(i); i--) {
      const uint32_t t = ((Game->move_info[i] & MI_MOVER) >> 4) + ((i & 1) ? 7u : 0u);
      const uint32_t from = static_cast<uint32_t>(FromSq(Game->moves[i]));
      const uint32_t to = static_cast<uint32_t>(ToSq(Game->moves[i]));
      s ^= 0x5555555u ^ ((from + 2345678u) * (t + 1234567u)) ^ ((t + 1234567u) * (to + 2345678u));
      if (s == 0) returns++;
    }
    if (returns >= 2) return CL_DRAW;
    last_irreversible = i;
  }

  // 2. One hundred moves without a pawn move or a capture.
  if (ply > last_irreversible + 100) return CL_DRAW;

  // 3. Material: neither side has more than a king with one minor piece.
  static constexpr int TYPE_SUM[7] = {0, 0, 2, 3, 4, 5, 6};
  int sum[2] = {0, 0};
  for (int sq = 0; sq < 128; sq++) {
    if (!OnBoard(sq) || !Game->board[sq]) continue;
    const int p = Game->board[sq];
    if (TypeOf(p) == PAWN) return 0;
    sum[SideOf(p)] += TYPE_SUM[TypeOf(p) < 7 ? TypeOf(p) : 0];
  }
  return sum[0] <= 9 && sum[1] <= 9 ? CL_DRAW : 0;
}

void CL_CreateLegalMoveList(char* out) {
  if (!out) return;
  out[0] = 0;
  if (!Game) return;
  CL_GenerateMoveList(Game->side);
  size_t len = 0;
  for (int i = 0; i < Game->legal_count; i++) {
    const unsigned m = Game->legal_moves[i];
    if (!CL_TestLegality(m)) continue;
    CL_CreateMoveStrings(m, 0);
    if (len) out[len++] = ' ';
    const size_t n = std::strlen(mvstr1);
    std::memcpy(out + len, mvstr1, n + 1);
    len += n;
  }
}

