// The shell's command words as its clients read them (shell/commandwords.h):
// keywords, options and level kinds by name and back, command lines taken
// apart, and the rule for which commands end a batch job.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "shell/commandwords.h"

namespace {

TEST(ShellCommandWords, NamesAndKindsGoBothWays) {
  std::set<std::string> names;
  for (int k = COMMAND_OTHER + 1; k < COMMAND_KINDS; k++) {
    const auto kind = static_cast<ShellCommandKind>(k);
    const std::string name = ShellCommandName(kind);
    EXPECT_FALSE(name.empty()) << k;
    EXPECT_TRUE(names.insert(name).second) << name;
    EXPECT_EQ(ShellCommandKindOf(name), kind) << name;
  }
  for (int k = OPTION_OTHER + 1; k < OPTION_KINDS; k++) {
    const auto option = static_cast<ShellOption>(k);
    EXPECT_EQ(ShellOptionOf(ShellOptionName(option)), option) << ShellOptionName(option);
  }
  for (int k = LEVEL_OTHER + 1; k < LEVEL_KINDS; k++) {
    const auto level = static_cast<ShellLevelKind>(k);
    EXPECT_EQ(ShellLevelKindOf(ShellLevelName(level)), level) << ShellLevelName(level);
  }
  // Whole words, with case; nothing for the other kinds or out of range.
  for (const char* word : {"", "get", "get_plyx", "Get_ply", "get_ply ", " get_ply"})
    EXPECT_EQ(ShellCommandKindOf(word), COMMAND_OTHER) << '"' << word << '"';
  EXPECT_EQ(ShellOptionOf("Ponder"), OPTION_OTHER);
  EXPECT_EQ(ShellLevelKindOf("fixed"), LEVEL_OTHER);
  EXPECT_STREQ(ShellCommandName(COMMAND_OTHER), "");
  EXPECT_STREQ(ShellCommandName(COMMAND_KINDS), "");
  EXPECT_STREQ(ShellOptionName(OPTION_KINDS), "");
  EXPECT_STREQ(ShellLevelName(LEVEL_KINDS), "");
  EXPECT_EQ(ShellCommandName(COMMAND_SET_OPTIONS), std::string("set_options"));
  EXPECT_EQ(ShellOptionName(OPTION_ANALYSIS_MODE), std::string("analysis_mode"));
}

TEST(ShellCommandWords, LinesSplitAsTheInterpreterSplitsThem) {
  struct Case {
    const char* line;
    ShellCommandKind kind;
    const char* keyword;
    const char* text;
  };
  const Case cases[] = {
      {"make_move e2e4", COMMAND_MAKE_MOVE, "make_move", "e2e4"},
      {"  set_options\tponder  1 ", COMMAND_SET_OPTIONS, "set_options", "ponder  1 "},
      {"get_ply\r\n", COMMAND_GET_PLY, "get_ply", ""},
      {"load_game \"a b.pgn\" 2", COMMAND_LOAD_GAME, "load_game", "\"a b.pgn\" 2"},
      {"bogus x", COMMAND_OTHER, "bogus", "x"},
      {"   ", COMMAND_OTHER, "", ""},
      {"", COMMAND_OTHER, "", ""},
  };
  for (const Case& c : cases) {
    const ShellCommand s = ShellSplitCommand(c.line);
    EXPECT_EQ(s.kind, c.kind) << c.line;
    EXPECT_EQ(s.keyword, c.keyword) << c.line;
    EXPECT_EQ(s.text, c.text) << c.line;
  }
}

TEST(ShellCommandWords, TheBatchEndingRule) {
  struct Case {
    const char* line;
    ShellJobRule rule;
  };
  const Case cases[] = {
      // The search commands, the end of the run, the analysis mode.
      {"begin_search", JOBS_ENDED},
      {"end_search", JOBS_ENDED},
      {" abort_search", JOBS_ENDED},
      {"exit", JOBS_ENDED},
      {"set_options analysis_mode 2", JOBS_ENDED},
      {"set_options  analysis_mode\t0", JOBS_ENDED},
      // Every change of the game, and the engine's diagnostics.
      {"new_game", JOBS_ENDED},
      {"make_move e2e4", JOBS_ENDED},
      {"back", JOBS_ENDED},
      {"forward", JOBS_ENDED},
      {"set_ply 12", JOBS_ENDED},
      {"set_position 4k3/8/8/8/8/8/8/4K3 w - -", JOBS_ENDED},
      {"set_history e2e4 e7e5", JOBS_ENDED},
      {"end_variation", JOBS_ENDED},
      {"load_game \"a b.pgn\" 2", JOBS_ENDED},
      {"perft", JOBS_ENDED},
      {"test", JOBS_ENDED},
      {"init Vclient", JOBS_ENDED},
      // Commands that end the jobs under way and start one of their own.
      {"analyze_game", JOBS_REPLACED},
      {"analyze_pgn g.pgn", JOBS_REPLACED},
      {"analyze_epd s.epd", JOBS_REPLACED},
      {"autoplay Velmor", JOBS_REPLACED},
      {"self_play", JOBS_REPLACED},
      // Everything else: queries, other options, levels, files written.
      {"get_hint", JOBS_KEPT},
      {"get_position", JOBS_KEPT},
      {"set_options analysis_time 999999", JOBS_KEPT},
      {"set_options ponder 0", JOBS_KEPT},
      {"set_options", JOBS_KEPT},
      {"set_options Analysis_mode 2", JOBS_KEPT},
      {"set_level fixed_depth 4", JOBS_KEPT},
      {"save_game x.pgn", JOBS_KEPT},
      {"start_variation", JOBS_KEPT},
      {"set_comment new_game", JOBS_KEPT},
      {"make_movee2e4", JOBS_KEPT},
      {"Make_move e2e4", JOBS_KEPT},
      {"", JOBS_KEPT},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ShellCommandJobRule(c.line), c.rule) << '"' << c.line << '"';
    EXPECT_EQ(ShellCommandEndsBatchJob(c.line), c.rule == JOBS_ENDED) << '"' << c.line << '"';
  }
}

}  // namespace
