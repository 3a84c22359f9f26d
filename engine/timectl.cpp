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
