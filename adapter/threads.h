// The line reader threads (GUI input, engine output) and the busy threads
// that compete with the engine for the processor.
#pragma once
#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <string>

#include "platform/thread.h"

namespace tolvex {

// Exit codes of a reader: what ended its reading.
enum ReaderExit {
  READER_STOPPED = 0,
  READER_CALLBACK = -1,      // the line callback asked it to stop
  READER_BROKEN_PIPE = 109,  // the writer closed its end
  READER_END_OF_FILE = 38,   // the end of a file
};

// Reads lines from a descriptor on a thread of its own and hands each (without
// its line end, carriage returns dropped) to a callback.
class InputThread {
 public:
  using LineCallback = std::function<bool(const std::string &line, int user_data)>;

  InputThread();
  virtual ~InputThread();
  void Setup(int fd, LineCallback callback, int user_data);
  // Starts reading; true when it runs (already or now).
  bool Start(int priority);
  // Asks the thread to end and waits for it.
  void Stop();
  bool Running() const { return thread_.Attached(); }
  int ExitCode() const { return exit_code_.load(); }
  // Set when the thread has ended (the main loop waits for it).
  plat::Event &Done() { return thread_.Done(); }

 private:
  void Run();

  int fd_ = -1;
  int user_data_ = 0;
  LineCallback callback_;
  std::atomic<bool> stop_{true};
  std::atomic<int> exit_code_{0};
  int wake_[2] = {-1, -1};
  plat::Thread thread_;
};

// Most bytes a line may hold; the rest of a longer line is dropped.
constexpr size_t kMaxLineBytes = 1 << 20;

// Busy threads at a given priority.
class SpinLoop {
 public:
  SpinLoop() = default;
  virtual ~SpinLoop();
  void SetCount(int n);
  void SetPriority(int priority);
  void StopAll();
  int Count() const { return static_cast<int>(threads_.size()); }

 private:
  std::list<std::unique_ptr<plat::Thread>> threads_;
  std::atomic<bool> stop_{true};
  std::atomic<int> priority_{0};
};

}  // namespace tolvex
