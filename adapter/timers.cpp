/*
 * Measures milliseconds and runs callbacks on timer threads. StopWatch adds the tick difference of
 * each running span into elapsed_, and CountDown reads its limit minus that total. TimerThread
 * sleeps one period at a time on a condition variable under mutex_ and calls its callback
 * unlocked. DeadlineTimer's thread sleeps until it is armed and the time is due, then clears the
 * arming and calls back with the token.
 */
#include "adapter/timers.h"

#include <chrono>

#include "platform/clock.h"
#include "platform/priority.h"

namespace tolvex {

uint32_t StopWatch::Tick() { return static_cast<uint32_t>(plat::NowMs()); }

void StopWatch::Start() {
  elapsed_ = 0;
  start_tick_ = Tick();
  running_ = true;
}

uint32_t StopWatch::Stop() {
  if (running_) {
    // Unsigned subtraction wraps: a span started at 0xFFFFFF00 and stopped at 0x100 adds 0x200,
    // which is 512 ms.
    elapsed_ += Tick() - start_tick_;
    running_ = false;
  }
  return elapsed_;
}

uint32_t StopWatch::Read() const { return running_ ? elapsed_ + (Tick() - start_tick_) : elapsed_; }

void StopWatch::Resume() {
  start_tick_ = Tick();
  running_ = true;
}

void StopWatch::Reset() {
  elapsed_ = 0;
  start_tick_ = 0;
  running_ = false;
}

void StopWatch::Set(int64_t ms) {
  elapsed_ = ms < 0 ? 0 : static_cast<uint32_t>(ms);
  if (running_) start_tick_ = Tick();
}

uint32_t CountDown::Read() const {
  uint32_t elapsed = StopWatch::Read();
  // A limit of 5000 with 1200 elapsed reads 3800; at or past the limit it reads 0 rather than
  // wrapping.
  return elapsed < limit_ ? limit_ - elapsed : 0;
}

void CountDown::Reset() {
  StopWatch::Reset();
  limit_ = 0;
}

void CountDown::Set(int64_t ms) {
  if (ms < 0) ms = 0;
  // Reset zeroes limit_, so the limit is stored after it; a running count-down restarts from now.
  if (running_)
    Start();
  else
    Reset();
  limit_ = static_cast<uint32_t>(ms);
}

TimerThread::~TimerThread() { Stop(); }

bool TimerThread::Start(int period_ms, int priority) {
  std::unique_lock<std::mutex> lk(mutex_);
  // The period changes even while the thread runs, and the next wait uses it; zero or less becomes
  // 1 ms.
  period_ms_ = period_ms > 0 ? period_ms : 1;
  if (running_) return true;
  running_ = true;
  lk.unlock();
  if (!thread_.Start([this, priority] {
        plat::SetThreadPriorityOf(thread_.Tid(), priority);
        Run();
      })) {
    lk.lock();
    running_ = false;
    return false;
  }
  return true;
}

void TimerThread::Run() {
  std::unique_lock<std::mutex> lk(mutex_);
  while (running_) {
    // Sleeps one period; Stop wakes it at once.
    if (wake_.wait_for(lk, std::chrono::milliseconds(period_ms_), [this] { return !running_; })) break;
    // The lock is released so that Stop can take it meanwhile; its Join then waits for this call
    // to end.
    lk.unlock();
    if (callback_) callback_();
    lk.lock();
  }
}

void TimerThread::Stop() {
  {
    std::lock_guard<std::mutex> g(mutex_);
    if (!running_ && !thread_.Attached()) return;
    running_ = false;
  }
  wake_.notify_all();
  thread_.Join(-1);
}

DeadlineTimer::~DeadlineTimer() { Stop(); }

void DeadlineTimer::Arm(Clock::time_point due, int token) {
  std::lock_guard<std::mutex> g(mutex_);
  armed_ = true;
  due_ = due;
  token_ = token;
  if (!thread_.Attached() && !stop_) thread_.Start([this] { Run(); });
  wake_.notify_all();
}

void DeadlineTimer::Disarm() {
  std::lock_guard<std::mutex> g(mutex_);
  armed_ = false;
  wake_.notify_all();
}

void DeadlineTimer::Run() {
  std::unique_lock<std::mutex> lk(mutex_);
  while (!stop_) {
    if (!armed_) {
      wake_.wait(lk);
      continue;
    }
    // This is checked again after each wake, since Arm may have moved due_ or the wake may be
    // spurious.
    if (Clock::now() < due_) {
      wake_.wait_until(lk, due_);
      continue;
    }
    // Cleared first, so that each Arm gives at most one call.
    armed_ = false;
    int token = token_;
    // The callback runs without the timer's lock, so it may arm it again.
    lk.unlock();
    callback_(token);
    lk.lock();
  }
}

void DeadlineTimer::Stop() {
  {
    std::lock_guard<std::mutex> g(mutex_);
    stop_ = true;
    armed_ = false;
  }
  wake_.notify_all();
  if (thread_.Attached()) thread_.Join(-1);
  std::lock_guard<std::mutex> g(mutex_);
  // Cleared so that a later Arm starts a new thread.
  stop_ = false;
}

}  // namespace tolvex
