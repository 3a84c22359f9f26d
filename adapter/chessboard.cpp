/*
 * Implements the chess model: 0x88 squares, FEN in and out, coordinate move texts, and a game
 * record holding a start position and its moves. PlayMove leaves legality checks and move making
 * to MoveGenerator. GameRecord replays its moves through PlayMove with checking on, so moves the
 * generator refuses are passed over. ParseCoordMove only derives the squares, the promotion and
 * the flags from the board, and does not test legality.
 */
#include "adapter/chessboard.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "adapter/movegen.h"

namespace tolvex {

// Holds no move counters; SetFen does not read them, and GetFen and StartFen add their own.
const char *const kStartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";

// FEN letters by piece code.
static const char kFenLetters[] = " PNBRQKpnbrqk";

// 'P' is not listed, so a pawn letter gives 0 like any other unknown letter.
int PieceTypeOfLetter(char letter) {
  switch (letter) {
    case 'N': return 2;
    case 'B': return 3;
    case 'R': return 4;
    case 'Q': return 5;
    case 'K': return 6;
    default: return 0;
  }
}

// Equality compares from, to and promotion only, so flags and captured pieces do not matter here.
int MoveList::Find(const ChessMove &move) const {
  for (int i = 0; i < count; i++)
    if (moves[i] == move) return i;
  return count;
}

int BasicBoard::Compare(const BasicBoard &other) const {
  if (memcmp(squares, other.squares, sizeof squares) != 0) return 1;
  if (castling != other.castling) return 2;
  if (ep_square != other.ep_square) return 3;
  if (side != other.side) return 4;
  return 0;
}

// The half-move clock is copied as well, although Compare ignores it.
void BasicBoard::CopyFrom(const BasicBoard &other) {
  memcpy(squares, other.squares, sizeof squares);
  castling = other.castling;
  ep_square = other.ep_square;
  side = other.side;
  halfmove_clock = other.halfmove_clock;
}

void BasicBoard::Clear() {
  memset(squares, 0, sizeof squares);
  castling = 0;
  ep_square = kNoSquare;
  side = 0;
  halfmove_clock = 0;
}

// Squares with the 0x88 bit set are ignored, so a bad square number never writes outside the 128
// entries.
void BasicBoard::SetSquare(int square, int piece) {
  if (OnBoard(square)) squares[square] = piece;
}

// The search starts past the blank at index 0, so ' ' maps to nothing. A NUL byte is excluded
// because strchr would find the terminator. 'n' is found at index 8, which is BKNIGHT.
static int PieceOfFenLetter(char c) {
  const char *p = strchr(kFenLetters + 1, c);
  return (c && p) ? static_cast<int>(p - kFenLetters) : 0;
}

void ChessBoard::SetFen(const char *text) {
  char buf[256];
  // Text longer than 255 bytes is cut off before reading.
  strncpy(buf, text ? text : "", sizeof buf - 1);
  buf[sizeof buf - 1] = 0;
  Clear();
  const char *p = buf;
  while (*p && static_cast<unsigned char>(*p) <= ' ') p++;
  if (!*p) return;

  // Placement, from a8 on.
  int rank = 7, file = 0;
  // A '.' is one empty square, and a run may have two digits. Characters that are not recognised
  // are skipped.
  while (*p && static_cast<unsigned char>(*p) > ' ' && rank >= 0) {
    char c = *p++;
    if (int piece = PieceOfFenLetter(c)) {
      SetSquare(rank * 16 + file, piece);
      file++;
    } else if (c == '.') {
      file++;
    } else if (isdigit(static_cast<unsigned char>(c))) {
      int n = c - '0';
      if (isdigit(static_cast<unsigned char>(*p))) n = n * 10 + (*p++ - '0');
      file += n;
    } else if (c == '/') {
      // A '/' only starts a new rank when the current one is partly filled, because a full rank
      // has already wrapped below. After "8", file becomes 8, the loop wraps to the next rank with
      // file 0, and the '/' then changes nothing.
      if (file != 0) {
        rank--;
        file = 0;
      }
    }
    while (file > 7) {
      file -= 8;
      rank--;
    }
  }

  while (*p == ' ') p++;
  if (!*p) return;
  // Any letter other than 'b' or 'B' means White to move.
  side = tolower(static_cast<unsigned char>(*p)) == 'b' ? 1 : 0;
  p++;

  while (*p == ' ') p++;
  // Letters other than KQkq, such as '-', add no rights.
  while (*p && *p != ' ') {
    switch (*p++) {
      case 'K': castling |= WHITE_SHORT; break;
      case 'Q': castling |= WHITE_LONG; break;
      case 'k': castling |= BLACK_SHORT; break;
      case 'q': castling |= BLACK_LONG; break;
      default: break;
    }
  }

  while (*p == ' ') p++;
  if (!*p) return;
  // A file letter outside a-h counts as file a. "-" sets nothing, because its second character is
  // not a rank digit. "e3" gives (3 - 1) * 16 + 4 = 0x24.
  int ep_file = (p[0] >= 'a' && p[0] <= 'h') ? p[0] - 'a' : 0;
  if (p[1] >= '2' && p[1] <= '8') ep_square = (p[1] - '1') * 16 + ep_file;
}

char *ChessBoard::GetFen(char *out) const {
  char *o = out;
  for (int rank = 7; rank >= 0; rank--) {
    int run = 0;
    for (int file = 0; file < 8; file++) {
      int piece = squares[rank * 16 + file];
      // Any code outside 1..12 is written as part of an empty run.
      if (piece < 1 || piece > 12) {
        run++;
        continue;
      }
      if (run) *o++ = static_cast<char>('0' + run);
      run = 0;
      *o++ = kFenLetters[piece];
    }
    if (run) *o++ = static_cast<char>('0' + run);
    if (rank > 0) *o++ = '/';
  }
  *o++ = ' ';
  *o++ = side ? 'b' : 'w';
  *o++ = ' ';
  if (castling & WHITE_SHORT) *o++ = 'K';
  if (castling & WHITE_LONG) *o++ = 'Q';
  if (castling & BLACK_SHORT) *o++ = 'k';
  if (castling & BLACK_LONG) *o++ = 'q';
  if (!(castling & 15)) *o++ = '-';
  *o++ = ' ';
  if (OnBoard(ep_square)) {
    *o++ = static_cast<char>('a' + (ep_square & 7));
    *o++ = static_cast<char>('1' + (ep_square >> 4));
  } else {
    *o++ = '-';
  }
  strcpy(o, " 0 1");
  return out;
}

bool ChessBoard::PlayMove(const ChessMove &move, bool check) {
  MoveGenerator gen;
  // An empty move would take its piece off the board: it is never made.
  if (move.IsEmpty()) return false;
  if (check && !gen.IsLegal(*this, move)) return false;
  ChessMove m = move;
  // DoMove takes a non-const move, so it gets the copy and the caller's move is left as it was.
  gen.DoMove(*this, m);
  return true;
}

void GameRecord::Clear() {
  start.Clear();
  for (ChessMove &m : moves) m.Clear();
  start_move_number = 1;
}

char *GameRecord::StartFen(char *out) const {
  start.GetFen(out);
  // GetFen ends with the counters " 0 1": they are replaced by the record's.
  size_t len = strlen(out);
  // The last 4 characters of out are GetFen's " 0 1"; they are overwritten with the start's clock
  // and start_move_number.
  snprintf(out + len - 4, 28, " %d %d", static_cast<int>(start.halfmove_clock), static_cast<int>(start_move_number));
  return out;
}

// The first empty entry ends the record, so every entry after it is ignored.
int GameRecord::CountMoves() const {
  for (int i = 0; i < kMaxMoves; i++)
    if (moves[i].IsEmpty()) return i;
  return kMaxMoves;
}

void GameRecord::ReplayOnto(ChessBoard &board) const {
  board.CopyFrom(start);
  for (int i = 0; i < kMaxMoves && !moves[i].IsEmpty(); i++) board.PlayMove(moves[i], true);
}

bool GameRecord::Append(const ChessMove &move) {
  int n = CountMoves();
  // An empty move is refused because it would mark the end of the record and hide the moves after
  // it.
  if (n >= kMaxMoves || move.IsEmpty()) return false;
  moves[n] = move;
  return true;
}

// The & 7 masks keep each character within a-h and 1-8. From 0x14 to 0x34 gives "e2e4".
char *MoveToCoord(const ChessMove &move, char *out) {
  char *o = out;
  *o++ = static_cast<char>('a' + (move.from & 7));
  *o++ = static_cast<char>('1' + ((move.from >> 4) & 7));
  *o++ = static_cast<char>('a' + (move.to & 7));
  *o++ = static_cast<char>('1' + ((move.to >> 4) & 7));
  if (move.promotion) {
    char c = static_cast<char>(tolower(static_cast<unsigned char>(ChessBoard::PieceLetter(move.promotion))));
    // A promotion piece whose letter is a blank adds no character.
    if (c != ' ') *o++ = c;
  }
  *o = 0;
  return out;
}

bool ParseCoordMove(const BasicBoard &board, ChessMove &move, const char *text) {
  move.Clear();
  if (!text || !ChessBoard::IsFileLetter(text[0]) || !ChessBoard::IsRankDigit(text[1]) ||
      !ChessBoard::IsFileLetter(text[2]) || !ChessBoard::IsRankDigit(text[3]))
    return false;
  int from = (text[1] - '1') * 16 + (text[0] - 'a');
  int to = (text[3] - '1') * 16 + (text[2] - 'a');
  int piece = board.squares[from];
  if (piece == EMPTY) return false;
  move.from = from;
  move.to = to;
  if (text[4]) {
    int type = PieceTypeOfLetter(static_cast<char>(toupper(static_cast<unsigned char>(text[4]))));
    move.promotion = type ? MakePiece(type, board.side) : 0;
    move.flags |= MF_PROMOTION;
  }
  move.captured = board.squares[to];
  if (move.captured != EMPTY) move.flags |= MF_CAPTURE;
  int type = PieceType(piece);
  int file_step = (to & 7) - (from & 7);
  int rank_step = (to >> 4) - (from >> 4);
  // A king moving more than one file, such as e1g1 (file step 2), is marked as castling.
  if (type == 6 && (file_step > 1 || file_step < -1)) move.flags |= MF_CASTLING;
  if (type == 1) {
    move.flags |= MF_PAWN;
    if (rank_step > 1 || rank_step < -1) move.flags |= MF_DOUBLE;
    // A pawn that changes file onto an empty square can only be capturing en passant.
    if (file_step != 0 && board.squares[to] == EMPTY) move.flags |= MF_CAPTURE | MF_ENPASSANT;
  }
  return true;
}

}  // namespace tolvex
