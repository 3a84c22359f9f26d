/*
 * Every Event keeps its flag under one shared mutex, and Set wakes every waiter on one shared
 * condition variable; each waiter rechecks its own events, so WaitAny can watch several at once,
 * and Wait is WaitAny over one event.
 */
#include "platform/sync.h"

#include <chrono>
#include <condition_variable>

namespace plat {

static std::mutex &EventMutex() {
  static std::mutex m;
  return m;
}
static std::condition_variable &EventCv() {
  static std::condition_variable cv;
  return cv;
}

Event::Event(bool manual_reset, bool initially_set) : manual_reset_(manual_reset), set_(initially_set) {}

void Event::Set() {
  {
    std::lock_guard<std::mutex> g(EventMutex());
    set_ = true;
  }
  // Notified after the lock is released, so woken waiters need not block on it again.
  EventCv().notify_all();
}

void Event::Reset() {
  std::lock_guard<std::mutex> g(EventMutex());
  set_ = false;
}

bool Event::IsSet() const {
  std::lock_guard<std::mutex> g(EventMutex());
  return set_;
}

bool Event::Wait(int timeout_ms) {
  Event *self = this;
  return WaitAny(&self, 1, timeout_ms) == 0;
}

int Event::WaitAny(Event *const *events, int count, int timeout_ms) {
  std::unique_lock<std::mutex> lk(EventMutex());
  int found = -1;
  auto ready = [&] {
    for (int i = 0; i < count; i++) {
      if (events[i] && events[i]->set_) {
        found = i;
        return true;
      }
    }
    return false;
  };
  bool ok;
  if (timeout_ms < 0) {
    EventCv().wait(lk, ready);
    ok = true;
  } else {
    ok = EventCv().wait_for(lk, std::chrono::milliseconds(timeout_ms), ready);
  }
  if (!ok) return -1;
  // Only the event found is cleared, and only when auto-reset, so a single waiter takes it; the
  // lowest set index wins.
  if (!events[found]->manual_reset_) events[found]->set_ = false;
  return found;
}

}  // namespace plat
