// The line reader threads (GUI input, engine output) and the busy threads
// that compete with the engine for the processor.
#pragma once
#include <atomic>
#include <condition_variable>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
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
// its line end, carriage returns dropped) to a callback. With a look-out,
// a second thread hands the lines to the callback, and the reading thread
// shows each line to the look-out as soon as it has been read: the reading
// never waits for the handling (of a line that waits, for a lock or on a
// write), so that a line which must be acted on at once (the GUI's "quit")
// is seen while the lines before it still wait for their turn.
class InputThread {
 public:
  using LineCallback = std::function<bool(const std::string &line, int user_data)>;
  using LookOut = std::function<void(const std::string &line)>;

  InputThread();
  virtual ~InputThread();
  void Setup(int fd, LineCallback callback, int user_data, LookOut look_out = nullptr);
  // Starts reading; true when it runs (already or now).
  bool Start(int priority);
  // Asks the thread to end and waits for it.
  void Stop();
  bool Running() const { return thread_.Attached(); }
  int ExitCode() const { return exit_code_.load(); }
  // Set when the thread has ended, every line read handed on by then (the
  // main loop waits for it).
  plat::Event &Done() { return thread_.Done(); }

 private:
  void Run(int priority);
  // With a look-out: hands the lines read to the callback, on a thread of its own.
  void HandOn();
  // Shows the complete lines of the bytes to the look-out.
  void LookAt(const char *data, size_t n);
  // Hands the complete lines of the bytes to the callback; false when the
  // reading is to end (the callback asked it to, or Stop).
  bool TakeBytes(const char *data, size_t n);
  void WakeReader();

  int fd_ = -1;
  int user_data_ = 0;
  LineCallback callback_;
  LookOut look_out_;
  std::atomic<bool> stop_{true};
  std::atomic<int> exit_code_{0};
  int wake_[2] = {-1, -1};
  // The line the callback gets next, and the one the look-out sees next, as
  // far as they have been read.
  std::string line_;
  std::string look_line_;
  // With a look-out, under queue_lock_: the bytes read and not yet handed
  // on (the reading waits while they are at kMaxAheadBytes), whether the
  // reading has ended, and whether the handing on has. queue_cv_ wakes
  // either thread when the other changed them.
  std::mutex queue_lock_;
  std::condition_variable queue_cv_;
  std::string queued_;
  bool reading_ended_ = false;
  bool handing_ended_ = false;
  plat::Thread hand_on_;
  plat::Thread thread_;
};

// Most bytes a line may hold; the rest of a longer line is dropped.
constexpr size_t kMaxLineBytes = 1 << 20;
// Most bytes read ahead of their handling (an InputThread with a look-out).
constexpr size_t kMaxAheadBytes = 1 << 20;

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
