// Clipboard text through an external tool, with stand-in tools.
#include <gtest/gtest.h>

#include <string>

#include "platform/clipboard.h"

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

}  // namespace
