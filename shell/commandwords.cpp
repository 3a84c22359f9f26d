// The shell's command words (commandwords.h). Built into the client
// interface: it needs nothing of the shell or the engine.
#include "shell/commandwords.h"

#include <cstddef>
#include <iterator>

// The keywords, by kind, and what each does to the batch jobs under way
// (the option "analysis_mode" besides, below).
struct CommandWord {
  const char* name;
  ShellJobRule jobs;
};
// Entry k is the keyword and job rule of ShellCommandKind k, so the order must follow the enum.
// Entry 0, "", stands for COMMAND_OTHER and keeps the jobs. The "set_options" rule here is the one
// used for every option except "analysis_mode".
static const CommandWord COMMAND_WORDS[] = {
    {"", JOBS_KEPT},
    {"init", JOBS_ENDED},
    {"get_version", JOBS_KEPT},
    {"exit", JOBS_ENDED},
    {"begin_search", JOBS_ENDED},
    {"end_search", JOBS_ENDED},
    {"abort_search", JOBS_ENDED},
    {"pause_search", JOBS_KEPT},
    {"self_play", JOBS_REPLACED},
    {"ignore_moves", JOBS_KEPT},
    {"get_hint", JOBS_KEPT},
    {"get_report", JOBS_KEPT},
    {"get_pv", JOBS_KEPT},
    {"get_kibitz", JOBS_KEPT},
    {"new_game", JOBS_ENDED},
    {"make_move", JOBS_ENDED},
    {"back", JOBS_ENDED},
    {"forward", JOBS_ENDED},
    {"animate", JOBS_KEPT},
    {"set_ply", JOBS_ENDED},
    {"get_ply", JOBS_KEPT},
    {"get_prev_move", JOBS_KEPT},
    {"set_position", JOBS_ENDED},
    {"get_position", JOBS_KEPT},
    {"get_result", JOBS_KEPT},
    {"get_legal_moves", JOBS_KEPT},
    {"get_book_moves", JOBS_KEPT},
    {"set_history", JOBS_ENDED},
    {"get_history", JOBS_KEPT},
    {"set_comment", JOBS_KEPT},
    {"get_comment", JOBS_KEPT},
    {"set_pgnheader", JOBS_KEPT},
    {"get_pgnheader", JOBS_KEPT},
    {"start_variation", JOBS_KEPT},
    {"end_variation", JOBS_ENDED},
    {"get_diagram", JOBS_KEPT},
    {"load_game", JOBS_ENDED},
    {"save_game", JOBS_KEPT},
    {"replace_game", JOBS_KEPT},
    {"load_book", JOBS_KEPT},
    {"make_book", JOBS_KEPT},
    {"perft", JOBS_ENDED},
    {"test", JOBS_ENDED},
    {"set_options", JOBS_KEPT},
    {"set_level", JOBS_KEPT},
    {"get_level", JOBS_KEPT},
    {"get_target", JOBS_KEPT},
    {"set_clock", JOBS_KEPT},
    {"get_clock", JOBS_KEPT},
    {"pause_clock", JOBS_KEPT},
    {"analyze_game", JOBS_REPLACED},
    {"analyze_pgn", JOBS_REPLACED},
    {"analyze_epd", JOBS_REPLACED},
    {"log_analysis", JOBS_KEPT},
    {"keymove", JOBS_KEPT},
    {"autoplay", JOBS_REPLACED},
};
// This checks only the count against the enum. A reordered or misspelt entry still compiles.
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
// As with the commands, only the count is checked. The order must follow ShellOption.
static_assert(std::size(OPTION_NAMES) == OPTION_KINDS);

// The kinds of "set_level", by kind.
static const char* const LEVEL_NAMES[] = {
    "", "tournament", "game", "average_time", "fixed_time", "fixed_depth", "fixed_nodes",
};
// Entry k must be the word of ShellLevelKind k.
static_assert(std::size(LEVEL_NAMES) == LEVEL_KINDS);

// The index of word in a table of names whose entry 0 stands for none of
// them (matched whole and with case): 0 for an empty word and for a word
// that is not in the table.
template <typename Entry, size_t N, typename Name>
static int Find(std::string_view word, const Entry (&table)[N], Name name) {
  // An empty word returns here, so it never matches the "" in entry 0.
  if (word.empty()) return 0;
  // The scan starts at 1, past the entry for none. It returns the first match, so a duplicated
  // name would only ever find its earlier entry.
  for (size_t k = 1; k < N; k++)
    if (word == name(table[k])) return static_cast<int>(k);
  // The result is always below N, so it is a valid index into the same table.
  return 0;
}

const char* ShellCommandName(ShellCommandKind kind) {
  // A kind outside the table yields "", the same as COMMAND_OTHER.
  return kind >= 0 && kind < COMMAND_KINDS ? COMMAND_WORDS[kind].name : "";
}

ShellCommandKind ShellCommandKindOf(std::string_view keyword) {
  // The lambda hands Find the name field of each entry, which is compared as a whole,
  // case-sensitive word.
  return static_cast<ShellCommandKind>(Find(keyword, COMMAND_WORDS, [](const CommandWord& w) { return w.name; }));
}

bool ShellCommandBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

ShellCommand ShellSplitCommand(std::string_view line) {
  // The kind set here is overwritten at the end. The views start empty and point into line, so
  // they live only as long as the line's storage.
  ShellCommand c{COMMAND_OTHER, {}, {}};
  size_t b = 0;
  while (b < line.size() && ShellCommandBlank(line[b])) b++;
  // The keyword runs from its first non-blank character to the next blank or the end.
  size_t e = b;
  while (e < line.size() && !ShellCommandBlank(line[e])) e++;
  // For "  make_move e2e4 ", b is 2 and e is 11, which gives the keyword "make_move".
  c.keyword = line.substr(b, e - b);
  while (e < line.size() && ShellCommandBlank(line[e])) e++;
  // Blanks before the text are skipped but trailing blanks are kept: the example gives the text
  // "e2e4 ". When nothing follows the keyword, e equals the size and the text is empty.
  c.text = line.substr(e);
  // A blank or empty line has an empty keyword, so its kind is 0.
  c.kind = ShellCommandKindOf(c.keyword);
  return c;
}

const char* ShellOptionName(ShellOption option) {
  return option >= 0 && option < OPTION_KINDS ? OPTION_NAMES[option] : "";
}

ShellOption ShellOptionOf(std::string_view name) {
  // Same lookup as the keywords; the table holds the names themselves.
  return static_cast<ShellOption>(Find(name, OPTION_NAMES, [](const char* n) { return n; }));
}

const char* ShellLevelName(ShellLevelKind kind) { return kind >= 0 && kind < LEVEL_KINDS ? LEVEL_NAMES[kind] : ""; }

ShellLevelKind ShellLevelKindOf(std::string_view word) {
  return static_cast<ShellLevelKind>(Find(word, LEVEL_NAMES, [](const char* n) { return n; }));
}

ShellJobRule ShellCommandJobRule(std::string_view line) {
  const ShellCommand c = ShellSplitCommand(line);
  // The first word of the arguments names the option. Only "analysis_mode" ends the jobs, whatever
  // its value; for example, "set_options analysis_mode 1" gives JOBS_ENDED.
  if (c.kind == COMMAND_SET_OPTIONS)
    return ShellOptionOf(ShellSplitCommand(c.text).keyword) == OPTION_ANALYSIS_MODE ? JOBS_ENDED : JOBS_KEPT;
  // c.kind always comes from Find, so the index is in range. An unknown word gets entry 0's
  // JOBS_KEPT.
  return COMMAND_WORDS[c.kind].jobs;
}

// JOBS_REPLACED gives false here: that command starts a job of its own.
bool ShellCommandEndsBatchJob(std::string_view line) { return ShellCommandJobRule(line) == JOBS_ENDED; }
