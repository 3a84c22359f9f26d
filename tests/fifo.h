// FIFOs for the tests of readers and writers that must refuse one.
//
// TestFifo: for readers. A reader that opens it and waits for a writer is
// let go after a while (it then reads an empty file) instead of hanging the
// test: a writer comes as soon as a reader waits, for up to three seconds.
// WasOpened tells whether a reader opened it at all (one that waits for the
// writer always shows: it is let go only once the writer is in).
//
// ReadFifo: for writers. Its read end is held open from the start, so that
// a writer that opens it does not wait and one that writes a little is not
// held either: a writer that should have refused it shows by what it wrote
// (Drain) rather than by hanging the test.
//
// IsFifo: whether the name is a FIFO still, that is, the writer did not
// replace it.
#pragma once
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

inline bool IsFifo(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
}

class TestFifo {
 public:
  explicit TestFifo(const std::string& path) : path_(path) {
    made_ = mkfifo(path.c_str(), 0600) == 0;
    writer_ = std::thread([this] {
      for (int i = 0; i < 300 && !stop_; i++) {
        // Opening for writing without waiting fails until a reader is there.
        const int fd = open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
          opened_ = true;
          close(fd);
          return;
        }
        usleep(10000);
      }
    });
  }
  ~TestFifo() {
    stop_ = true;
    if (writer_.joinable()) writer_.join();
    unlink(path_.c_str());
  }
  TestFifo(const TestFifo&) = delete;
  TestFifo& operator=(const TestFifo&) = delete;
  bool made() const { return made_; }
  const std::string& path() const { return path_; }
  // Whether a reader has opened it; the writer stops looking for one.
  bool WasOpened() {
    stop_ = true;
    if (writer_.joinable()) writer_.join();
    return opened_;
  }

 private:
  std::string path_;
  bool made_ = false;
  bool opened_ = false;
  std::atomic<bool> stop_{false};
  std::thread writer_;
};

class ReadFifo {
 public:
  explicit ReadFifo(const std::string& path) : path_(path) {
    if (mkfifo(path.c_str(), 0600) == 0) fd_ = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  }
  ~ReadFifo() {
    if (fd_ >= 0) close(fd_);
    unlink(path_.c_str());
  }
  ReadFifo(const ReadFifo&) = delete;
  ReadFifo& operator=(const ReadFifo&) = delete;
  bool made() const { return fd_ >= 0; }
  const std::string& path() const { return path_; }
  // What was written into it since the last call.
  std::string Drain() {
    std::string text;
    char buf[4096];
    ssize_t n;
    while (fd_ >= 0 && (n = read(fd_, buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(n));
    return text;
  }

 private:
  std::string path_;
  int fd_ = -1;
};
