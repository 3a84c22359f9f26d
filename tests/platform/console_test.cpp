#include "platform/console.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <string>
#include <thread>

#include "platform/clock.h"
#include "platform/signals.h"

namespace {

// Feeds the console reader from a pipe that the test writes into.
class ConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(pipe(fds_), 0);
    plat::ConsoleSetInputFd(fds_[0]);
  }
  void TearDown() override {
    plat::ConsoleSetInputFd(-1);
    close(fds_[0]);
    if (fds_[1] >= 0) close(fds_[1]);
  }
  void Send(const std::string& s) { ASSERT_EQ(write(fds_[1], s.data(), s.size()), (ssize_t)s.size()); }
  void CloseInput() {
    close(fds_[1]);
    fds_[1] = -1;
  }
  int fds_[2];
};

TEST_F(ConsoleTest, PollSplitsLinesAndDropsCarriageReturns) {
  char buf[64];
  EXPECT_EQ(plat::ConsolePollLine(buf, sizeof buf), plat::CONSOLE_NONE);
  EXPECT_FALSE(plat::ConsoleInputWaiting());
  Send("e2e4\r\nne");
  EXPECT_TRUE(plat::ConsoleInputWaiting());
  ASSERT_EQ(plat::ConsolePollLine(buf, sizeof buf), plat::CONSOLE_LINE);
  EXPECT_STREQ(buf, "e2e4");
  EXPECT_EQ(plat::ConsolePollLine(buf, sizeof buf), plat::CONSOLE_NONE);  // half a line
  Send("w\n\nquit\n");
  ASSERT_EQ(plat::ConsolePollLine(buf, sizeof buf), plat::CONSOLE_LINE);
  EXPECT_STREQ(buf, "new");
  ASSERT_EQ(plat::ConsoleReadLine(buf, sizeof buf), plat::CONSOLE_LINE);
  EXPECT_STREQ(buf, "");
  ASSERT_EQ(plat::ConsoleReadLine(buf, sizeof buf), plat::CONSOLE_LINE);
  EXPECT_STREQ(buf, "quit");
}

TEST_F(ConsoleTest, EndOfInputDeliversTheLastLineThenEof) {
  char buf[64];
  Send("3");
  CloseInput();
  EXPECT_FALSE(plat::ConsoleAtEof());
  ASSERT_EQ(plat::ConsoleReadLine(buf, sizeof buf), plat::CONSOLE_LINE);
  EXPECT_STREQ(buf, "3");
  EXPECT_EQ(plat::ConsoleReadLine(buf, sizeof buf), plat::CONSOLE_EOF);
  EXPECT_EQ(plat::ConsolePollLine(buf, sizeof buf), plat::CONSOLE_EOF);
  EXPECT_TRUE(plat::ConsoleAtEof());
}

TEST_F(ConsoleTest, LongLinesAreCutAndReportTheirFullLength) {
  char buf[8];
  std::size_t len = 0;
  Send("abcdefghijkl\nok\n");
  ASSERT_EQ(plat::ConsoleReadLine(buf, sizeof buf, &len), plat::CONSOLE_LINE);
  EXPECT_STREQ(buf, "abcdefg");
  EXPECT_EQ(len, 12u);
  ASSERT_EQ(plat::ConsoleReadLine(buf, sizeof buf, &len), plat::CONSOLE_LINE);
  EXPECT_STREQ(buf, "ok");
  EXPECT_EQ(len, 2u);
}

// A line larger than the reader's own buffer is delivered cut, with its full
// length, and the line after it is intact.
TEST_F(ConsoleTest, LineBeyondTheInternalBufferIsSkippedWhole) {
  std::string huge(20000, 'x');
  char buf[32];
  std::size_t len = 0;
  // Write from a child so the pipe never blocks the test.
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    std::string all = huge + "\nafter\n";
    ssize_t w = write(fds_[1], all.data(), all.size());
    _exit(w == (ssize_t)all.size() ? 0 : 1);
  }
  CloseInput();
  ASSERT_EQ(plat::ConsoleReadLine(buf, sizeof buf, &len), plat::CONSOLE_LINE);
  EXPECT_EQ(std::string(buf), std::string(31, 'x'));
  EXPECT_EQ(len, 20000u);
  ASSERT_EQ(plat::ConsoleReadLine(buf, sizeof buf, &len), plat::CONSOLE_LINE);
  EXPECT_STREQ(buf, "after");
  EXPECT_EQ(plat::ConsoleReadLine(buf, sizeof buf, &len), plat::CONSOLE_EOF);
  // The writer is reaped: a later test that waits for children finds none of it.
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(ConsoleOutput, WritesGoToTheOutputDescriptorInOrder) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  plat::ConsoleSetOutputFd(fds[1]);
  plat::ConsoleWrite("Enter depth: ");
  plat::ConsolePrintf("%d moves\n", 8902);
  plat::ConsoleSetOutputFd(-1);
  close(fds[1]);
  char got[64] = {};
  ssize_t n = read(fds[0], got, sizeof got - 1);
  close(fds[0]);
  ASSERT_GT(n, 0);
  EXPECT_STREQ(got, "Enter depth: 8902 moves\n");
}

// A quit signal lets go of every wait on the console: a line read (the
// benchmark's depth, an edit line) and a write to a reader that takes
// nothing. A second signal is taken like the first.
class QuitSignalTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    plat::InstallQuitSignals();
    plat::ClearQuitSignal();
  }
  void TearDown() override {
    plat::ClearQuitSignal();
    plat::RestoreSignals();
    ConsoleTest::TearDown();
  }
  // Raises sig on another thread once the test waits.
  static std::thread RaiseLater(int sig) {
    return std::thread([sig] {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      raise(sig);
    });
  }
};

TEST_F(QuitSignalTest, AQuitSignalEndsTheWaitForALine) {
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(sig);
    plat::ClearQuitSignal();
    char buf[64];
    std::thread t = RaiseLater(sig);
    const int64_t start = plat::NowMs();
    EXPECT_EQ(plat::ConsoleReadLine(buf, sizeof buf), plat::CONSOLE_QUIT);
    t.join();
    EXPECT_LT(plat::NowMs() - start, 5000);
    EXPECT_TRUE(plat::QuitSignalled());
    // A second one changes nothing: the program is on its way out, and no
    // read waits any more.
    raise(sig);
    EXPECT_EQ(plat::ConsoleReadLine(buf, sizeof buf), plat::CONSOLE_QUIT);
  }
}

TEST_F(QuitSignalTest, AQuitSignalLetsGoOfAnOutputThatTakesNothing) {
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  // Fill the pipe: nobody reads it.
  fcntl(out[1], F_SETFL, O_NONBLOCK);
  const std::string block(4096, 'x');
  while (write(out[1], block.data(), block.size()) > 0) {
  }
  fcntl(out[1], F_SETFL, 0);
  plat::ConsoleSetOutputFd(out[1]);
  std::thread t = RaiseLater(SIGTERM);
  const int64_t start = plat::NowMs();
  plat::ConsoleWrite("lost\n");
  t.join();
  EXPECT_LT(plat::NowMs() - start, 5000);
  // Once the signal has come, a full output holds nothing either.
  plat::ConsoleWrite("lost too\n");
  plat::ConsoleSetOutputFd(-1);
  close(out[0]);
  close(out[1]);
}

// The file-size and broken-pipe signals are ignored while the handlers are
// installed, and every action is put back afterwards.
TEST(QuitSignals, HandlersAreInstalledAndPutBack) {
  struct sigaction before[5], during, after;
  const int sigs[5] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGXFSZ};
  for (int i = 0; i < 5; i++) sigaction(sigs[i], nullptr, &before[i]);
  plat::InstallQuitSignals();
  for (int i = 0; i < 5; i++) {
    sigaction(sigs[i], nullptr, &during);
    if (i < 3) {
      EXPECT_NE(during.sa_handler, SIG_DFL) << sigs[i];
      EXPECT_NE(during.sa_handler, SIG_IGN) << sigs[i];
      EXPECT_FALSE(during.sa_flags & SA_RESETHAND) << "a second signal would end the program";
    } else {
      EXPECT_EQ(during.sa_handler, SIG_IGN) << sigs[i];
    }
  }
  // Installs nest: the inner restore leaves the handlers in place.
  plat::InstallQuitSignals();
  plat::RestoreSignals();
  sigaction(SIGTERM, nullptr, &during);
  EXPECT_NE(during.sa_handler, before[1].sa_handler);
  plat::RestoreSignals();
  for (int i = 0; i < 5; i++) {
    sigaction(sigs[i], nullptr, &after);
    EXPECT_EQ(after.sa_handler, before[i].sa_handler) << sigs[i];
  }
}

}  // namespace
