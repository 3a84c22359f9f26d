// Clipboard text through an external tool, with stand-in tools.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

#include "platform/clipboard.h"
#include "platform/signals.h"

namespace {

struct ToolsGuard {
  ~ToolsGuard() { plat::SetClipboardTools(nullptr, 0); }
};

TEST(Clipboard, FirstToolThatAnswersGivesTheText) {
  ToolsGuard guard;
  static const char* const missing[] = {"velmor-no-such-clipboard-tool", nullptr};
  static const char* const echo[] = {"echo", "-n", "1. e4 e5 *", nullptr};
  static const plat::ClipboardTool tools[] = {missing, echo};
  plat::SetClipboardTools(tools, 2);
  std::string text, error;
  ASSERT_TRUE(plat::ClipboardGetText(text, error)) << error;
  EXPECT_EQ(text, "1. e4 e5 *");
}

TEST(Clipboard, FailuresGiveAReason) {
  ToolsGuard guard;
  std::string text, error;
  static const char* const failing[] = {"false", nullptr};
  static const plat::ClipboardTool t1[] = {failing};
  plat::SetClipboardTools(t1, 1);
  EXPECT_FALSE(plat::ClipboardGetText(text, error));
  EXPECT_EQ(error, "false could not read the clipboard");

  static const char* const empty[] = {"true", nullptr};
  static const plat::ClipboardTool t2[] = {empty};
  plat::SetClipboardTools(t2, 1);
  EXPECT_FALSE(plat::ClipboardGetText(text, error));
  EXPECT_EQ(error, "the clipboard holds no text");

  static const char* const missing[] = {"velmor-no-such-clipboard-tool", nullptr};
  static const plat::ClipboardTool t3[] = {missing};
  plat::SetClipboardTools(t3, 1);
  EXPECT_FALSE(plat::ClipboardGetText(text, error));
  EXPECT_NE(error.find("no clipboard tool found"), std::string::npos);
}

TEST(Clipboard, ArgumentsReachTheToolUnchanged) {
  // Words with shell characters are passed as they are: no shell runs.
  ToolsGuard guard;
  static const char* const printf_tool[] = {"printf", "%s|", "$(id) `id` ; *", nullptr};
  static const plat::ClipboardTool tools[] = {printf_tool};
  plat::SetClipboardTools(tools, 1);
  std::string text, error;
  ASSERT_TRUE(plat::ClipboardGetText(text, error)) << error;
  EXPECT_EQ(text, "$(id) `id` ; *|");
}

// A tool that hands over its text but does not end is a tool that hung:
// the answer is not taken, the caller is not held past the bound, and the
// tool is ended and reaped.
TEST(Clipboard, AToolThatDoesNotEndIsEndedAtTheBound) {
  ToolsGuard guard;
  static const char* const lingering[] = {"sh", "-c", "printf abc; exec >&-; exec sleep 60", nullptr};
  static const plat::ClipboardTool tools[] = {lingering};
  plat::SetClipboardTools(tools, 1);
  std::string text, error;
  const auto t0 = std::chrono::steady_clock::now();
  EXPECT_FALSE(plat::ClipboardGetText(text, error));
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - t0).count();
  EXPECT_EQ(error, "sh did not answer");
  EXPECT_LT(seconds, 30);
  // No child of ours is left, running or a zombie.
  errno = 0;
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
}

// A quit signal ends the wait for a tool that does not answer at once,
// whether it holds back its text or its end: the tool is ended and reaped,
// no other tool is asked, and the reason says so.
TEST(Clipboard, AQuitSignalGivesUpAToolThatDoesNotAnswer) {
  ToolsGuard guard;
  static const char* const silent[] = {"sleep", "600", nullptr};
  static const char* const lingering[] = {"sh", "-c", "printf abc; exec >&-; exec sleep 600", nullptr};
  static const char* const echo[] = {"echo", "-n", "1. e4 e5 *", nullptr};
  for (const plat::ClipboardTool hung : {silent, lingering}) {
    SCOPED_TRACE(hung[0]);
    const plat::ClipboardTool tools[] = {hung, echo};
    plat::SetClipboardTools(tools, 2);
    plat::InstallQuitSignals();
    plat::ClearQuitSignal();
    std::thread quit([] {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      raise(SIGTERM);
    });
    std::string text, error;
    EXPECT_FALSE(plat::ClipboardGetText(text, error));
    quit.join();
    EXPECT_EQ(error, std::string("a quit signal came before ") + hung[0] + " answered");
    plat::ClearQuitSignal();
    plat::RestoreSignals();
    errno = 0;
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
  }
}

}  // namespace
