#include "engine/timectl.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/mvgen.h"
#include "engine/velmor.h"
#include "platform/clock.h"

namespace {

struct TimeCase {
  const char* what;
  int mode, moves;
  double seconds, increment, clock_white, clock_black;
  int game_cnt, side;
  double operator_time;
  int analysis, status;
  double target, max;
};

const TimeCase kTimeCases[] = {
    // Whole game in 300 s at move 1: 32 moves to go.
    {"game 300 s, move 1", TC_GAME, 0, 0, 0, 300, 300, 0, 0, 0, 0, ENGSTAT_THINKING, 299.7 / 32, 100},
    {"operator time comes off", TC_GAME, 0, 0, 0, 300, 300, 0, 0, 0.5, 0, ENGSTAT_THINKING, 299.7 / 32 - 0.5, 100},
    {"increment", TC_GAME, 0, 0, 2, 60, 60, 20, 0, 0, 0, ENGSTAT_THINKING, (60 - 0.3 - 2) / 22.0 + 2, 20},
    {"black's clock", TC_GAME, 0, 0, 0, 300, 90, 1, 1, 0, 0, ENGSTAT_THINKING, 89.7 / 32, 30},
    {"late in the game 16 moves to go", TC_GAME, 0, 0, 0, 100, 100, 80, 0, 0, 0, ENGSTAT_THINKING, 99.7 / 16, 100 / 3.0},
    {"period of 20 moves at move 1: 21", TC_TOURNAMENT, 20, 600, 0, 600, 600, 0, 0, 0, 0, ENGSTAT_THINKING, 599.7 / 21, 200},
    {"period of 40 moves at move 1: 32", TC_TOURNAMENT, 40, 600, 0, 600, 600, 0, 0, 0, 0, ENGSTAT_THINKING, 599.7 / 32, 200},
    {"period of 40 moves late: 16", TC_TOURNAMENT, 40, 600, 0, 120, 120, 60, 0, 0, 0, ENGSTAT_THINKING, 119.7 / 16, 40},
    {"period of 10 moves, late: 11", TC_TOURNAMENT, 10, 60, 0, 30, 30, 70, 0, 0, 0, ENGSTAT_THINKING, 29.7 / 11, 10},
    {"negative moves per period", TC_TOURNAMENT, -5, 60, 0, 30, 30, 0, 0, 0, 0, ENGSTAT_THINKING, 29.7, 10},
    {"average per move", TC_AVERAGE, 1, 5, 0, 0, 0, 30, 0, 0, 0, ENGSTAT_THINKING, 5, 25},
    {"fixed time per move", TC_FIXED_TIME, 1, 10, 0, 0, 0, 30, 0, 1, 0, ENGSTAT_THINKING, 9, 50},
    {"fixed depth", TC_FIXED_DEPTH, 1, 9999, 0, 0, 0, 0, 0, 0, 0, ENGSTAT_THINKING, 9999, 49995},
    {"fixed nodes", TC_FIXED_NODES, 1, 10000000, 0, 0, 0, 0, 0, 0, 0, ENGSTAT_THINKING, 10000000, 50000000},
    {"analysis: no operator time, no minimum", TC_GAME, 0, 7, 0, 300, 300, 0, 0, 3, 1, ENGSTAT_ANALYZING, 7, 35},
    {"analysis of 0 s", TC_AVERAGE, 1, 0, 0, 0, 0, 0, 0, 0, 1, ENGSTAT_ANALYZING, 0, 0},
    {"pondering", TC_GAME, 0, 0, 0, 300, 300, 0, 1, 0, 0, ENGSTAT_PONDERING, 9999, 10000000},
    {"clock below the reserve", TC_GAME, 0, 0, 0, 0.2, 0.2, 0, 0, 0, 0, ENGSTAT_THINKING, 0.01, 0.2 / 3},
    {"empty clock", TC_GAME, 0, 0, 0, 0.03, 0.03, 0, 0, 0, 0, ENGSTAT_THINKING, 0.01, 0.02},
    {"target below the minimum", TC_FIXED_TIME, 1, 0.005, 0, 0, 0, 0, 0, 0, 0, ENGSTAT_THINKING, 0.01, 0.025},
    {"operator time above the target", TC_AVERAGE, 1, 1, 0, 0, 0, 0, 0, 2, 0, ENGSTAT_THINKING, 0.01, 5},
};

TEST(CalcTargetTime, EveryMode) {
  ParamBlock pb{};
  PB = &pb;
  for (const TimeCase& c : kTimeCases) {
    SCOPED_TRACE(c.what);
    pb = ParamBlock{};
    pb.tc_mode = int16_t(c.mode);
    pb.tc_moves = int16_t(c.moves);
    pb.tc_seconds = c.seconds;
    pb.tc_increment = c.increment;
    pb.clock[0] = c.clock_white;
    pb.clock[1] = c.clock_black;
    pb.side = int16_t(c.side);
    pb.operator_time = c.operator_time;
    pb.analysis_search = int16_t(c.analysis);
    GameCnt = c.game_cnt;
    enginestatus = c.status;
    CalcTargetTime();
    EXPECT_NEAR(TargetTime, c.target, 1e-9);
    EXPECT_NEAR(MaxTime, c.max, 1e-9);
    EXPECT_EQ(pb.target_time, TargetTime);
    EXPECT_TRUE(std::isfinite(TargetTime));
  }
  EXPECT_NEAR(299.7 / 32, 9.365625, 1e-12);
  ResetCoreState();
}

int64_t fake_ms = 0;
int64_t FakeNow() { return fake_ms; }

TEST(EngineTick, AnswersOncePerInterval) {
  plat::SetClockSource(FakeNow);
  fake_ms = 1'000'000;
  EngineTickInterval = 50;
  EngineTick();  // whatever came before, the tick is now
  EXPECT_EQ(EngineTick(), 0);
  fake_ms += 49;
  EXPECT_EQ(EngineTick(), 0);
  fake_ms += 1;
  EXPECT_EQ(EngineTick(), 1);
  fake_ms += 10;
  EXPECT_EQ(EngineTick(), 0);
  fake_ms += 45;
  EXPECT_EQ(EngineTick(), 1);  // 55 ms after the last answer of 1
  fake_ms += 500;
  EXPECT_EQ(EngineTick(), 1);
  EXPECT_EQ(EngineTick(), 0);
  EngineTickInterval = 100;
  fake_ms += 99;
  EXPECT_EQ(EngineTick(), 0);
  fake_ms += 1;
  EXPECT_EQ(EngineTick(), 1);
  EngineTickInterval = 50;
  plat::SetClockSource(nullptr);
}

// A limit that the GUI keeps itself ("st", the clock of one move per period)
// is met a margin early; the margin depends on the road the stop takes.
// velmorx stops its own search and writes the move itself: "st 0.5" moves
// between 0.35 and 0.5 s, "st 1" between 0.85 and 1 s. velmor-shell's
// client hands its stop on through the shell and keeps a wider margin.
TEST(LimitStop, MarginByLimitAndRoute) {
  struct Case {
    int64_t limit_ms;
    int64_t direct_stop_ms, shell_stop_ms;  // ms after the start
  };
  const Case cases[] = {
      {0, 1, 1},               // a clock that has run out: at once
      {100, 1, 1},             // no more than the floor
      {250, 150, 1},
      {500, 400, 200},         // st 0.5
      {1000, 900, 700},        // st 1
      {1500, 1400, 1200},      // st 1.5
      {2000, 1900, 1700},      // twentieth and tenth still below the floors
      {3000, 2850, 2700},
      {10000, 9500, 9000},     // a level of one move in ten seconds
      {20000, 19000, 18000},   // the shell's margin reaches two seconds
      {40000, 38000, 38000},   // and the direct one
      {600000, 598000, 598000},
  };
  plat::SetClockSource(FakeNow);
  const int64_t start = 5'000'000;
  for (const Case& c : cases) {
    for (LimitStopRoute route : {LIMIT_STOP_DIRECT, LIMIT_STOP_THROUGH_SHELL}) {
      const int64_t stop = route == LIMIT_STOP_DIRECT ? c.direct_stop_ms : c.shell_stop_ms;
      SCOPED_TRACE(testing::Message() << "limit " << c.limit_ms << " ms, route " << route);
      EXPECT_EQ(LimitStopMs(c.limit_ms, route), stop);
      fake_ms = start + stop - 1;
      EXPECT_FALSE(LimitStopDue(start, c.limit_ms, route));
      fake_ms = start + stop;
      EXPECT_TRUE(LimitStopDue(start, c.limit_ms, route));
      fake_ms = start + c.limit_ms + 1000;
      EXPECT_TRUE(LimitStopDue(start, c.limit_ms, route));
    }
  }
  // The windows the GUI leaves velmorx under "st 0.5" and "st 1".
  EXPECT_GE(LimitStopMs(500, LIMIT_STOP_DIRECT), 350);
  EXPECT_GE(LimitStopMs(1000, LIMIT_STOP_DIRECT), 850);
  plat::SetClockSource(nullptr);
}

}  // namespace
