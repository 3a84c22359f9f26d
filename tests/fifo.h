// A FIFO for the tests of readers that must refuse one. A reader that opens
// it and waits for a writer is let go after a while (it then reads an empty
// file) instead of hanging the test: a writer comes as soon as a reader
// waits, for up to three seconds.
#pragma once
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

class TestFifo {
 public:
  explicit TestFifo(const std::string& path) : path_(path) {
    made_ = mkfifo(path.c_str(), 0600) == 0;
    writer_ = std::thread([this] {
      for (int i = 0; i < 300 && !stop_; i++) {
        // Opening for writing without waiting fails until a reader is there.
        const int fd = open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
          close(fd);
          return;
        }
        usleep(10000);
      }
    });
  }
  ~TestFifo() {
    stop_ = true;
    writer_.join();
    unlink(path_.c_str());
  }
  TestFifo(const TestFifo&) = delete;
  TestFifo& operator=(const TestFifo&) = delete;
  bool made() const { return made_; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  bool made_ = false;
  std::atomic<bool> stop_{false};
  std::thread writer_;
};
