#include "platform/console.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>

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

}  // namespace
