// Millisecond timers: the stopwatch, the count-down built on it, and the
// timer thread that calls a function once per period.
#pragma once
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

#include "platform/thread.h"

namespace tolvex {

// Reads elapsed time from the system's millisecond tick. Tick differences
// are taken modulo 2^32, so a wrap of the tick between start and reading
// still gives the true time.
class StopWatch {
 public:
  StopWatch() = default;
  virtual ~StopWatch() = default;
  virtual void Start();
  virtual uint32_t Stop();
  virtual uint32_t Read() const;
  virtual void Resume();
  virtual void Reset();
  virtual void Set(int64_t ms);
  bool Running() const { return running_; }

  // The tick the timers read (the platform clock, cut to 32 bits).
  static uint32_t Tick();

 protected:
  uint32_t start_tick_ = 0;
  uint32_t elapsed_ = 0;
  bool running_ = false;
};

// A stopwatch with a limit that reads the time remaining.
class CountDown : public StopWatch {
 public:
  uint32_t Read() const override;
  void Reset() override;
  void Set(int64_t ms) override;
  uint32_t Limit() const { return limit_; }

 private:
  uint32_t limit_ = 0;
};

// Calls a function once per period on a thread of its own.
class TimerThread {
 public:
  TimerThread() = default;
  virtual ~TimerThread();
  void SetCallback(std::function<void()> fn) { callback_ = std::move(fn); }
  bool Start(int period_ms, int priority);
  void Stop();
  bool Running() const { return running_; }

 private:
  void Run();

  std::function<void()> callback_;
  int period_ms_ = 1000;
  bool running_ = false;
  std::mutex mutex_;
  std::condition_variable_any wake_;
  plat::Thread thread_;
};

// Calls a function once at a set time on a thread of its own, with the
// token it was armed with. Arming again replaces the pending call;
// the thread starts at the first Arm.
class DeadlineTimer {
 public:
  using Clock = std::chrono::steady_clock;
  explicit DeadlineTimer(std::function<void(int token)> fn) : callback_(std::move(fn)) {}
  virtual ~DeadlineTimer();
  DeadlineTimer(const DeadlineTimer &) = delete;
  DeadlineTimer &operator=(const DeadlineTimer &) = delete;
  void Arm(Clock::time_point due, int token);
  void Disarm();
  // Ends the thread; call it while holding no lock the callback takes.
  void Stop();

 private:
  void Run();

  std::function<void(int)> callback_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool armed_ = false;
  bool stop_ = false;
  Clock::time_point due_;
  int token_ = 0;
  plat::Thread thread_;
};

}  // namespace tolvex
