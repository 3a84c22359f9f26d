// The line file and the log with its buffer before the Logfile decision.
#include "adapter/log.h"

#include <stdio.h>

#include <chrono>

#include "tests/adapter/tolvex_fixture.h"

using namespace tolvex;

using TolvexLog = TolvexFixture;

TEST_F(TolvexLog, WriteLineUsesCrLfAndReadLineDropsCr) {
  TextFile f;
  ASSERT_TRUE(f.Open(" lines.txt ", TextFile::kWrite, false, TextFile::kCreateAlways, false));
  EXPECT_EQ(f.Name(), "lines.txt");
  EXPECT_TRUE(f.WriteLine("a\nb"));      // bare line feed inside
  EXPECT_TRUE(f.WriteLine("c\r\nd\n"));  // already ends with a line feed
  EXPECT_TRUE(f.WriteLine(""));          // a single line end
  f.Close();
  EXPECT_EQ(ReadFile("lines.txt"), "a\r\nb\r\nc\r\nd\r\n\r\n");

  WriteFile("in.txt", "one\r\n\r\ntw\ro\nlast");
  ASSERT_TRUE(f.Open("in.txt", TextFile::kRead, false, TextFile::kOpenExisting, false));
  std::vector<std::string> lines;
  std::string line;
  while (f.ReadLine(line)) lines.push_back(line);
  EXPECT_EQ(lines, (std::vector<std::string>{"one", "", "two", "last"}));

  EXPECT_FALSE(f.Open("missing.txt", TextFile::kRead, false, TextFile::kOpenExisting, false));
  EXPECT_FALSE(f.Open("  ", TextFile::kRead, false, TextFile::kOpenAlways, false));
  ASSERT_TRUE(f.Open("in.txt", TextFile::kWrite, true, TextFile::kOpenExisting, false));
  EXPECT_TRUE(f.WriteLine("more"));
  f.Close();
  EXPECT_EQ(ReadFile("in.txt"), "one\r\n\r\ntw\ro\nlastmore\r\n");
}

TEST_F(TolvexLog, BufferedLinesReachTheFileWithTheirStamps) {
  const auto started = std::chrono::steady_clock::now();
  LogStart();
  LogLine("Tolvex 1.0", "** Adapter:");
  const long first_ms = (long)std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now() - started).count();
  LogLine("uci", "C>");
  EXPECT_TRUE(LogIsBuffering());
  LogSetFile(true);
  EXPECT_FALSE(LogIsBuffering());
  EXPECT_TRUE(LogFileIsOpen());
  LogLine("uciok", "C<");
  LogSetFile(false);
  std::string log = ReadFile(kLogFileName);
  EXPECT_NE(log.find(": ** Adapter: Tolvex 1.0\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find(": C> uci\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find(": C< uciok\r\n"), std::string::npos) << log;
  // The stamps count from LogStart: the first one is no later than the
  // time the test took to write it (a busy machine may make that a few ms).
  unsigned seconds = 0, ms = 1000;
  ASSERT_EQ(sscanf(log.c_str(), "%u.%3u: ", &seconds, &ms), 2) << log;
  EXPECT_LE((long)(seconds * 1000 + ms), first_ms + 1) << log;
  // Closed: nothing more is written.
  LogLine("late", "C>");
  EXPECT_EQ(ReadFile(kLogFileName), log);
}

TEST_F(TolvexLog, FirstIsreadyDropsTheBufferAndTheBufferIsCapped) {
  LogStart();
  LogLine("dropped", "C>");
  LogEndBuffering();
  LogSetFile(true);
  LogSetFile(false);
  EXPECT_EQ(ReadFile(kLogFileName).find("dropped"), std::string::npos);

  LogStart();
  std::string big(1000, 'x');
  for (int i = 0; i < 2000; i++) LogLine(big, "S>");  // about twice the cap
  LogSetFile(true);
  LogSetFile(false);
  std::string log = ReadFile(kLogFileName);
  EXPECT_LT(log.size(), kLogBufferCap + 100000);
  EXPECT_GT(log.size(), kLogBufferCap / 2);
  EXPECT_NE(log.find("early log lines were not kept"), std::string::npos);
}
