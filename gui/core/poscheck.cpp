#include "gui/core/poscheck.h"

#include <cstring>
#include <string>

// Most men of one side.
constexpr int MEN_MAX = 16;

static bool IsWhite(char c) { return c >= 'A' && c <= 'Z'; }

// The man of the side ('w' or 'b') of a type letter ("PNBRQK").
static char Man(char type, int side) {
  return side == 'w' ? type : static_cast<char>(type - 'A' + 'a');
}

static bool OnBoard(int file, int rank) { return file >= 0 && file < 8 && rank >= 0 && rank < 8; }

// True when a man of side `by` attacks the square (file, rank).
static bool Attacked(const char b[64], int file, int rank, int by) {
  // Pawns of side `by` attack from the rank behind, seen from `by`.
  int pawn_rank = by == 'w' ? rank - 1 : rank + 1;
  for (int df : {-1, 1})
    if (OnBoard(file + df, pawn_rank) && b[pawn_rank * 8 + file + df] == Man('P', by)) return true;
  static const int KNIGHT[8][2] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
  for (const auto& d : KNIGHT)
    if (OnBoard(file + d[0], rank + d[1]) && b[(rank + d[1]) * 8 + file + d[0]] == Man('N', by))
      return true;
  static const int DIRS[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
  for (int i = 0; i < 8; i++) {
    const bool straight = i < 4;
    for (int step = 1;; step++) {
      int f = file + DIRS[i][0] * step, r = rank + DIRS[i][1] * step;
      if (!OnBoard(f, r)) break;
      char c = b[r * 8 + f];
      if (c == ' ') continue;
      if (c == Man('Q', by) || c == Man(straight ? 'R' : 'B', by) ||
          (step == 1 && c == Man('K', by)))
        return true;
      break;
    }
  }
  return false;
}

bool UI_CheckBoard(const char b[64], int side, std::string* reason) {
  int kings[2] = {0, 0}, men[2] = {0, 0}, king_square[2] = {-1, -1};
  for (int sq = 0; sq < 64; sq++) {
    char c = b[sq];
    if (c == ' ') continue;
    int s = IsWhite(c) ? 0 : 1;
    men[s]++;
    if (c == 'K' || c == 'k') {
      kings[s]++;
      king_square[s] = sq;
    }
    if ((c == 'P' || c == 'p') && (sq < 8 || sq >= 56)) {
      *reason = "A pawn stands on the first or the last rank.";
      return false;
    }
  }
  if (kings[0] != 1 || kings[1] != 1) {
    *reason = "Each side needs exactly one king.";
    return false;
  }
  if (men[0] > MEN_MAX || men[1] > MEN_MAX) {
    *reason = "A side has more than 16 men.";
    return false;
  }
  // The side that has just moved cannot have left its king in check.
  int waiting = side == 'w' ? 1 : 0;
  int ks = king_square[waiting];
  if (Attacked(b, ks % 8, ks / 8, side)) {
    *reason = side == 'w' ? "Black is in check, but White is to move."
                          : "White is in check, but Black is to move.";
    return false;
  }
  return true;
}

// The next blank-separated field of text from *pos on ("" at the end).
static std::string NextField(const std::string& text, size_t* pos) {
  size_t b = text.find_first_not_of(' ', *pos);
  if (b == std::string::npos) {
    *pos = text.size();
    return std::string();
  }
  size_t e = text.find(' ', b);
  if (e == std::string::npos) e = text.size();
  *pos = e;
  return text.substr(b, e - b);
}

bool UI_CheckFen(const std::string& fen, std::string* reason) {
  size_t pos = 0;
  const std::string field = NextField(fen, &pos);
  char board[64];
  std::memset(board, ' ', sizeof board);
  int rank = 7, file = 0;
  bool ok = !field.empty();
  for (size_t i = 0; ok && i < field.size(); i++) {
    char c = field[i];
    if (c == '/') {
      ok = file == 8 && rank > 0;
      rank--;
      file = 0;
    } else if (c >= '1' && c <= '8') {
      file += c - '0';
      ok = file <= 8;
    } else if (c != 0 && std::strchr("PNBRQKpnbrqk", c)) {
      ok = file < 8;
      if (ok) board[rank * 8 + file++] = c;
    } else {
      ok = false;
    }
  }
  if (!ok || rank != 0 || file != 8) {
    *reason = "The board field is not eight ranks of eight squares.";
    return false;
  }
  const std::string side = NextField(fen, &pos);
  if (side != "w" && side != "b") {
    *reason = "The side to move is not \"w\" or \"b\".";
    return false;
  }
  const std::string castling = NextField(fen, &pos);
  if (!castling.empty() && castling != "-") {
    for (size_t i = 0; i < castling.size(); i++) {
      if (castling[i] == 0 || !std::strchr("KQkq", castling[i]) || castling.find(castling[i]) != i) {
        *reason = "The castling field is not \"-\" or letters of \"KQkq\".";
        return false;
      }
    }
  }
  const std::string ep = NextField(fen, &pos);
  if (!ep.empty() && ep != "-" &&
      !(ep.size() == 2 && ep[0] >= 'a' && ep[0] <= 'h' && (ep[1] == (side == "w" ? '6' : '3')))) {
    *reason = "The en-passant field is not \"-\" or a square behind a pawn that has just moved.";
    return false;
  }
  return UI_CheckBoard(board, side[0], reason);
}
