/*
 * Turns FEN text or "startpos" into the engine's global board and game history, and counts
 * legal-move trees on it. LoadPosition reads the text with ReadFen and checks the field count,
 * parse faults, repeated castling letters and the position itself. Only after all checks pass does
 * it write board, GameList[0] and the hash keys, so a refused text leaves the board as it was.
 * Perft walks the tree with the engine's generator, legality test and make/unmake, forcing every
 * promotion form for the walk and restoring the caller's setting afterwards.
 */
#include "tools/toolpos.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <vector>

#include "engine/ataks.h"
#include "engine/mvgen.h"
#include "engine/position.h"

static const char* const START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

static bool Fail(std::string& err, const std::string& why) {
  err = why;
  return false;
}

// The static flag makes later calls skip rebuilding the board tables and hash keys, which ReadFen
// and the position checks rely on.
static void InitOnce() {
  static bool done = false;
  if (done) return;
  InitBoardTables();
  InitHashKeys();
  done = true;
}

// Accepts only 1 to 9 decimal digits, so strtol cannot overflow a long, and a sign, space or empty
// text is refused. Example: "123456789" parses but exceeds 100000000, so it fails.
static bool ParseCount(const std::string& s, long max, long& out) {
  if (s.empty() || s.size() > 9) return false;
  for (char c : s)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  out = std::strtol(s.c_str(), nullptr, 10);
  return out <= max;
}

// The reason a FEN text's fields cannot be read.
static std::string FenFault(int fault, const tFENPOSITION& pos) {
  const std::string rank = std::to_string(pos.bad_rank);
  switch (fault) {
    case FEN_RANK_SHORT: return "FEN rank " + rank + " does not have 8 squares";
    case FEN_TOO_MANY_RANKS: return "FEN placement has more than 8 ranks";
    case FEN_RANK_LONG: return "FEN rank " + rank + " has more than 8 squares";
    case FEN_BAD_CHARACTER: return std::string("FEN placement has a bad character '") + pos.bad_char + "'";
    case FEN_BAD_SIDE: return "FEN side to move must be 'w' or 'b'";
    case FEN_BAD_CASTLING: return "FEN castling field must be '-' or letters of KQkq";
    case FEN_BAD_EP: return "FEN en-passant field must be '-' or a square";
    default: return "FEN placement does not describe 8 ranks of 8 squares";
  }
}

bool LoadPosition(const std::string& text, std::string& err) {
  InitOnce();
  const std::string fen = text == "startpos" ? std::string(START_FEN) : text;
  tFENPOSITION pos;
  const int fault = ReadFen(fen.c_str(), &pos);
  // Any words after the four required fields are the half-move clock and the move number; they are
  // gathered here so they can be counted and parsed below.
  std::istringstream counters(pos.rest);
  std::vector<std::string> more;
  for (std::string w; counters >> w;) more.push_back(w);
  // The field count is tested before the parse fault, so a text with too few fields reports that
  // rather than whatever ReadFen stopped on.
  if (pos.fields < 4) return Fail(err, "FEN needs at least four fields (placement, side, castling, en passant)");
  if (more.size() > 2) return Fail(err, "FEN has more than six fields");
  if (fault) return Fail(err, FenFault(fault, pos));
  if (pos.castling_repeat) return Fail(err, "FEN castling field repeats a letter");

  int who = WHITE;
  const char* name[2] = {"White", "Black"};
  switch (CheckPosition(pos.board, pos.side, pos.ep, POSCHECK_CHECK | POSCHECK_EP, &who)) {
    case POS_OK: break;
    case POS_PAWN_ON_EDGE: return Fail(err, "a pawn stands on the first or last rank");
    case POS_NO_KING: return Fail(err, std::string(name[who]) + " has no king");
    case POS_KINGS: return Fail(err, std::string(name[who]) + " has more than one king");
    case POS_TOO_MANY_MEN: return Fail(err, std::string(name[who]) + " has more than 16 men");
    case POS_OPPONENT_IN_CHECK: return Fail(err, "the side not to move is in check");
    case POS_BAD_EP: {
      // Builds the square name from file and rank. Example: file 4, rank 2 gives "e3".
      char square[3] = {static_cast<char>('a' + FileOf(pos.ep)), static_cast<char>('1' + RankOf(pos.ep)), 0};
      return Fail(err, std::string("FEN en-passant square ") + square + " does not follow a double pawn advance");
    }
    default: return Fail(err, "the position cannot be set up");
  }

  long half = 0, full = 1;
  // A missing counter keeps its default: half 0 and full 1.
  if (more.size() > 0 && !ParseCount(more[0], 100000000, half)) return Fail(err, "FEN half-move clock must be a number");
  if (more.size() > 1 && (!ParseCount(more[1], 100000000, full) || full < 1))
    return Fail(err, "FEN move number must be a number from 1");

  // Accepted: write the engine board. A right without its king and rook at
  // home is dropped.
  for (int sq = 0; sq < 128; sq++) board[sq] = pos.board[sq];
  // Resets the game to a single record at ply zero, so the loaded position becomes the root of any
  // later search or perft.
  GameCnt = 0;
  current_ply = 0;
  tGAMEHIST& r = GameList[0];
  r.side = static_cast<int8_t>(pos.side);
  r.ep = static_cast<int8_t>(pos.ep < 0 ? NO_EP : pos.ep);
  // Castling is stored as lost rights: the complement of the sound rights, masked to CASTLE_ALL.
  r.castle_lost = static_cast<uint8_t>(~SoundCastling(pos.board, pos.castling) & CASTLE_ALL);
  // Clamped to fit the byte field. Example: a clock of 300 is stored as 255.
  r.rule50 = static_cast<uint8_t>(half > 255 ? 255 : half);
  r.move = 0;
  r.captured = 0;
  CreatePieceList();
  r.key1 = hashbd1;
  r.key2 = hashbd2;
  return true;
}

int SideToMove() { return GameList[GameCnt].side; }

// Generates into INFO[ply].list up to END_OF_LIST and skips moves MoveIsLegal refuses, given
// whether the king is attacked. It recurses one ply deeper for each made move. At depth 1, each
// legal move counts as one leaf after being made and taken back.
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
  // Saved and restored around the walk so the caller's promotion setting survives.
  const bool saved = gen_all_promotions;
  gen_all_promotions = true;
  const uint64_t n = PerftNode(side, ply, depth);
  gen_all_promotions = saved;
  return n;
}

