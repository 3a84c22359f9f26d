// The quit note between the signal handler and another thread: tolvex
// watches it from a thread of its own. `make tsan` runs this test under the
// thread sanitizer, which reports the handler's write and the thread's read
// of a note that is no atomic.
#include <gtest/gtest.h>
#include <poll.h>

#include <csignal>
#include <thread>

#include "platform/signals.h"

namespace {

TEST(QuitNote, AThreadThatWatchesItSeesTheSignal) {
  plat::InstallQuitSignals();
  std::thread watcher([] {
    while (!plat::QuitSignalled()) {
      pollfd p{plat::QuitSignalFd(), POLLIN, 0};
      poll(&p, 1, 10);
    }
  });
  // The watcher reads the note before and while the signal comes.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  raise(SIGTERM);
  watcher.join();
  EXPECT_TRUE(plat::QuitSignalled());
  plat::RestoreSignals();
}

}  // namespace
