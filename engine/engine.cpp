#include "engine/engine.h"

#include <cstdint>
#include <cstdlib>

#include "engine/mvgen.h"
#include "engine/search.h"
#include "engine/timectl.h"
#include "engine/ttable.h"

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
