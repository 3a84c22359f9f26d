// For the tests of clients of the shell against a scripted shell: a check
// that every line a client sends is a command of the shell's vocabulary
// (with an option or a level kind of it where the command takes one), and
// the scripted shell's record of which commands it refused.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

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

// The refusal marks of the commands a scripted shell is carrying out, the
// innermost last: Begin as a command comes, Reply with each line answered
// (an "error" line refuses the innermost command, as the shell's does),
// End as the command is done: true when it was taken.
class RefusalMarks {
 public:
  void Begin() { marks_.push_back(false); }
  void Reply(const std::string& line) {
    if (!marks_.empty() && line.rfind("error ", 0) == 0) marks_.back() = true;
  }
  bool End() {
    const bool taken = !marks_.back();
    marks_.pop_back();
    return taken;
  }

 private:
  std::vector<bool> marks_;
};
