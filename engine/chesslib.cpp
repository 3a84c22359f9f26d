// The game library: game record, move legality, move texts, FEN and EPD
// text, diagrams and the token reader.
#include "engine/chesslib.h"

#include "engine/position.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include <sys/stat.h>

// ---- Globals ----

tGAME* Game = nullptr;
tTIMECONTROL TCstruct;
tTIMECONTROL* TimeControl = nullptr;
tPGNHEADER pgn_header;

void* hGame = nullptr;
uint16_t* gboard = nullptr;
int16_t* GamePly = nullptr;
int notation = NOTATION_SAN;
char dgstr[40];
int wksq = -1, bksq = -1;
int wkc, wqc, bkc, bqc;
int16_t* mvcnt = nullptr;
uint16_t* mvlist = nullptr;

char mvstr0[CL_MOVE_TEXT_SIZE], mvstr1[CL_MOVE_TEXT_SIZE], mvstr2[CL_MOVE_TEXT_SIZE],
    mvstr3[CL_MOVE_TEXT_SIZE], mvstr4[CL_MOVE_TEXT_SIZE], mvstr5[CL_MOVE_TEXT_SIZE],
    mvstr6[CL_MOVE_TEXT_SIZE], mvstr8[CL_MOVE_TEXT_SIZE];

const char cxx[] = "abcdefgh";
const char rxx[] = "12345678";
const char wpch[] = "-PNBRQK";
const char bpch[] = "-pnbrqk";

static void PrintToStdout(const char* text) {
  std::fputs(text, stdout);
  std::fflush(stdout);
}
void (*CL_Output)(const char* text) = PrintToStdout;

// The text being split and the last token; tokens are kept whole whatever
// their length.
static const char* word_text = nullptr;
static std::string word_token;

// ---- Constants ----

// The four diagonal, then the four orthogonal 0x88 steps.
static constexpr int Dir[8] = {15, -15, 17, -17, 1, -1, 16, -16};
static constexpr int KNIGHT_STEPS[8] = {14, -14, 18, -18, 31, -31, 33, -33};
static constexpr int KING_STEPS[8] = {15, -15, 17, -17, 1, -1, 16, -16};

// Piece types of the first rank of the start position, files a to h.
static constexpr int START_RANK[8] = {ROOK, KNIGHT, BISHOP, QUEEN, KING, BISHOP, KNIGHT, ROOK};

static const char DEFAULT_DGSTR[] = "--PPNNBBRRQQKKppnnbbrrqqkk$$$$$$$$*  ";
static_assert(sizeof(DEFAULT_DGSTR) == 38, "37 diagram characters");

constexpr int MAX_REPLAY_PLY = MAX_GAME_PLY - 2;   // 598: the last ply a replay reaches
constexpr int MAX_MOVE_TEXT = 50;                  // kept characters of a parsed move text
constexpr int MAX_PV_MOVES = 39;
constexpr int PV_LINE_LIMIT = 240;
constexpr int EPD_BUFFER = 260;

// ---- Small helpers ----

static inline int TypeOf(int piece) { return piece & 7; }
static inline int SideOf(int piece) { return (piece & 0x20) ? BLACK : WHITE; }
static inline int FromSq(unsigned move) { return (move >> 8) & 0x77; }
static inline int ToSq(unsigned move) { return move & 0x77; }
static inline bool IsSide(int piece, int side) { return (piece & color_bit[side]) != 0; }
static inline int PieceAt(int sq) { return OnBoard(sq) ? Game->board[sq] : 0; }
// Low byte of a piece word: type and colour.
static inline bool Is(int piece, int type, int side) {
  return (piece & 0x37) == (type | color_bit[side]);
}

static int& KingSquare(int side) { return side == WHITE ? wksq : bksq; }

// The pawn that an en-passant capture to `to` by `side` removes, or -1 when
// `to` is not the en-passant square with an enemy pawn beside it.
static int EpVictimSquare(int to, int side) {
  if (to != Game->ep_square || Game->board[to] != 0) return -1;
  const int victim = to + (side == WHITE ? -16 : 16);
  return Is(PieceAt(victim), PAWN, side ^ 1) ? victim : -1;
}

static void CountCastling(int sq, int delta) {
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

static void RebuildCastling() {
  Game->castling = static_cast<uint16_t>((wkc == 0 ? CASTLE_WK : 0) | (wqc == 0 ? CASTLE_WQ : 0) |
                                         (bkc == 0 ? CASTLE_BK : 0) | (bqc == 0 ? CASTLE_BQ : 0));
}

static void ReleaseComment(int i) {
  std::free(Game->comments[i]);
  Game->comments[i] = nullptr;
}

static void CopyText(char* dst, size_t size, const char* src) {
  std::strncpy(dst, src, size - 1);
  dst[size - 1] = 0;
}

// ---- Record ----

int CL_Init() {
  CL_Close();
  Game = static_cast<tGAME*>(std::calloc(1, sizeof(tGAME)));
  if (!Game) {
    CopyText(xerror, sizeof xerror, "Not enough memory");
    return 0;
  }
  Game->ep_square = -1;
  Game->start_ep = -1;
  hGame = Game;
  gboard = Game->board;
  GamePly = &Game->ply;
  mvcnt = &Game->legal_count;
  mvlist = Game->legal_moves;
  TimeControl = &TCstruct;
  notation = NOTATION_SAN;
  std::memcpy(dgstr, DEFAULT_DGSTR, sizeof DEFAULT_DGSTR);
  wksq = bksq = -1;
  wkc = wqc = bkc = bqc = 0;
  return 0;
}

void CL_Close() {
  if (!Game) return;
  for (int i = 0; i < MAX_GAME_PLY; i++) ReleaseComment(i);
  std::free(Game);
  Game = nullptr;
  hGame = nullptr;
  gboard = nullptr;
  GamePly = nullptr;
  mvcnt = nullptr;
  mvlist = nullptr;
}

void CL_Reset() {
  CL_Close();
  TCstruct = tTIMECONTROL{};
  TimeControl = nullptr;
  pgn_header = tPGNHEADER{};
  notation = NOTATION_SAN;
  dgstr[0] = '\0';
  wksq = bksq = -1;
  wkc = wqc = bkc = bqc = 0;
  for (char* s : {mvstr0, mvstr1, mvstr2, mvstr3, mvstr4, mvstr5, mvstr6, mvstr8}) s[0] = '\0';
  word_text = nullptr;
  word_token.clear();
  CL_Output = PrintToStdout;
}

void CL_SetComment(int index, const char* text) {
  if (!Game || index < 0 || index >= MAX_GAME_PLY) return;
  ReleaseComment(index);
  if (!text || !*text) return;
  const size_t n = std::strlen(text) + 1;
  char* copy = static_cast<char*>(std::malloc(n));
  if (!copy) return;
  std::memcpy(copy, text, n);
  Game->comments[index] = copy;
}

void CL_InitGame(int flags, int castling, int ep) {
  if (!Game) return;
  uint16_t* b = Game->board;

  // 1. The standard start position.
  if (flags & CL_STARTPOS) {
    std::memset(Game->board, 0, sizeof Game->board);
    for (int f = 0; f < 8; f++) {
      b[f] = static_cast<uint16_t>(MakePiece(START_RANK[f], WHITE));
      b[0x10 + f] = static_cast<uint16_t>(MakePiece(PAWN, WHITE));
      b[0x60 + f] = static_cast<uint16_t>(MakePiece(PAWN, BLACK));
      b[0x70 + f] = static_cast<uint16_t>(MakePiece(START_RANK[f], BLACK));
    }
    Game->side = WHITE;
  }

  // 2. The start position of the record, the king squares and the side.
  wksq = bksq = -1;
  for (int sq = 0; sq < 128; sq++) {
    if (!OnBoard(sq)) b[sq] = 0;
    Game->start_board[sq] = b[sq];
    if (Is(b[sq], KING, WHITE)) wksq = sq;
    if (Is(b[sq], KING, BLACK)) bksq = sq;
  }
  Game->side &= 1;
  Game->start_side = Game->side;
  Game->ep_square = static_cast<int16_t>(EpSquareSound(Game->board, ep, Game->side) ? ep : -1);

  // 3. Only the rights whose king and rook are home.
  const int rights = SoundCastling(b, castling > 0 ? castling & CASTLE_ALL : 0);
  Game->castling = static_cast<uint16_t>(rights);
  wkc = (rights & CASTLE_WK) ? 0 : 1;
  wqc = (rights & CASTLE_WQ) ? 0 : 1;
  bkc = (rights & CASTLE_BK) ? 0 : 1;
  bqc = (rights & CASTLE_BQ) ? 0 : 1;
  Game->start_castling = static_cast<uint16_t>(rights);
  Game->start_ep = Game->ep_square;
  Game->ply = 0;

  // 4. A replay keeps the game.
  if (flags & CL_REPLAY) {
    CL_GenerateMoveList(Game->side);
    return;
  }

  // 5. A new game: no moves, comments (but the one before the first move) or tags.
  for (int i = 0; i < MAX_GAME_PLY; i++) {
    Game->moves[i] = 0;
    Game->move_info[i] = 0;
    Game->annotations[i] = 0;
    if (i > 0) ReleaseComment(i);
  }
  CopyText(pgn_header.Title, sizeof pgn_header.Title, "?");
  CopyText(pgn_header.Event, sizeof pgn_header.Event, "?");
  CopyText(pgn_header.Site, sizeof pgn_header.Site, "?");
  CopyText(pgn_header.Date, sizeof pgn_header.Date, "?");
  CopyText(pgn_header.Round, sizeof pgn_header.Round, "?");
  CopyText(pgn_header.White, sizeof pgn_header.White, "?");
  CopyText(pgn_header.Black, sizeof pgn_header.Black, "?");
  CopyText(pgn_header.Result, sizeof pgn_header.Result, "*");
  CL_GenerateMoveList(Game->side);
}

// ---- Attacks and move generation ----

int IsAtakd(int square, int side) {
  if (!Game || (square & ~0x77) || (side & ~1)) return 0;
  return SquareAttackedOn(Game->board, square, side);
}

// Castling of `side` to the short (or long) side from its home square: the
// right is held, the squares between king and rook are empty and the king
// neither stands in check nor passes or lands on an attacked square.
static bool CastlingAllowed(int side, bool short_side) {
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
  if (type == KING && to - from == 2) {
    b[from + 1] = b[from + 3];
    b[from + 3] = 0;
  } else if (type == KING && from - to == 2) {
    b[from - 1] = b[from - 4];
    b[from - 4] = 0;
  }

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
  if (type == KING && to - from == 2) {
    b[from + 3] = b[from + 1];
    b[from + 1] = 0;
  } else if (type == KING && from - to == 2) {
    b[from - 4] = b[from - 1];
    b[from - 1] = 0;
  } else if (type == PAWN && FileOf(from) != FileOf(to) && !captured) {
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
  if (n > MAX_REPLAY_PLY) n = MAX_REPLAY_PLY;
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
  for (int i = Game->ply; i <= MAX_REPLAY_PLY; i++) {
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

void CL_GetPVstring(const unsigned short* pv, char* out, int coordinate) {
  if (!out) return;
  out[0] = 0;
  if (!Game || !pv) return;

  // 1. The moves are played on the game board itself, since their texts are
  // made against it; the board is put back at the end.
  uint16_t saved[128];
  std::memcpy(saved, Game->board, sizeof saved);
  int king[2] = {wksq, bksq};
  uint16_t* b = Game->board;
  size_t len = 0;

  // 2. One text per move, with "+" when it gives check.
  for (int k = 1; k <= MAX_PV_MOVES && pv[k] != 0; k++) {
    const unsigned m = pv[k];
    const int from = FromSq(m), to = ToSq(m);
    const int piece = b[from];
    if (!piece) break;  // not a move of this position
    const int side = SideOf(piece);
    const int type = TypeOf(piece);
    CL_CreateMoveStrings(m, 0);
    const char* text = coordinate ? mvstr1 : mvstr0;
    if (len) out[len++] = ' ';
    const size_t n = std::strlen(text);
    std::memcpy(out + len, text, n + 1);
    len += n;

    const bool ep = type == PAWN && FileOf(from) != FileOf(to) && !b[to];
    b[to] = static_cast<uint16_t>(piece);
    b[from] = 0;
    if (type == KING && to - from == 2) {
      b[from + 1] = b[from + 3];
      b[from + 3] = 0;
    } else if (type == KING && from - to == 2) {
      b[from - 1] = b[from - 4];
      b[from - 4] = 0;
    } else if (ep) {
      b[to + (side == WHITE ? -16 : 16)] = 0;
    }
    if (type == PAWN && (RankOf(to) == 0 || RankOf(to) == 7)) {
      const int promoted = PromotionType(m);
      b[to] = static_cast<uint16_t>(MakePiece(promoted ? promoted : QUEEN, side));
    }
    if (type == KING) king[side] = to;
    if (IsAtakd(king[side ^ 1], side)) {
      out[len++] = '+';
      out[len] = 0;
    }
    if (len > PV_LINE_LIMIT) break;
  }

  // 3. The board as it was.
  std::memcpy(Game->board, saved, sizeof saved);
}

// ---- FEN, EPD, diagrams ----

void CL_GetPosition(char* out) {
  if (!out) return;
  out[0] = 0;
  if (!Game) return;
  size_t n = 0;
  for (int rank = 7; rank >= 0; rank--) {
    int empty = 0;
    for (int file = 0; file < 8; file++) {
      const int p = Game->board[rank * 16 + file];
      const int type = TypeOf(p) < 7 ? TypeOf(p) : 0;
      if (!p || !type) {
        empty++;
        continue;
      }
      if (empty) out[n++] = static_cast<char>('0' + empty);
      empty = 0;
      out[n++] = SideOf(p) == WHITE ? wpch[type] : bpch[type];
    }
    if (empty) out[n++] = static_cast<char>('0' + empty);
    if (rank) out[n++] = '/';
  }
  out[n++] = ' ';
  out[n++] = Game->side == WHITE ? 'w' : 'b';
  out[n++] = ' ';
  const int c = Game->castling;
  if (c & CASTLE_WK) out[n++] = 'K';
  if (c & CASTLE_WQ) out[n++] = 'Q';
  if (c & CASTLE_BK) out[n++] = 'k';
  if (c & CASTLE_BQ) out[n++] = 'q';
  if (!(c & 15)) out[n++] = '-';
  out[n++] = ' ';
  if (Game->ep_square < 1 || !OnBoard(Game->ep_square)) {
    out[n++] = '-';
  } else {
    out[n++] = cxx[FileOf(Game->ep_square)];
    out[n++] = rxx[RankOf(Game->ep_square)];
  }
  out[n] = 0;
}

int CL_SetPosition(const char* fen) {
  if (!Game || !fen) return -1;
  tFENPOSITION pos;
  if (ReadFen(fen, &pos) != FEN_OK) return -1;
  if (pos.ep >= 0 && !EpSquareSound(pos.board, pos.ep, pos.side)) return -1;

  // A new game from this position.
  CL_InitGame(CL_STARTPOS, 15, -1);
  std::memcpy(Game->board, pos.board, sizeof pos.board);
  Game->side = static_cast<int16_t>(pos.side);
  CL_InitGame(0, pos.castling, pos.ep);
  return 0;
}

void CL_ParseOperation(const char* epd, const char* opcode, char* out) {
  if (!out) return;
  out[0] = 0;
  if (!epd || !opcode || !*opcode) return;
  char buf[EPD_BUFFER];
  CopyText(buf, sizeof buf, epd);
  const char* p = std::strstr(buf, opcode);
  if (!p) return;
  while (*p && *p != ' ') p++;
  while (*p == ' ') p++;
  if (*p == '"') p++;
  size_t n = 0;
  while (p[n] && p[n] != '"' && p[n] != ';' && p[n] != '\r' && p[n] != '\n') n++;
  std::memcpy(out, p, n);
  out[n] = 0;
}

void CL_WriteDGM(FILE* f) {
  if (!f || !Game) return;
  const bool frame = dgstr[26] != '$';
  const bool spaced = dgstr[34] == '*';
  std::fputs("\n\n", f);
  if (frame) {
    std::fprintf(f, "; %c", dgstr[26]);
    for (int i = 0; i < 8; i++) std::fputc(dgstr[30], f);
    std::fprintf(f, "%c\n", dgstr[27]);
  }
  for (int rank = 7; rank >= 0; rank--) {
    std::fputs("; ", f);
    if (frame) std::fputc(dgstr[32], f);
    for (int file = 0; file < 8; file++) {
      const int p = Game->board[rank * 16 + file];
      int type = TypeOf(p);
      if (type > KING) type = EMPTY;
      const int dark = (rank + file) % 2 == 0 ? 1 : 0;
      const int index = type * 2 + dark + (type && SideOf(p) == BLACK ? 12 : 0);
      std::fputc(dgstr[index], f);
      if (spaced && file < 7) std::fputc(' ', f);
    }
    if (frame) std::fputc(dgstr[33], f);
    std::fputc('\n', f);
  }
  if (frame) {
    std::fprintf(f, "; %c", dgstr[28]);
    for (int i = 0; i < 8; i++) std::fputc(dgstr[31], f);
    std::fprintf(f, "%c\n", dgstr[29]);
  }
  std::fputc('\n', f);
}

// ---- Token reader ----


char* NextWord(const char* text) {
  if (text) word_text = text;
  if (!word_text) return nullptr;
  // A tab separates tokens like a blank; other control characters (line
  // ends) are dropped without ending the token.
  auto separator = [](char c) { return c == ' ' || c == '\t'; };
  const char* p = word_text;
  while (separator(*p)) p++;
  if (!*p) {
    word_text = p;
    return nullptr;
  }
  word_token.clear();
  if (std::strchr("(){}", *p)) {
    word_token.push_back(*p++);
  } else {
    for (; *p && !separator(*p) && !std::strchr("(){}", *p); p++)
      if (static_cast<unsigned char>(*p) >= 32) word_token.push_back(*p);
  }
  word_text = p;
  return word_token.data();
}

// ---- PGN reader and writer ----

constexpr size_t PGN_COMMENT_MAX = 3999;   // characters of one comment
constexpr int PGN_LINE_WRAP = 66;          // move text wraps after this many characters
constexpr int PGN_COMMENT_WRAP = 67;       // a comment line wraps at a blank from here on

bool CL_ReadLine(FILE* f, std::string& line) {
  // getline keeps NUL bytes inside the line, so a stray NUL never joins two lines.
  static char* buffer = nullptr;
  static size_t capacity = 0;
  const ssize_t n = getline(&buffer, &capacity, f);
  if (n < 0) {
    line.clear();
    return false;
  }
  line.assign(buffer, static_cast<size_t>(n));
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
  return true;
}

static bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Where the move of a token starts: its first letter, or a "0-" of castling
// written with zeros; null for move numbers, results and other tokens
// without a move.
const char* CL_MoveTextStart(const char* token) {
  if (!std::strcmp(token, "0-1")) return nullptr;
  for (const char* p = token; *p; p++) {
    if (IsLetter(*p)) return p;
    if (p[0] == '0' && p[1] == '-') return p;
  }
  return nullptr;
}

// Annotation marks of a move text: 2 "?", 4 "??", 8 "!", 0x10 "!!".
static uint8_t MoveMarks(const char* text) {
  if (std::strstr(text, "!?") || std::strstr(text, "?!")) return 2 | 8;
  uint8_t marks = 0;
  if (std::strstr(text, "??")) marks |= 4;
  else if (std::strchr(text, '?')) marks |= 2;
  if (std::strstr(text, "!!")) marks |= 0x10;
  else if (std::strchr(text, '!')) marks |= 8;
  return marks;
}

static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The decimal number a tag value begins with (blanks skipped: sign, digits,
// fraction, exponent), or `fallback` when there is none or it is too large
// to hold. Hexadecimal, "inf" and "nan" are no numbers here.
static double LeadingNumber(const char* s, double fallback) {
  while (*s == ' ' || *s == '\t') s++;
  const char* p = s;
  if (*p == '+' || *p == '-') p++;
  const char* mantissa = p;
  while (IsDigit(*p)) p++;
  if (*p == '.') p++;
  while (IsDigit(*p)) p++;
  if (p == mantissa || (p == mantissa + 1 && *mantissa == '.')) return fallback;
  if (*p == 'e' || *p == 'E') {
    const char* q = p + 1;
    if (*q == '+' || *q == '-') q++;
    if (IsDigit(*q)) {
      while (IsDigit(*q)) q++;
      p = q;
    }
  }
  const double v = std::strtod(std::string(s, p).c_str(), nullptr);
  return std::isfinite(v) ? v : fallback;
}

// TimeControl value: "40/7200", "GAME/300+5", "300+5". Values that name no
// control ("-", "?") leave the time control as it is.
static void ReadTimeControl(const char* value) {
  if (!(value[0] >= '1' && value[0] <= '9') && value[0] != 'G') return;
  tTIMECONTROL& tc = *TimeControl;
  tc.moves = 1;
  tc.increment = 0;
  const char* plus = std::strchr(value, '+');
  const char* slash = std::strchr(value, '/');
  if (plus) tc.increment = LeadingNumber(plus + 1, 0);
  if (slash) tc.seconds = LeadingNumber(slash + 1, tc.seconds);
  if (value[0] == 'G') {
    tc.mode = TC_GAME;
    return;
  }
  tc.mode = TC_TOURNAMENT;
  const double moves = LeadingNumber(value, 1);
  tc.moves = moves >= INT_MAX ? INT_MAX : static_cast<int>(moves);
  if (!slash) tc.seconds = LeadingNumber(value, tc.seconds);  // "300+5": 300 seconds
}

static void StoreTag(char* field, size_t size, size_t max_chars, const std::string& value) {
  const size_t n = std::min(value.size(), std::min(max_chars, size - 1));
  std::memcpy(field, value.data(), n);
  field[n] = 0;
}

// One tag line of the game being loaded.
static void ReadTag(const std::string& line) {
  const char* first = NextWord(line.c_str());
  if (!first) return;
  const std::string name = first[0] == '[' ? first + 1 : first;
  const size_t q1 = line.find('"');
  if (q1 == std::string::npos) return;
  // The value ends at the first double quote that no backslash escapes;
  // inside it a backslash before '"' or '\\' stands for that character.
  std::string value;
  bool closed = false;
  for (size_t i = q1 + 1; i < line.size() && !closed; i++) {
    const bool escaped = line[i] == '\\' && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\');
    if (escaped) value.push_back(line[++i]);
    else if (line[i] == '"') closed = true;
    else value.push_back(line[i]);
  }
  if (!closed) {
    // Files written without escapes may end a value in a backslash: then the
    // value runs up to the next double quote, or to the end of the line less
    // its bracket when there is none.
    const size_t q2 = line.find('"', q1 + 1);
    value = line.substr(q1 + 1, q2 == std::string::npos ? std::string::npos : q2 - q1 - 1);
    if (q2 == std::string::npos)
      while (!value.empty() && (value.back() == ']' || value.back() == ' ')) value.pop_back();
  }
  tPGNHEADER& h = pgn_header;
  if (name == "Title") StoreTag(h.Title, sizeof h.Title, 79, value);
  else if (name == "Event") StoreTag(h.Event, sizeof h.Event, 47, value);
  else if (name == "Site") StoreTag(h.Site, sizeof h.Site, 31, value);
  else if (name == "Date") StoreTag(h.Date, sizeof h.Date, 15, value);
  else if (name == "Round") StoreTag(h.Round, sizeof h.Round, 15, value);
  else if (name == "White") StoreTag(h.White, sizeof h.White, 31, value);
  else if (name == "Black") StoreTag(h.Black, sizeof h.Black, 31, value);
  else if (name == "Result") StoreTag(h.Result, sizeof h.Result, 15, value);
  else if (name == "TimeControl") ReadTimeControl(value.c_str());
  else if (name == "WhiteClock") TimeControl->clock[0] = std::max(0.0, LeadingNumber(value.c_str(), 0));
  else if (name == "BlackClock") TimeControl->clock[1] = std::max(0.0, LeadingNumber(value.c_str(), 0));
  else if (name == "FEN") {
    const tPGNHEADER kept = pgn_header;
    CL_SetPosition(value.c_str());
    pgn_header = kept;
  }
}

// A tag line that opens a game: its first tag is the Event tag. Only the
// start of the line counts, since a tag value may itself hold "[Event ".
static bool OpensGame(const std::string& line) { return line.compare(0, 7, "[Event ") == 0; }

// The brace-comment depth after a line of move text that is not read
// token by token (games passed over, copied lines).
static int CommentDepthAfter(const std::string& line, int depth) {
  for (char c : line) {
    if (c == ';' && depth == 0) break;
    if (c == '{') depth++;
    else if (c == '}' && depth > 0) depth--;
  }
  return depth;
}

int CL_LoadPGN(const char* file, int n) {
  if (!Game || !file) return 0;
  std::string name;
  for (const char* p = file; *p; p++)
    if (*p != '"') name.push_back(*p);
  FILE* f = std::fopen(name.c_str(), "r");
  if (!f) return 0;
  struct stat st;
  if (fstat(fileno(f), &st) != 0 || S_ISDIR(st.st_mode)) {
    std::fclose(f);
    return 0;
  }

  // 1. A new game; the reader's state.
  ReleaseComment(0);
  CL_InitGame(CL_STARTPOS, 15, -1);
  std::string comment;
  int comment_depth = 0, variation_depth = 0, game = 0;
  bool failed = false, done = false;
  auto add = [&](const std::string& text) {
    if (comment.size() + text.size() <= PGN_COMMENT_MAX) comment += text;
  };
  auto store = [&]() {
    std::string text = comment;
    while (!text.empty() && text.back() == ' ') text.pop_back();
    CL_SetComment(Game->ply, text.c_str());
  };

  // 2. Line by line.
  std::string line;
  while (!done && CL_ReadLine(f, line)) {
    // Lines that begin with ";" are skipped: rest-of-line comments and diagram
    // lines. Inside a brace comment (a diagram there, or a comment that
    // another program wrapped before a ";") a "}" on such a line still ends
    // the comment, and the moves after it are read.
    if (!line.empty() && line[0] == ';') {
      const size_t close = comment_depth > 0 ? line.find('}') : std::string::npos;
      if (close == std::string::npos) continue;
      line.erase(0, close);
    }

    // 3. Tag lines; those before the first "[Event " belong to game 1. Tags
    // that follow the moves of game n open the next game.
    if (!line.empty() && line[0] == '[' && comment_depth == 0) {
      if (OpensGame(line)) game++;
      if (game == n || (game == 0 && n == 1)) {
        if (Game->ply > 0) break;
        ReadTag(line);
      }
      continue;
    }

    // 4. Move text of game n; the comments of the games before it are
    // followed, so that a comment line beginning with "[" is no tag line.
    if (game < n && n > 1) {
      comment_depth = CommentDepthAfter(line, comment_depth);
      continue;
    }
    if (game > n) break;
    for (char* t = NextWord(line.c_str()); t && !done; t = NextWord(nullptr)) {
      const std::string token = t;
      if (token == "{") {
        if (!comment.empty()) {
          while (!comment.empty() && comment.back() == ' ') comment.pop_back();
          add("\n");
        }
        comment_depth++;
      } else if (token == "}") {
        if (comment_depth > 0) comment_depth--;
        if (comment_depth == 0 && !comment.empty()) store();
      } else if (comment_depth > 0) {
        add(token + " ");
      } else if (token == ";") {
        break;
      } else if (token[0] == '$') {
        add(token);
        store();
      } else if (token == "(") {
        variation_depth++;
        add("(");
      } else if (token == ")") {
        if (variation_depth > 0) variation_depth--;
        add(") ");
        if (variation_depth == 0) store();
      } else if (variation_depth > 0) {
        add(token + " ");
      } else if (!token.empty()) {
        const char* text = CL_MoveTextStart(t);
        if (!text) continue;
        unsigned move = 0;
        int index = 0;
        if (CL_ParseMove(text, &move, &index) == 1 && CL_PerformMove(move) == 0) {
          Game->annotations[Game->ply - 1] = MoveMarks(text);
          CL_GenerateMoveList(Game->side);
          comment.clear();
          failed = false;
          if (Game->ply >= MAX_GAME_PLY - 1) done = true;
        } else {
          failed = true;
          if (Game->ply > 0) done = true;
        }
      }
    }
  }

  // 5. The end of the game.
  std::fclose(f);
  Game->moves[Game->ply] = 0;
  if (Game->ply == 0) return -1;
  CL_GenerateMoveList(Game->side);
  return failed ? -2 : 1;
}

// True when the board, side, rights and en-passant square are those of the
// standard start position.
static bool IsStandardStart(const uint16_t* board, int side, int castling, int ep) {
  if (side != WHITE || castling != 15 || ep >= 0) return false;
  for (int sq = 0; sq < 128; sq++) {
    if (!OnBoard(sq)) continue;
    int expected = 0;
    const int rank = RankOf(sq), file = FileOf(sq);
    if (rank == 0) expected = MakePiece(START_RANK[file], WHITE);
    else if (rank == 1) expected = MakePiece(PAWN, WHITE);
    else if (rank == 6) expected = MakePiece(PAWN, BLACK);
    else if (rank == 7) expected = MakePiece(START_RANK[file], BLACK);
    if (board[sq] != expected) return false;
  }
  return true;
}

// Brings the record to the start of its game with its own rights.
static void GoToGameStart() {
  std::memcpy(Game->board, Game->start_board, sizeof Game->board);
  Game->side = Game->start_side;
  CL_InitGame(CL_REPLAY, Game->start_castling, Game->start_ep);
}

// A comment inside braces; braces of the text itself become parentheses so
// that the comment ends where it should, and a comment line that would begin
// with ";" gets a blank in front, since readers skip such a line whole.
// A diagram goes inside the braces in front of the text: its lines begin with
// ";", so our reader skips them, and readers that know no rest-of-line
// comments take them as comment text instead of failing on them.
static void WriteComment(FILE* f, const char* text, bool diagram) {
  std::fputs("\n\n{", f);
  if (diagram) CL_WriteDGM(f);
  int count = 0;
  bool line_start = diagram;
  for (const char* p = text; *p; p++) {
    char c = *p;
    if (c == '{') c = '(';
    if (c == '}') c = ')';
    if (line_start && c == ';') {
      std::fputc(' ', f);
      count++;
    }
    line_start = false;
    std::fputc(c, f);
    if (c == '\n') {
      count = 1;
      line_start = true;
      continue;
    }
    count++;
    if (c == ' ' && count >= PGN_COMMENT_WRAP) {
      std::fputc('\n', f);
      count = 0;
      line_start = true;
    }
  }
  std::fputs("}\n\n", f);
}

// A tag line; '"' and '\\' in the value get a backslash in front, so that
// the value ends at its own closing quote for every reader.
static void WriteTag(FILE* f, const char* name, const char* value) {
  std::fprintf(f, "[%s \"", name);
  for (const char* p = value; *p; p++) {
    if (*p == '"' || *p == '\\') std::fputc('\\', f);
    std::fputc(*p, f);
  }
  std::fputs("\"]\n", f);
}

// The game termination marker: the Result tag when it is one of the four
// results that may end a move text, otherwise "*" (result unknown); readers
// take any other text there as moves and drop a game that has none.
static const char* TerminationMarker(const char* result) {
  for (const char* r : {"1-0", "0-1", "1/2-1/2", "*"})
    if (!std::strcmp(result, r)) return r;
  return "*";
}

void CL_SavePGN(const char* file, int /*flags*/) {
  if (!Game || !file) return;
  FILE* f = std::fopen(file, "a");
  if (!f) return;

  // 1. A position (Event beginning with "*") is written as it stands; a game from its start.
  const int saved_ply = Game->ply;
  const bool position_only = pgn_header.Event[0] == '*';
  if (!position_only) GoToGameStart();

  // 2. The seven tags.
  const tPGNHEADER& h = pgn_header;
  WriteTag(f, "Event", h.Event);
  WriteTag(f, "Site", h.Site);
  WriteTag(f, "Date", h.Date);
  WriteTag(f, "Round", h.Round);
  WriteTag(f, "White", h.White);
  WriteTag(f, "Black", h.Black);
  WriteTag(f, "Result", h.Result);

  // 3. Any other start position goes into a FEN tag, with a valid move number.
  if (!IsStandardStart(Game->board, Game->side, Game->castling, Game->ep_square)) {
    char fen[CL_FEN_SIZE];
    CL_GetPosition(fen);
    std::fprintf(f, "[SetUp \"1\"]\n[FEN \"%s 0 %d\"]\n", fen, 1 + (Game->start_side + Game->ply) / 2);
  }

  // 4. Moves, comments and marks.
  std::fputc('\n', f);
  int line = 0;
  bool after_comment = false;
  for (int i = Game->ply; i < MAX_GAME_PLY; i++) {
    const char* comment = Game->comments[i];
    if (comment) {
      WriteComment(f, comment, std::strstr(comment, "*DIAGRAM*") != nullptr);
      line = 0;
      after_comment = true;
    }
    if (Game->moves[i] == 0 || position_only || i >= MAX_GAME_PLY - 1) break;
    const int mover = Game->side;
    if (CL_PerformMove(Game->moves[i]) != 0) break;
    CL_GenerateMoveList(Game->side);
    if (line > PGN_LINE_WRAP) {
      std::fputc('\n', f);
      line = 0;
    }
    char text[48];
    const int number = (i + Game->start_side) / 2 + 1;
    int len = 0;
    if (mover == WHITE) len = std::snprintf(text, sizeof text, "%d. ", number);
    else if (line == 0 && (i == 0 || after_comment)) len = std::snprintf(text, sizeof text, "%d... ", number);
    const uint8_t marks = Game->annotations[i];
    const char* mark = (marks & 2) ? "?" : (marks & 4) ? "??" : (marks & 8) ? "!" : (marks & 0x10) ? "!!" : "";
    len += std::snprintf(text + len, sizeof text - len, "%s%s ", mvstr0, mark);
    std::fputs(text, f);
    line += len;
    after_comment = false;
  }

  // 5. The result and the end of the game.
  std::fprintf(f, "%s\n", TerminationMarker(pgn_header.Result));
  std::fputs("\n\n\n", f);
  std::fclose(f);

  // 6. The record as it was.
  // A full record (599 moves) comes back whole: the record takes every one.
  GoToGameStart();
  for (int i = 0; i < saved_ply; i++)
    if (CL_PerformMove(Game->moves[i]) != 0) break;
  CL_GenerateMoveList(Game->side);
}

void CL_CopyPGN(const char* src, const char* dst, unsigned from, unsigned to) {
  if (!src || !dst) return;
  FILE* in = std::fopen(src, "r");
  if (!in) return;
  FILE* out = std::fopen(dst, "a");
  if (!out) {
    std::fclose(in);
    return;
  }
  unsigned game = 0;
  int comment_depth = 0;  // a comment line beginning with "[" is no tag line
  std::string line;
  while (CL_ReadLine(in, line)) {
    if (!line.empty() && line[0] == '[' && comment_depth == 0) {
      if (OpensGame(line)) {
        game++;
        if (game > to) break;
      }
    } else {
      comment_depth = CommentDepthAfter(line, comment_depth);
    }
    if (game >= from) std::fprintf(out, "%s\n", line.c_str());
  }
  std::fclose(in);
  std::fclose(out);
}
