/*
 * Runs a function on a pthread: Entry records the kernel id, runs it and sets the manual-reset
 * done_ event, which Join waits on with a limit before the pthread_join.
 */
#include "platform/thread.h"

#include <pthread.h>
#include <unistd.h>

namespace plat {

Thread::Thread() : handle_(), attached_(false), tid_(0), done_(true, false) {}

Thread::~Thread() {
  if (attached_) Join(-1);
}

void *Thread::Entry(void *arg) {
  Thread *t = static_cast<Thread *>(arg);
  t->tid_.store(static_cast<int>(gettid()));
  t->fn_();
  t->done_.Set();
  return nullptr;
}

bool Thread::Start(std::function<void()> fn) {
  if (attached_) return false;
  fn_ = std::move(fn);
  // Cleared before the thread exists, so Join cannot see the previous run's signal.
  done_.Reset();
  tid_.store(0);
  pthread_t h;
  if (pthread_create(&h, nullptr, Entry, this) != 0) {
    fn_ = nullptr;
    return false;
  }
  handle_ = h;
  attached_ = true;
  return true;
}

bool Thread::Join(int timeout_ms) {
  if (!attached_) return true;
  if (!done_.Wait(timeout_ms)) return false;
  pthread_join(handle_, nullptr);
  attached_ = false;
  fn_ = nullptr;
  return true;
}

}  // namespace plat
