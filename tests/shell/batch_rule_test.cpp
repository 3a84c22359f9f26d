// The shell against its own published rule for which commands end a batch
// job (ShellCommandJobRule, which the clients read): every command of the
// vocabulary, carried out while jobs run, ends them exactly when the rule
// says so, and announces it; a command the shell refuses ends none; and the
// interpreter's tables hold every keyword once.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/velmor.h"
#include "shell/commandwords.h"
#include "shell/shellint.h"
#include "tests/shell/shell_harness.h"

using namespace shelltest;

namespace {

class ShellBatchRule : public ShellTest {};

TEST_F(ShellBatchRule, TheInterpreterTakesEveryKeywordOnce) {
  std::multiset<int> kinds;
  for (const shell::CommandDef* table : {shell::run_commands, shell::game_commands, shell::record_commands,
                                         shell::file_commands, shell::option_commands, shell::batch_commands})
    for (const shell::CommandDef* d = table; d->run; d++) kinds.insert(d->kind);
  for (int k = COMMAND_OTHER + 1; k < COMMAND_KINDS; k++)
    EXPECT_EQ(kinds.count(k), 1u) << ShellCommandName(static_cast<ShellCommandKind>(k));
  EXPECT_EQ(kinds.count(COMMAND_OTHER), 0u);
}

// Each line is one the shell carries out (its files are there, its move is
// legal); `before` is sent first, while no job runs.
struct Case {
  std::vector<std::string> before;
  std::string line;
};

bool JobRuns() {
  return shell::score_epd || shell::analyze_pgn || shell::analyze_game || shell::self_play ||
         shell::autoplay == shell::AUTOPLAY_RUNNING;
}

TEST_F(ShellBatchRule, TheShellEndsTheJobsExactlyWhenTheRuleSays) {
  WriteFile("g.pgn", "[Event \"x\"]\n\n1. e4 e5 2. Nf3 *\n");
  WriteFile("s.epd", "4k3/8/8/8/8/8/8/4K2R w K - id \"a\";\n");
  const std::vector<Case> cases = {
      {{}, "init Vclient"},
      {{}, "get_version"},
      {{}, "begin_search"},
      {{}, "end_search"},
      {{}, "abort_search"},
      {{}, "pause_search 0"},
      {{}, "self_play"},
      {{"new_game"}, "ignore_moves e2e4"},
      // With a hint at hand: without one "get_hint" searches for it, and the
      // analysis it starts ends the jobs (which the rule leaves out).
      {{"new_game"}, "get_hint"},
      {{}, "get_report"},
      {{}, "get_pv"},
      {{}, "get_kibitz"},
      {{}, "new_game"},
      {{"new_game"}, "make_move e2e4"},
      {{}, "back"},
      {{}, "forward"},
      {{}, "animate 0"},
      {{}, "set_ply 0"},
      {{}, "get_ply"},
      {{}, "get_prev_move"},
      {{}, "set_position 4k3/8/8/8/8/8/8/4K2R w K -"},
      {{}, "get_position"},
      {{}, "get_result"},
      {{}, "get_legal_moves"},
      {{}, "get_book_moves"},
      {{"new_game"}, "set_history e2e4 e7e5"},
      {{}, "get_history"},
      {{}, "set_comment a comment"},
      {{}, "get_comment"},
      {{}, "set_pgnheader White \"A\";"},
      {{}, "get_pgnheader"},
      {{}, "start_variation"},
      {{"start_variation"}, "end_variation"},
      {{}, "get_diagram"},
      {{}, "load_game g.pgn"},
      {{}, "save_game saved.pgn"},
      {{}, "replace_game saved.pgn 1"},
      {{}, "load_book nobook.vbk"},
      {{}, "make_book"},
      {{}, "perft"},
      {{}, "test"},
      {{}, "set_options analysis_mode 0"},
      {{}, "set_options verbose 1"},
      {{}, "set_level average_time 5"},
      {{}, "get_level"},
      {{}, "get_target"},
      {{}, "set_clock 300 300"},
      {{}, "get_clock"},
      {{}, "pause_clock 0"},
      {{}, "analyze_game"},
      {{}, "analyze_pgn g.pgn"},
      {{}, "analyze_epd s.epd"},
      {{}, "log_analysis 0"},
      {{"new_game"}, "keymove e2e4"},
      {{}, "autoplay x"},
      // Last: nothing takes the place of the run's end.
      {{}, "exit"},
  };
  std::set<int> covered;
  for (const Case& k : cases) covered.insert(ShellSplitCommand(k.line).kind);
  for (int k = COMMAND_OTHER + 1; k < COMMAND_KINDS; k++)
    EXPECT_TRUE(covered.count(k)) << "no case for " << ShellCommandName(static_cast<ShellCommandKind>(k));

  ScriptClient c;
  c.owns_console = true;  // "perft" and "test" are carried out
  c.handshake = {"set_options ponder 0", "new_game"};
  std::vector<bool> ended;
  std::vector<int> announced;  // "batch_end" lines of each case's command
  bool sent = false;
  c.on_yield = [&]() {
    if (sent || !EngineIdle()) return;
    sent = true;
    for (const Case& k : cases) {
      for (const std::string& line : k.before) ShellProcessCommand(line.c_str());
      if (ShellSplitCommand(k.line).kind == COMMAND_GET_HINT) PB->ponder_move = static_cast<uint16_t>(MoveWord("e2e4"));
      shell::score_epd = shell::analyze_pgn = shell::analyze_game = shell::self_play = 1;
      const size_t from = c.transcript.size();
      ShellProcessCommand(k.line.c_str());
      ended.push_back(!JobRuns());
      int ends = 0;
      for (size_t i = from; i < c.transcript.size(); i++) ends += c.transcript[i].rfind("batch_end ", 0) == 0;
      announced.push_back(ends);
      // No job goes on into the next case.
      shell::score_epd = shell::analyze_pgn = shell::analyze_game = shell::self_play = 0;
      shell::autoplay = shell::AUTOPLAY_OFF;
      shell::CloseEPDSuite();
    }
  };
  c.Run();
  ASSERT_TRUE(c.ok) << c.error;
  ASSERT_EQ(ended.size(), cases.size());
  for (size_t i = 0; i < cases.size(); i++) {
    const ShellJobRule rule = ShellCommandJobRule(cases[i].line);
    EXPECT_EQ(ended[i], rule == JOBS_ENDED) << cases[i].line;
    // The jobs that ran were epd, pgn (with its game) and self_play: each
    // end is announced once.
    EXPECT_EQ(announced[i], rule == JOBS_KEPT ? 0 : 3) << cases[i].line;
  }
}

// A command whose rule ends the jobs or replaces them with its own, refused
// by the shell, changes nothing: the jobs go on, and no "batch_end" line is
// sent. That holds for every reason of a refusal: a move, a position, a file
// or its first game, a number that is not taken whole within its range.
TEST_F(ShellBatchRule, ACommandTheShellRefusesEndsNoJob) {
  WriteFile("g.pgn", "[Event \"x\"]\n\n1. e4 e5 *\n");
  WriteFile("empty.pgn", "");
  const std::vector<std::string> lines = {
      "analyze_epd missing.epd",
      "analyze_epd .",
      "analyze_pgn missing.pgn",
      "analyze_pgn empty.pgn",
      "analyze_pgn g.pgn walk",
      "set_ply x",
      "set_ply -1",
      "load_game g.pgn 1x",
      "set_options analysis_mode x",
      "make_move e2e5",
      "make_move zz",
      "set_position 8/8/8/8/8/8/8/8 w - -",
      "set_position " + std::string(300, 'x'),
      "end_variation",
      "load_game missing.pgn",
      "load_game g.pgn 7",
      "load_game g.pgn 99999999999",
      "perft",
      "test",
      "set_options analysis_mode 99999999999",
  };
  ScriptClient c;
  c.handshake = {"set_options ponder 0", "new_game"};
  std::vector<bool> refused, running;
  std::vector<int> announced;
  bool sent = false;
  c.on_yield = [&]() {
    if (sent || !EngineIdle()) return;
    sent = true;
    for (const std::string& line : lines) {
      EXPECT_NE(ShellCommandJobRule(line), JOBS_KEPT) << line;
      shell::score_epd = shell::analyze_pgn = shell::analyze_game = shell::self_play = 1;
      const size_t from = c.transcript.size();
      const bool taken = ShellProcessCommand(line.c_str());
      bool answered = false;  // the answer of a move that is not played
      int ends = 0;
      for (size_t i = from; i < c.transcript.size(); i++) {
        answered |= c.transcript[i] == "illegal_move";
        ends += c.transcript[i].rfind("batch_end ", 0) == 0;
      }
      refused.push_back(!taken || answered);
      running.push_back(shell::score_epd && shell::analyze_pgn && shell::analyze_game && shell::self_play);
      announced.push_back(ends);
      shell::score_epd = shell::analyze_pgn = shell::analyze_game = shell::self_play = 0;
    }
  };
  c.Run();
  ASSERT_TRUE(c.ok) << c.error;
  ASSERT_EQ(refused.size(), lines.size());
  for (size_t i = 0; i < lines.size(); i++) {
    const std::string line = lines[i].substr(0, 40);
    EXPECT_TRUE(refused[i]) << line;
    EXPECT_TRUE(running[i]) << line;
    EXPECT_EQ(announced[i], 0) << line;
  }
}

}  // namespace
