// The command lines that clients send the shell, as its interpreter takes
// them: the command keywords, the options of "set_options" with the values
// of "analysis_mode", the kinds of "set_level", and which commands end a
// batch job. The interpreter's own tables are built from these names, so a
// command reads the same in every client and in the shell.
#pragma once
#include <cstdint>
#include <string_view>

// A command line is its keyword, then arguments separated by blanks; a
// keyword is matched whole and with case. The keywords, by what they do:
enum ShellCommandKind {
  COMMAND_OTHER,  // a word that is none of the shell's keywords
  // The run and the search.
  COMMAND_INIT,
  COMMAND_GET_VERSION,
  COMMAND_EXIT,
  COMMAND_BEGIN_SEARCH,
  COMMAND_END_SEARCH,
  COMMAND_ABORT_SEARCH,
  COMMAND_PAUSE_SEARCH,
  COMMAND_SELF_PLAY,
  COMMAND_IGNORE_MOVES,
  COMMAND_GET_HINT,
  COMMAND_GET_REPORT,
  COMMAND_GET_PV,
  COMMAND_GET_KIBITZ,
  // The game and the position.
  COMMAND_NEW_GAME,
  COMMAND_MAKE_MOVE,
  COMMAND_BACK,
  COMMAND_FORWARD,
  COMMAND_ANIMATE,
  COMMAND_SET_PLY,
  COMMAND_GET_PLY,
  COMMAND_GET_PREV_MOVE,
  COMMAND_SET_POSITION,
  COMMAND_GET_POSITION,
  COMMAND_GET_RESULT,
  COMMAND_GET_LEGAL_MOVES,
  COMMAND_GET_BOOK_MOVES,
  // The game record: moves, comments, tags, variations, the diagram.
  COMMAND_SET_HISTORY,
  COMMAND_GET_HISTORY,
  COMMAND_SET_COMMENT,
  COMMAND_GET_COMMENT,
  COMMAND_SET_PGNHEADER,
  COMMAND_GET_PGNHEADER,
  COMMAND_START_VARIATION,
  COMMAND_END_VARIATION,
  COMMAND_GET_DIAGRAM,
  // Files, and the engine's diagnostics.
  COMMAND_LOAD_GAME,
  COMMAND_SAVE_GAME,
  COMMAND_REPLACE_GAME,
  COMMAND_LOAD_BOOK,
  COMMAND_MAKE_BOOK,
  COMMAND_PERFT,
  COMMAND_TEST,
  // Options, time levels and clocks.
  COMMAND_SET_OPTIONS,
  COMMAND_SET_LEVEL,
  COMMAND_GET_LEVEL,
  COMMAND_GET_TARGET,
  COMMAND_SET_CLOCK,
  COMMAND_GET_CLOCK,
  COMMAND_PAUSE_CLOCK,
  // Batch work.
  COMMAND_ANALYZE_GAME,
  COMMAND_ANALYZE_PGN,
  COMMAND_ANALYZE_EPD,
  COMMAND_LOG_ANALYSIS,
  COMMAND_KEYMOVE,
  COMMAND_AUTOPLAY,
  COMMAND_KINDS
};

// The keyword of a kind; "" for COMMAND_OTHER.
const char* ShellCommandName(ShellCommandKind kind);
// The kind of a keyword; COMMAND_OTHER for any other word.
ShellCommandKind ShellCommandKindOf(std::string_view keyword);

// What separates the words of a command line: a blank, a tab, a carriage
// return or a line feed.
bool ShellCommandBlank(char c);

// A command line taken apart: the first blank-separated word is the
// keyword, the text is all that follows the blanks after it. Both are views
// into the line; a line of blanks only has an empty keyword and the kind
// COMMAND_OTHER.
struct ShellCommand {
  ShellCommandKind kind;
  std::string_view keyword;
  std::string_view text;
};
ShellCommand ShellSplitCommand(std::string_view line);

// The options of "set_options <option> <value>", matched as the keywords
// are.
enum ShellOption {
  OPTION_OTHER,  // a word that is none of the shell's options
  OPTION_NOTATION,
  OPTION_PONDER,
  OPTION_VERBOSE,
  OPTION_AUTOCLOCK,
  OPTION_ANALYSIS_MODE,
  OPTION_ANALYSIS_TIME,
  OPTION_ANALYSIS_MOVES,
  OPTION_ANALYSIS_NODES,
  OPTION_HASH,
  OPTION_LEARN,
  OPTION_SEND_PV,
  OPTION_BOOK_VARIETY,
  OPTION_BOOK_STYLE,
  OPTION_TTABLE_SIZE,
  OPTION_PERSISTENT_TTABLE,
  OPTION_OPERATOR_TIME,
  OPTION_COMPAT_MODE,
  OPTION_DIAGRAM_MAP,
  OPTION_EVAL_INFO,
  OPTION_DRAW_SCORE,
  OPTION_ATTENTION,
  OPTION_RANDOMNESS,
  OPTION_SELECTIVITY,
  OPTION_CAPTURE_SEARCH_DEPTH,
  OPTION_CHECK_EXTENSION,
  OPTION_CAPTURE_EXTENSION,
  OPTION_THREAT_EXTENSION,
  OPTION_PASSED_PAWN_EXTENSION,
  OPTION_CHECKS_IN_QUIESCENCE,
  OPTION_PAWN_VALUE,
  OPTION_KNIGHT_VALUE,
  OPTION_BISHOP_VALUE,
  OPTION_ROOK_VALUE,
  OPTION_QUEEN_VALUE,
  OPTION_PAWN_STRUCTURE,
  OPTION_PASSED_PAWNS,
  OPTION_SQUARE_CONTROL,
  OPTION_KING_SAFETY,
  OPTION_PIECE_SAFETY,
  OPTION_TRACE,
  OPTION_JUNK,
  OPTION_KINDS
};

// The name of an option; "" for OPTION_OTHER.
const char* ShellOptionName(ShellOption option);
// The option of a name; OPTION_OTHER for any other word.
ShellOption ShellOptionOf(std::string_view name);

// What a search is for: the values of the option "analysis_mode".
enum {
  // The engine's move in the game: the shell plays it.
  ANALYSIS_PLAY = 0,
  // An analysis under the time control in force; its move is not played
  // (game and PGN analysis).
  ANALYSIS_LEVEL = 1,
  // An analysis for the time of the option "analysis_time"; its move is not
  // played. Any number other than 0 and 1 acts so.
  ANALYSIS_TIMED = 2,
};

// The "analysis_time" of an analysis without end (more than eleven days),
// which lasts until the client stops it: "set_options analysis_time 999999".
constexpr int SHELL_ENDLESS_ANALYSIS_SECONDS = 999999;
// The largest count of best moves that a multi-move analysis looks for
// ("set_options analysis_moves" takes 0 to this); a client checks its
// user's count against it before it sends anything.
constexpr int SHELL_ANALYSIS_MOVES_MAX = 21;
// The node limit of an autoplay run ("set_options analysis_nodes" takes 0,
// no limit, to this); a client checks its user's limit against it.
constexpr long long SHELL_ANALYSIS_NODES_MAX = INT32_MAX;

// The ranges of the numbers that a client passes on to the shell as its
// user typed them: the shell refuses a number out of its range with the
// range, and a client answers a number its user left out with it.
constexpr long long SHELL_PLY_MAX = INT32_MAX;          // "set_ply": 0 to this
constexpr long long SHELL_BLOCK_VALUE_MIN = INT16_MIN;  // the options the engine keeps in 16 bits
constexpr long long SHELL_BLOCK_VALUE_MAX = INT16_MAX;  // ("hash", "persistent_ttable", ...)
constexpr long long SHELL_TRACE_MAX = INT16_MAX;        // "trace": an int up to this

// The kinds of "set_level <kind> <numbers>", matched as the keywords are.
enum ShellLevelKind {
  LEVEL_OTHER,         // a word that is none of the kinds
  LEVEL_TOURNAMENT,    // moves, seconds: a number of moves in a period
  LEVEL_GAME,          // seconds [, increment]: the whole game
  LEVEL_AVERAGE_TIME,  // seconds: an average time per move
  LEVEL_FIXED_TIME,    // seconds: the time of each move
  LEVEL_FIXED_DEPTH,   // n: the depth of each search
  LEVEL_FIXED_NODES,   // n: the nodes of each search
  LEVEL_KINDS
};

// The word of a kind; "" for LEVEL_OTHER.
const char* ShellLevelName(ShellLevelKind kind);
// The kind of a word; LEVEL_OTHER for any other word.
ShellLevelKind ShellLevelKindOf(std::string_view word);

// What a command does to the batch jobs under way (game, PGN and
// multi-move analysis, the EPD suite, self-play) when the shell carries it
// out. The interpreter ends them by this rule, before the command's own
// replies; every job that ends is announced with its "batch_end" line. A
// command the shell refuses (a move that is not legal, a game that does not
// load) changes nothing, the running jobs included.
enum ShellJobRule {
  JOBS_KEPT,      // they go on
  JOBS_ENDED,     // they end, and none runs after the command
  JOBS_REPLACED,  // they end, and the command starts a job of its own
};
// The rule of a command line. JOBS_ENDED: the search commands
// "begin_search", "end_search" and "abort_search", "init", "exit", the
// option "analysis_mode", every command that changes the game ("new_game",
// "make_move", "back", "forward", "set_ply", "set_position", "set_history",
// "end_variation", "load_game") and the engine's diagnostics ("perft",
// "test"). JOBS_REPLACED: the commands that start a job ("analyze_game",
// "analyze_pgn", "analyze_epd", "autoplay", "self_play").
ShellJobRule ShellCommandJobRule(std::string_view line);
// True for a command line with which the shell ends every batch job that
// runs and starts none (JOBS_ENDED): after it no job runs.
bool ShellCommandEndsBatchJob(std::string_view line);
