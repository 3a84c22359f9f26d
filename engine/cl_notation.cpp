// The game library's move texts: writing SAN and coordinate forms, reading
// a move text, and variations.
#include "engine/chesslib.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/clint.h"

// ---- Move texts ----

// Appends characters to a fixed move text.
namespace {
struct TextOut {
  char* s;
  int n = 0;
  explicit TextOut(char* dst) : s(dst) { s[0] = 0; }
  void put(char c) {
    if (n < CL_MOVE_TEXT_SIZE - 1) {
      s[n++] = c;
      s[n] = 0;
    }
  }
  void put(const char* t) {
    while (*t) put(*t++);
  }
  void square(int sq) {
    put(cxx[FileOf(sq)]);
    put(rxx[RankOf(sq)]);
  }
  void promotion(char letter) {
    if (letter) {
      put('=');
      put(letter);
    }
  }
};
}  // namespace

// Disambiguation bits for a move of `piece` from `from` to `to`: the other
// men of the same piece word that reach `to` (pins and legality play no
// part). The from-file tells the move apart when none of them shares the
// file, else the from-rank when none shares the rank, else the whole square.
static unsigned FindAmbiguity(int piece, int from, int to) {
  const int type = TypeOf(piece);
  bool any = false, same_file = false, same_rank = false;
  auto note = [&](int sq) {
    if (sq == from || !OnBoard(sq) || Game->board[sq] != piece) return;
    any = true;
    same_file |= FileOf(sq) == FileOf(from);
    same_rank |= RankOf(sq) == RankOf(from);
  };
  if (type == KNIGHT) {
    for (int d : KNIGHT_STEPS) note(to + d);
  } else if (type >= BISHOP && type <= KING) {
    const int first = type == ROOK ? 4 : 0;
    const int last = type == BISHOP ? 4 : 8;
    for (int i = first; i < last; i++) {
      for (int sq = to + Dir[i]; OnBoard(sq); sq += Dir[i]) {
        if (!Game->board[sq]) continue;
        note(sq);
        break;
      }
    }
  }
  if (!any) return 0;
  if (!same_file) return MI_FILE;
  if (!same_rank) return MI_RANK;
  return MI_FILE | MI_RANK;
}

unsigned CL_CreateMoveStrings(unsigned move, unsigned info) {
  // 1. Clear all texts.
  for (char* s : {mvstr0, mvstr1, mvstr2, mvstr3, mvstr4, mvstr5, mvstr6, mvstr8}) s[0] = 0;
  move &= 0xFFFF;
  if (move == 0 || !Game) return 0;
  const int from = FromSq(move), to = ToSq(move);

  // 2. Promotion letter.
  static constexpr char PROMO_LETTER[7] = {0, 0, 'N', 'B', 'R', 'Q', 0};
  const int promo = PromotionType(move);
  const char promo_letter = PROMO_LETTER[promo];

  // 3. Mover and captured man, from the board or from the stored word.
  int mover, captured;
  if ((info & MI_MOVER) == 0) {
    mover = TypeOf(Game->board[from]);
    captured = TypeOf(Game->board[to]);
  } else {
    mover = (info & MI_MOVER) >> 4;
    captured = info & MI_CAPTURED;
  }
  if (mover > KING) mover = EMPTY;
  if (captured > KING) captured = EMPTY;

  // 4. Which part of the from-square the SAN needs.
  unsigned ambiguity = (info & 0x3FF) == 0 ? FindAmbiguity(Game->board[from], from, to)
                                           : info & (MI_FILE | MI_RANK);
  if (mover == PAWN) ambiguity = 0;
  info = (info & ~(MI_FILE | MI_RANK)) | ambiguity;

  // 5. The texts.
  const bool diagonal = FileOf(from) != FileOf(to);
  const char letter = wpch[mover];
  TextOut t1(mvstr1), t2(mvstr2), t3(mvstr3), t4(mvstr4), t5(mvstr5), t6(mvstr6), t8(mvstr8);
  t1.square(from);
  t1.square(to);
  t1.promotion(promo_letter);
  t8.put(mvstr1);
  if (mover == PAWN) {
    if (diagonal && !captured) t8.put("ep");
    t2.put(cxx[FileOf(from)]);
    t2.put(diagonal ? cxx[FileOf(to)] : rxx[RankOf(to)]);
    t2.promotion(promo_letter);
    if (diagonal) {
      t3.put(cxx[FileOf(from)]);
      t3.square(to);
      t3.promotion(promo_letter);
      t6.put(cxx[FileOf(from)]);
      t6.put('x');
    }
    t5.put('P');
    t6.square(to);
    t6.promotion(promo_letter);
  } else {
    t2.put(letter);
    t2.square(to);
    t3.put(letter);
    t3.put(cxx[FileOf(from)]);
    t3.square(to);
    t4.put(letter);
    t4.put(rxx[RankOf(from)]);
    t4.square(to);
    t5.put(letter);
    t6.put(letter);
    if (ambiguity & MI_FILE) t6.put(cxx[FileOf(from)]);
    if (ambiguity & MI_RANK) t6.put(rxx[RankOf(from)]);
    if (captured) t6.put('x');
    t6.square(to);
  }
  t5.square(from);
  t5.square(to);
  t5.promotion(promo_letter);
  if (info & MI_CHECK) t6.put('+');

  // 6. Castling.
  if (mover == KING && (to - from == 2 || from - to == 2)) {
    const bool short_side = to > from;
    CopyText(mvstr2, CL_MOVE_TEXT_SIZE, short_side ? "OO" : "OOO");
    CopyText(mvstr3, CL_MOVE_TEXT_SIZE, short_side ? "oo" : "ooo");
    CopyText(mvstr4, CL_MOVE_TEXT_SIZE, short_side ? "00" : "000");
    CopyText(mvstr6, CL_MOVE_TEXT_SIZE, short_side ? "O-O" : "O-O-O");
  }

  // 7. The display form.
  std::memcpy(mvstr0, notation != NOTATION_COORD ? mvstr6 : mvstr1, CL_MOVE_TEXT_SIZE);

  // 8. The completed high byte.
  return (info >> 8) | (promo ? MI_PROMOTION >> 8 : 0);
}

int CL_ParseMove(const char* text, unsigned* move, int* index) {
  unsigned dummy_move;
  int dummy_index;
  if (!move) move = &dummy_move;
  if (!index) index = &dummy_index;
  *move = 0;
  if (!Game || !text) return 0;

  // 1. Drop the decorations and an "ep" marker.
  char clean[MAX_MOVE_TEXT + 2];
  int n = 0;
  for (const char* p = text; *p; p++) {
    if (std::strchr("x:+X?-/!*#=", *p)) continue;
    if (p[0] == 'e' && p[1] == 'p') {
      p++;
      continue;
    }
    if (n >= MAX_MOVE_TEXT) return 0;  // no move text is that long
    clean[n++] = *p;
  }
  clean[n] = 0;
  if (n == 0) return 0;

  // 2. A trailing promotion letter gets its "=".
  if (std::strchr("NBRQ", clean[n - 1])) {
    clean[n] = clean[n - 1];
    clean[n - 1] = '=';
    clean[++n] = 0;
  }

  // 3. Which piece the text names: 0 means any.
  char filter = clean[0];
  if (filter == 'O' || filter == 'o' || filter == '0') {
    filter = 'K';
  } else if (filter >= 'a' && filter <= 'h') {
    if (clean[1] >= '1' && clean[1] <= '8') {
      const int sq = (clean[1] - '1') * 16 + (clean[0] - 'a');
      filter = Game->board[sq] ? wpch[TypeOf(Game->board[sq]) < 7 ? TypeOf(Game->board[sq]) : 0] : 'P';
    } else {
      filter = 0;
    }
  }

  // 4. Match against every legal move of the list. Trying a move touches the
  // record; everything it touches is put back afterwards.
  const int ply = Game->ply;
  const uint16_t saved_move = Game->moves[ply], saved_info = Game->move_info[ply];
  const int16_t saved_ep = Game->ep_square;
  const uint16_t saved_castling = Game->castling;
  int count = 0, found_index = -1;
  unsigned found = 0;
  bool promotion_seen = false;
  for (int i = 0; i < Game->legal_count; i++) {
    const unsigned m = Game->legal_moves[i];
    const int piece_type = TypeOf(Game->board[FromSq(m)]);
    if (filter && wpch[piece_type < 7 ? piece_type : 0] != filter) continue;
    if (!CL_TestLegality(m)) continue;
    CL_CreateMoveStrings(m, 0);
    if (PromotionType(m)) promotion_seen = true;
    if (std::strcmp(clean, mvstr1) && std::strcmp(clean, mvstr2) && std::strcmp(clean, mvstr3) &&
        std::strcmp(clean, mvstr4) && std::strcmp(clean, mvstr5))
      continue;
    if (CL_PerformMove(m) != 0) continue;
    CL_PerformUnmove();
    if (++count == 1) {
      found = m;
      found_index = i;
    } else {
      CL_Output("?");
    }
  }
  Game->moves[ply] = saved_move;
  Game->move_info[ply] = saved_info;
  Game->ep_square = saved_ep;
  Game->castling = saved_castling;

  // 5. The result.
  if (count == 1) {
    *move = found;
    *index = found_index;
    return 1;
  }
  return count == 0 && promotion_seen ? -1 : count;
}

bool CL_LooksLikeMove(const char* text) {
  if (!text) return false;
  // The text without the decorations that move texts may carry; a text
  // longer than any move text is judged by its start.
  char t[64];
  size_t n = 0;
  for (const char* p = text; *p && n < sizeof t - 1; ++p)
    if (!std::strchr("x:-=+#!?", *p)) t[n++] = *p;
  t[n] = '\0';
  if (n == 0) return false;
  // Castling: OO, OOO in letters or zeros.
  if (!std::strcmp(t, "OO") || !std::strcmp(t, "OOO") || !std::strcmp(t, "oo") || !std::strcmp(t, "ooo") ||
      !std::strcmp(t, "00") || !std::strcmp(t, "000"))
    return true;
  size_t i = 0;
  if (std::strchr("NBRQKP", t[0])) ++i;
  const size_t rest = n - i;
  if (rest < 2 || rest > 5) return false;
  // Remaining: optional from-file and/or from-rank, to-square, promotion.
  auto file = [](char c) { return c >= 'a' && c <= 'h'; };
  auto rank = [](char c) { return c >= '1' && c <= '8'; };
  auto piece = [](char c) { return c && std::strchr("NBRQnbrq", c) != nullptr; };
  size_t end = n;
  if (piece(t[end - 1]) && end - i >= 3) --end;
  // Pawn capture written by files only ("ed").
  if (i == 0 && end - i == 2 && file(t[i]) && file(t[i + 1])) return true;
  if (end < i + 2) return false;
  if (!file(t[end - 2]) || !rank(t[end - 1])) return false;
  const size_t from = end - 2 - i;
  if (from == 0) return true;
  if (from == 1) return file(t[i]) || rank(t[i]);
  if (from == 2) return file(t[i]) && rank(t[i + 1]);
  return false;
}

// Makes move m on the board b alone (no record entry), with its king
// squares in king: the side that moved.
static int MoveOnBoard(uint16_t* b, int king[2], unsigned m) {
  const int from = FromSq(m), to = ToSq(m);
  const int piece = b[from];
  const int side = SideOf(piece);
  const int type = TypeOf(piece);
  const bool ep = type == PAWN && FileOf(from) != FileOf(to) && !b[to];
  b[to] = static_cast<uint16_t>(piece);
  b[from] = 0;
  MoveCastlingRook(b, type, from, to);
  if (ep) b[to + (side == WHITE ? -16 : 16)] = 0;
  if (type == PAWN && (RankOf(to) == 0 || RankOf(to) == 7)) {
    const int promoted = PromotionType(m);
    b[to] = static_cast<uint16_t>(MakePiece(promoted ? promoted : QUEEN, side));
  }
  if (type == KING) king[side] = to;
  return side;
}

void CL_GetPVstring(const unsigned short* pv, char* out, int coordinate, unsigned after) {
  if (!out) return;
  out[0] = 0;
  if (!Game || !pv) return;

  // 1. The moves are played on the game board itself, since their texts are
  // made against it; the board is put back at the end. The move the
  // variation comes after is played so too, unwritten: the record needs no
  // room for it.
  uint16_t saved[128];
  std::memcpy(saved, Game->board, sizeof saved);
  int king[2] = {wksq, bksq};
  uint16_t* b = Game->board;
  size_t len = 0;
  const bool from_position = !after || b[FromSq(after)];
  if (after && from_position) MoveOnBoard(b, king, after);

  // 2. One text per move, with "+" when it gives check.
  for (int k = 1; from_position && k <= MAX_PV_MOVES && pv[k] != 0; k++) {
    const unsigned m = pv[k];
    if (!b[FromSq(m)]) break;  // not a move of this position
    CL_CreateMoveStrings(m, 0);
    const char* text = coordinate ? mvstr1 : mvstr0;
    if (len) out[len++] = ' ';
    const size_t n = std::strlen(text);
    std::memcpy(out + len, text, n + 1);
    len += n;

    const int side = MoveOnBoard(b, king, m);
    if (IsAtakd(king[side ^ 1], side)) {
      out[len++] = '+';
      out[len] = 0;
    }
    if (len > PV_LINE_LIMIT) break;
  }

  // 3. The board as it was.
  std::memcpy(Game->board, saved, sizeof saved);
}

