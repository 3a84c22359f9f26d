// The game library's globals and its game record: creation, reset,
// comments and a new game.
#include "engine/chesslib.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/clint.h"

// ---- Globals ----

tGAME* Game = nullptr;
// TCstruct is the storage. TimeControl points at it after CL_Init and is null again after
// CL_Reset.
tTIMECONTROL TCstruct;
tTIMECONTROL* TimeControl = nullptr;
tPGNHEADER pgn_header;

// hGame, gboard, GamePly, mvcnt and mvlist are aliases into Game. CL_Init sets them and CL_Close
// clears them, so none outlives the record.
void* hGame = nullptr;
uint16_t* gboard = nullptr;
int16_t* GamePly = nullptr;
int notation = NOTATION_SAN;
char dgstr[40];
// -1 means no king of that colour was found.
int wksq = -1, bksq = -1;
// Castling counters: zero means the right is held. CountCastling adds to them and RebuildCastling
// turns each zero counter back into its right.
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
// The output hook, which CL_Reset puts back to stdout.
void (*CL_Output)(const char* text) = PrintToStdout;



// ---- Record ----

int CL_Init() {
  // Closing first frees any earlier record and its comments, so calling CL_Init again does not
  // leak. The function returns 0 on success and on failure alike. A failure shows only as a null
  // Game and the text in xerror.
  CL_Close();
  // calloc zeroes the record, so every comment pointer starts null.
  Game = static_cast<tGAME*>(std::calloc(1, sizeof(tGAME)));
  if (!Game) {
    CopyText(xerror, sizeof xerror, "Not enough memory");
    return 0;
  }
  // -1 marks no en-passant square.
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
  // Comments are separate allocations and must be freed before the record that holds their
  // pointers.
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
  // TimeControl stays null until the next CL_Init.
  TimeControl = nullptr;
  pgn_header = tPGNHEADER{};
  notation = NOTATION_SAN;
  dgstr[0] = '\0';
  wksq = bksq = -1;
  wkc = wqc = bkc = bqc = 0;
  for (char* s : {mvstr0, mvstr1, mvstr2, mvstr3, mvstr4, mvstr5, mvstr6, mvstr8}) s[0] = '\0';
  ResetWordReader();
  CL_Output = PrintToStdout;
}

// A malloc'd copy of text; null when memory runs short.
static char* CopyOfText(const char* text) {
  const size_t n = std::strlen(text) + 1;
  char* copy = static_cast<char*>(std::malloc(n));
  if (copy) std::memcpy(copy, text, n);
  return copy;
}

void CL_SetComment(int index, const char* text) {
  if (!Game || index < 0 || index >= MAX_GAME_PLY) return;
  ReleaseComment(index);
  // A null or empty text just clears the comment.
  if (!text || !*text) return;
  // When the copy cannot be made, the index is left without a comment.
  Game->comments[index] = CopyOfText(text);
}

// ---- Snapshot ----

static void FreeRecord(tGAME* game) {
  for (char* c : game->comments) std::free(c);
  std::free(game);
}

CL_GameSnapshot::CL_GameSnapshot(Comments comments) {
  if (!Game) return;
  // With no record, or when this allocation fails, the constructor returns before anything is
  // kept.
  game_ = static_cast<tGAME*>(std::malloc(sizeof(tGAME)));
  if (!game_) return;
  std::memcpy(game_, Game, sizeof(tGAME));
  if (comments == CL_TAKE_COMMENTS) {
    // The snapshot now owns the comment strings. Nulling them in the live record keeps the two
    // records from freeing the same strings.
    for (char*& c : Game->comments) c = nullptr;
  } else {
    // The copy's pointers are nulled first, so FreeRecord after a failed copy frees only the
    // strings already duplicated.
    for (char*& c : game_->comments) c = nullptr;
    for (int i = 0; i < MAX_GAME_PLY; i++) {
      if (Game->comments[i] && !(game_->comments[i] = CopyOfText(Game->comments[i]))) {
        FreeRecord(game_);  // out of memory: nothing is kept
        game_ = nullptr;
        return;
      }
    }
  }
  header_ = pgn_header;
  // The time control is saved only while TimeControl is set. Restore has the same condition.
  if (TimeControl) tc_ = *TimeControl;
  wksq_ = wksq;
  bksq_ = bksq;
  wkc_ = wkc;
  wqc_ = wqc;
  bkc_ = bkc;
  bqc_ = bqc;
}

CL_GameSnapshot::~CL_GameSnapshot() {
  if (game_) FreeRecord(game_);
}

void CL_GameSnapshot::Restore() {
  // After one restore game_ is null, so any later call does nothing.
  if (!game_ || !Game) return;
  // The live comments are released because the memcpy below overwrites their pointers.
  for (int i = 0; i < MAX_GAME_PLY; i++) ReleaseComment(i);
  std::memcpy(Game, game_, sizeof(tGAME));  // the record owns the kept comments again
  // free, not FreeRecord, because the kept comment strings now belong to Game.
  std::free(game_);
  game_ = nullptr;
  pgn_header = header_;
  if (TimeControl) *TimeControl = tc_;
  wksq = wksq_;
  bksq = bksq_;
  wkc = wkc_;
  wqc = wqc_;
  bkc = bkc_;
  bqc = bqc_;
}

void CL_InitGame(int flags, int castling, int ep) {
  if (!Game) return;
  uint16_t* b = Game->board;

  // 1. The standard start position.
  if (flags & CL_STARTPOS) {
    // Squares follow 0x88 order, rank r starting at 0x10 * r. For example, b[0x04] gets the white
    // king and b[0x74] the black king.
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
    // Off-board squares are zeroed, so start_board holds only real squares.
    if (!OnBoard(sq)) b[sq] = 0;
    Game->start_board[sq] = b[sq];
    if (Is(b[sq], KING, WHITE)) wksq = sq;
    if (Is(b[sq], KING, BLACK)) bksq = sq;
  }
  // The side is reduced to its low bit.
  Game->side &= 1;
  Game->start_side = Game->side;
  Game->ep_square = static_cast<int16_t>(EpSquareSound(Game->board, ep, Game->side) ? ep : -1);

  // 3. Only the rights whose king and rook are home.
  const int rights = SoundCastling(b, castling > 0 ? castling & CASTLE_ALL : 0);
  Game->castling = static_cast<uint16_t>(rights);
  // A counter is 0 for a held right and 1 for a missing one, matching RebuildCastling. With only
  // CASTLE_WK granted, wkc is 0 and wqc, bkc and bqc are 1.
  wkc = (rights & CASTLE_WK) ? 0 : 1;
  wqc = (rights & CASTLE_WQ) ? 0 : 1;
  bkc = (rights & CASTLE_BK) ? 0 : 1;
  bqc = (rights & CASTLE_BQ) ? 0 : 1;
  Game->start_castling = static_cast<uint16_t>(rights);
  Game->start_ep = Game->ep_square;
  Game->ply = 0;

  // 4. A replay keeps the game.
  if (flags & CL_REPLAY) {
    // A replay keeps the moves, comments and tags, and only regenerates the legal moves.
    CL_GenerateMoveList(Game->side);
    return;
  }

  // 5. A new game: no moves, comments (but the one before the first move) or tags.
  for (int i = 0; i < MAX_GAME_PLY; i++) {
    Game->moves[i] = 0;
    Game->move_info[i] = 0;
    Game->annotations[i] = 0;
    // The comment at index 0 survives a new game.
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

