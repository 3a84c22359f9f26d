// Monotonic millisecond clock and sleep.
// Tests replace the time source with a function of their own (a fake clock).
#pragma once
#include <cstdint>

namespace plat {

using ClockFn = int64_t (*)();

// Milliseconds since an arbitrary fixed start; never goes backwards.
int64_t NowMs();
// Sleeps for ms milliseconds (0 yields the processor).
void SleepMs(int ms);

// Installs a replacement time source (nullptr restores the real clock).
void SetClockSource(ClockFn fn);
// Installs a replacement sleep (nullptr restores the real one), so tests
// that sleep on a fake clock can advance it instead of waiting.
using SleepFn = void (*)(int ms);
void SetSleepFunction(SleepFn fn);

}  // namespace plat
