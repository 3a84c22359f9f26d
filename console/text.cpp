/*
 * Turns console text into values and values into text. It splits command lines into words, trims
 * line ends and parses clamped numbers. It writes moves, node counts and wrapped variations, and
 * judges whether a word has the shape of a move. CheckPositionText reads a FEN board into an 8x8
 * array, checks the side, castling and en-passant fields, then counts men and uses Attacks to test
 * check. It returns null for an acceptable position, or else a phrase naming the first problem
 * found.
 */
#include "console/text.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/mvgen.h"

static bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Every slot is emptied first, so slots past the last word read as empty strings. A word longer
// than WORD_CHARS keeps its first WORD_CHARS characters and the rest is skipped. Words past
// MAX_WORDS are ignored.
void SplitWords(const char* line, CommandWords& words) {
  for (auto& w : words.w) w[0] = '\0';
  int n = 0;
  const char* p = line;
  while (*p && n < MAX_WORDS) {
    while (IsBlank(*p)) ++p;
    if (!*p) break;
    int len = 0;
    while (*p && !IsBlank(*p)) {
      if (len < WORD_CHARS) words.w[n][len++] = *p;
      ++p;
    }
    words.w[n][len] = '\0';
    ++n;
  }
}

// Removes any run of trailing CR and LF, so "go\r\n" becomes "go".
void TrimLineEnd(char* line) {
  size_t n = strlen(line);
  while (n > 0 && (line[n - 1] == '\n' || line[n - 1] == '\r')) line[--n] = '\0';
}

// Reads an optional sign and the leading digits, ignores what follows and clamps to lo..hi. With
// lo 1, "abc" gives 1 and "-5" gives 1, while "12x" gives 12.
long long ParseInteger(const char* text, long long lo, long long hi) {
  const char* p = text;
  while (IsBlank(*p)) ++p;
  bool neg = false;
  if (*p == '+' || *p == '-') neg = (*p++ == '-');
  long long v = 0;
  bool big = false;
  while (isdigit(static_cast<unsigned char>(*p))) {
    // Past 2^60/10 another digit could overflow, so the number is marked too big and saturates to
    // lo when negative and to hi otherwise.
    if (v > (1LL << 60) / 10) big = true;
    else v = v * 10 + (*p - '0');
    ++p;
  }
  if (big) return neg ? lo : hi;
  if (neg) v = -v;
  if (v < lo) return lo;
  if (v > hi) return hi;
  return v;
}

// Reads like ParseInteger but takes a fraction: "2.5" adds 2, then 5 times 0.1. The magnitude is
// capped at limit before the sign is applied, so "-7" with limit 3 gives -3.
double ParseDecimal(const char* text, double limit) {
  const char* p = text;
  while (IsBlank(*p)) ++p;
  bool neg = false;
  if (*p == '+' || *p == '-') neg = (*p++ == '-');
  double v = 0;
  while (isdigit(static_cast<unsigned char>(*p))) {
    if (v < 1e300) v = v * 10 + (*p - '0');
    ++p;
  }
  if (*p == '.') {
    ++p;
    double scale = 0.1;
    while (isdigit(static_cast<unsigned char>(*p))) {
      v += (*p - '0') * scale;
      scale /= 10;
      ++p;
    }
  }
  if (v > limit) v = limit;
  return neg ? -v : v;
}

// "5:30" gives 5 + 30/60 = 5.5, because the first parse stops at the colon.
double ParseLevelBase(const char* text) {
  const char* colon = strchr(text, ':');
  if (!colon) return ParseDecimal(text, 1e9);
  return ParseDecimal(text, 1e9) + ParseDecimal(colon + 1, 1e9) / 60.0;
}

// The queen bit is tested first. A move with no promotion bits gives 0, which ends the coordinate
// text after four characters.
static char PromotionLetter(unsigned move) {
  if (move & MOVE_QUEEN_PROMO) return 'Q';
  switch (move & (MOVE_KNIGHT_PROMO | MOVE_BISHOP_PROMO)) {
    case MOVE_KNIGHT_PROMO: return 'N';
    case MOVE_BISHOP_PROMO: return 'B';
    case MOVE_ROOK_PROMO: return 'R';
    default: return 0;
  }
}

// Squares keep the file in the low three bits and the rank from bit 4 up, so square 0x34 gives
// file 4 ('e') and rank 3 ('4'), "e4". out needs room for six characters.
void MoveCoordText(unsigned move, char* out) {
  unsigned from = static_cast<unsigned>(MoveFrom(move));
  unsigned to = static_cast<unsigned>(MoveTo(move));
  out[0] = static_cast<char>('a' + (from & 7));
  out[1] = static_cast<char>('1' + (from >> 4));
  out[2] = static_cast<char>('a' + (to & 7));
  out[3] = static_cast<char>('1' + (to >> 4));
  out[4] = PromotionLetter(move);
  out[5] = '\0';
}

// Writes the same text with a lower-case promotion letter, as in "e7e8q".
void MoveXboardText(unsigned move, char* out) {
  MoveCoordText(move, out);
  if (out[4]) out[4] = static_cast<char>(tolower(static_cast<unsigned char>(out[4])));
}

// Writes a five-wide number with a unit: 12345 nodes give "   12K" and 1234567 give " 1.23M".
void NodeCountText(int64_t nodes, char* out, size_t size) {
  double n = static_cast<double>(nodes);
  if (nodes < 1000000)
    snprintf(out, size, "%5.0fK", n / 1000.0);
  else if (nodes < 10000000)
    snprintf(out, size, "%5.2fM", n / 1000000.0);
  else if (nodes < 1000000000)
    snprintf(out, size, "%5.1fM", n / 1000000.0);
  else
    snprintf(out, size, "%5.1fB", n / 1000000000.0);
}

// A blank at or after column WRAP_COLUMN becomes a line end plus WRAP_INDENT blanks. Text that
// does not fit in size is cut, and out is NUL-terminated whenever size is non-zero.
void WrapVariation(const char* text, char* out, size_t size) {
  if (size == 0) return;
  size_t o = 0;
  int col = 0;
  for (const char* p = text; *p; ++p) {
    // col characters stand before this one on its line: it is the
    // (col + 1)-th.
    if (*p == ' ' && col + 1 >= WRAP_COLUMN) {
      // A line end and the indent must fit whole, else the text is cut here.
      if (o + 1 + WRAP_INDENT >= size) break;
      out[o++] = '\n';
      for (int i = 0; i < WRAP_INDENT; ++i) out[o++] = ' ';
      col = 0;
      continue;
    }
    if (o + 1 >= size) break;
    out[o++] = *p;
    ++col;
  }
  out[o] = '\0';
}

// Checks only the shape of the text, not legality. Trace "e8=Q": the "=" is dropped, giving "e8Q";
// the trailing Q is taken as the promotion, "e8" as the target, and nothing precedes it, so the
// result is true.
bool LooksLikeMove(const char* text) {
  char t[WORD_CHARS + 1];
  size_t n = 0;
  // Decorations that move texts may carry.
  for (const char* p = text; *p && n < WORD_CHARS; ++p)
    if (!strchr("x:-=+#!?", *p)) t[n++] = *p;
  t[n] = '\0';
  if (n == 0) return false;
  // Castling: OO, OOO in letters or zeros.
  if (!strcmp(t, "OO") || !strcmp(t, "OOO") || !strcmp(t, "oo") || !strcmp(t, "ooo") ||
      !strcmp(t, "00") || !strcmp(t, "000"))
    return true;
  size_t i = 0;
  // Only an upper-case piece letter is skipped; a lower-case first letter is read as a file.
  if (strchr("NBRQKP", t[0])) ++i;
  size_t rest = n - i;
  if (rest < 2 || rest > 5) return false;
  // Remaining: optional from-file and/or from-rank, to-square, promotion.
  auto file = [](char c) { return c >= 'a' && c <= 'h'; };
  auto rank = [](char c) { return c >= '1' && c <= '8'; };
  auto piece = [](char c) { return c && strchr("NBRQnbrq", c) != nullptr; };
  size_t end = n;
  // A trailing promotion letter is dropped only when at least two characters after the piece
  // letter remain for the target.
  if (piece(t[end - 1]) && end - i >= 3) --end;
  // Pawn capture written by files only ("ed").
  if (i == 0 && end - i == 2 && file(t[i]) && file(t[i + 1])) return true;
  if (end < i + 2) return false;
  if (!file(t[end - 2]) || !rank(t[end - 1])) return false;
  // from counts the characters before the target. In "Nbd7" it is one, 'b', a file; in "Ng1f3" it
  // is two, a file then a rank.
  size_t from = end - 2 - i;
  if (from == 0) return true;
  if (from == 1) return file(t[i]) || rank(t[i]);
  if (from == 2) return file(t[i]) && rank(t[i + 1]);
  return false;
}

// Position check. The board is read into an 8x8 array, rank 8 first.
static bool Attacks(const char b[8][8], int r, int f, bool white) {
  auto at = [&](int rr, int ff) -> char {
    if (rr < 0 || rr > 7 || ff < 0 || ff > 7) return 0;
    return b[rr][ff];
  };
  auto own = [&](char c, char up) { return c == (white ? up : static_cast<char>(tolower(up))); };
  // Rows run from rank 8 (row 0) down to rank 1 (row 7): a white pawn on the
  // row below attacks upward.
  int pr = white ? r + 1 : r - 1;
  if (own(at(pr, f - 1), 'P') || own(at(pr, f + 1), 'P')) return true;
  static const int kn[8][2] = {{1, 2}, {2, 1}, {-1, 2}, {-2, 1}, {1, -2}, {2, -1}, {-1, -2}, {-2, -1}};
  for (auto& d : kn)
    if (own(at(r + d[0], f + d[1]), 'N')) return true;
  for (int dr = -1; dr <= 1; ++dr)
    for (int df = -1; df <= 1; ++df)
      if ((dr || df) && own(at(r + dr, f + df), 'K')) return true;
  // The first four directions are diagonals, where a bishop or queen attacks; the last four are
  // lines for a rook or queen. Each ray stops at its first man.
  static const int dirs[8][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}, {0, 1}, {0, -1}, {1, 0}, {-1, 0}};
  for (int k = 0; k < 8; ++k) {
    int rr = r + dirs[k][0], ff = f + dirs[k][1];
    while (rr >= 0 && rr < 8 && ff >= 0 && ff < 8) {
      char c = b[rr][ff];
      if (c) {
        bool diag = k < 4;
        if (own(c, 'Q') || own(c, diag ? 'B' : 'R')) return true;
        break;
      }
      rr += dirs[k][0];
      ff += dirs[k][1];
    }
  }
  return false;
}

// Only the board, side, castling and en-passant fields are read; anything after them is not looked
// at.
const char* CheckPositionText(const char* fen) {
  char b[8][8] = {};
  const char* p = fen;
  while (IsBlank(*p)) ++p;
  int r = 0, f = 0;
  // r counts finished ranks and f the squares of the current one; a digit stands for that many
  // empty squares.
  for (; *p && !IsBlank(*p); ++p) {
    char c = *p;
    if (c == '/') {
      if (f != 8) return "a rank without eight squares";
      if (++r > 7) return "more than eight ranks";
      f = 0;
    } else if (c >= '1' && c <= '8') {
      f += c - '0';
      if (f > 8) return "a rank with more than eight squares";
    } else if (strchr("pnbrqkPNBRQK", c)) {
      if (f >= 8) return "a rank with more than eight squares";
      b[r][f++] = c;
    } else {
      return "an unknown character in the board";
    }
  }
  // Exactly eight ranks must have been read, the last one full.
  if (r != 7 || f != 8) return "a board without eight ranks of eight squares";
  while (IsBlank(*p)) ++p;
  // A board field alone is a position with white to move.
  char side = *p ? *p : 'w';
  if (side != 'w' && side != 'b') return "no side to move";
  // The side field must be a single letter.
  if (*p) ++p;
  if (*p && !IsBlank(*p)) return "no side to move";
  while (IsBlank(*p)) ++p;
  // Castling field: "-" or letters of KQkq; the rights the pieces do not
  // allow are dropped when the position is set, so they are not errors.
  if (*p) {
    if (*p == '-') {
      ++p;
    } else {
      for (; *p && !IsBlank(*p); ++p)
        if (!strchr("KQkq", *p)) return "a bad castling field";
    }
    if (*p && !IsBlank(*p)) return "a bad castling field";
    while (IsBlank(*p)) ++p;
  }
  int ep_r = -1, ep_f = -1;
  if (*p && *p != '-') {
    if (p[0] < 'a' || p[0] > 'h' || p[1] < '1' || p[1] > '8' || (p[2] && !IsBlank(p[2])))
      return "a bad en-passant field";
    ep_f = p[0] - 'a';
    // Rows count from rank 8, so "e3" gives row 5, file 4.
    ep_r = 7 - (p[1] - '1');
  }

  int kings[2] = {0, 0}, men[2] = {0, 0}, pawns[2] = {0, 0};
  int kr[2] = {0, 0}, kf[2] = {0, 0};
  for (int rr = 0; rr < 8; ++rr)
    for (int ff = 0; ff < 8; ++ff) {
      char c = b[rr][ff];
      if (!c) continue;
      // Index 0 is white (upper case) and 1 is black.
      int s = isupper(static_cast<unsigned char>(c)) ? 0 : 1;
      ++men[s];
      char u = static_cast<char>(toupper(static_cast<unsigned char>(c)));
      if (u == 'K') {
        ++kings[s];
        kr[s] = rr;
        kf[s] = ff;
      }
      if (u == 'P') {
        ++pawns[s];
        if (rr == 0 || rr == 7) return "a pawn on the first or last rank";
      }
    }
  if (kings[0] != 1 || kings[1] != 1) return "not exactly one king a side";
  if (men[0] > 16 || men[1] > 16) return "more than sixteen men a side";
  if (pawns[0] > 8 || pawns[1] > 8) return "more than eight pawns a side";
  int mover = side == 'w' ? 0 : 1;
  int other = mover ^ 1;
  // The side that is not to move must not stand in check.
  if (Attacks(b, kr[other], kf[other], mover == 0)) return "the side not to move is in check";
  if (ep_r >= 0) {
    // White to move: the square is on rank 6, a black pawn stands below it
    // on rank 5 and the square and the one above it are empty.
    int want_r = mover == 0 ? 2 : 5;  // rows of ranks 6 and 3
    int pawn_r = mover == 0 ? 3 : 4;
    int start_r = mover == 0 ? 1 : 6;
    char pawn = mover == 0 ? 'p' : 'P';
    // With white to move, "e6" needs row 2, a black pawn on e5, and e6 and e7 empty, as after
    // e7-e5.
    if (ep_r != want_r || b[pawn_r][ep_f] != pawn || b[ep_r][ep_f] || b[start_r][ep_f])
      return "an en-passant square that no double step has made";
  }
  return nullptr;
}
