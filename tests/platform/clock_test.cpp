/*
 * Checks plat's millisecond clock and sleep against real time, and that a test can install its own
 * clock source and sleep function, with nullptr putting the real ones back.
 */
#include "platform/clock.h"

#include <gtest/gtest.h>

namespace {

int64_t fake_now = 0;
int64_t FakeNow() { return fake_now; }
void FakeSleep(int ms) { fake_now += ms; }

TEST(Clock, RealClockIsMonotonicAndSleeps) {
  int64_t a = plat::NowMs();
  plat::SleepMs(20);
  int64_t b = plat::NowMs();
  EXPECT_GE(b - a, 19);
}

TEST(Clock, FakeSourceAndSleepAreInjectable) {
  plat::SetClockSource(FakeNow);
  plat::SetSleepFunction(FakeSleep);
  fake_now = 1000;
  EXPECT_EQ(plat::NowMs(), 1000);
  plat::SleepMs(250);
  EXPECT_EQ(plat::NowMs(), 1250);
  plat::SetClockSource(nullptr);
  plat::SetSleepFunction(nullptr);
  EXPECT_NE(plat::NowMs(), 1250);
}

}  // namespace
