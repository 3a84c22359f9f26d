// ShellProcessCommand's result: false for a command the shell refused or
// that failed (its "error" line says why), true for every other line; the
// commands a client sends from its hooks meanwhile have results of their
// own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/shell.h"
#include "tests/shell/shell_harness.h"

using namespace shelltest;

namespace {

class ShellRefusal : public ShellTest {};

TEST_F(ShellRefusal, TheResultSaysWhetherTheShellTookTheCommand) {
  struct Case {
    std::string line;
    bool taken;
  };
  const std::vector<Case> cases = {
      {"get_ply", true},
      {"set_options verbose 1", true},
      {"save_game kept.pgn", true},
      {"load_game kept.pgn", true},
      // Lines the shell passes over, and answers that are no refusal.
      {"no_such_command 1", true},
      {"make_move", true},
      {"make_move e2e5", true},
      {"make_move e2e8", true},
      // Refused before anything changed.
      {"set_options ttable_size 99999999999", false},
      {"set_level tournament 0 300", false},
      {"load_game missing.pgn", false},
      {"end_variation", false},
      {"perft", false},  // the client owns no console
      {"get_ply" + std::string(SHELL_LINE_MAX, ' '), false},
      // Failed on the way: a file not written, a suite that cannot start
      // (the error comes from the suite's first step, inside the command).
      {"save_game no_such_folder/x.pgn", false},
      {"analyze_epd missing.epd", false},
  };
  ScriptClient c;
  c.handshake = {"set_options ponder 0", "new_game"};
  std::vector<bool> results;
  bool sent = false;
  c.on_yield = [&]() {
    if (sent || !EngineIdle()) return;
    sent = true;
    for (const Case& k : cases) results.push_back(ShellProcessCommand(k.line.c_str()));
  };
  c.Run();
  ASSERT_TRUE(c.ok) << c.error;
  ASSERT_EQ(results.size(), cases.size());
  for (size_t i = 0; i < cases.size(); i++) EXPECT_EQ(results[i], cases[i].taken) << cases[i].line.substr(0, 60);
  EXPECT_GE(c.Count("error "), 8) << c.Dump();
}

// The client answers the replies of one command with another: each result
// belongs to its own command, whichever of them the shell refused.
TEST_F(ShellRefusal, NestedCommandsHaveTheirOwnResults) {
  ScriptClient c;
  c.handshake = {"set_options ponder 0", "new_game"};
  enum { WAITING, TAKEN_OUTER, REFUSED_OUTER, DONE };
  int stage = WAITING;
  bool answered = false;
  bool outer_taken = false, inner_taken = true, refused_outer = true, taken_inner = false;
  c.on_yield = [&]() {
    if (stage != WAITING || !EngineIdle()) return;
    // A command taken, whose "ply" reply is answered with one refused.
    stage = TAKEN_OUTER;
    outer_taken = ShellProcessCommand("get_ply");
    // A command refused, whose "error" reply is answered with one taken.
    stage = REFUSED_OUTER;
    answered = false;
    refused_outer = ShellProcessCommand("load_game missing.pgn");
    stage = DONE;
  };
  c.on_reply = [&](const std::string& line) {
    if (answered) return;
    if (stage == TAKEN_OUTER && line.rfind("ply ", 0) == 0) {
      answered = true;
      inner_taken = ShellProcessCommand("set_options ttable_size 99999999999");
    } else if (stage == REFUSED_OUTER && line.rfind("error load_game", 0) == 0) {
      answered = true;
      taken_inner = ShellProcessCommand("get_ply");
    }
  };
  c.Run();
  ASSERT_TRUE(c.ok) << c.error;
  EXPECT_EQ(stage, DONE);
  EXPECT_TRUE(outer_taken) << c.Dump();
  EXPECT_FALSE(inner_taken) << c.Dump();
  EXPECT_FALSE(refused_outer) << c.Dump();
  EXPECT_TRUE(taken_inner) << c.Dump();
}

// Calls nested too deep: the one refused says so; the calls around it were
// taken. Outside a run nothing is taken.
TEST_F(ShellRefusal, OnlyTheCallNestedTooDeepIsRefused) {
  EXPECT_FALSE(ShellProcessCommand("get_ply"));
  ScriptClient c;
  c.handshake = {"set_options ponder 0", "new_game"};
  std::vector<bool> results;  // innermost first
  bool sent = false;
  int depth = 0;
  c.on_yield = [&]() {
    if (sent || !EngineIdle()) return;
    sent = true;
    depth = 1;
    results.push_back(ShellProcessCommand("get_ply"));
  };
  c.on_reply = [&](const std::string& line) {
    if (!sent || line.rfind("ply ", 0) != 0 || depth > 40) return;
    depth++;
    results.push_back(ShellProcessCommand("get_ply"));
  };
  c.Run();
  ASSERT_TRUE(c.ok) << c.error;
  EXPECT_EQ(c.Count("error commands nested deeper than"), 1) << c.Dump();
  ASSERT_FALSE(results.empty());
  // The refused call sends no "ply", so it is the innermost: recorded first.
  EXPECT_FALSE(results.front());
  for (size_t i = 1; i < results.size(); i++) EXPECT_TRUE(results[i]) << i;
  EXPECT_FALSE(ShellProcessCommand("get_ply"));
}

}  // namespace
