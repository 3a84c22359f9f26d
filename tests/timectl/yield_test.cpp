/*
 * Tests EngineYield, the poll a search makes, and EngineUpdateInfo, the report of a root move and
 * its line, through a fake front-end. The notify hook records each code, moves a fake clock on at
 * every poll and rewrites PB->elapsed from it, so the clock advances only through notifications.
 * The Yield fixture resets engine state and installs the hook and clock. Report adds a three-move
 * root list and a line. Tests check when PB->stop rises, which notifications arrive, and how extra
 * time granted by a report moves the stop.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/engine.h"
#include "engine/mvgen.h"
#include "engine/search.h"
#include "engine/timectl.h"
#include "engine/ttable.h"
#include "engine/velmor.h"
#include "platform/clock.h"

namespace {

// The fake front-end: it records every notification and, at each poll,
// moves its clock on and brings elapsed up to date, as a real one must.
int64_t fake_ms = 0;
int64_t start_ms = 0;
// Milliseconds per poll: at 10 ms, 100 polls make one second, so a stop at 5.01 s means 501 polls.
int step_ms = 10;
std::vector<int> notes;
// When nonzero, written into PB->stop at every poll, as a user stopping the search from the
// front-end would.
int stop_on_poll = STOP_NONE;
// The block as the front-end saw it at the last PV notification.
uint16_t seen_pv[4];

int64_t FakeNow() { return fake_ms; }

void FakeNotify(int code) {
  notes.push_back(code);
  // The clock moves before elapsed is computed below, so the elapsed a poll leaves already
  // includes that poll's step.
  if (code == NOTIFY_POLL) {
    fake_ms += step_ms;
    if (stop_on_poll)
      PB->stop = int16_t(stop_on_poll);
  }
  // Copied at notification time because the engine may put a different line back into PB->pv after
  // the notification returns.
  if (code == NOTIFY_PV)
    std::copy(PB->pv, PB->pv + 4, seen_pv);
  PB->elapsed = double(plat::NowMs() - start_ms) / 1000.0;
}

class Yield : public ::testing::Test {
 protected:
  // Also called inside table-driven tests to reset between rows. iteration is 2 because a first
  // iteration is never cut on time.
  void SetUp() override {
    ResetEngineState();
    pb_ = ParamBlock{};
    PB = &pb_;
    plat::SetClockSource(FakeNow);
    fake_ms = start_ms = 5'000'000;
    step_ms = 10;
    stop_on_poll = STOP_NONE;
    notes.clear();
    engine_hooks.notify = FakeNotify;
    enginestatus = ENGSTAT_THINKING;
    iteration = 2;
  }
  void TearDown() override {
    plat::SetClockSource(nullptr);
    ResetEngineState();
  }

  // Polls as the node search does, 5001 nodes apart, until stop rises.
  // The elapsed seconds at the stop, or -1 when max_polls pass without one.
  double RunSearch(int max_polls) {
    for (int i = 0; i < max_polls; i++) {
      PB->nodes += 5001;
      EngineYield();
      // A stop raised without a notification leaves elapsed from the previous poll: under a
      // 50000-node limit the tenth poll stops at 50010 nodes, and the run reports 0.09 s after 9
      // polls.
      if (PB->stop)
        return PB->elapsed;
    }
    return -1;
  }

  ParamBlock pb_;
};

// One search per time-control mode: where the fake clock stands when the
// yield stops it.
struct ModeCase {
  const char* what;
  int mode, moves;
  double seconds, clock;
  uint32_t nodes;
  int analysis, status;
  double stop_at;  // seconds, -1 never within the run
  int polls;       // notifications seen, -1 not checked
};

// stop_at is the first poll strictly past the target. For tournament 40 in 600 s the target is
// 599.7/32 = 18.740625 s, so the stop comes at 18.75 s, poll 1875.
const ModeCase kModeCases[] = {
    // 9.365625 s target: the first poll past it stops.
    {"game 300 s", TC_GAME, 0, 0, 300, 0, 0, ENGSTAT_THINKING, 9.37, 937},
    {"tournament 40 in 600 s", TC_TOURNAMENT, 40, 600, 600, 0, 0, ENGSTAT_THINKING, 18.75, 1875},
    {"average 5 s", TC_AVERAGE, 1, 5, 0, 0, 0, ENGSTAT_THINKING, 5.01, 501},
    {"fixed 2 s", TC_FIXED_TIME, 1, 2, 0, 0, 0, ENGSTAT_THINKING, 2.01, 201},
    {"fixed depth never stops on time", TC_FIXED_DEPTH, 1, 9999, 0, 0, 0, ENGSTAT_THINKING, -1, 3000},
    // 50000 nodes: the tenth poll has 50010, stops without notifying.
    {"fixed nodes", TC_FIXED_NODES, 1, 10000000, 0, 50000, 0, ENGSTAT_THINKING, 0.09, 9},
    {"analysis 3 s", TC_GAME, 0, 3, 300, 0, 1, ENGSTAT_ANALYZING, 3.01, 301},
    {"pondering never stops on time", TC_AVERAGE, 1, 1, 0, 0, 0, ENGSTAT_PONDERING, -1, 3000},
    {"pondering still keeps the node limit", TC_FIXED_NODES, 1, 1, 0, 50000, 0, ENGSTAT_PONDERING, 0.09, 9},
};

TEST_F(Yield, OneSearchPerMode) {
  for (const ModeCase& c : kModeCases) {
    SCOPED_TRACE(c.what);
    SetUp();
    PB->tc_mode = int16_t(c.mode);
    PB->tc_moves = int16_t(c.moves);
    PB->tc_seconds = c.seconds;
    PB->clock[0] = PB->clock[1] = c.clock;
    PB->tc_nodes = c.nodes;
    PB->analysis_search = int16_t(c.analysis);
    enginestatus = c.status;
    CalcTargetTime();
    // 3000 polls are 30 s of fake time, beyond every timed target here. The -1 rows show no stop
    // in that span.
    double at = RunSearch(3000);
    if (c.stop_at < 0) {
      EXPECT_EQ(at, -1);
      EXPECT_EQ(PB->stop, STOP_NONE);
    } else {
      EXPECT_NEAR(at, c.stop_at, 1e-9);
      EXPECT_EQ(PB->stop, STOP_MOVENOW);
    }
    if (c.polls >= 0) {
      EXPECT_EQ(int(notes.size()), c.polls);
    }
    // Every notification during a search is a poll; a node-limit stop adds none.
    for (int n : notes)
      EXPECT_EQ(n, NOTIFY_POLL);
  }
}

// The node limit is exceeded, not reached. 10000 nodes continue and notify, 10001 stops before
// notifying, so notes stays at one. The huge target and limit keep time out of it.
TEST_F(Yield, NodeLimitIsExceededNotReached) {
  PB->tc_mode = TC_FIXED_NODES;
  PB->tc_nodes = 10000;
  TargetTime = MaxTime = 1e9;
  PB->nodes = 10000;
  EngineYield();
  EXPECT_EQ(PB->stop, STOP_NONE);
  EXPECT_EQ(notes.size(), 1u);
  PB->nodes = 10001;
  EngineYield();
  EXPECT_EQ(PB->stop, STOP_MOVENOW);
  EXPECT_EQ(notes.size(), 1u);
  // Other modes ignore tc_nodes.
  PB->stop = 0;
  PB->tc_mode = TC_AVERAGE;
  EngineYield();
  EXPECT_EQ(PB->stop, STOP_NONE);
}

// An existing stop makes the yield return at once: no notification, and elapsed 100 past a 5 s
// limit changes nothing.
TEST_F(Yield, AStopAlreadySetOrSetByTheFrontEndIsLeftAlone) {
  TargetTime = 1;
  MaxTime = 5;
  PB->elapsed = 100;
  PB->stop = STOP_DISCARD;
  EngineYield();
  EXPECT_TRUE(notes.empty());
  EXPECT_EQ(PB->stop, STOP_DISCARD);

  PB->stop = STOP_NONE;
  // The front-end raises STOP_ABORT during the poll. The yield keeps it rather than replacing it
  // with STOP_MOVENOW, and writes no search_time afterwards.
  stop_on_poll = STOP_ABORT;
  PB->search_time = 0;
  EngineYield();
  EXPECT_EQ(notes.size(), 1u);
  EXPECT_EQ(PB->stop, STOP_ABORT);
  EXPECT_EQ(PB->search_time, 0);  // nothing after the front-end's stop
}

// Time rules at a single poll. The front-end's clock stands at elapsed.
struct TimeRule {
  const char* what;
  double elapsed, ponder, target, extra, max;
  int iter, easy, status;
  int stop;
};

// Time used is elapsed plus PonderTime: 1 + 4.5 = 5.5 exceeds target 5. Extra time moves the stop
// to target + extra, 25 here, while reaching max stops regardless. Easy moves stop past 0.3 of the
// target, 1.5 s, unless extra time is granted.
const TimeRule kTimeRules[] = {
    {"before the target", 4.99, 0, 5, 0, 25, 2, 0, ENGSTAT_THINKING, 0},
    {"at the target", 5.0, 0, 5, 0, 25, 2, 0, ENGSTAT_THINKING, 0},
    {"past the target", 5.01, 0, 5, 0, 25, 2, 0, ENGSTAT_THINKING, 1},
    {"first iteration is never cut", 30, 0, 5, 0, 25, 1, 0, ENGSTAT_THINKING, 0},
    {"extra time holds it", 20, 0, 5, 20, 25, 3, 0, ENGSTAT_THINKING, 0},
    {"past target and extra", 25.5, 0, 5, 20, 100, 3, 0, ENGSTAT_THINKING, 1},
    {"the limit beats the extra time", 25, 0, 5, 50, 25, 3, 0, ENGSTAT_THINKING, 1},
    {"ponder time counts", 1, 4.5, 5, 0, 25, 2, 0, ENGSTAT_THINKING, 1},
    {"pondering: no time rule", 1e6, 0, 5, 0, 25, 2, 1, ENGSTAT_PONDERING, 0},
    {"analysis keeps the time rule", 5.5, 0, 5, 0, 25, 2, 0, ENGSTAT_ANALYZING, 1},
    {"easy move past 0.3 of the target", 1.51, 0, 5, 0, 25, 5, 1, ENGSTAT_THINKING, 1},
    {"easy move at 0.3 of the target", 1.5, 0, 5, 0, 25, 5, 1, ENGSTAT_THINKING, 0},
    {"easy move with extra time", 3, 0, 5, 1, 25, 5, 1, ENGSTAT_THINKING, 0},
    {"easy move in the first iteration", 2, 0, 5, 0, 25, 1, 1, ENGSTAT_THINKING, 1},
};

// Leaves the clock and elapsed untouched, so each row's elapsed is the time the rules see.
void FrozenNotify(int code) { notes.push_back(code); }

TEST_F(Yield, TimeRules) {
  engine_hooks.notify = FrozenNotify;
  for (const TimeRule& r : kTimeRules) {
    SCOPED_TRACE(r.what);
    PB->stop = STOP_NONE;
    PB->elapsed = r.elapsed;
    PonderTime = r.ponder;
    TargetTime = r.target;
    ExtraTime = r.extra;
    MaxTime = r.max;
    iteration = r.iter;
    PB->easy_move = int16_t(r.easy);
    enginestatus = r.status;
    EngineYield();
    EXPECT_EQ(PB->stop, r.stop);
    // search_time is written on every poll, whether or not stop rises.
    EXPECT_EQ(PB->search_time, r.elapsed + r.ponder);
  }
}

// ---- Reports ----

class Report : public Yield {
 protected:
  // Three root moves then END_OF_LIST, so move_total is 3. depth 3 allows notifications, and
  // TargetTime 2 is the unit for extra-time grants.
  void SetUp() override {
    Yield::SetUp();
    root = Tree;
    root[0] = {0x1434, 40, 0};
    root[1] = {0x0605, 10, 0};
    root[2] = {0x0122, -5, 0};
    root[3] = {END_OF_LIST, -32000, 0};
    PB->depth = 3;
    TargetTime = 2;
  }
  // Index 0 is unused; the line starts at 1 like PB->pv and ends at the first zero.
  uint16_t line_[60] = {0, 0x1434, 0x6444, 0x0625, 0};
};

TEST_F(Report, CopiesTheLineAndTheCounters) {
  HashProbes = 1234;
  HashCnt = 56;
  LearnCnt = 7;
  PB->elapsed = 1.25;
  PonderTime = 0.5;
  EngineUpdateInfo(&root[0], line_);
  EXPECT_EQ(PB->move_total, 3);
  EXPECT_EQ(PB->score, 40);
  EXPECT_EQ(PB->current_move, 0x1434);
  EXPECT_EQ(PB->hash_probes, 1234);
  EXPECT_EQ(PB->hash_hits, 56);
  EXPECT_EQ(PB->learn_hits, 7);
  EXPECT_EQ(PB->search_time, 1.75);
  EXPECT_EQ(PB->pv[1], 0x1434);
  EXPECT_EQ(PB->pv[2], 0x6444);
  EXPECT_EQ(PB->pv[3], 0x0625);
  EXPECT_EQ(PB->pv[4], 0);
  EXPECT_EQ(notes, std::vector<int>{NOTIFY_PV});

  // Counters past 2^31 do not wrap into negative numbers.
  HashProbes = int64_t(1) << 33;
  EngineUpdateInfo(&root[0], line_);
  EXPECT_EQ(PB->hash_probes, INT32_MAX);
}

// Of 39 moves only 27 are copied, pv[28] gets the zero end, and pv[29] keeping the fill shows
// nothing is written beyond it.
TEST_F(Report, LineIsCutAfter27Moves) {
  for (int i = 1; i < 40; i++)
    line_[i] = uint16_t(0x0100 + i);
  line_[40] = 0;
  std::fill(PB->pv, PB->pv + 60, 0xAAAA);
  EngineUpdateInfo(&root[0], line_);
  for (int i = 1; i <= 27; i++)
    EXPECT_EQ(PB->pv[i], 0x0100 + i);
  EXPECT_EQ(PB->pv[28], 0);
  EXPECT_EQ(PB->pv[29], 0xAAAA);
}

// Under RF_RESEARCH the front-end is shown the re-searched move alone. After the notification the
// block holds the best root move alone again.
TEST_F(Report, ResearchShowsTheMoveAloneThenTheBestAgain) {
  PB->result_flags = RF_RESEARCH;
  EngineUpdateInfo(&root[2], line_);
  EXPECT_EQ(seen_pv[1], 0x0122);
  EXPECT_EQ(seen_pv[2], 0);
  EXPECT_EQ(PB->current_move, 0x0122);
  EXPECT_EQ(PB->pv[1], 0x1434);
  EXPECT_EQ(PB->pv[2], 0);
}

// Depth 0 suppresses the notification. A stop suppresses it and the search_time update, yet the
// block is still filled.
TEST_F(Report, NotifiesOnlyWithADepthAndNoStop) {
  PB->depth = 0;
  EngineUpdateInfo(&root[0], line_);
  EXPECT_TRUE(notes.empty());
  PB->depth = 1;
  PB->stop = STOP_MOVENOW;
  PB->elapsed = 9;
  PB->search_time = 4;
  EngineUpdateInfo(&root[0], line_);
  EXPECT_TRUE(notes.empty());
  EXPECT_EQ(PB->search_time, 4);  // a stopped search keeps its time
  EXPECT_EQ(PB->pv[1], 0x1434);   // but the block is still filled
}

struct ExtraCase {
  const char* what;
  int flags, target_score, score;
  double extra;  // multiples of the target
};

const ExtraCase kExtraCases[] = {
    {"fail low", RF_FAILLOW, 0, 0, 10},
    {"fail high re-search", RF_RESEARCH, 0, 0, 10},
    {"new iteration, steady", RF_NEWITERATION, 100, 100, 0},
    // 100 - 100/12 - 30 = 62
    {"drop to just above the margin", 0, 100, 62, 0},
    {"drop below the margin", 0, 100, 61, 4},
    // -120 - 120/12 - 30 = -160
    {"negative: at the margin", 0, -120, -160, 0},
    {"negative: below", 0, -120, -161, 4},
    {"climb", RF_NEWITERATION, -50, 300, 0},
};

TEST_F(Report, ExtraTimeGrants) {
  for (const ExtraCase& c : kExtraCases) {
    SCOPED_TRACE(c.what);
    // 99 beforehand shows each report overwrites ExtraTime, including with 0.
    ExtraTime = 99;
    PB->result_flags = uint16_t(c.flags);
    TargetScore = c.target_score;
    root[0].score = int16_t(c.score);
    EngineUpdateInfo(&root[0], line_);
    EXPECT_EQ(ExtraTime, c.extra * TargetTime);
  }
}

// Fail low grants 10 targets, 20 s, so target plus extra is 22 s and the 10 s limit stops the
// search first.
TEST_F(Report, FailLowExtraTimeHoldsTheNextPollUntilTheLimit) {
  PB->tc_mode = TC_AVERAGE;
  PB->tc_seconds = 2;
  CalcTargetTime();  // target 2 s, limit 10 s
  PB->result_flags = RF_FAILLOW;
  EngineUpdateInfo(&root[0], line_);
  EXPECT_EQ(ExtraTime, 20);
  double at = RunSearch(5000);
  EXPECT_NEAR(at, 10.0, 1e-9);  // MaxTime, not the target

  // A later report with the score back takes the extra time away again.
  SetUp();
  PB->tc_mode = TC_AVERAGE;
  PB->tc_seconds = 2;
  CalcTargetTime();
  PB->result_flags = RF_FAILLOW;
  EngineUpdateInfo(&root[0], line_);
  // 100 polls are 1 s, still under the 2 s target.
  EXPECT_EQ(RunSearch(100), -1);  // 1 s passed
  PB->result_flags = RF_NEWITERATION;
  EngineUpdateInfo(&root[0], line_);
  EXPECT_EQ(ExtraTime, 0);
  // With the extra time gone, the first poll past the 2 s target stops.
  EXPECT_NEAR(RunSearch(5000), 2.01, 1e-9);
}

// Every Tree entry is a move with no end marker; counting stops at TREE_SIZE.
TEST_F(Report, RootListWithoutEndMarkerIsNotOverrun) {
  std::fill(Tree, Tree + TREE_SIZE, tNODE{0x0101, 0, 0});
  EngineUpdateInfo(&root[0], line_);
  EXPECT_EQ(PB->move_total, TREE_SIZE);
}

}  // namespace
