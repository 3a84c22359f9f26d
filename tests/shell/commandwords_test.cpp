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
    bool ends;
  };
  const Case cases[] = {
      // The search commands, the end of the run, the analysis mode.
      {"begin_search", true},
      {"end_search", true},
      {" abort_search", true},
      {"exit", true},
      {"set_options analysis_mode 2", true},
      {"set_options  analysis_mode\t0", true},
      // Every change of the game, and the engine's diagnostics.
      {"new_game", true},
      {"make_move e2e4", true},
      {"back", true},
      {"forward", true},
      {"set_ply 12", true},
      {"set_position 4k3/8/8/8/8/8/8/4K3 w - -", true},
      {"set_history e2e4 e7e5", true},
      {"end_variation", true},
      {"load_game \"a b.pgn\" 2", true},
      {"perft", true},
      {"test", true},
      {"init Vclient", true},
      // Commands that start a job of their own.
      {"analyze_game", false},
      {"analyze_pgn g.pgn", false},
      {"analyze_epd s.epd", false},
      {"autoplay Velmor", false},
      {"self_play", false},
      // Everything else: queries, other options, levels, files written.
      {"get_hint", false},
      {"get_position", false},
      {"set_options analysis_time 999999", false},
      {"set_options ponder 0", false},
      {"set_options", false},
      {"set_options Analysis_mode 2", false},
      {"set_level fixed_depth 4", false},
      {"save_game x.pgn", false},
      {"start_variation", false},
      {"set_comment new_game", false},
      {"make_movee2e4", false},
      {"Make_move e2e4", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(ShellCommandEndsBatchJob(c.line), c.ends) << '"' << c.line << '"';
}

}  // namespace
