/*
 * Routes time and sleep through two swappable function pointers, which default to steady_clock and
 * a real sleep; passing nullptr to a setter restores the default.
 */
#include "clock.h"

#include <chrono>
#include <thread>

namespace plat {

static int64_t RealNowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

static void RealSleepMs(int ms) {
  // Zero or negative durations only yield the thread and never sleep.
  if (ms <= 0)
    std::this_thread::yield();
  else
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

static ClockFn clock_source = RealNowMs;
static SleepFn sleep_function = RealSleepMs;

int64_t NowMs() { return clock_source(); }
void SleepMs(int ms) { sleep_function(ms); }
void SetClockSource(ClockFn fn) { clock_source = fn ? fn : RealNowMs; }
void SetSleepFunction(SleepFn fn) { sleep_function = fn ? fn : RealSleepMs; }

}  // namespace plat
