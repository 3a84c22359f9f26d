#include "adapter/threads.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/priority.h"

namespace tolvex {

InputThread::InputThread() {
  if (pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) wake_[0] = wake_[1] = -1;
}

InputThread::~InputThread() {
  Stop();
  for (int fd : wake_)
    if (fd >= 0) close(fd);
}

void InputThread::Setup(int fd, LineCallback callback, int user_data) {
  fd_ = fd;
  callback_ = std::move(callback);
  user_data_ = user_data;
}

bool InputThread::Start(int priority) {
  if (thread_.Attached()) return true;
  stop_ = false;
  exit_code_ = READER_STOPPED;
  // Drain an old wake-up.
  char junk[16];
  while (wake_[0] >= 0 && read(wake_[0], junk, sizeof junk) > 0) {
  }
  if (!thread_.Start([this, priority] {
        plat::SetThreadPriorityOf(thread_.Tid(), priority);
        Run();
      })) {
    stop_ = true;
    return false;
  }
  return true;
}

void InputThread::Run() {
  std::string line;
  struct stat st;
  bool is_file = fstat(fd_, &st) == 0 && S_ISREG(st.st_mode);
  char buf[4096];
  while (!stop_) {
    struct pollfd p[2] = {{fd_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    int r = poll(p, wake_[0] >= 0 ? 2 : 1, -1);
    if (r < 0) {
      if (errno == EINTR) continue;
      exit_code_ = errno;
      return;
    }
    if (stop_ || (p[1].revents & POLLIN)) return;
    if (p[0].revents & POLLNVAL) {
      exit_code_ = READER_BROKEN_PIPE;
      return;
    }
    if (!p[0].revents) continue;
    ssize_t n = read(fd_, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      exit_code_ = errno == EPIPE || errno == EIO ? READER_BROKEN_PIPE : errno;
      return;
    }
    if (n == 0) {
      exit_code_ = is_file ? READER_END_OF_FILE : READER_BROKEN_PIPE;
      return;
    }
    for (ssize_t i = 0; i < n; i++) {
      char c = buf[i];
      if (c == '\n') {
        bool go_on = callback_(line, user_data_);
        line.clear();
        if (!go_on) {
          exit_code_ = READER_CALLBACK;
          return;
        }
      } else if (c != '\r') {
        if (line.size() < kMaxLineBytes) line += c;
      }
      if (stop_) return;
    }
  }
}

void InputThread::Stop() {
  if (!thread_.Attached()) return;
  stop_ = true;
  if (wake_[1] >= 0) {
    char c = 1;
    ssize_t ignored = write(wake_[1], &c, 1);
    (void)ignored;
  }
  thread_.Join(-1);
}

SpinLoop::~SpinLoop() { StopAll(); }

void SpinLoop::SetCount(int n) {
  if (n < Count()) StopAll();
  if (n <= 0) return;
  stop_ = false;
  while (Count() < n) {
    auto t = std::make_unique<plat::Thread>();
    plat::Thread *raw = t.get();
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
  priority_ = priority;
  for (auto &t : threads_) plat::SetThreadPriorityOf(t->Tid(), priority);
}

void SpinLoop::StopAll() {
  stop_ = true;
  for (auto &t : threads_) t->Join(-1);
  threads_.clear();
}

}  // namespace tolvex
