// Threads that are started, waited for with a time limit and joined.
// Threads are never killed: a thread function must watch its own stop
// condition and return. Join with a limit tells whether it did in time.
#pragma once
#include <atomic>
#include <functional>

#include <pthread.h>

#include "platform/sync.h"

namespace plat {

class Thread {
 public:
  Thread();
  ~Thread();  // joins a started thread (waits for it without limit)
  Thread(const Thread &) = delete;
  Thread &operator=(const Thread &) = delete;

  // Starts fn on a new thread. False when one is still attached or the
  // system refused to create it.
  bool Start(std::function<void()> fn);
  // Waits at most timeout_ms (-1: no limit) for the thread function to
  // return; when it has, the thread is joined and true is returned.
  bool Join(int timeout_ms);
  // A thread is attached from Start until a successful Join.
  bool Attached() const { return attached_; }
  // Set (manual reset) once the thread function has returned.
  Event &Done() { return done_; }
  // Kernel thread id of the running thread (0 before it runs), for priorities.
  int Tid() const { return tid_.load(); }

 private:
  static void *Entry(void *arg);

  std::function<void()> fn_;
  pthread_t handle_;
  bool attached_;
  std::atomic<int> tid_;
  Event done_;
};

}  // namespace plat
