/*
 * Reads a descriptor on a thread of its own and cuts the bytes into lines for the callback. It
 * waits in poll on the descriptor and on a wake pipe, so that Stop can end a blocked read. With a
 * look-out, the reading thread only shows each line to the look-out and appends the raw bytes to
 * queued_, while a hand-on thread swaps them out and cuts lines for the callback. The two threads
 * meet under queue_lock_ and queue_cv_. SpinLoop keeps threads that spin until its shared stop
 * flag is set.
 */
#include "adapter/threads.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/priority.h"

namespace tolvex {

InputThread::InputThread() {
  // On failure both ends stay -1: poll then watches the descriptor alone, and a Stop is noticed
  // only when poll returns.
  if (pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) wake_[0] = wake_[1] = -1;
}

InputThread::~InputThread() {
  Stop();
  for (int fd : wake_)
    if (fd >= 0) close(fd);
}

void InputThread::Setup(int fd, LineCallback callback, int user_data, LookOut look_out) {
  fd_ = fd;
  callback_ = std::move(callback);
  user_data_ = user_data;
  look_out_ = std::move(look_out);
}

bool InputThread::Start(int priority) {
  if (thread_.Attached()) return true;
  stop_ = false;
  exit_code_ = READER_STOPPED;
  // Drain an old wake-up.
  char junk[16];
  // The pipe is non-blocking, so the loop ends on EAGAIN once the pipe is empty; a leftover byte
  // would end the new reading at its first poll.
  while (wake_[0] >= 0 && read(wake_[0], junk, sizeof junk) > 0) {
  }
  if (!thread_.Start([this, priority] {
        plat::SetThreadPriorityOf(thread_.Tid(), priority);
        Run(priority);
      })) {
    stop_ = true;
    return false;
  }
  return true;
}

void InputThread::WakeReader() {
  if (wake_[1] >= 0) {
    char c = 1;
    // When the non-blocking pipe is full, a byte is already waiting there, so a failed write loses
    // no wake-up.
    ssize_t ignored = write(wake_[1], &c, 1);
    (void)ignored;
  }
}

void InputThread::LookAt(const char *data, size_t n) {
  for (size_t i = 0; i < n; i++) {
    char c = data[i];
    if (c == '\n') {
      look_out_(look_line_);
      look_line_.clear();
    } else if (c != '\r' && look_line_.size() < kMaxLineBytes) {
      look_line_ += c;
    }
  }
}

bool InputThread::TakeBytes(const char *data, size_t n) {
  for (size_t i = 0; i < n; i++) {
    char c = data[i];
    if (c == '\n') {
      bool go_on = callback_(line_, user_data_);
      line_.clear();
      if (!go_on) {
        exit_code_ = READER_CALLBACK;
        return false;
      }
    } else if (c != '\r') {
      if (line_.size() < kMaxLineBytes) line_ += c;
    }
    // A Stop ends the batch at once, and its remaining bytes are dropped.
    if (stop_) return false;
  }
  return true;
}

void InputThread::HandOn() {
  for (;;) {
    std::string bytes;
    {
      std::unique_lock<std::mutex> l(queue_lock_);
      queue_cv_.wait(l, [this] { return stop_ || reading_ended_ || !queued_.empty(); });
      if (stop_ || queued_.empty()) break;
      // Taking the whole batch empties the queue, and the notify after the lock lets a reader held
      // at kMaxAheadBytes go on.
      bytes.swap(queued_);
    }
    queue_cv_.notify_all();
    if (!TakeBytes(bytes.data(), bytes.size())) break;
  }
  {
    std::lock_guard<std::mutex> l(queue_lock_);
    handing_ended_ = true;
  }
  queue_cv_.notify_all();
  // A reading that waits for input ends too.
  WakeReader();
}

void InputThread::Run(int priority) {
  line_.clear();
  look_line_.clear();
  {
    std::lock_guard<std::mutex> l(queue_lock_);
    queued_.clear();
    reading_ended_ = handing_ended_ = false;
  }
  // If the hand-on thread fails to start, the reader hands lines on itself and the look-out sees
  // none.
  const bool handing_on = look_out_ && hand_on_.Start([this, priority] {
    plat::SetThreadPriorityOf(hand_on_.Tid(), priority);
    HandOn();
  });
  struct stat st;
  bool is_file = fstat(fd_, &st) == 0 && S_ISREG(st.st_mode);
  char buf[4096];
  // What ended the reading; READER_STOPPED when it was asked to end.
  int end = READER_STOPPED;
  while (!stop_) {
    if (handing_on) {
      std::unique_lock<std::mutex> l(queue_lock_);
      queue_cv_.wait(l, [this] { return stop_ || handing_ended_ || queued_.size() < kMaxAheadBytes; });
      if (stop_ || handing_ended_) break;
    }
    struct pollfd p[2] = {{fd_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    int r = poll(p, wake_[0] >= 0 ? 2 : 1, -1);
    if (r < 0) {
      if (errno == EINTR) continue;
      end = errno;
      break;
    }
    // A wake byte means a Stop or the end of the hand-on thread; the byte stays in the pipe for
    // the next Start to drain.
    if (stop_ || (p[1].revents & POLLIN)) break;
    if (p[0].revents & POLLNVAL) {
      end = READER_BROKEN_PIPE;
      break;
    }
    if (!p[0].revents) continue;
    ssize_t n = read(fd_, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      end = errno == EPIPE || errno == EIO ? READER_BROKEN_PIPE : errno;
      break;
    }
    if (n == 0) {
      // Zero bytes mean the end of a regular file; for anything else they mean the writer closed
      // its end.
      end = is_file ? READER_END_OF_FILE : READER_BROKEN_PIPE;
      break;
    }
    if (!handing_on) {
      // Returning here skips the final exit code, which stays READER_CALLBACK, or READER_STOPPED
      // after a Stop.
      if (!TakeBytes(buf, static_cast<size_t>(n))) return;
      continue;
    }
    LookAt(buf, static_cast<size_t>(n));
    {
      std::lock_guard<std::mutex> l(queue_lock_);
      queued_.append(buf, static_cast<size_t>(n));
    }
    queue_cv_.notify_all();
  }
  if (handing_on) {
    // The lines read are all handed on before the reader counts as ended.
    {
      std::lock_guard<std::mutex> l(queue_lock_);
      reading_ended_ = true;
    }
    queue_cv_.notify_all();
    hand_on_.Join(-1);
  }
  // A callback's request to end wins over what ended the reading; a closed pipe otherwise records
  // 109, and a Stop records nothing.
  if (exit_code_ != READER_CALLBACK && end != READER_STOPPED) exit_code_ = end;
}

void InputThread::Stop() {
  if (!thread_.Attached()) return;
  stop_ = true;
  WakeReader();
  // Taken, so that a thread about to wait on queue_cv_ sees the stop.
  { std::lock_guard<std::mutex> l(queue_lock_); }
  queue_cv_.notify_all();
  thread_.Join(-1);
}

SpinLoop::~SpinLoop() { StopAll(); }

void SpinLoop::SetCount(int n) {
  // Shrinking restarts from none: going from 3 to 2 stops all three threads, then starts two.
  if (n < Count()) StopAll();
  if (n <= 0) return;
  stop_ = false;
  while (Count() < n) {
    auto t = std::make_unique<plat::Thread>();
    plat::Thread *raw = t.get();
    // raw stays valid after t moves into the list, because the Thread object itself does not move.
    if (!t->Start([this, raw] {
          plat::SetThreadPriorityOf(raw->Tid(), priority_.load());
          // Burns processor time until told to stop.
          volatile unsigned long spin = 0;
          while (!stop_.load(std::memory_order_relaxed)) spin = spin + 1;
        }))
      break;
    threads_.push_back(std::move(t));
  }
}

void SpinLoop::SetPriority(int priority) {
  // Stored so that threads started later by SetCount take this priority too.
  priority_ = priority;
  for (auto &t : threads_) plat::SetThreadPriorityOf(t->Tid(), priority);
}

void SpinLoop::StopAll() {
  stop_ = true;
  for (auto &t : threads_) t->Join(-1);
  threads_.clear();
}

}  // namespace tolvex
