// The chess words every part of the system shares: sides, piece types, the
// piece word (type | colour bit | kind bit), castling rights, squares of the
// 0x88 board and move words (from << 8 | to, promotion marks in the to-byte
// and bit 0x0800).
#pragma once

// Sides and piece types.
enum { WHITE = 0, BLACK = 1 };
enum { EMPTY = 0, PAWN = 1, KNIGHT = 2, BISHOP = 3, ROOK = 4, QUEEN = 5, KING = 6 };
// Colour and kind bits of a piece word.
enum {
  WHITE_BIT = 0x10,
  BLACK_BIT = 0x20,
  PAWN_BIT = 0x100,
  KNIGHT_BIT = 0x200,
  BISHOP_BIT = 0x400,
  ROOK_BIT = 0x800,
  QUEEN_BIT = 0x1000,
  KING_BIT = 0x2000,
  SLIDER_BITS = 0x1C00,
};
enum {
  WPAWN = 0x111, WKNIGHT = 0x212, WBISHOP = 0x413, WROOK = 0x814, WQUEEN = 0x1015, WKING = 0x2016,
  BPAWN = 0x121, BKNIGHT = 0x222, BBISHOP = 0x423, BROOK = 0x824, BQUEEN = 0x1025, BKING = 0x2026,
};
// Castling rights (ParamBlock::castling, tGAME::castling, the history's
// castle_lost).
enum { CASTLE_WK = 1, CASTLE_WQ = 2, CASTLE_BK = 4, CASTLE_BQ = 8, CASTLE_ALL = 15 };
// Home squares of the kings and rooks.
enum { SQ_A1 = 0x00, SQ_E1 = 0x04, SQ_H1 = 0x07, SQ_A8 = 0x70, SQ_E8 = 0x74, SQ_H8 = 0x77 };

inline constexpr int color_bit[2] = {WHITE_BIT, BLACK_BIT};
inline constexpr int piece_bit[7] = {0, PAWN_BIT, KNIGHT_BIT, BISHOP_BIT, ROOK_BIT, QUEEN_BIT, KING_BIT};

inline int PieceType(int word) { return word & 7; }
inline int PieceSide(int word) { return ((word & 0x10) >> 4) ^ 1; }
inline constexpr int MakePiece(int type, int side) { return type | color_bit[side] | piece_bit[type]; }
inline int OnBoard(int sq) { return (sq & 0x88) == 0; }
inline int FileOf(int sq) { return sq & 7; }
inline int RankOf(int sq) { return sq >> 4; }

// Move words: from << 8 | to; promotion marks in the to-byte and bit 0x0800.
constexpr unsigned MOVE_QUEEN_PROMO = 0x0800;
constexpr unsigned MOVE_KNIGHT_PROMO = 0x08;
constexpr unsigned MOVE_BISHOP_PROMO = 0x80;
constexpr unsigned MOVE_ROOK_PROMO = 0x88;
constexpr unsigned MOVE_PROMO_BITS = 0x8888;
inline int MoveFrom(unsigned m) { return (m & 0x7700) >> 8; }
inline int MoveTo(unsigned m) { return m & 0x77; }

// The piece type a move word promotes to, EMPTY for none.
inline int PromotionType(unsigned m) {
  if (m & MOVE_QUEEN_PROMO) return QUEEN;
  switch (m & MOVE_ROOK_PROMO) {
    case MOVE_KNIGHT_PROMO: return KNIGHT;
    case MOVE_BISHOP_PROMO: return BISHOP;
    case MOVE_ROOK_PROMO: return ROOK;
    default: return EMPTY;
  }
}

// Forms of the coordinate move text.
enum {
  COORD_PLAIN = 0,  // squares only: e7e8
  COORD_UPPER = 1,  // promotion letter in upper case: e7e8Q (the quick-save file)
  COORD_LOWER = 2,  // promotion letter in lower case: e7e8q (the xboard protocol)
};
constexpr int COORD_TEXT_SIZE = 6;  // room a coordinate move text needs (5 for COORD_PLAIN)

// Writes the coordinate text of a move word into out and returns out.
char* MoveCoordText(unsigned move, char* out, int form);
