// velmorx under an xboard GUI: a game search under "st" or under the clock
// of one move per period is stopped the margin of a front-end that writes
// its move itself before the limit (the rule is tested in full with the
// time targets).
#include <gtest/gtest.h>

#include <cstdint>

#include "console/velmorx.h"
#include "engine/chesslib.h"
#include "engine/velmor.h"
#include "platform/clock.h"
#include "tests/console/console_fixture.h"

namespace {

constexpr uint16_t E2E4 = 0x1434;

class HardLimit : public ::testing::Test {
 protected:
  void SetUp() override {
    consoletest::ResetConsole();
    CL_InitGame(1, 15, -1);
    xboard = 1;
    st_limit = 0;
    engine_clock_report = opponent_clock_report = -1;
    status_before = enginestatus;
  }
  void TearDown() override {
    xboard = 0;
    st_limit = 0;
    enginestatus = status_before;
    PB->engine_command = 0;
  }
  // Starts the game search of "go" as the engine would run it.
  static void Go() {
    RunCommandLine("go");
    TakeRequest();
    ASSERT_EQ(PB->engine_command, ENGCMD_THINK);
    enginestatus = ENGSTAT_THINKING;
    PB->pv[1] = E2E4;
    PB->pv[2] = 0;
  }
  // A poll of the running search once ms have passed since it started.
  static int PollAfter(int64_t ms) {
    t0 = plat::NowMs() - ms;
    UI_Notify(NOTIFY_POLL);
    return PB->stop;
  }
  int status_before = 0;
};

TEST_F(HardLimit, GameSearchStopsTheMarginBeforeTheLimit) {
  struct Case {
    const char* setup[2];
    int64_t quiet_at;  // ms after the start: no stop yet
    int64_t stop_at;   // ms after the start: stopped
  };
  // The stops lie at 900, 400, 9500 and 58000 ms; the quiet polls keep a
  // tenth of a second or more from them for a slow machine.
  const Case cases[] = {
      {{"st 1", nullptr}, 750, 950},
      {{"st 0.5", nullptr}, 250, 450},
      {{"level 1 1 0", "time 1000"}, 9350, 9600},    // ten seconds left: a twentieth before
      {{"level 1 2 0", "time 6000"}, 57850, 58100},  // a minute: two seconds before
  };
  for (const Case& c : cases) {
    SetUp();
    for (const char* line : c.setup)
      if (line) RunCommandLine(line);
    Go();
    PB->stop = 0;
    EXPECT_EQ(PollAfter(c.quiet_at), 0) << c.setup[0];
    EXPECT_EQ(PollAfter(c.stop_at), STOP_MOVENOW) << c.setup[0];
    TearDown();
  }
}

}  // namespace
