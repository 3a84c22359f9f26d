// Velmor5's exports and its engine thread: the hand-over of host requests
// through the control block, the set-up of each request (engine position,
// replayed moves, left-out root moves, time control) and the searches.
#include <algorithm>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <mutex>
#include <new>

#include "dll/dllint.h"
#include "engine/mvgen.h"
#include "engine/search.h"
#include "engine/timectl.h"
#include "engine/ttable.h"
#include "platform/clock.h"

static_assert(ENG_MAX_REPLAY <= MAX_GAME_PLY, "a replayed game fits the game length");
static_assert(ENG_MAX_REPLAY + 1 + MAXPLY < MAX_HISTORY,
              "the replay, a ponder move and the deepest search fit the history");

EngineControl* eng_control;
EngineOptions eng_options;
int eng_state;
int eng_request_code;
int64_t eng_start_tick;
int eng_excluded;
int eng_side;
int eng_root_count;
double eng_ponder_time;
int eng_ponder_allowed;
int eng_tables_exist;
int16_t eng_host_ply;
uint32_t eng_host_value;

// The hand-over. A poster stores the request and sets ECTL_REQUEST under
// take_lock; the engine thread takes (or refuses) it under the same lock and
// leaves the answer in post_result, so a poster that gives up waiting can
// withdraw a request that was not taken without racing the engine thread.
constexpr int RESULT_PENDING = INT_MIN;
static std::mutex post_lock;  // one request in flight
static std::mutex take_lock;
static int post_result;       // guarded by take_lock
static std::atomic<bool> thread_running{false};
// When the running engine thread finished its set-up (ms), 0 before; a
// poster's wait is counted from then, since the set-up may take a while.
static std::atomic<int64_t> ready_since{0};
static thread_local bool on_engine_thread = false;

// The idle engine thread looks at the control block every IDLE_POLL_MS, and
// at once when a message is posted through eng_ProcessMessage.
static std::mutex wake_lock;
static std::condition_variable wake_signal;
static bool wake_posted;  // guarded by wake_lock

static void WakeEngine() {
  {
    std::lock_guard<std::mutex> lock(wake_lock);
    wake_posted = true;
  }
  wake_signal.notify_all();
}

static void IdleWait() {
  std::unique_lock<std::mutex> lock(wake_lock);
  wake_signal.wait_for(lock, std::chrono::milliseconds(IDLE_POLL_MS), [] { return wake_posted; });
  wake_posted = false;
}

// ---------------------------------------------------------------- set-up

static int eng_Init(EngineControl* control) {
  eng_control = control;
  control->info = &eng_info;
  {
    // A request or quit posted before the thread started is kept for it.
    std::lock_guard<std::mutex> lock(take_lock);
    uint32_t kept = HostFlags(control).fetch_and(ECTL_REQUEST | ECTL_QUIT) & ECTL_REQUEST;
    if (!kept)
      HostRequest(control).store(0);
  }
  if (!control->options)
    return ENG_ERR_NULL;
  eng_options = *control->options;

  delete PB;
  PB = new (std::nothrow) ParamBlock();
  if (!PB)
    return ENG_ERR_NOMEMORY;

  InitBoardTables();
  search_calls.yield = eng_Poll;
  search_calls.update_info = eng_UpdateInfo;
  search_calls.trace_move = eng_TraceMove;
  EngineTickInterval = POLL_INTERVAL_MS;
  PonderTime = 0;
  eng_ponder_time = 0;
  eng_tables_exist = 0;
  eng_Defaults();
  int r = eng_ApplyOptions();
  if (r)
    return r;
  enginestatus = ENGSTAT_READY;
  eng_state = ENGSTATE_SETPOSITION;
  return 0;
}

static void eng_Shutdown() {
  if (PB) {
    StoreLearnTable();
    KillTTable();
    delete PB;
    PB = nullptr;
  }
  eng_tables_exist = 0;
  enginestatus = ENGSTAT_NONE;
}

static uint32_t KeyMask(int side) { return side == BLACK ? PONDER_KEY_BLACK : 0; }

// The check key of the position the last search was on, beside ponder_key,
// so that two positions that share the index key are not taken for one.
static uint32_t ponder_key2;

// Checks what a request reads from the host before anything is changed.
static int CheckRequest(const EngineControl* c) {
  if (!c->options || !c->clocks || !c->clock_states || !c->root_moves)
    return ENG_ERR_NULL;
  const HostGame* g = c->game;
  int first = g->start->ply, last = g->current->ply;
  if (first < 0 || last < first || last - first > ENG_MAX_REPLAY)
    return ENG_ERR_GAME;
  if (last > first && (!g->move_offsets || !g->move_buffer))
    return ENG_ERR_NULL;
  int k = 0;
  while (k < ENG_MAX_ROOT_ENTRIES && c->root_moves[k].from != c->root_moves[k].to)
    k++;
  if (k == ENG_MAX_ROOT_ENTRIES)
    return ENG_ERR_MOVELIST;
  EngineOptions o = *c->options;
  if (eng_RequestedTableBytes(o, c) < 0)
    return ENG_ERR_HASHSIZE;
  return 0;
}

// Replays the host's moves from the start position; an illegal move ends the
// replay with the position before it. Returns the side to move.
static int ReplayMoves(const HostGame* g, int count, int side) {
  for (int i = 0; i < count; i++) {
    const uint8_t* p = g->move_buffer + g->move_offsets[i];
    HostMove hm = {p[0], p[1], p[2]};
    unsigned move = eng_DecodeMove(hm);
    if (!FindMove(side, &move) || !eng_MakeIfLegal(side, 0, move))
      break;
    side ^= 1;
  }
  return side;
}

void eng_SetTimeControl(const EngineControl* c, int side) {
  ParamBlock& pb = *PB;
  const HostClock& white = c->clocks[WHITE];
  const HostClock& own = c->clocks[side];
  pb.operator_time = white.operator_time;
  pb.tc_increment = white.increment;
  for (int s = 0; s < 2; s++)
    pb.clock[s] = (double)c->clock_states[s].limit - c->clock_states[s].used;
  pb.tc_moves = own.moves;
  pb.tc_seconds = own.seconds;
  pb.tc_depth = MAXPLY;
  pb.tc_nodes = 0;
  if (c->clock_states[side].moves_to_go == 0 || own.kind == HCLOCK_GAME) {
    pb.tc_mode = TC_GAME;
    pb.tc_moves = 0;
  } else if (own.kind == HCLOCK_AVERAGE) {
    pb.tc_mode = TC_AVERAGE;
    pb.tc_moves = 1;
    pb.tc_seconds = own.seconds / 60.0;
  } else if (own.kind == HCLOCK_DEPTH) {
    pb.tc_mode = TC_AVERAGE;
    pb.tc_depth = own.depth;
  } else if (own.kind == HCLOCK_PERIOD) {
    pb.tc_mode = TC_TOURNAMENT;
  } else {
    pb.tc_mode = TC_AVERAGE;
    pb.tc_moves = 1;
    pb.tc_seconds = NO_TIME_LIMIT;
  }
  CalcTargetTime();
  if (eng_state == ENGSTATE_PONDER || eng_state == ENGSTATE_ANALYZE)
    TargetTime = MaxTime = pb.target_time = NO_TIME_LIMIT;
}

// Sets up the engine for the request: options, position, replay, en
// passant, left-out root moves, time control. 0 or an ENG_ERR_* code.
static int SetUpRequest(const EngineControl* c, int code) {
  ParamBlock& pb = *PB;
  const HostGame* g = c->game;
  int r = CheckRequest(c);
  if (r)
    return r;
  // The start position is checked before the engine's state changes.
  static constexpr int state_of[4] = {ENGSTATE_SETPOSITION, ENGSTATE_THINK, ENGSTATE_PONDER,
                                      ENGSTATE_ANALYZE};
  r = eng_CheckPosition(g->start);
  if (r)
    return r;
  eng_state = state_of[code];
  eng_request_code = code;
  eng_options = *c->options;
  r = eng_ApplyOptions();
  if (r)
    return r;
  // Material counts use the piece values that the options have just set.
  eng_LoadPosition(g->start);
  eng_host_ply = g->current->ply;
  eng_host_value = g->current->host_value;

  // Position and moves.
  pb.start_side = (int16_t)(g->start->ply & 1);
  pb.ply = (int16_t)(g->current->ply - g->start->ply);
  pb.ep_square = -1;
  int side = ReplayMoves(g, pb.ply, pb.start_side);
  pb.side = (int16_t)side;
  eng_side = side;
  eng_SetEnPassant(g->current->en_passant, side);

  // Root moves to leave out.
  int n = 0;
  for (const HostMove* e = c->root_moves; e->from != e->to; e++)
    if ((e->from & HOST_MOVE_EXCLUDE) && n < MAX_IGNORED) {
      HostMove hm = {(uint8_t)(e->from & 0x3F), e->to, e->flags};
      pb.ignore_moves[n++] = (uint16_t)eng_DecodeMove(hm);
      pb.ponder_key = 0;
      pb.ponder_move = 0;
    }
  pb.ignore_moves[n] = 0;
  eng_excluded = n;
  pb.stop = STOP_NONE;
  pb.result_flags = 0;

  static constexpr int status_of[5] = {ENGSTAT_READY, ENGSTAT_READY, ENGSTAT_THINKING,
                                       ENGSTAT_PONDERING, ENGSTAT_ANALYZING};
  enginestatus = status_of[eng_state];
  eng_SetTimeControl(c, side);
  return 0;
}

// ---------------------------------------------------------------- searches

// Think and analyse: 0 when the search ended for quit.
static int Think() {
  ParamBlock& pb = *PB;
  uint32_t key = hashbd1 ^ KeyMask(eng_side);
  uint32_t key2 = hashbd2 ^ KeyMask(eng_side);
  if (hashbd1 != 0 && key == pb.ponder_key && key2 == ponder_key2) {
    // The position the last search was on: go on from where it stopped.
    pb.search_time = eng_ponder_time;
  } else {
    InitSearch();
    ExtraTime = 0;
    eng_ponder_time = 0;
    pb.nodes = 0;
    pb.score = 0;
    pb.pv[1] = pb.pv[2] = 0;
    pb.ponder_move = 0;
  }
  pb.ponder_key = 0;
  eng_root_count = GameCnt;
  SelectMove();
  if (pb.stop == STOP_DISCARD)
    return 0;
  pb.ponder_key = key;
  ponder_key2 = key2;
  LearnPosition();
  if (eng_state == ENGSTATE_THINK && pb.stop == STOP_MOVENOW) {
    if (pb.pv[1]) {
      eng_Report(EINFO_BESTMOVE, eng_request_code, root, 1);
    } else {
      // No legal move (mate, stalemate, every move left out) or an illegal
      // position: the report names no move rather than an illegal one.
      tNODE none = {0, 0, 0};
      pb.score = root[0].score;
      // No report of this search has counted the root list.
      pb.move_total = (int16_t)eng_RootMoveCount();
      eng_Report(EINFO_BESTMOVE, eng_request_code, &none, 1);
    }
    pb.ponder_move = pb.pv[2];
  }
  return 1;
}

// Ponder on the expected reply: 0 when the search ended for quit.
static int Ponder() {
  ParamBlock& pb = *PB;
  if (!eng_ponder_allowed || !pb.ponder_move)
    return 1;
  unsigned move = pb.ponder_move;
  if (!FindMove(eng_side, &move) || !eng_MakeIfLegal(eng_side, 0, move))
    return 1;
  eng_side ^= 1;
  InitSearch();
  pb.search_time = 0;
  ExtraTime = 0;
  pb.ponder_key = 0;
  pb.pv[1] = pb.pv[2] = 0;
  eng_root_count = GameCnt;
  SelectMove();
  eng_ponder_time = pb.search_time;
  pb.ponder_key = hashbd1 ^ KeyMask(eng_side);
  ponder_key2 = hashbd2 ^ KeyMask(eng_side);
  if (pb.stop == STOP_DISCARD)
    return 0;
  LearnPosition();
  return 1;
}

// Serves the pending request; 0 means leave the engine thread.
static int eng_HandleRequest() {
  EngineControl* c = eng_control;
  eng_start_tick = plat::NowMs();
  {
    std::lock_guard<std::mutex> lock(take_lock);
    if (!(HostFlags(c).load(std::memory_order_acquire) & ECTL_REQUEST))
      return 1;  // withdrawn by its poster
    const HostGame* g = c->game;
    // Without a game the request stays pending and is tried again.
    if (!g || !g->start || !g->current)
      return 1;
    uint32_t code = HostRequest(c).load(std::memory_order_acquire);
    // A code that eng_ProcessMessage would not have posted is dropped.
    int r = code <= ENGMSG_ANALYZE ? SetUpRequest(c, (int)code) : ENG_UNKNOWN_CODE;
    HostFlags(c).fetch_and(~(uint32_t)ECTL_REQUEST, std::memory_order_acq_rel);
    post_result = r ? r : ENG_OK;
    if (r || code > ENGMSG_ANALYZE)
      return 1;
  }
  int go_on = 1;
  if (eng_state == ENGSTATE_THINK || eng_state == ENGSTATE_ANALYZE)
    go_on = Think();
  else if (eng_state == ENGSTATE_PONDER)
    go_on = Ponder();
  enginestatus = ENGSTAT_READY;
  return go_on;
}

// ---------------------------------------------------------------- exports

extern "C" {

__attribute__((visibility("default"))) int LibMain(void) { return 1; }

__attribute__((visibility("default"))) int eng_StartThread(void*, EngineControl* control) {
  if (!control)
    return ENG_ERR_NULL;
  bool idle = false;
  if (!thread_running.compare_exchange_strong(idle, true))
    return ENG_ERR_RUNNING;
  on_engine_thread = true;

  int r = eng_Init(control);
  if (r == 0) {
    ready_since.store(plat::NowMs());
    for (;;) {
      uint32_t snapshot = HostFlags(control).load(std::memory_order_acquire);
      if ((snapshot & ECTL_REQUEST) && !eng_HandleRequest())
        break;
      IdleWait();
      // A quit posted during the wait ends the thread now rather than after
      // one more period.
      if ((snapshot | HostFlags(control).load(std::memory_order_acquire)) & ECTL_QUIT)
        break;
    }
  }
  eng_Shutdown();
  {
    // A request still waiting is answered, not dropped in silence.
    std::lock_guard<std::mutex> lock(take_lock);
    if ((HostFlags(control).load() & ECTL_REQUEST) && post_result == RESULT_PENDING)
      post_result = ENG_ERR_STOPPED;
    HostFlags(control).store(0, std::memory_order_release);
  }
  eng_control = nullptr;
  ready_since.store(0);
  on_engine_thread = false;
  thread_running.store(false);
  return r;
}

__attribute__((visibility("default"))) int eng_ProcessMessage(int code, EngineControl* control) {
  if (code < ENGMSG_SETPOSITION || code > ENGMSG_TICK)
    return ENG_UNKNOWN_CODE;
  if (!control)
    return ENG_ERR_NULL;
  if (code == ENGMSG_QUIT) {
    HostFlags(control).fetch_or(ECTL_QUIT, std::memory_order_acq_rel);
    WakeEngine();
    return ENG_OK;
  }
  if (code == ENGMSG_TICK) {
    HostFlags(control).fetch_or(ECTL_TICK, std::memory_order_acq_rel);
    return ENG_OK;
  }
  // The engine thread would wait for itself.
  if (on_engine_thread)
    return ENG_ERR_ENGINE_THREAD;

  std::lock_guard<std::mutex> one_at_a_time(post_lock);
  {
    std::lock_guard<std::mutex> lock(take_lock);
    post_result = RESULT_PENDING;
    HostRequest(control).store((uint32_t)code, std::memory_order_release);
    HostFlags(control).fetch_or(ECTL_REQUEST, std::memory_order_acq_rel);
  }
  WakeEngine();
  int64_t posted = plat::NowMs();
  for (;;) {
    plat::SleepMs(POST_WAIT_MS);
    std::lock_guard<std::mutex> lock(take_lock);
    if (post_result != RESULT_PENDING)
      return post_result;
    int64_t ready = ready_since.load();
    if (thread_running.load() && ready == 0)
      continue;  // the engine thread is still setting up
    if (plat::NowMs() >= std::max(posted, ready) + ENG_POST_TIMEOUT_MS) {
      HostFlags(control).fetch_and(~(uint32_t)ECTL_REQUEST, std::memory_order_acq_rel);
      post_result = ENG_ERR_TIMEOUT;
      return ENG_ERR_TIMEOUT;
    }
  }
}

}  // extern "C"
