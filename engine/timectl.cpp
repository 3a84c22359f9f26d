#include "engine/timectl.h"

#include <cstdint>

#include "engine/mvgen.h"
#include "engine/velmor.h"
#include "platform/clock.h"

// Seconds kept back on the clock in tournament and game modes.
constexpr double CLOCK_RESERVE = 0.3;
// The search is expected to need about this many more moves at the start of a
// game, and never fewer than MIN_MOVES_LEFT.
constexpr int MOVES_LEFT_AT_START = 32;
constexpr int MIN_MOVES_LEFT = 16;
// Limits of every target but an analysis.
constexpr double MIN_TARGET = 0.01;
constexpr double MIN_MAXTIME = 0.02;
// A ponder search runs until the front-end stops it.
constexpr double PONDER_TARGET = 9999.0;
constexpr double PONDER_MAXTIME = 10000000.0;
constexpr int MAXTIME_FACTOR = 5;
constexpr int DEFAULT_TICK_INTERVAL = 50;

// The margins of limits a GUI keeps itself, by the road the stop takes.
struct LimitMarginRule {
  int parts;       // the margin is this part of the limit,
  int64_t min_ms;  // at least this,
  int64_t max_ms;  // and at most this
};
constexpr LimitMarginRule LIMIT_MARGINS[] = {
    {20, 100, 2000},  // LIMIT_STOP_DIRECT
    {10, 300, 2000},  // LIMIT_STOP_THROUGH_SHELL
};

double TargetTime = 0.0;
double MaxTime = 0.0;
double ExtraTime = 0.0;
double PonderTime = 0.0;
int EngineTickInterval = DEFAULT_TICK_INTERVAL;

void CalcTargetTime() {
  ParamBlock& pb = *PB;

  if (pb.analysis_search) {
    TargetTime = pb.target_time = pb.tc_seconds;
    MaxTime = MAXTIME_FACTOR * pb.tc_seconds;
    return;
  }

  if (pb.tc_mode == TC_TOURNAMENT || pb.tc_mode == TC_GAME) {
    int n = MOVES_LEFT_AT_START - GameCnt / 2;
    if (n < MIN_MOVES_LEFT)
      n = MIN_MOVES_LEFT;
    if (pb.tc_mode == TC_TOURNAMENT && n > pb.tc_moves)
      n = pb.tc_moves + 1;
    // A negative move count in the time control would divide by zero or flip
    // the sign of the target.
    if (n < 1)
      n = 1;
    double c = pb.clock[pb.side ? 1 : 0];
    double i = pb.tc_increment;
    TargetTime = (c - CLOCK_RESERVE - i) / n + i;
    MaxTime = c / 3;
  } else {
    TargetTime = pb.tc_seconds;
    MaxTime = MAXTIME_FACTOR * pb.tc_seconds;
  }

  TargetTime -= pb.operator_time;

  if (enginestatus == ENGSTAT_PONDERING) {
    TargetTime = pb.target_time = PONDER_TARGET;
    MaxTime = PONDER_MAXTIME;
    return;
  }

  if (TargetTime <= MIN_TARGET)
    TargetTime = MIN_TARGET;
  if (MaxTime < MIN_MAXTIME)
    MaxTime = MIN_MAXTIME;
  pb.target_time = TargetTime;
}

int EngineTick() {
  static bool ticked = false;
  static int64_t last_tick = 0;
  int64_t now = plat::NowMs();
  if (ticked && now - last_tick < EngineTickInterval)
    return 0;
  ticked = true;
  last_tick = now;
  return 1;
}

void ResetTimeState() {
  TargetTime = MaxTime = ExtraTime = PonderTime = 0.0;
  EngineTickInterval = DEFAULT_TICK_INTERVAL;
}

int64_t LimitMargin(int64_t limit_ms, LimitStopRoute route) {
  const LimitMarginRule& r = LIMIT_MARGINS[route == LIMIT_STOP_THROUGH_SHELL ? 1 : 0];
  const int64_t m = limit_ms / r.parts;
  return m < r.min_ms ? r.min_ms : m > r.max_ms ? r.max_ms : m;
}

int64_t LimitStopMs(int64_t limit_ms, LimitStopRoute route) {
  const int64_t at = limit_ms - LimitMargin(limit_ms, route);
  return at < 1 ? 1 : at;
}

bool LimitStopDue(int64_t started_ms, int64_t limit_ms, LimitStopRoute route) {
  return plat::NowMs() - started_ms >= LimitStopMs(limit_ms, route);
}
