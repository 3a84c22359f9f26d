// Internal header of the game library (engine/cl_*.cpp): the small board
// helpers, step tables and limits its files share. Not for other modules.
#pragma once
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/chesslib.h"
#include "engine/position.h"

// ---- Constants ----

// The four diagonal, then the four orthogonal 0x88 steps.
inline constexpr int Dir[8] = {15, -15, 17, -17, 1, -1, 16, -16};
inline constexpr int KNIGHT_STEPS[8] = {14, -14, 18, -18, 31, -31, 33, -33};
inline constexpr int KING_STEPS[8] = {15, -15, 17, -17, 1, -1, 16, -16};

// Piece types of the first rank of the start position, files a to h.
inline constexpr int START_RANK[8] = {ROOK, KNIGHT, BISHOP, QUEEN, KING, BISHOP, KNIGHT, ROOK};

inline constexpr char DEFAULT_DGSTR[] = "--PPNNBBRRQQKKppnnbbrrqqkk$$$$$$$$*  ";
static_assert(sizeof(DEFAULT_DGSTR) == 38, "37 diagram characters");

constexpr int MAX_MOVE_TEXT = 50;                  // kept characters of a parsed move text
constexpr int MAX_PV_MOVES = 39;
constexpr int PV_LINE_LIMIT = 240;
constexpr int EPD_BUFFER = 260;


// ---- Small helpers ----

inline int TypeOf(int piece) { return piece & 7; }
inline int SideOf(int piece) { return (piece & 0x20) ? BLACK : WHITE; }
inline int FromSq(unsigned move) { return (move >> 8) & 0x77; }
inline int ToSq(unsigned move) { return move & 0x77; }
inline bool IsSide(int piece, int side) { return (piece & color_bit[side]) != 0; }
inline int PieceAt(int sq) { return OnBoard(sq) ? Game->board[sq] : 0; }
// Low byte of a piece word: type and colour.
inline bool Is(int piece, int type, int side) {
  return (piece & 0x37) == (type | color_bit[side]);
}

inline int& KingSquare(int side) { return side == WHITE ? wksq : bksq; }

// The pawn that an en-passant capture to `to` by `side` removes, or -1 when
// `to` is not the en-passant square with an enemy pawn beside it.
inline int EpVictimSquare(int to, int side) {
  if (to != Game->ep_square || Game->board[to] != 0) return -1;
  const int victim = to + (side == WHITE ? -16 : 16);
  return Is(PieceAt(victim), PAWN, side ^ 1) ? victim : -1;
}

// A king's move of two files on board b takes its rook to the square the
// king passed, or with back the rook returns to its corner; any other move
// leaves b alone.
inline void MoveCastlingRook(uint16_t* b, int type, int from, int to, bool back = false) {
  if (type != KING || (to - from != 2 && from - to != 2)) return;
  const int corner = to > from ? from + 3 : from - 4;
  const int passed = to > from ? from + 1 : from - 1;
  const int src = back ? passed : corner, dst = back ? corner : passed;
  b[dst] = b[src];
  b[src] = 0;
}

inline void CountCastling(int sq, int delta) {
  switch (sq) {
    case SQ_E1: wkc += delta; wqc += delta; break;
    case SQ_H1: wkc += delta; break;
    case SQ_A1: wqc += delta; break;
    case SQ_E8: bkc += delta; bqc += delta; break;
    case SQ_H8: bkc += delta; break;
    case SQ_A8: bqc += delta; break;
    default: break;
  }
}

inline void RebuildCastling() {
  Game->castling = static_cast<uint16_t>((wkc == 0 ? CASTLE_WK : 0) | (wqc == 0 ? CASTLE_WQ : 0) |
                                         (bkc == 0 ? CASTLE_BK : 0) | (bqc == 0 ? CASTLE_BQ : 0));
}

inline void ReleaseComment(int i) {
  std::free(Game->comments[i]);
  Game->comments[i] = nullptr;
}

inline void CopyText(char* dst, size_t size, const char* src) {
  std::strncpy(dst, src, size - 1);
  dst[size - 1] = 0;
}


// Castling of `side` to the short (or long) side from its home square: the
// right is held, the squares between king and rook are empty and the king
// neither stands in check nor passes or lands on an attacked square.
bool CastlingAllowed(int side, bool short_side);
// Forgets the token reader's text (NextWord).
void ResetWordReader();
// The token reader's rule without its state: the next token of the text at
// p into token; returns the place after it, or null at the end of the text.
const char* NextToken(const char* p, std::string& token);
