/*
 * Drives the engine's own loop as a small front-end that runs a list of searches. RunSearches
 * installs a Session, its hooks and the caller's block, then calls EngineProc with an initialise
 * command. Each idle notification lets PostNext load the next job into the block and post a think
 * command. Each finished search fills that job's outcome in ToolFinish, and the quit command goes
 * out once no job is left. Session, hooks and PB are saved and restored around the run, so a call
 * made during another run leaves the outer one intact.
 */
#include "tools/toolsearch.h"

#include <cstring>
#include <ctime>

#include "engine/engine.h"
#include "engine/eval.h"
#include "engine/mvgen.h"
#include "platform/clock.h"
#include "tools/toolpos.h"

// A time limit that no search of a tool reaches by itself.
constexpr double NO_TIME_LIMIT = 1e9;
// Depth written to the block for node-limited and time-limited searches.
constexpr int NO_DEPTH_LIMIT = 60;
// Cap on the number of root moves copied into ignore_moves.
constexpr int MAX_IGNORED = 20;

namespace {

struct Session {
  ParamBlock* pb;
  const std::vector<SearchJob>* jobs;
  std::vector<SearchOutcome>* out;
  IterationFn on_iteration;
  void* ctx;
  size_t next;        // next job to post
  size_t running;     // job of the running search
  int64_t start_ms;   // when the running search was posted
  // When the root search began (the start notification, after the set-up
  // and the table clearing): the outcome's times count from here.
  int64_t search_ms;
  // Processor clock, sampled together with search_ms.
  std::clock_t search_cpu;
};
// The hooks take only a code, so they reach the jobs and outcomes through this pointer.
Session* session;

// The block's elapsed time counts from posting, so it includes set-up, unlike the outcome's
// seconds.
void UpdateElapsed() {
  const int64_t ms = plat::NowMs() - session->start_ms;
  session->pb->elapsed = static_cast<double>(ms) / 1000.0;
  session->pb->elapsed_ms = static_cast<int32_t>(ms);
}

}  // namespace

void PositionToBlock(ParamBlock* pb) {
  const tGAMEHIST& r = GameList[GameCnt];
  // Off-board squares of the 128-square board are written as 0.
  for (int sq = 0; sq < 128; sq++) pb->start_board[sq] = static_cast<uint16_t>(OnBoard(sq) ? board[sq] : 0);
  pb->start_side = pb->side = r.side;
  pb->ply = 0;
  pb->moves[0] = 0;
  // NO_EP becomes -1, and castling rights are the complement of the lost rights, kept to the low
  // four bits.
  pb->ep_square = r.ep == NO_EP ? -1 : r.ep;
  pb->castling = static_cast<uint16_t>(~r.castle_lost & 15);
}

namespace {

// Posts the next job, or the quit request when none is left. A job whose
// position is refused is recorded and skipped.
void PostNext() {
  ParamBlock* pb = session->pb;
  while (session->next < session->jobs->size()) {
    const size_t i = session->next++;
    const SearchJob& job = (*session->jobs)[i];
    SearchOutcome& o = (*session->out)[i];
    // A refused FEN leaves its reason in the outcome with ok still false, and the loop moves on to
    // the next job.
    if (!LoadPosition(job.fen, o.error)) continue;
    gen_all_promotions = false;  // the engine's own generation rule
    PositionToBlock(pb);
    const SearchLimits& l = job.limits;
    pb->tc_depth = NO_DEPTH_LIMIT;
    pb->tc_seconds = NO_TIME_LIMIT;
    pb->tc_nodes = 0;
    // Depth takes precedence over nodes, and nodes over time. With none set, the search gets 1
    // second.
    if (l.depth > 0) {
      pb->tc_mode = TC_FIXED_DEPTH;
      pb->tc_depth = static_cast<int16_t>(l.depth);
    } else if (l.nodes > 0) {
      pb->tc_mode = TC_FIXED_NODES;
      pb->tc_nodes = l.nodes;
    } else {
      pb->tc_mode = TC_FIXED_TIME;
      pb->tc_seconds = l.seconds > 0 ? l.seconds : 1.0;
    }
    // Cleared first so every slot past the job's moves is zero.
    std::memset(pb->ignore_moves, 0, sizeof pb->ignore_moves);
    for (size_t k = 0; k < job.ignore.size() && k < MAX_IGNORED; k++) pb->ignore_moves[k] = job.ignore[k];
    pb->analysis_search = 0;
    session->running = i;
    session->start_ms = session->search_ms = plat::NowMs();
    session->search_cpu = std::clock();
    pb->elapsed = 0;
    pb->engine_command = ENGCMD_THINK;
    return;
  }
  // No job is left, so the engine loop is asked to quit.
  pb->engine_command = ENGCMD_QUIT;
}

void ToolNotify(int code) {
  UpdateElapsed();
  if (code == NOTIFY_IDLE) {
    // Posts only when no command is pending, so a queued request is never overwritten.
    if (session->pb->engine_command == ENGCMD_NONE) PostNext();
    return;
  }
  if (code == NOTIFY_START) {
    // Restarts the outcome's clocks at the root search, which leaves set-up and table clearing out
    // of the reported times.
    session->search_ms = plat::NowMs();
    session->search_cpu = std::clock();
  }
  if (code == NOTIFY_PV && session->on_iteration) session->on_iteration(*session->pb, session->ctx);
}

void ToolFinish(int reason) {
  // Other finish reasons leave the outcome unrecorded.
  if (reason != FINISH_SEARCH) return;
  UpdateElapsed();
  const ParamBlock* pb = session->pb;
  SearchOutcome& o = (*session->out)[session->running];
  o.ok = true;
  o.move = pb->pv[1];
  o.score = pb->score;
  o.depth = pb->depth;
  o.nodes = pb->nodes;
  o.qnodes = QNodeCount;
  o.evals = EvalCount;
  o.seconds = static_cast<double>(plat::NowMs() - session->search_ms) / 1000.0;
  o.cpu_seconds = static_cast<double>(std::clock() - session->search_cpu) / CLOCKS_PER_SEC;
}

}  // namespace

void SetToolDefaults(ParamBlock* pb, int32_t ttable_bytes) {
  static const int16_t values[5] = {100, 340, 340, 540, 1060};
  std::memcpy(pb->piece_value, values, sizeof values);
  pb->mobility_weight = pb->king_safety_weight = pb->passed_pawn_weight = 100;
  pb->search_switches = SWITCH_NULLMOVE | SWITCH_LMR | SWITCH_RAZOR;
  pb->check_extension = 100;
  pb->pawn7th_extension = 50;
  pb->capture_extension = 25;
  pb->one_reply_extension = 50;
  pb->transposition_table = 1;
  pb->persistent_ttable = 1;
  pb->learn_table = LEARN_OFF;
  pb->ttable_bytes = ttable_bytes;
  pb->attention = 100;
}

std::vector<SearchOutcome> RunSearches(ParamBlock* pb, const std::vector<SearchJob>& jobs, IterationFn on_iteration,
                                       void* ctx) {
  std::vector<SearchOutcome> out(jobs.size());
  // Both clocks start now, and running stays 0 until the first job is posted.
  Session s{pb, &jobs, &out, on_iteration, ctx, 0, 0, plat::NowMs(), plat::NowMs(), std::clock()};
  Session* outer = session;
  session = &s;
  const EngineHooks saved = engine_hooks;
  engine_hooks = {ToolNotify, ToolFinish, nullptr};
  ParamBlock* saved_pb = PB;
  PB = pb;
  pb->engine_command = ENGCMD_INIT;
  EngineProc();
  // If the command is still ENGCMD_INIT when the loop returns, every outcome without its own error
  // takes xerror.
  if (pb->engine_command == ENGCMD_INIT)
    for (SearchOutcome& o : out)
      if (o.error.empty()) o.error = xerror;
  PB = saved_pb;
  engine_hooks = saved;
  session = outer;
  return out;
}
