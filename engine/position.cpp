/*
 * Reads FEN text into a tFENPOSITION, checks a 0x88 board of piece words as a chess position, and
 * writes moves as coordinate text. ReadFen splits off up to four separator-delimited fields, keeps
 * defaults for the absent ones, and hands the placement field to ReadPlacement. CheckPosition then
 * judges the board that ReadFen filled. CheckPositionText runs the two in that order and turns the
 * first failing code into a short phrase, or returns null when the text reads and the position
 * passes the POSCHECK_ALL checks.
 */
#include "engine/position.h"

#include <cstring>

constexpr int MAX_MEN_PER_SIDE = 16;
constexpr int MAX_PAWNS_PER_SIDE = 8;

// Squares are 0x88. For example, from 0x14 to 0x34 gives "e2e4". out must hold six characters when
// form is not COORD_PLAIN and the move promotes.
char* MoveCoordText(unsigned move, char* out, int form) {
  const int from = MoveFrom(move), to = MoveTo(move);
  out[0] = static_cast<char>('a' + FileOf(from));
  out[1] = static_cast<char>('1' + RankOf(from));
  out[2] = static_cast<char>('a' + FileOf(to));
  out[3] = static_cast<char>('1' + RankOf(to));
  out[4] = '\0';
  // The plain form needs only five characters.
  static const char kUpper[] = " PNBRQK";
  static const char kLower[] = " pnbrqk";
  if (const int promo = PromotionType(move); promo != EMPTY && form != COORD_PLAIN) {
    out[4] = form == COORD_UPPER ? kUpper[promo] : kLower[promo];
    out[5] = '\0';
  }
  return out;
}

static bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The placement field from p up to its end: the board and, on a fault, the
// rank it lies on.
static int ReadPlacement(const char* p, const char* end, tFENPOSITION* pos) {
  // Black letters come first, so index % 6 + 1 gives the type and index < 6 gives Black. For
  // example, 'R' is index 9, which gives type 4 for White.
  static const char kLetters[] = "pnbrqkPNBRQK";
  // Placement starts on the eighth rank (rank 7) at the a-file and fills squares rank * 16 + file.
  int rank = 7, file = 0;
  for (; p < end; p++) {
    const char c = *p;
    // Set before each character, so a fault reports the rank it lies on as 1 to 8.
    pos->bad_rank = rank + 1;
    if (c == '/') {
      if (file != 8) return FEN_RANK_SHORT;
      if (--rank < 0) return FEN_TOO_MANY_RANKS;
      file = 0;
    } else if (c >= '1' && c <= '8') {
      file += c - '0';
      if (file > 8) return FEN_RANK_LONG;
    } else if (const char* l = std::strchr(kLetters, c); l && c) {
      if (file >= 8) return FEN_RANK_LONG;
      const int index = static_cast<int>(l - kLetters);
      pos->board[rank * 16 + file++] = static_cast<uint16_t>(MakePiece(index % 6 + 1, index < 6 ? BLACK : WHITE));
    } else {
      pos->bad_char = c;
      return FEN_BAD_CHARACTER;
    }
  }
  pos->bad_rank = rank + 1;
  // A complete board ends on rank 0 with eight files. For example, "8/8" stops on rank 6 and
  // reports bad_rank 7.
  if (rank != 0 || file != 8) return FEN_NOT_EIGHT_RANKS;
  pos->bad_rank = 0;
  return FEN_OK;
}

int ReadFen(const char* text, tFENPOSITION* pos) {
  // These defaults stand for any field the text leaves out: White to move, every castling right
  // and no en-passant square.
  std::memset(pos->board, 0, sizeof pos->board);
  pos->side = WHITE;
  pos->castling = CASTLE_ALL;
  pos->ep = -1;
  pos->fields = 0;
  pos->castling_repeat = false;
  pos->bad_rank = 0;
  pos->bad_char = 0;
  pos->rest = text ? text : "";

  // The four fields: placement, side, castling, en passant.
  const char* field[4] = {};
  const char* field_end[4] = {};
  const char* p = pos->rest;
  // At most four fields are taken. rest is left just after the last field read, so any further
  // fields, such as the move counters, are left to the caller.
  while (pos->fields < 4) {
    while (IsSeparator(*p)) p++;
    if (!*p) break;
    field[pos->fields] = p;
    while (*p && !IsSeparator(*p)) p++;
    field_end[pos->fields++] = p;
  }
  pos->rest = p;
  // Null text, empty text or text of separators only.
  if (pos->fields == 0) return FEN_EMPTY;

  if (const int r = ReadPlacement(field[0], field_end[0], pos)) return r;

  if (pos->fields > 1) {
    if (field_end[1] - field[1] != 1 || (*field[1] != 'w' && *field[1] != 'b')) return FEN_BAD_SIDE;
    pos->side = *field[1] == 'b' ? BLACK : WHITE;
  }

  if (pos->fields > 2) {
    pos->castling = 0;
    // A lone "-" means no castling rights. A repeated letter is accepted but marks
    // castling_repeat.
    const bool none = field_end[2] - field[2] == 1 && *field[2] == '-';
    for (const char* c = field[2]; !none && c < field_end[2]; c++) {
      const char* l = std::strchr("KQkq", *c);
      if (!l || !*c) return FEN_BAD_CASTLING;
      const int bit = 1 << (l - "KQkq");
      if (pos->castling & bit) pos->castling_repeat = true;
      pos->castling |= bit;
    }
  }

  if (pos->fields > 3 && !(field_end[3] - field[3] == 1 && *field[3] == '-')) {
    const char* e = field[3];
    if (field_end[3] - e != 2 || e[0] < 'a' || e[0] > 'h' || e[1] < '1' || e[1] > '8') return FEN_BAD_EP;
    // For example, "e3" gives (2) * 16 + 4 = 0x24.
    pos->ep = (e[1] - '1') * 16 + (e[0] - 'a');
  }
  return FEN_OK;
}

// The checks run in a fixed order and the first fault wins. fault_side names the side concerned,
// and a null pointer is replaced by a local.
int CheckPosition(const uint16_t* board, int side, int ep, int checks, int* fault_side) {
  int who = WHITE;
  if (!fault_side) fault_side = &who;
  int kings[2] = {0, 0}, men[2] = {0, 0}, pawns[2] = {0, 0}, king_sq[2] = {-1, -1};
  bool pawn_on_edge = false;
  for (int sq = 0; sq < 128; sq++) {
    if (!OnBoard(sq) || !board[sq]) continue;
    const int w = board[sq];
    const int type = PieceType(w);
    // Bits 0x30 carry the colour: a word with neither bit or both bits set belongs to no side.
    const int colour = w & 0x30;
    if (type < PAWN || type > KING || colour == 0 || colour == 0x30 || w != (piece_bit[type] | colour | type))
      return POS_BAD_PIECE;
    const int s = PieceSide(w);
    men[s]++;
    if (type == KING) kings[s]++, king_sq[s] = sq;
    if (type == PAWN) {
      pawns[s]++;
      if (RankOf(sq) == 0 || RankOf(sq) == 7) pawn_on_edge = true;
    }
  }
  // Tested before the king counts, so a pawn on an edge rank is reported even when a king is
  // missing.
  if (pawn_on_edge) return POS_PAWN_ON_EDGE;
  for (int s = WHITE; s <= BLACK; s++) {
    *fault_side = s;
    if (kings[s] == 0) return POS_NO_KING;
    if (kings[s] > 1) return POS_KINGS;
  }
  for (int s = WHITE; s <= BLACK; s++) {
    *fault_side = s;
    if (men[s] > MAX_MEN_PER_SIDE) return POS_TOO_MANY_MEN;
  }
  for (int s = WHITE; s <= BLACK; s++) {
    *fault_side = s;
    if ((checks & POSCHECK_PAWN_COUNT) && pawns[s] > MAX_PAWNS_PER_SIDE) return POS_TOO_MANY_PAWNS;
  }
  if (side != WHITE && side != BLACK) return POS_BAD_SIDE;
  *fault_side = side ^ 1;
  // Reached only with exactly one king a side, so king_sq[side ^ 1] is a real square here.
  if ((checks & POSCHECK_CHECK) && SquareAttackedOn(board, king_sq[side ^ 1], side)) return POS_OPPONENT_IN_CHECK;
  if ((checks & POSCHECK_EP) && ep >= 0 && !EpSquareSound(board, ep, side)) return POS_BAD_EP;
  return POS_OK;
}

const char* CheckPositionText(const char* fen) {
  tFENPOSITION pos;
  switch (ReadFen(fen, &pos)) {
    case FEN_OK: break;
    case FEN_RANK_SHORT: return "a rank without eight squares";
    case FEN_TOO_MANY_RANKS: return "more than eight ranks";
    case FEN_RANK_LONG: return "a rank with more than eight squares";
    case FEN_BAD_CHARACTER: return "an unknown character in the board";
    case FEN_BAD_SIDE: return "no side to move";
    case FEN_BAD_CASTLING: return "a bad castling field";
    case FEN_BAD_EP: return "a bad en-passant field";
    // Covers the remaining ReadFen codes, among them FEN_NOT_EIGHT_RANKS and FEN_EMPTY.
    default: return "a board without eight ranks of eight squares";
  }
  switch (CheckPosition(pos.board, pos.side, pos.ep, POSCHECK_ALL, nullptr)) {
    case POS_OK: return nullptr;
    case POS_PAWN_ON_EDGE: return "a pawn on the first or last rank";
    case POS_NO_KING:
    case POS_KINGS: return "not exactly one king a side";
    case POS_TOO_MANY_MEN: return "more than sixteen men a side";
    case POS_TOO_MANY_PAWNS: return "more than eight pawns a side";
    case POS_OPPONENT_IN_CHECK: return "the side not to move is in check";
    case POS_BAD_EP: return "an en-passant square that no double step has made";
    default: return "an unknown character in the board";
  }
}
