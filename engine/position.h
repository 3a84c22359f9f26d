// Positions given as text or as a board of piece words: the FEN reader, the
// position checker that every program applies to positions from outside,
// and the board questions both need (is a square attacked, is an en-passant
// square real, which castling rights can hold). They work on any 0x88 array
// of piece words, so the engine board, the game record and a position still
// being read are checked alike.
#pragma once
#include <cstdint>

#include "engine/chess.h"

// 1 when a man of by_side attacks square on board b (128 piece words).
template <class Word>
int SquareAttackedOn(const Word* b, int square, int by_side) {
  auto is = [&](int sq, int type) {
    return OnBoard(sq) && (b[sq] & 0x37) == (type | color_bit[by_side]);
  };
  // A white pawn attacks upward, a black pawn downward.
  const int back = by_side == WHITE ? -16 : 16;
  if (is(square + back - 1, PAWN) || is(square + back + 1, PAWN)) return 1;
  static constexpr int knight[8] = {14, -14, 18, -18, 31, -31, 33, -33};
  for (int d : knight)
    if (is(square + d, KNIGHT)) return 1;
  // The four diagonal, then the four orthogonal steps.
  static constexpr int step[8] = {15, -15, 17, -17, 1, -1, 16, -16};
  for (int i = 0; i < 8; i++) {
    if (is(square + step[i], KING)) return 1;
    const int slider = i < 4 ? BISHOP : ROOK;
    for (int sq = square + step[i]; OnBoard(sq); sq += step[i]) {
      if (!b[sq]) continue;
      if (is(sq, slider) || is(sq, QUEEN)) return 1;
      break;
    }
  }
  return 0;
}

// True when ep is a square that a pawn of the side not to move has just
// passed with a double step: on the third (sixth) rank, empty, the pawn in
// front of it and its start square empty again.
template <class Word>
bool EpSquareSound(const Word* b, int ep, int side_to_move) {
  if (ep < 0 || ep > 0x77 || !OnBoard(ep)) return false;
  const int mover = side_to_move ^ 1;
  const int ahead = mover == WHITE ? 16 : -16;
  return RankOf(ep) == (mover == WHITE ? 2 : 5) && !b[ep] && !b[ep - ahead] &&
         (b[ep + ahead] & 0x37) == (PAWN | color_bit[mover]);
}

// The rights of `rights` whose king and rook stand on their home squares.
template <class Word>
int SoundCastling(const Word* b, int rights) {
  const bool wk = (b[SQ_E1] & 0x37) == (KING | color_bit[WHITE]);
  const bool bk = (b[SQ_E8] & 0x37) == (KING | color_bit[BLACK]);
  auto rook = [&](int sq, int side) { return (b[sq] & 0x37) == (ROOK | color_bit[side]); };
  if (!wk || !rook(SQ_H1, WHITE)) rights &= ~CASTLE_WK;
  if (!wk || !rook(SQ_A1, WHITE)) rights &= ~CASTLE_WQ;
  if (!bk || !rook(SQ_H8, BLACK)) rights &= ~CASTLE_BK;
  if (!bk || !rook(SQ_A8, BLACK)) rights &= ~CASTLE_BQ;
  return rights & CASTLE_ALL;
}

// ---- The FEN reader ----

// What the reader found wrong with the text.
enum {
  FEN_OK = 0,
  FEN_EMPTY,            // no field at all
  FEN_RANK_SHORT,       // a "/" after a rank of fewer than eight squares
  FEN_TOO_MANY_RANKS,   // a ninth rank
  FEN_RANK_LONG,        // a rank of more than eight squares
  FEN_BAD_CHARACTER,    // a character that is no piece, digit 1-8 or "/"
  FEN_NOT_EIGHT_RANKS,  // the board ends before eight ranks of eight squares
  FEN_BAD_SIDE,         // the side field is not "w" or "b"
  FEN_BAD_CASTLING,     // the castling field is not "-" or letters of KQkq
  FEN_BAD_EP,           // the en-passant field is not "-" or a square
};

// A position as FEN text gives it. Fields the text leaves out keep the
// defaults: white to move, every castling right, no en-passant square.
struct tFENPOSITION {
  uint16_t board[128];   // piece words, a8 = 0x70
  int side;              // side to move
  int castling;          // CASTLE_* rights as written (not yet checked against the board)
  int ep;                // en-passant square as written, -1 none
  int fields;            // fields read, 1 to 4
  bool castling_repeat;  // a castling letter stands twice
  int bad_rank;          // rank (1-8) of a board fault
  char bad_char;         // the character of FEN_BAD_CHARACTER
  const char* rest;      // the text after the fourth field (counters, EPD operations)
};

// Reads the placement, side, castling and en-passant fields of text;
// blanks, tabs and line ends separate fields. FEN_OK, or the first fault.
int ReadFen(const char* text, tFENPOSITION* pos);

// ---- The position checker ----

// Faults of a position, in the order the checker looks for them.
enum {
  POS_OK = 0,
  POS_BAD_PIECE,          // a word that is no piece
  POS_PAWN_ON_EDGE,       // a pawn on the first or last rank
  POS_NO_KING,            // a side without a king
  POS_KINGS,              // a side with more than one king
  POS_TOO_MANY_MEN,       // more than 16 men a side
  POS_TOO_MANY_PAWNS,     // more than 8 pawns a side (with POSCHECK_PAWN_COUNT)
  POS_BAD_SIDE,           // side to move neither white nor black
  POS_OPPONENT_IN_CHECK,  // the side not to move stands in check (with POSCHECK_CHECK)
  POS_BAD_EP,             // an en-passant square no double step made (with POSCHECK_EP)
};
// Optional parts of the check; the piece, king and men counts always hold.
enum {
  POSCHECK_PAWN_COUNT = 1,
  POSCHECK_CHECK = 2,
  POSCHECK_EP = 4,
  POSCHECK_ALL = 7,
};

// Checks a board of piece words (only its on-board squares are read) with
// side to move and en-passant square (-1 none) for a position a game can be
// played from. POS_OK, or the first fault; *fault_side (may be null) names
// the side a count fault belongs to.
int CheckPosition(const uint16_t* board, int side, int ep, int checks, int* fault_side);

// The full check of FEN text that the programs apply to a position from
// outside: the text is read, then checked with every part. Null when it is
// sound, else the reason ("a pawn on the first or last rank", ...).
const char* CheckPositionText(const char* fen);
