#include "engine/engine.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "engine/ataks.h"
#include "engine/book.h"
#include "engine/chesslib.h"
#include "engine/eval.h"
#include "engine/mvgen.h"
#include "engine/position.h"
#include "engine/search.h"
#include "engine/timectl.h"
#include "engine/ttable.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/signals.h"

// Moves of the variation copied into PB->pv.
constexpr int PV_MAX_MOVES = 27;
// An easy move is played once this share of the target has passed.
constexpr double EASY_MOVE_SHARE = 0.3;
// Extra time, in multiples of the target: after a fail low or a fail high,
// and after a drop of the score below the last iteration's.
constexpr int FAIL_EXTRA_FACTOR = 10;
constexpr int DROP_EXTRA_FACTOR = 4;
constexpr int DROP_MARGIN = 30;
constexpr int DROP_SHARE = 12;

static void Notify(int code) {
  if (engine_hooks.notify)
    engine_hooks.notify(code);
}

// The block's counters are 32-bit; the search's can pass that in long runs.
static int32_t Saturate32(int64_t v) { return v > INT32_MAX ? INT32_MAX : int32_t(v); }

void EngineYield() {
  ParamBlock& pb = *PB;
  if (pb.stop)
    return;
  if (pb.tc_mode == TC_FIXED_NODES && pb.nodes > int64_t(pb.tc_nodes)) {
    pb.stop = STOP_MOVENOW;
    return;
  }

  Notify(NOTIFY_POLL);
  if (pb.stop)
    return;

  pb.search_time = pb.elapsed + PonderTime;
  if (enginestatus == ENGSTAT_PONDERING)
    return;
  // The first iteration is never cut by time.
  if ((pb.search_time > TargetTime + ExtraTime || pb.search_time >= MaxTime) && iteration > 1)
    pb.stop = STOP_MOVENOW;
  if (pb.easy_move && ExtraTime == 0 && pb.search_time > EASY_MOVE_SHARE * TargetTime)
    pb.stop = STOP_MOVENOW;
}

void EngineUpdateInfo(tNODE* best, uint16_t* pv) {
  ParamBlock& pb = *PB;

  // The root list ends with the 0xFFFF marker; never count past the store.
  const tNODE* end = Tree + TREE_SIZE;
  const tNODE* p = root;
  while (p < end && p->move != END_OF_LIST)
    p++;
  pb.move_total = int16_t(p - root);
  pb.score = root[0].score;
  pb.current_move = best->move;
  pb.hash_probes = Saturate32(HashProbes);
  pb.hash_hits = Saturate32(HashCnt);
  pb.learn_hits = Saturate32(LearnCnt);

  if (pb.result_flags & RF_RESEARCH) {
    pb.pv[1] = best->move;
    pb.pv[2] = 0;
  } else {
    int i = 1;
    for (; i <= PV_MAX_MOVES && pv[i]; i++)
      pb.pv[i] = pv[i];
    pb.pv[i] = 0;
  }

  if (pb.stop == STOP_NONE)
    pb.search_time = pb.elapsed + PonderTime;

  if (pb.result_flags & (RF_FAILLOW | RF_RESEARCH)) {
    ExtraTime = FAIL_EXTRA_FACTOR * TargetTime;
  } else {
    int t = TargetScore;
    if (root[0].score < t - std::abs(t) / DROP_SHARE - DROP_MARGIN)
      ExtraTime = DROP_EXTRA_FACTOR * TargetTime;
    else
      ExtraTime = 0;
  }

  if (pb.depth > 0 && pb.stop == STOP_NONE)
    Notify(NOTIFY_PV);

  // After a re-search report the block names the current best move again.
  pb.pv[1] = pv[1];
}

// ---------------------------------------------------------------------------
// The engine loop

int start_ply;

// Key mask by side to move for the ponder key (the keys have no side part).
constexpr uint32_t ponder_mask[2] = {0, 0xFFFFFF};
// Second half of the ponder key: the check key of the pondered position, so a
// think request continues a ponder search only when both keys match.
static uint32_t ponder_key2;

static void Finish(int reason) {
  if (engine_hooks.finish) engine_hooks.finish(reason);
}

static void SetError(const char* text) {
  std::snprintf(xerror, sizeof xerror, "%s", text);
}

// Four-character coordinate text of a move ("null" for the null move).
static void MoveText(unsigned m, char* out) {
  if (!m)
    std::strcpy(out, "null");
  else
    MoveCoordText(m, out, COORD_PLAIN);
}

// ---------------------------------------------------------------------------
// Synch: the engine board from the parameter block

// Checks the start position in PB before it reaches the board. Null when it
// can be held, else the reason.
static const char* CheckStartPosition(int replayed) {
  switch (CheckPosition(PB->start_board, PB->start_side, -1, 0, nullptr)) {
    case POS_OK: break;
    case POS_BAD_PIECE: return "Illegal position: unknown piece";
    case POS_PAWN_ON_EDGE: return "Illegal position: pawn on the first or last rank";
    case POS_TOO_MANY_MEN: return "Illegal position: more than 16 men of one side";
    case POS_NO_KING:
    case POS_KINGS: return "Illegal position: each side needs exactly one king";
    default: return "Illegal position: bad side to move";
  }
  if (PB->ply < 0 || PB->ply > MAX_GAME_PLY) return "Illegal position: too many moves";
  const int ep = PB->ep_square;
  if (!(ep & 0x88) && !replayed && !EpSquareSound(PB->start_board, ep, PB->start_side))
    return "Illegal position: bad en-passant square";
  return nullptr;
}

// Is m a castling of side that the board allows, whatever the rights of
// the history record say? The block's rights are those of the game position,
// which has lost the right that a castling of the game used, so a castling
// is replayed as the board has it: king and rook at home, nothing between,
// and no attacked square on the king's way.
static bool CastlingOnBoard(int side, unsigned m) {
  const int k = ksq0[side];
  const int to = MoveTo(m);
  if (m != static_cast<unsigned>(k << 8 | to) || (to != k + 2 && to != k - 2)) return false;
  if (board[k] != (side == WHITE ? WKING : BKING)) return false;
  const int rook = to > k ? k + 3 : k - 4;
  if (board[rook] != (side == WHITE ? WROOK : BROOK)) return false;
  for (int sq = std::min(k, rook) + 1; sq < std::max(k, rook); sq++)
    if (board[sq]) return false;
  return MoveIsLegal(side, SqAtakd(side ^ 1, k), m) != 0;
}

int Synch() {
  int replayed = 0;
  while (replayed < PB->ply && replayed < MAX_GAME_PLY && PB->moves[replayed]) replayed++;
  if (const char* err = CheckStartPosition(replayed)) {
    SetError(err);
    return 0;
  }

  // 1. History record 0. The en-passant square belongs to the game position;
  // it is kept for the start position only when it fits there.
  GameCnt = 0;
  current_ply = 0;
  tGAMEHIST& g0 = GameList[0];
  g0.side = static_cast<int8_t>(PB->start_side);
  const int ep = PB->ep_square;
  g0.ep = static_cast<int8_t>((ep & 0x88) || !EpSquareSound(PB->start_board, ep, PB->start_side) ? NO_EP : ep);
  g0.rule50 = 0;
  g0.move = 0;
  g0.captured = 0;

  // 2. The board.
  for (int sq = 0; sq < 128; sq++) board[sq] = OnBoard(sq) ? PB->start_board[sq] : 0;

  // 3. Castling rights: lost unless king and rook stand at home and the
  // block grants them.
  g0.castle_lost = static_cast<uint8_t>(~SoundCastling(board, PB->castling & CASTLE_ALL) & CASTLE_ALL);

  // 4. Piece lists and keys.
  CreatePieceList();
  g0.key1 = hashbd1;
  g0.key2 = hashbd2;

  // 5. Replay the game's moves; a move the position does not allow ends the
  // request before it can corrupt the board.
  for (int i = 0; i < replayed; i++) {
    const int side = GameList[GameCnt].side;
    const unsigned m = PB->moves[i];
    if (!IsLegalMove(side, m) && !CastlingOnBoard(side, m)) {
      char text[80];
      char mv[5];
      MoveText(m, mv);
      std::snprintf(text, sizeof text, "Illegal move in the game: %s (half-move %d)", mv, i + 1);
      SetError(text);
      start_ply = GameCnt;
      return 0;
    }
    tNODE node = {static_cast<uint16_t>(m), 0, 0};
    MakeMove(side, 0, &node);
  }

  // 6. The history index of the searched position.
  start_ply = GameCnt;
  return 1;
}

// The game position's evaluation and material into PB; zeros when the
// position is refused.
static void EvaluateGamePosition() {
  if (Synch()) {
    PB->eval = static_cast<int16_t>(evaluate(GameList[GameCnt].side, 1, 1, -9999, 9999));
    PB->mtl[0] = static_cast<int16_t>(mtl[0]);
    PB->mtl[1] = static_cast<int16_t>(mtl[1]);
  } else {
    PB->eval = 0;
    PB->mtl[0] = PB->mtl[1] = 0;
  }
}

void Query() {
  if (enginestatus == ENGSTAT_READY) EvaluateGamePosition();
}

void GetHashInfo(int* score, int* depth, int* bound, char* move) {
  *score = *depth = *bound = 0;
  std::strcpy(move, "NONE");
  if (enginestatus < ENGSTAT_READY) return;  // no tables yet
  const tHASH* h = ProbeTTable(PB->side);
  if (!h) return;
  *score = h->score;
  *depth = h->depth;
  *bound = (h->flags & TT_EXACT) ? 1 : (h->flags & TT_LOWER) ? 2 : 3;
  MoveText(h->move, move);
}

// ---------------------------------------------------------------------------
// Trace file

static FILE* trace_file;
static int trace_iteration;  // iteration of the last line written
static int trace_ply;        // ply of the last move written

void TraceMove(int move, int ply, int val) {
  if (ply == -1) {
    if (trace_file) std::fclose(trace_file);
    // A trace that cannot be created (or is there as no regular file) is
    // simply not written; the search goes on.
    std::string error;
    trace_file = plat::OpenWriteFile("trace", false, error);
    trace_iteration = trace_ply = 0;
    return;
  }
  if (ply == -2) {
    if (trace_file) std::fclose(trace_file);
    trace_file = nullptr;
    return;
  }
  if (!trace_file) return;
  if (iteration > trace_iteration) std::fprintf(trace_file, "\n\nSEARCH DEPTH= %d\n", iteration);
  if (PB->trace > 0) {
    if (ply <= trace_ply) {
      std::fputc('\n', trace_file);
      for (int i = 1; i < ply; i++) std::fputs("         ", trace_file);
    }
    char mv[5];
    MoveText(static_cast<unsigned>(move), mv);
    std::fprintf(trace_file, "(%2d)%s ", val, mv);
  }
  trace_ply = ply;
  trace_iteration = iteration;
}

// ---------------------------------------------------------------------------
// Requests

// A learn file that could not be written (or was refused and is kept) is
// said at the console: the learning of this run is not in it.
static void StoreLearning() {
  if (StoreLearnTable() < 0) plat::ConsolePrintf("%s\n", xerror);
}

static void DoInit() {
  StoreLearning();
  KillTTable();
  InitBoardTables();
  InitializeEval();
  PonderTime = 0;
  if (InitTTable() != 1) {
    SetError("Not enough memory for transposition table");
    enginestatus = ENGSTAT_FAILED;
    return;
  }
  if (LearnFileRefused()) plat::ConsolePrintf("%s\n", xerror);
  enginestatus = ENGSTAT_READY;
  PB->engine_command = ENGCMD_NONE;
}

// A request whose position was refused: no search, an empty result.
static void RefusedSearchResult() {
  PB->pv[0] = PB->pv[1] = 0;
  PB->score = 0;
  PB->depth = 0;
  PB->result_flags = 0;
  if (!PB->stop) PB->stop = STOP_MOVENOW;
}

static void DoThink() {
  PB->busy = 1;
  enginestatus = PB->analysis_search ? ENGSTAT_ANALYZING : ENGSTAT_THINKING;
  PB->stop = STOP_NONE;
  if (PB->ignore_moves[0]) PB->ponder_key = 0;
  if (!Synch()) {
    RefusedSearchResult();
  } else {
    // A think request on the position the last ponder search searched
    // continues that search.
    const uint32_t mask = ponder_mask[PB->side & 1];
    if (hashbd1 != 0 && (hashbd1 ^ mask) == PB->ponder_key && (hashbd2 ^ mask) == ponder_key2 &&
        PB->search_iteration > 2) {
      PB->search_time = PonderTime;
    } else {
      InitSearch();
      PonderTime = ExtraTime = 0;
      PB->search_time = 0;
    }
    PB->ponder_key = 0;
    CalcTargetTime();
    Notify(NOTIFY_START);
    SelectMove();
    PonderTime = 0;
    GameList[GameCnt].move = 0;
    CheckTTable();
  }
  enginestatus = ENGSTAT_READY;
  if (PB->stop != STOP_DISCARD) Finish(PB->analysis_search ? FINISH_ANALYSIS : FINISH_SEARCH);
  PB->engine_command = ENGCMD_NONE;
}

static void DoPonder() {
  if (!PB->ponder_move) {
    PB->engine_command = ENGCMD_NONE;
    enginestatus = ENGSTAT_READY;
    return;
  }
  PB->busy = 1;
  PB->stop = STOP_NONE;
  enginestatus = ENGSTAT_PONDERING;
  const bool ok = Synch() != 0;
  const int side = GameList[GameCnt].side;
  if (!ok || !IsLegalMove(side, PB->ponder_move)) {
    // Nothing to ponder on: no search and no finish call.
    if (ok) SetError("Illegal ponder move");
    PB->ponder_key = 0;
    enginestatus = ENGSTAT_READY;
    PB->engine_command = ENGCMD_NONE;
    return;
  }
  PonderTime = ExtraTime = 0;
  tNODE node = {PB->ponder_move, 0, 0};
  MakeMove(side, 0, &node);
  InitSearch();
  CalcTargetTime();
  PB->ponder_key = hashbd1 ^ ponder_mask[side ^ 1];
  ponder_key2 = hashbd2 ^ ponder_mask[side ^ 1];
  Notify(NOTIFY_START);
  SelectMove();
  UnmakeMove(side);
  PonderTime = PB->search_time;
  GameList[GameCnt].move = 0;
  CheckTTable();
  enginestatus = ENGSTAT_READY;
  if (PB->stop == STOP_MOVENOW) Finish(FINISH_PONDER);
  PB->engine_command = ENGCMD_NONE;
}

static void DoEval() {
  EvaluateGamePosition();
  PB->engine_command = ENGCMD_NONE;
  Finish(FINISH_EVAL);
}

// The capture list: every capture of the game position with its exchange value.
static void DoCaptureList() {
  PB->busy = 1;
  if (!Synch()) {
    plat::ConsolePrintf("%s\n", xerror);
  } else {
    InitSearch();
    const int side = GameList[GameCnt].side;
    GenerateAll(side, 1);
    for (const tNODE* p = INFO[1].list; p->move != END_OF_LIST; p++) {
      const int from = MoveFrom(p->move), to = MoveTo(p->move);
      if (!board[to]) continue;
      char mv[5];
      MoveText(p->move, mv);
      plat::ConsolePrintf("%4s  %d\n", mv, swapoff(side, from, to, 0, -9000, 9000));
    }
  }
  enginestatus = ENGSTAT_READY;
  PB->engine_command = ENGCMD_NONE;
}

// The plies up to which the benchmark looks for a quit signal before each
// move: often enough to stop within moments, too seldom to cost anything.
constexpr int PERFT_QUIT_CHECK_PLY = 3;

// Adds to PB->nodes the legal move sequences of d plies (d >= 1) from the
// position with side to move, its move list made at ply. A quit signal
// stops the count (the program is to end as its quit command does).
static void Enumerate(int side, int ply, int d) {
  GenerateAll(side, ply);
  const int in_check = SqAtakd(side ^ 1, KingSq[side]);
  for (tNODE* p = INFO[ply].list; p->move != END_OF_LIST; p++) {
    if (ply <= PERFT_QUIT_CHECK_PLY && plat::QuitSignalled()) return;
    if (!MoveIsLegal(side, in_check, p->move)) continue;
    if (d == 1) {
      PB->nodes++;
      continue;
    }
    MakeMove(side, ply, p);
    Enumerate(side ^ 1, ply + 1, d - 1);
    UnmakeMove(side);
  }
}

// Reads the benchmark depth: 1 .. PERFT_MAX_DEPTH, else 0 after a message.
// The end of input and a quit signal end the wait for the depth.
static int ReadPerftDepth() {
  plat::ConsoleWrite("Enter depth: ");
  char line[64];
  if (plat::ConsoleReadLine(line, sizeof line) != plat::CONSOLE_LINE) {
    plat::ConsoleWrite("\nNo depth entered: benchmark not run.\n");
    return 0;
  }
  char* end = nullptr;
  const long d = std::strtol(line, &end, 10);
  while (end && (*end == ' ' || *end == '\t')) end++;
  if (end == line || !end || *end || d < 1 || d > PERFT_MAX_DEPTH) {
    plat::ConsolePrintf("Depth must be a number from 1 to %d: benchmark not run.\n", PERFT_MAX_DEPTH);
    return 0;
  }
  return static_cast<int>(d);
}

// The move-count benchmark: legal move sequences of the asked depth.
static void DoPerft() {
  const bool ok = Synch() != 0;
  if (ok) InitSearch();
  enginestatus = ENGSTAT_THINKING;
  PB->busy = 1;
  PB->ponder_key = 0;
  PB->nodes = 0;
  if (!ok) {
    plat::ConsolePrintf("%s\n", xerror);
  } else if (const int d = ReadPerftDepth()) {
    plat::ConsoleWrite("Running move-count benchmark...\n");
    const std::clock_t t0 = std::clock();
    Enumerate(GameList[GameCnt].side, 1, d);
    const double secs = static_cast<double>(std::clock() - t0) / CLOCKS_PER_SEC;
    if (plat::QuitSignalled())
      plat::ConsoleWrite("\nMove-count benchmark stopped.\n\n");
    else
      plat::ConsolePrintf("\n%lld moves in %5.2f seconds.\n\n", static_cast<long long>(PB->nodes), secs);
  }
  enginestatus = ENGSTAT_READY;
  PB->engine_command = ENGCMD_NONE;
}

void StopSearch(int how) {
  if (PB->stop < how) PB->stop = static_cast<int16_t>(how);
}

void EngineProc() {
  search_calls.yield = EngineYield;
  search_calls.update_info = EngineUpdateInfo;
  search_calls.trace_move = TraceMove;
  for (;;) {
    // The requests are tested in this order each turn, so a capture list or
    // benchmark posted inside the evaluation's finish call runs at once and
    // any other request after the idle notification.
    if (PB->engine_command == ENGCMD_INIT) {
      if (enginestatus > ENGSTAT_READY) return;
      DoInit();
      if (enginestatus == ENGSTAT_FAILED) return;
    }
    if (PB->engine_command == ENGCMD_QUIT) {
      StoreLearning();
      KillTTable();
      return;
    }
    if (PB->engine_command == ENGCMD_THINK) DoThink();
    if (PB->engine_command == ENGCMD_PONDER) DoPonder();
    if (PB->engine_command == ENGCMD_EVAL) DoEval();
    if (PB->engine_command == ENGCMD_TEST) DoCaptureList();
    if (PB->engine_command == ENGCMD_PERFT) DoPerft();
    // Idle.
    PB->busy = 0;
    Notify(NOTIFY_IDLE);
  }
}

void ResetEngineState() {
  TraceMove(0, -2, 0);
  trace_iteration = trace_ply = 0;
  start_ply = 0;
  ponder_key2 = 0;
  ResetBookState();
  CL_Reset();
  ResetCoreState();
}
