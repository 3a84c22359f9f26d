#include "tools/toolpos.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <vector>

#include "engine/ataks.h"
#include "engine/mvgen.h"

static const char* const START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
constexpr int MAX_MEN_PER_SIDE = 16;

static bool Fail(std::string& err, const std::string& why) {
  err = why;
  return false;
}

static void InitOnce() {
  static bool done = false;
  if (done) return;
  InitBoardTables();
  InitHashKeys();
  done = true;
}

static int PieceFromChar(char c) {
  const int side = std::isupper(static_cast<unsigned char>(c)) ? WHITE : BLACK;
  int type;
  switch (std::tolower(static_cast<unsigned char>(c))) {
    case 'p': type = PAWN; break;
    case 'n': type = KNIGHT; break;
    case 'b': type = BISHOP; break;
    case 'r': type = ROOK; break;
    case 'q': type = QUEEN; break;
    case 'k': type = KING; break;
    default: return 0;
  }
  return piece_bit[type] | color_bit[side] | type;
}

// Whether side attacks sq on the candidate board b (independent of the
// engine's piece lists, which do not exist yet).
static bool Attacked(const int* b, int side, int sq) {
  const int colour = color_bit[side];
  const int pawn_from[2] = {-15, -17};
  for (int d : pawn_from) {
    const int f = sq + (side == WHITE ? d : -d);
    if (OnBoard(f) && b[f] == (PAWN_BIT | colour | PAWN)) return true;
  }
  for (const int* d = Offset[KNIGHT]; *d; d++)
    if (OnBoard(sq + *d) && b[sq + *d] == (KNIGHT_BIT | colour | KNIGHT)) return true;
  for (const int* d = Offset[KING]; *d; d++) {
    const bool diagonal = *d == 15 || *d == -15 || *d == 17 || *d == -17;
    for (int t = sq + *d; OnBoard(t); t += *d) {
      const int w = b[t];
      if (!w) continue;
      if (w & colour) {
        const int type = PieceType(w);
        if (type == QUEEN || type == (diagonal ? BISHOP : ROOK)) return true;
        if (type == KING && t == sq + *d) return true;
      }
      break;
    }
  }
  return false;
}

static bool ParseCount(const std::string& s, long max, long& out) {
  if (s.empty() || s.size() > 9) return false;
  for (char c : s)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  out = std::strtol(s.c_str(), nullptr, 10);
  return out <= max;
}

bool LoadPosition(const std::string& text, std::string& err) {
  InitOnce();
  std::istringstream in(text == "startpos" ? std::string(START_FEN) : text);
  std::vector<std::string> f;
  for (std::string w; in >> w;) f.push_back(w);
  if (f.size() < 4) return Fail(err, "FEN needs at least four fields (placement, side, castling, en passant)");
  if (f.size() > 6) return Fail(err, "FEN has more than six fields");

  // Placement, from a8 rank by rank.
  int b[128] = {};
  int rank = 7, file = 0;
  for (char c : f[0]) {
    if (c == '/') {
      if (file != 8) return Fail(err, "FEN rank " + std::to_string(rank + 1) + " does not have 8 squares");
      if (--rank < 0) return Fail(err, "FEN placement has more than 8 ranks");
      file = 0;
    } else if (c >= '1' && c <= '8') {
      file += c - '0';
      if (file > 8) return Fail(err, "FEN rank " + std::to_string(rank + 1) + " has more than 8 squares");
    } else {
      const int w = PieceFromChar(c);
      if (!w) return Fail(err, std::string("FEN placement has a bad character '") + c + "'");
      if (file >= 8) return Fail(err, "FEN rank " + std::to_string(rank + 1) + " has more than 8 squares");
      b[rank * 16 + file++] = w;
    }
  }
  if (rank != 0 || file != 8) return Fail(err, "FEN placement does not describe 8 ranks of 8 squares");

  int kings[2] = {0, 0}, men[2] = {0, 0}, ksq[2] = {-1, -1};
  for (int sq = 0; sq < 128; sq++) {
    const int w = b[sq];
    if (!w) continue;
    const int s = PieceSide(w);
    men[s]++;
    if (PieceType(w) == KING) kings[s]++, ksq[s] = sq;
    if (PieceType(w) == PAWN && (sq >> 4 == 0 || sq >> 4 == 7))
      return Fail(err, "a pawn stands on the first or last rank");
  }
  for (int s = 0; s < 2; s++) {
    const char* name = s == WHITE ? "White" : "Black";
    if (kings[s] == 0) return Fail(err, std::string(name) + " has no king");
    if (kings[s] > 1) return Fail(err, std::string(name) + " has more than one king");
    if (men[s] > MAX_MEN_PER_SIDE) return Fail(err, std::string(name) + " has more than 16 men");
  }

  int side;
  if (f[1] == "w") side = WHITE;
  else if (f[1] == "b") side = BLACK;
  else return Fail(err, "FEN side to move must be 'w' or 'b'");
  if (Attacked(b, side, ksq[side ^ 1])) return Fail(err, "the side not to move is in check");

  // Castling rights; a right without its king and rook at home is dropped.
  int lost = CASTLE_WK | CASTLE_WQ | CASTLE_BK | CASTLE_BQ;
  if (f[2] != "-") {
    for (char c : f[2]) {
      const char* p = std::strchr("KQkq", c);
      if (!p || c == 0) return Fail(err, "FEN castling field must be '-' or letters of KQkq");
      const int bit = 1 << (p - "KQkq");
      if (!(lost & bit)) return Fail(err, "FEN castling field repeats a letter");
      lost &= ~bit;
    }
  }
  if (b[0x04] != WKING || b[0x07] != WROOK) lost |= CASTLE_WK;
  if (b[0x04] != WKING || b[0x00] != WROOK) lost |= CASTLE_WQ;
  if (b[0x74] != BKING || b[0x77] != BROOK) lost |= CASTLE_BK;
  if (b[0x74] != BKING || b[0x70] != BROOK) lost |= CASTLE_BQ;

  // En passant: the square a pawn of the side not to move just passed over.
  int ep = NO_EP;
  if (f[3] != "-") {
    const std::string& e = f[3];
    if (e.size() != 2 || e[0] < 'a' || e[0] > 'h' || e[1] < '1' || e[1] > '8')
      return Fail(err, "FEN en-passant field must be '-' or a square");
    ep = (e[1] - '1') * 16 + (e[0] - 'a');
    const int fwd = pawn_offs[side ^ 1];  // direction the enemy pawn moved
    const int enemy_pawn = PAWN_BIT | color_bit[side ^ 1] | PAWN;
    if ((ep >> 4) != (side == WHITE ? 5 : 2) || b[ep] || b[ep - fwd] || b[ep + fwd] != enemy_pawn)
      return Fail(err, "FEN en-passant square " + e + " does not follow a double pawn advance");
  }

  long half = 0, full = 1;
  if (f.size() > 4 && !ParseCount(f[4], 100000000, half)) return Fail(err, "FEN half-move clock must be a number");
  if (f.size() > 5 && (!ParseCount(f[5], 100000000, full) || full < 1))
    return Fail(err, "FEN move number must be a number from 1");

  // Accepted: write the engine board.
  for (int sq = 0; sq < 128; sq++) board[sq] = b[sq];
  GameCnt = 0;
  current_ply = 0;
  tGAMEHIST& r = GameList[0];
  r.side = static_cast<int8_t>(side);
  r.ep = static_cast<int8_t>(ep);
  r.castle_lost = static_cast<uint8_t>(lost);
  r.rule50 = static_cast<uint8_t>(half > 255 ? 255 : half);
  r.move = 0;
  r.captured = 0;
  CreatePieceList();
  r.key1 = hashbd1;
  r.key2 = hashbd2;
  return true;
}

int SideToMove() { return GameList[GameCnt].side; }

static uint64_t PerftNode(int side, int ply, int depth) {
  GenerateAll(side, ply);
  const int in_check = SqAtakd(side ^ 1, KingSq[side]);
  uint64_t n = 0;
  for (tNODE* p = INFO[ply].list; p->move != END_OF_LIST; p++) {
    if (!MoveIsLegal(side, in_check, p->move)) continue;
    MakeMove(side, ply, p);
    n += depth > 1 ? PerftNode(side ^ 1, ply + 1, depth - 1) : 1;
    UnmakeMove(side);
  }
  return n;
}

uint64_t Perft(int side, int ply, int depth) {
  const bool saved = gen_all_promotions;
  gen_all_promotions = true;
  const uint64_t n = PerftNode(side, ply, depth);
  gen_all_promotions = saved;
  return n;
}

const char* MoveText(unsigned m, char* buf) {
  const int from = MoveFrom(m), to = MoveTo(m);
  buf[0] = static_cast<char>('a' + (from & 7));
  buf[1] = static_cast<char>('1' + (from >> 4));
  buf[2] = static_cast<char>('a' + (to & 7));
  buf[3] = static_cast<char>('1' + (to >> 4));
  buf[4] = 0;
  buf[5] = 0;
  if (m & MOVE_QUEEN_PROMO) buf[4] = 'q';
  else if ((m & MOVE_ROOK_PROMO) == MOVE_KNIGHT_PROMO) buf[4] = 'n';
  else if ((m & MOVE_ROOK_PROMO) == MOVE_BISHOP_PROMO) buf[4] = 'b';
  else if ((m & MOVE_ROOK_PROMO) == MOVE_ROOK_PROMO) buf[4] = 'r';
  return buf;
}
