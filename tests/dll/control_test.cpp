// Velmor5's search control: the poll's time, easy-move and host checks on a
// fake clock, and the report call's extra time and filtering.
#include <gtest/gtest.h>

#include <vector>

#include "dll/dllint.h"
#include "engine/mvgen.h"
#include "engine/search.h"
#include "engine/timectl.h"
#include "platform/clock.h"
#include "tests/dll/host_board.h"

namespace {

// Runs forward across the tests of a process, as the poll's tick state does.
int64_t fake_now = 1000000;
int64_t FakeNow() { return fake_now; }

std::vector<EngineInfo> seen;
int Record(EngineControl* c) {
  seen.push_back(*c->info);
  return 0;
}

class Control : public ::testing::Test {
 protected:
  EngineControl ctl{};

  void SetUp() override {
    ResetCoreState();
    fake_now += 10000000;
    plat::SetClockSource(FakeNow);
    PB = new ParamBlock();
    InitBoardTables();
    InitHashKeys();
    HostPosition start{};
    dlltest::SetPlacement(start, dlltest::kStart);
    ASSERT_EQ(eng_LoadPosition(&start), 0);
    GenerateAll(WHITE, 1);
    ctl.callback = Record;
    ctl.info = &eng_info;
    eng_control = &ctl;
    eng_side = WHITE;
    eng_root_count = 0;
    eng_excluded = 0;
    eng_start_tick = fake_now;
    seen.clear();
    TargetTime = 10;
    MaxTime = 50;
    ExtraTime = 0;
    iteration = 5;
  }
  void TearDown() override {
    plat::SetClockSource(nullptr);
    eng_control = nullptr;
    delete PB;
    ResetCoreState();
  }
  // One poll at the given milliseconds since the request started, past the
  // poll interval.
  void PollAt(int64_t ms) {
    fake_now = eng_start_tick + ms;
    eng_Poll();
  }
  // A report of the first root entry with the given score.
  void Report(int score, uint16_t flags) {
    root[0].score = (int16_t)score;
    PB->result_flags = flags;
    uint16_t pv[4] = {0, root[0].move, 0, 0};
    eng_UpdateInfo(&root[0], pv);
  }
};

TEST_F(Control, TimeLimitsFromTheSecondIteration) {
  PollAt(9950);  // 9 whole seconds
  EXPECT_EQ(PB->stop, STOP_NONE);
  EXPECT_EQ(PB->search_time, 9.0);
  PollAt(10000);
  EXPECT_EQ(PB->stop, STOP_MOVENOW);
  // Extra time moves the limit; the maximum time holds regardless.
  PB->stop = 0;
  ExtraTime = 20;
  PollAt(29000);
  EXPECT_EQ(PB->stop, STOP_NONE);
  PollAt(30000);
  EXPECT_EQ(PB->stop, STOP_MOVENOW);
  PB->stop = 0;
  ExtraTime = 100;
  PollAt(50000);
  EXPECT_EQ(PB->stop, STOP_MOVENOW);
  // The first iteration is never cut by time.
  PB->stop = 0;
  iteration = 1;
  PollAt(90000);
  EXPECT_EQ(PB->stop, STOP_NONE);
}

TEST_F(Control, ChecksOncePerPollInterval) {
  PollAt(20000);
  ASSERT_EQ(PB->stop, STOP_MOVENOW);
  PB->stop = 0;
  PollAt(20000 + POLL_INTERVAL_MS - 1);
  EXPECT_EQ(PB->stop, STOP_NONE);
  PollAt(20000 + POLL_INTERVAL_MS);
  EXPECT_EQ(PB->stop, STOP_MOVENOW);
}

TEST_F(Control, EasyMoveEndsAfterThirtyPercent) {
  PB->easy_move = 1;
  PollAt(3950);  // 3 whole seconds: not above 3.0
  EXPECT_EQ(PB->stop, STOP_NONE);
  PollAt(4000);
  EXPECT_EQ(PB->stop, STOP_MOVENOW);
  // Not while the score is dropping.
  PB->stop = 0;
  ExtraTime = 5;
  PollAt(8000);
  EXPECT_EQ(PB->stop, STOP_NONE);
}

TEST_F(Control, HostFlagsStopTheSearch) {
  ctl.flags = ECTL_TICK;
  PollAt(100);
  EXPECT_EQ(ctl.flags, 0u) << "tick acknowledged";
  EXPECT_EQ(PB->stop, STOP_NONE);
  ctl.flags = ECTL_REQUEST;
  PollAt(200);
  EXPECT_EQ(PB->stop, STOP_ABORT);
  EXPECT_EQ(ctl.flags, (uint32_t)ECTL_REQUEST) << "the request is the engine loop's to take";
  PB->stop = 0;
  ctl.flags = ECTL_QUIT | ECTL_REQUEST;
  PollAt(300);
  EXPECT_EQ(PB->stop, STOP_DISCARD);
  // A later poll that sees only the request keeps the quit.
  ctl.flags = ECTL_REQUEST;
  PollAt(400);
  EXPECT_EQ(PB->stop, STOP_DISCARD);
}

TEST_F(Control, ExtraTimeByScoreDrop) {
  struct Case {
    int target_score, score;
    uint16_t flags;
    double extra;  // in target times
  } cases[] = {
      {0, 50, 0, 0},       {0, -11, 0, 0},      {0, -12, 0, 0.5},    {0, -19, 0, 0.5},
      {0, -20, 0, 1},      {0, -39, 0, 1},      {0, -40, 0, 4},      {0, -139, 0, 4},
      {0, -140, 0, 8},     {300, 289, 0, 0},    {300, 270, 0, 0.5},  {300, 260, 0, 1},
      {300, 220, 0, 4},    {300, 20, 0, 8},     {-300, -340, 0, 1},
      // A fail-high re-search gets the most, whatever the score.
      {0, 100, RF_RESEARCH, 8},
      // An end-of-iteration report is scored like a new best line.
      {0, -30, RF_NEWITERATION, 1},
  };
  for (const Case& c : cases) {
    TargetScore = c.target_score;
    ExtraTime = -1;
    Report(c.score, c.flags);
    EXPECT_EQ(ExtraTime, c.extra * TargetTime) << c.target_score << " " << c.score;
  }
}

TEST_F(Control, ReportsGoToTheHostUnlessStoppedOrLeftOut) {
  PB->move_number = 3;
  PB->search_iteration = 2;
  Report(25, 0);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].kind, EINFO_PV);
  EXPECT_EQ(seen[0].move_number, 3);
  EXPECT_EQ(seen[0].move_total, 20);
  EXPECT_EQ(seen[0].score_hi, 0);
  EXPECT_EQ(seen[0].score_lo, 25);
  EXPECT_EQ(PB->pv[1], root[0].move);
  Report(25, RF_NEWITERATION);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1].kind, EINFO_ITERATION);
  PB->stop = STOP_MOVENOW;
  Report(25, 0);
  EXPECT_EQ(seen.size(), 2u);
  PB->stop = 0;
  PB->ignore_moves[0] = root[0].move;
  PB->ignore_moves[1] = 0;
  Report(25, 0);
  EXPECT_EQ(seen.size(), 2u);
}

TEST_F(Control, TimeControlFromTheHostClocks) {
  struct Case {
    int side, kind, moves, seconds, depth, to_go;
    int mode, tc_moves;
    double tc_seconds;
    int tc_depth;
  } cases[] = {
      {WHITE, HCLOCK_GAME, 40, 600, 9, 12, TC_GAME, 0, 600, 60},
      {WHITE, HCLOCK_PERIOD, 40, 600, 9, 12, TC_TOURNAMENT, 40, 600, 60},
      // No moves to go: the rest of the game, whatever the kind.
      {WHITE, HCLOCK_PERIOD, 40, 600, 9, 0, TC_GAME, 0, 600, 60},
      {WHITE, HCLOCK_DEPTH, 40, 600, 9, 0, TC_GAME, 0, 600, 60},
      {WHITE, HCLOCK_AVERAGE, 40, 600, 9, 12, TC_AVERAGE, 1, 10, 60},
      {WHITE, HCLOCK_AVERAGE, 40, 90, 9, 12, TC_AVERAGE, 1, 1.5, 60},
      {WHITE, HCLOCK_DEPTH, 40, 600, 9, 12, TC_AVERAGE, 40, 600, 9},
      {WHITE, 0, 40, 600, 9, 12, TC_AVERAGE, 1, NO_TIME_LIMIT, 60},
      {WHITE, 4, 40, 600, 9, 12, TC_AVERAGE, 1, NO_TIME_LIMIT, 60},
      // Black to move: Black's records.
      {BLACK, HCLOCK_PERIOD, 30, 900, 9, 5, TC_TOURNAMENT, 30, 900, 60},
      {BLACK, HCLOCK_DEPTH, 30, 900, 6, 5, TC_AVERAGE, 30, 900, 6},
      {BLACK, HCLOCK_GAME, 30, 900, 6, 5, TC_GAME, 0, 900, 60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "side " << c.side << " kind " << c.kind << " to go " << c.to_go);
    HostClock clocks[2]{};
    HostClockState states[2]{};
    // The other side's records would give another mode.
    const int other = c.side ^ 1;
    clocks[other].kind = HCLOCK_AVERAGE;
    clocks[other].moves = 77;
    clocks[other].seconds = 7;
    clocks[other].depth = 3;
    states[other].moves_to_go = 0;
    clocks[c.side].kind = (int16_t)c.kind;
    clocks[c.side].moves = (int16_t)c.moves;
    clocks[c.side].seconds = c.seconds;
    clocks[c.side].depth = (int16_t)c.depth;
    states[c.side].moves_to_go = (int16_t)c.to_go;
    // Operator time and increment come from White's record alone.
    clocks[WHITE].operator_time = 2;
    clocks[WHITE].increment = 3;
    clocks[BLACK].operator_time = 11;
    clocks[BLACK].increment = 13;
    states[WHITE].used = 100;
    states[WHITE].limit = 400;
    states[BLACK].used = -20;
    states[BLACK].limit = 250;
    ctl.clocks = clocks;
    ctl.clock_states = states;
    PB->side = (int16_t)c.side;
    PB->tc_nodes = 99;
    for (int state : {ENGSTATE_THINK, ENGSTATE_PONDER, ENGSTATE_ANALYZE}) {
      eng_state = state;
      enginestatus = state == ENGSTATE_THINK ? ENGSTAT_THINKING
                     : state == ENGSTATE_PONDER ? ENGSTAT_PONDERING
                                                : ENGSTAT_ANALYZING;
      eng_SetTimeControl(&ctl, c.side);
      EXPECT_EQ(PB->tc_mode, c.mode);
      EXPECT_EQ(PB->tc_moves, c.tc_moves);
      EXPECT_EQ(PB->tc_seconds, c.tc_seconds);
      EXPECT_EQ(PB->tc_depth, c.tc_depth);
      EXPECT_EQ(PB->tc_nodes, 0u);
      EXPECT_EQ(PB->operator_time, 2.0);
      EXPECT_EQ(PB->tc_increment, 3.0);
      EXPECT_EQ(PB->clock[WHITE], 300.0);
      EXPECT_EQ(PB->clock[BLACK], 270.0);
      if (state == ENGSTATE_THINK) {
        EXPECT_LT(TargetTime, NO_TIME_LIMIT);
      } else {
        EXPECT_EQ(TargetTime, NO_TIME_LIMIT);
        EXPECT_EQ(MaxTime, NO_TIME_LIMIT);
        EXPECT_EQ(PB->target_time, NO_TIME_LIMIT);
      }
    }
  }
}

// Engine move of a coordinate text such as "e2e4".
unsigned Move(const char* text) {
  return (unsigned)dlltest::EngineSq(text) << 8 | (unsigned)dlltest::EngineSq(text + 2);
}

// Loads the board field of a FEN text with the side to move.
void LoadPlacement(const char* placement, int side) {
  HostPosition p{};
  dlltest::SetPlacement(p, placement);
  p.ply = (int16_t)side;
  p.castling = HCASTLE_WHITE_A | HCASTLE_WHITE_H | HCASTLE_BLACK_A | HCASTLE_BLACK_H;
  ASSERT_EQ(eng_LoadPosition(&p), 0);
}

tNODE* RootEntry(unsigned move) {
  for (tNODE* p = root; p->move != END_OF_LIST; p++)
    if (p->move == move)
      return p;
  return nullptr;
}

// The root search reports a fail low or a fail high while the reported root
// move is still made on the board; the report describes the root position
// all the same, names the current best line, and leaves the board as it was.
TEST_F(Control, ReportWithTheRootMoveStillMade) {
  struct Case {
    const char* placement;
    int side;
    const char* line[3];  // the best line so far
    const char* made;     // the root move being searched again
    uint16_t flags;
    uint8_t made_flags;   // flag byte of the reported root move
  } cases[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", WHITE, {"e2e4", "e7e5", nullptr}, "d2d4", RF_RESEARCH, 0x01},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", WHITE, {"e2e4", "e7e5", nullptr}, "e2e4", RF_FAILLOW, 0x01},
      {"4k3/8/8/3p4/8/2N5/8/4K3", WHITE, {"e1d2", "e8d7", nullptr}, "c3d5", RF_RESEARCH, 0x43},
      {"r3k3/8/8/8/8/8/8/4K2R", BLACK, {"a8a1", "e1d2", "a1h1"}, "e8c8", RF_RESEARCH, 0x08},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.made);
    LoadPlacement(c.placement, c.side);
    GenerateAll(c.side, 1);
    eng_side = c.side;
    seen.clear();
    uint16_t line[8] = {};
    int n = 0;
    for (const char* m : c.line)
      if (m)
        line[++n] = (uint16_t)Move(m);
    tNODE* p = RootEntry(Move(c.made));
    ASSERT_NE(p, nullptr);
    const uint32_t root_key = hashbd1;
    MakeMove(c.side, 1, p);
    const uint32_t made_key = hashbd1;
    PB->stop = 0;
    PB->move_number = 2;
    PB->result_flags = c.flags;
    eng_UpdateInfo(p, line);
    ASSERT_EQ(seen.size(), 1u);
    const EngineInfo& r = seen[0];
    EXPECT_EQ(r.kind, EINFO_PV);
    EXPECT_EQ(r.moves[0].from, SquareToHost(MoveFrom(p->move)));
    EXPECT_EQ(r.moves[0].to, SquareToHost(MoveTo(p->move)));
    EXPECT_EQ(r.moves[0].flags, c.made_flags);
    // The variation is the best line so far, played from the root.
    for (int i = 1; i <= n; i++) {
      EXPECT_EQ(PB->pv[i], line[i]) << i;
      EXPECT_EQ(r.moves[i].from, SquareToHost(MoveFrom(line[i]))) << i;
      EXPECT_EQ(r.moves[i].to, SquareToHost(MoveTo(line[i]))) << i;
    }
    EXPECT_EQ(PB->pv[n + 1], 0);
    EXPECT_EQ(r.moves[n + 1].from | r.moves[n + 1].to, 0);
    // The search goes on from the board it left.
    EXPECT_EQ(GameCnt, 1);
    EXPECT_EQ(hashbd1, made_key);
    EXPECT_EQ(GameList[0].move, p->move);
    EXPECT_EQ(CheckBoard(), nullptr);
    UnmakeMove(c.side);
    EXPECT_EQ(hashbd1, root_key);
    EXPECT_EQ(CheckBoard(), nullptr);
  }
}

}  // namespace
