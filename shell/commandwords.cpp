// The shell's command words (commandwords.h). Built into the client
// interface: it needs nothing of the shell or the engine.
#include "shell/commandwords.h"

#include <cstddef>
#include <iterator>

// The keywords, by kind, and whether the shell ends every batch job with
// the command (the option "analysis_mode" besides, below).
struct CommandWord {
  const char* name;
  bool ends_batch_job;
};
static const CommandWord COMMAND_WORDS[] = {
    {"", false},
    {"init", true},
    {"get_version", false},
    {"exit", true},
    {"begin_search", true},
    {"end_search", true},
    {"abort_search", true},
    {"pause_search", false},
    {"self_play", false},
    {"ignore_moves", false},
    {"get_hint", false},
    {"get_report", false},
    {"get_pv", false},
    {"get_kibitz", false},
    {"new_game", true},
    {"make_move", true},
    {"back", true},
    {"forward", true},
    {"animate", false},
    {"set_ply", true},
    {"get_ply", false},
    {"get_prev_move", false},
    {"set_position", true},
    {"get_position", false},
    {"get_result", false},
    {"get_legal_moves", false},
    {"get_book_moves", false},
    {"set_history", true},
    {"get_history", false},
    {"set_comment", false},
    {"get_comment", false},
    {"set_pgnheader", false},
    {"get_pgnheader", false},
    {"start_variation", false},
    {"end_variation", true},
    {"get_diagram", false},
    {"load_game", true},
    {"save_game", false},
    {"replace_game", false},
    {"load_book", false},
    {"make_book", false},
    {"perft", true},
    {"test", true},
    {"set_options", false},
    {"set_level", false},
    {"get_level", false},
    {"get_target", false},
    {"set_clock", false},
    {"get_clock", false},
    {"pause_clock", false},
    {"analyze_game", false},
    {"analyze_pgn", false},
    {"analyze_epd", false},
    {"log_analysis", false},
    {"keymove", false},
    {"autoplay", false},
};
static_assert(std::size(COMMAND_WORDS) == COMMAND_KINDS);

// The options, by kind, in the order in which the interpreter compares them.
static const char* const OPTION_NAMES[] = {
    "",
    "notation",
    "ponder",
    "verbose",
    "autoclock",
    "analysis_mode",
    "analysis_time",
    "analysis_moves",
    "analysis_nodes",
    "hash",
    "learn",
    "send_pv",
    "book_variety",
    "book_style",
    "ttable_size",
    "persistent_ttable",
    "operator_time",
    "compat_mode",
    "diagram_map",
    "eval_info",
    "draw_score",
    "attention",
    "randomness",
    "selectivity",
    "capture_search_depth",
    "check_extension",
    "capture_extension",
    "threat_extension",
    "passed_pawn_extension",
    "checks_in_quiescence",
    "pawn_value",
    "knight_value",
    "bishop_value",
    "rook_value",
    "queen_value",
    "pawn_structure",
    "passed_pawns",
    "square_control",
    "king_safety",
    "piece_safety",
    "trace",
    "junk",
};
static_assert(std::size(OPTION_NAMES) == OPTION_KINDS);

// The kinds of "set_level", by kind.
static const char* const LEVEL_NAMES[] = {
    "", "tournament", "game", "average_time", "fixed_time", "fixed_depth", "fixed_nodes",
};
static_assert(std::size(LEVEL_NAMES) == LEVEL_KINDS);

// The index of word in a table of names whose entry 0 stands for none of
// them (matched whole and with case): 0 for an empty word and for a word
// that is not in the table.
template <typename Entry, size_t N, typename Name>
static int Find(std::string_view word, const Entry (&table)[N], Name name) {
  if (word.empty()) return 0;
  for (size_t k = 1; k < N; k++)
    if (word == name(table[k])) return static_cast<int>(k);
  return 0;
}

const char* ShellCommandName(ShellCommandKind kind) {
  return kind >= 0 && kind < COMMAND_KINDS ? COMMAND_WORDS[kind].name : "";
}

ShellCommandKind ShellCommandKindOf(std::string_view keyword) {
  return static_cast<ShellCommandKind>(Find(keyword, COMMAND_WORDS, [](const CommandWord& w) { return w.name; }));
}

bool ShellCommandBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

ShellCommand ShellSplitCommand(std::string_view line) {
  ShellCommand c{COMMAND_OTHER, {}, {}};
  size_t b = 0;
  while (b < line.size() && ShellCommandBlank(line[b])) b++;
  size_t e = b;
  while (e < line.size() && !ShellCommandBlank(line[e])) e++;
  c.keyword = line.substr(b, e - b);
  while (e < line.size() && ShellCommandBlank(line[e])) e++;
  c.text = line.substr(e);
  c.kind = ShellCommandKindOf(c.keyword);
  return c;
}

const char* ShellOptionName(ShellOption option) {
  return option >= 0 && option < OPTION_KINDS ? OPTION_NAMES[option] : "";
}

ShellOption ShellOptionOf(std::string_view name) {
  return static_cast<ShellOption>(Find(name, OPTION_NAMES, [](const char* n) { return n; }));
}

const char* ShellLevelName(ShellLevelKind kind) { return kind >= 0 && kind < LEVEL_KINDS ? LEVEL_NAMES[kind] : ""; }

ShellLevelKind ShellLevelKindOf(std::string_view word) {
  return static_cast<ShellLevelKind>(Find(word, LEVEL_NAMES, [](const char* n) { return n; }));
}

bool ShellCommandEndsBatchJob(std::string_view line) {
  const ShellCommand c = ShellSplitCommand(line);
  if (c.kind == COMMAND_SET_OPTIONS) return ShellOptionOf(ShellSplitCommand(c.text).keyword) == OPTION_ANALYSIS_MODE;
  return COMMAND_WORDS[c.kind].ends_batch_job;
}
