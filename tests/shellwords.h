// A check for clients of the shell: every line a client sends is a command
// of the shell's vocabulary, with an option or a level kind of it where the
// command takes one.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "shell/commandwords.h"

inline void ExpectShellWords(const std::string& line) {
  const ShellCommand c = ShellSplitCommand(line);
  EXPECT_NE(c.kind, COMMAND_OTHER) << line;
  const std::string_view word = ShellSplitCommand(c.text).keyword;
  if (c.kind == COMMAND_SET_OPTIONS) {
    EXPECT_NE(ShellOptionOf(word), OPTION_OTHER) << line;
  }
  if (c.kind == COMMAND_SET_LEVEL) {
    EXPECT_NE(ShellLevelKindOf(word), LEVEL_OTHER) << line;
  }
}
