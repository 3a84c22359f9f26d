// A scripted shell client for tests: it answers the shell's hooks from a
// script (a handshake sent from the init hook, then one step per yield),
// keeps a transcript of every reply line, can react to replies from inside
// the notify hook, and runs the shell on a fake clock whose sleeps only move
// the clock on.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "shell/shell.h"
#include "tests/testfiles.h"

namespace shelltest {

// One step of the input script; a step is taken at a yield of the shell. Its
// line may hold several commands separated by line ends, sent together.
struct Step {
  enum Kind {
    NOW,    // at the next yield
    IDLE,   // at the next yield while the engine is idle
    AFTER,  // at the next yield after a reply that starts with `wait`
    CLOCK,  // moves the fake clock on by `ms` (the shell sees it at its next turn)
  };
  Kind kind;
  std::string line;
  std::string wait;
  int ms;
};
Step Now(const std::string& line);
Step Idle(const std::string& line);
Step After(const std::string& wait, const std::string& line);
Step Clock(int ms);

class ScriptClient {
 public:
  std::vector<std::string> handshake;  // sent from the init hook
  std::vector<Step> script;
  // Sends "exit" at the first idle yield after the last step.
  bool exit_at_end = true;
  bool owns_console = false;
  // Called for every reply after it is in the transcript, and at every
  // yield before the script; both may call ShellProcessCommand.
  std::function<void(const std::string& line)> on_reply;
  std::function<void()> on_yield;
  // Milliseconds the fake clock moves on at each yield during a search.
  int ms_per_poll = 1;
  // Yields after which the run is given up ("exit" is sent), and after which
  // the test process is stopped as hung.
  long max_yields = 400000;

  // Records, after every idle turn from the second on, the request the
  // turn left in the block for the engine (handed).
  bool record_handovers = false;

  // Filled by the run. The transcript holds the replies, and the commands
  // the client sent as "> command".
  std::vector<std::string> transcript;
  std::vector<int> handed;
  int inits = 0;
  long yields = 0;
  bool gave_up = false;
  bool ok = false;  // ShellMain's result
  std::string error;  // ShellFailure() after the run

  // Replies whose keyword (first word) is one of words, in order.
  std::vector<std::string> Lines(const std::vector<std::string>& words) const;
  // The replies from the first one that starts with `from` on, whose keyword
  // is one of words.
  std::vector<std::string> LinesFrom(const std::string& from, const std::vector<std::string>& words) const;
  int Count(const std::string& prefix) const;
  std::string Dump() const;

  // Installs this client and runs ShellMain in the current folder.
  void Run(const char* dir = "");

  // Sends a command now, from inside a hook (nested); line ends separate
  // several commands.
  static void Send(const std::string& line);

  // Internal.
  size_t step_ = 0;
  size_t step_mark_ = 0;  // transcript size when the current step began
  long hard_stop_ = 0;
};

// The keyword (first word) of a reply line, and the keywords of lines.
std::string Keyword(const std::string& line);
std::vector<std::string> Keywords(const std::vector<std::string>& lines);

// Makes the client answer the first reply that starts with prefix with the
// command (sent from inside the notify hook).
void AnswerOnce(ScriptClient& c, const std::string& prefix, const std::string& command);

// The replies to one command: a shell starts with the handshake (after
// "set_options ponder 0" and "new_game"), the command is sent at the first
// idle yield, and the replies that come before the next command are
// returned.
std::vector<std::string> RepliesTo(const std::vector<std::string>& handshake, const std::string& command);
// The replies in the transcript after the sent command "> command" and
// before the next command sent; a command of several lines (separated by
// line ends) gives the replies to all of them.
std::vector<std::string> RepliesAfter(const ScriptClient& c, const std::string& command);

// The running client.
extern ScriptClient* current;

// The fake clock.
int64_t FakeNow();
void AdvanceClock(int ms);

// True while the engine runs no request.
bool EngineIdle();

// A fixture: a temporary folder as the current folder and the fake clock.
class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  std::string dir_;
  std::string old_dir_;
};

// Moves: coordinate text to a move word (promotion letter q, r, b, n).
unsigned MoveWord(const char* text);

// Files: whole ones (tests/testfiles.h), and the names in the current
// folder, sorted.
using ::ReadFile;
using ::WriteFile;
std::vector<std::string> FolderFiles();

}  // namespace shelltest
