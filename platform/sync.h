// Events and locks.
// An Event is a flag that threads wait for, auto-reset (one waiter takes the
// signal and clears it) or manual-reset (stays set until Reset). Every event
// shares one process-wide mutex and condition variable, so WaitAny can wait
// for any of several events without polling. Events are rare (thread ends,
// start-up, throttle switches), so the shared wake-up costs nothing.
#pragma once
#include <mutex>

namespace plat {

// A plain mutual-exclusion lock.
using Lock = std::mutex;
using LockGuard = std::lock_guard<std::mutex>;

class Event {
 public:
  explicit Event(bool manual_reset = false, bool initially_set = false);
  Event(const Event &) = delete;
  Event &operator=(const Event &) = delete;

  void Set();
  void Reset();
  bool IsSet() const;
  // Waits until the event is set, at most timeout_ms (-1: no limit).
  // True when it was set; an auto-reset event is cleared by the wait.
  bool Wait(int timeout_ms);

  // Waits until one of the events is set, at most timeout_ms (-1: no limit).
  // Returns the lowest index of a set event (an auto-reset one is cleared),
  // or -1 on time-out. Null entries are never set.
  static int WaitAny(Event *const *events, int count, int timeout_ms);

 private:
  bool manual_reset_;
  bool set_;
};

}  // namespace plat
