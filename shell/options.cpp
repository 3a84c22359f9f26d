// Options ("set_options"), time levels ("set_level", "get_level",
// "get_target") and the clock commands.
#include <climits>
#include <cstdint>
#include <cstring>

#include "engine/chesslib.h"
#include "engine/velmor.h"
#include "shell/shellint.h"
#include "text/textutil.h"

namespace shell {

// "ttable_size" is in KB; the block holds bytes in 32 bits.
constexpr long long MAX_TTABLE_KB = INT32_MAX / 1024;
// The diagram map needs its 35 characters (squares, frame, spacing).
constexpr int DIAGRAM_MAP_MIN = 35;
constexpr double UNLIMITED_SECONDS = 10000000.0;

// ---- set_options ----

// The value of an option as a whole integer within lo..hi; false (and the
// client told the range) for any other word.
static bool OptionInteger(const CommandLine& c, long long lo, long long hi, long long* v) {
  return IntegerArgument(c, 1, "value", lo, hi, v);
}

// A value in seconds.
static void SetSeconds(const CommandLine& c, double* var) {
  double v;
  if (DecimalArgument(c, 1, "seconds", 0, COMMAND_SECONDS_MAX, &v)) *var = v;
}

static void SetShellInt(const CommandLine& c, int* var) {
  long long v;
  if (OptionInteger(c, INT_MIN, INT_MAX, &v)) *var = static_cast<int>(v);
}

static void SetBlockInt16(const CommandLine& c, int16_t* field) {
  static_assert(SHELL_BLOCK_VALUE_MIN == INT16_MIN && SHELL_BLOCK_VALUE_MAX == INT16_MAX, "the block's 16 bits");
  long long v;
  if (OptionInteger(c, SHELL_BLOCK_VALUE_MIN, SHELL_BLOCK_VALUE_MAX, &v)) *field = static_cast<int16_t>(v);
}

// Extension switches: the bit is set, and cleared again by a value of 0.
static void SetExtension(const CommandLine& c, int bit) {
  long long v;
  if (!OptionInteger(c, INT_MIN, INT_MAX, &v)) return;
  kept.extensions |= bit;
  if (v == 0) kept.extensions &= ~bit;
}

static void OptPonder(const CommandLine& c) {
  long long v;
  if (!OptionInteger(c, INT_MIN, INT_MAX, &v)) return;
  ponder = static_cast<int>(v);
  PB->ponder = ponder ? 1 : 0;
  if (!ponder && (searchstatus == SEARCH_PONDERING || PB->engine_command == ENGCMD_PONDER))
    RunOwnCommand("abort_search");
}

// A value that is not taken refuses the option before the batch jobs end.
static bool AcceptAnalysisMode(CommandLine& c) {
  long long v;
  if (!OptionInteger(c, INT_MIN, INT_MAX, &v)) return false;
  c.taken[0] = static_cast<int>(v);
  return true;
}

static void OptAnalysisMode(const CommandLine& c) {
  analysis_mode = c.taken[0];
  StopSearch(STOP_ABORT);
}

// A multi-move analysis lists the best moves found so far in the block's
// ignore list, which the shell fills to at most MAX_IGNORE_MOVES moves.
static_assert(SHELL_ANALYSIS_MOVES_MAX == MAX_IGNORE_MOVES + 1, "the clients' range of analysis_moves");
static void OptAnalysisMoves(const CommandLine& c) {
  long long v;
  if (OptionInteger(c, 0, SHELL_ANALYSIS_MOVES_MAX, &v)) analysis_moves = static_cast<int>(v);
}

// The node limit of an autoplay run goes into the block's 32-bit limit; 0
// is none.
static void OptAnalysisNodes(const CommandLine& c) {
  long long v;
  if (OptionInteger(c, 0, SHELL_ANALYSIS_NODES_MAX, &v)) analysis_nodes = static_cast<int>(v);
}

static void OptLearn(const CommandLine& c) {
  long long v;
  if (!OptionInteger(c, LEARN_OFF, LEARN_EPD, &v)) return;
  PB->learn_table = static_cast<int16_t>(v);
  QueueRequest(ENGCMD_INIT);
}

static void OptBookStyle(const CommandLine& c) {
  int style = 0;
  if (std::strstr(c.line, "classical")) style |= 1;
  if (std::strstr(c.line, "modern")) style |= 2;
  if (std::strstr(c.line, "gambit")) style |= 4;
  if (std::strstr(c.line, "unorthodox")) style |= 8;
  PB->book_style = static_cast<int16_t>(style);
}

static void OptTtableSize(const CommandLine& c) {
  long long kb;
  if (!OptionInteger(c, 0, MAX_TTABLE_KB, &kb)) return;
  PB->ttable_bytes = static_cast<int32_t>(kb * 1024);
  QueueRequest(ENGCMD_INIT);
}

static void OptDiagramMap(const CommandLine& c) {
  const size_t n = std::strlen(c.arg[1]);
  if (n < static_cast<size_t>(DIAGRAM_MAP_MIN)) {
    ReplyError("set_options diagram_map: %d characters needed", DIAGRAM_MAP_MIN);
    return;
  }
  std::strncpy(dgstr, c.arg[1], sizeof dgstr - 1);
  dgstr[sizeof dgstr - 1] = '\0';
}

// The evaluation lines come with each position evaluated. A client that
// turns them on is sent those of the position it has now: at once when the
// engine has evaluated it (a search that runs, which may run for long, does
// not hold them back), else after the engine's evaluation of it.
static void OptEvalInfo(const CommandLine& c) {
  const int was = eval_info;
  SetShellInt(c, &eval_info);
  if (!was && eval_info && !SendKeptEvaluation()) QueueRequest(ENGCMD_EVAL);
}

static void OptTrace(const CommandLine& c) {
  long long v;
  if (OptionInteger(c, INT_MIN, SHELL_TRACE_MAX, &v)) PB->trace = static_cast<int16_t>(v > 0 ? v : 0);
}

using OptionHandler = void (*)(const CommandLine& c);
// An option may have an accept step, which refuses the command (false, the
// client told) before anything changes.
using OptionAccept = bool (*)(CommandLine& c);
struct OptionDef {
  ShellOption option;
  OptionHandler set;
  OptionAccept accept = nullptr;
};

// In the order in which the interpreter compares them.
static const OptionDef options[] = {
    {OPTION_NOTATION, [](const CommandLine& c) { SetShellInt(c, &notation); }},
    {OPTION_PONDER, OptPonder},
    {OPTION_VERBOSE, [](const CommandLine& c) { SetShellInt(c, &verbose); }},
    {OPTION_AUTOCLOCK, [](const CommandLine& c) { SetShellInt(c, &autoclock); }},
    {OPTION_ANALYSIS_MODE, OptAnalysisMode, AcceptAnalysisMode},
    {OPTION_ANALYSIS_TIME, [](const CommandLine& c) { SetSeconds(c, &analysis_time); }},
    {OPTION_ANALYSIS_MOVES, OptAnalysisMoves},
    {OPTION_ANALYSIS_NODES, OptAnalysisNodes},
    {OPTION_HASH, [](const CommandLine& c) { SetBlockInt16(c, &PB->transposition_table); }},
    {OPTION_LEARN, OptLearn},
    {OPTION_SEND_PV, [](const CommandLine& c) { SetShellInt(c, &send_pv); }},
    {OPTION_BOOK_VARIETY, [](const CommandLine& c) { SetBlockInt16(c, &PB->book_variety); }},
    {OPTION_BOOK_STYLE, OptBookStyle},
    {OPTION_TTABLE_SIZE, OptTtableSize},
    {OPTION_PERSISTENT_TTABLE, [](const CommandLine& c) { SetBlockInt16(c, &PB->persistent_ttable); }},
    {OPTION_OPERATOR_TIME, [](const CommandLine& c) { SetSeconds(c, &TimeControl->operator_time); }},
    {OPTION_COMPAT_MODE, [](const CommandLine&) { kept.compat_mode = 1; }},
    {OPTION_DIAGRAM_MAP, OptDiagramMap},
    {OPTION_EVAL_INFO, OptEvalInfo},
    {OPTION_DRAW_SCORE, [](const CommandLine& c) { SetBlockInt16(c, &PB->draw_score); }},
    {OPTION_ATTENTION, [](const CommandLine& c) { SetBlockInt16(c, &PB->attention); }},
    {OPTION_RANDOMNESS, [](const CommandLine& c) { SetShellInt(c, &kept.randomness); }},
    {OPTION_SELECTIVITY, [](const CommandLine& c) { SetShellInt(c, &kept.selectivity); }},
    {OPTION_CAPTURE_SEARCH_DEPTH, [](const CommandLine& c) { SetShellInt(c, &kept.capture_search_depth); }},
    {OPTION_CHECK_EXTENSION, [](const CommandLine& c) { SetExtension(c, EXT_CHECK); }},
    {OPTION_CAPTURE_EXTENSION, [](const CommandLine& c) { SetExtension(c, EXT_CAPTURE); }},
    {OPTION_THREAT_EXTENSION, [](const CommandLine& c) { SetExtension(c, EXT_THREAT); }},
    {OPTION_PASSED_PAWN_EXTENSION, [](const CommandLine& c) { SetExtension(c, EXT_PASSED_PAWN); }},
    {OPTION_CHECKS_IN_QUIESCENCE, [](const CommandLine& c) { SetExtension(c, EXT_CHECKS_IN_QUIESCENCE); }},
    {OPTION_PAWN_VALUE, [](const CommandLine& c) { SetBlockInt16(c, &PB->piece_value[0]); }},
    {OPTION_KNIGHT_VALUE, [](const CommandLine& c) { SetBlockInt16(c, &PB->piece_value[1]); }},
    {OPTION_BISHOP_VALUE, [](const CommandLine& c) { SetBlockInt16(c, &PB->piece_value[2]); }},
    {OPTION_ROOK_VALUE, [](const CommandLine& c) { SetBlockInt16(c, &PB->piece_value[3]); }},
    {OPTION_QUEEN_VALUE, [](const CommandLine& c) { SetBlockInt16(c, &PB->piece_value[4]); }},
    {OPTION_PAWN_STRUCTURE, [](const CommandLine& c) { SetShellInt(c, &kept.pawn_structure); }},
    {OPTION_PASSED_PAWNS, [](const CommandLine& c) { SetBlockInt16(c, &PB->passed_pawn_weight); }},
    {OPTION_SQUARE_CONTROL, [](const CommandLine& c) { SetShellInt(c, &kept.square_control); }},
    {OPTION_KING_SAFETY, [](const CommandLine& c) { SetBlockInt16(c, &PB->king_safety_weight); }},
    {OPTION_PIECE_SAFETY, [](const CommandLine& c) { SetShellInt(c, &kept.piece_safety); }},
    {OPTION_TRACE, OptTrace},
    {OPTION_JUNK, [](const CommandLine& c) { SetShellInt(c, &kept.junk); }},
};

static const OptionDef* FindOption(const CommandLine& c) {
  const ShellOption option = ShellOptionOf(c.arg[0]);
  for (const OptionDef& o : options)
    if (o.option == option) return &o;
  return nullptr;
}

static bool AcceptSetOptions(CommandLine& c) {
  const OptionDef* o = FindOption(c);
  return !o || !o->accept || o->accept(c);
}

static void CmdSetOptions(const CommandLine& c) {
  if (const OptionDef* o = FindOption(c)) o->set(c);
}

// ---- set_level ----

// A number of moves, a depth or a node count as the block holds them.
static bool LevelNumber(const CommandLine& c, const char* what, long long lo, long long hi, long long* v) {
  return IntegerArgument(c, 1, what, lo, hi, v);
}

// Seconds of a level: argument i.
static bool LevelSeconds(const CommandLine& c, int i, const char* what, double* v) {
  return DecimalArgument(c, i, what, 0, COMMAND_SECONDS_MAX, v);
}

static void SetLevel(int mode, int moves, double seconds, int depth, uint32_t nodes, bool clocks_run) {
  // The time until now counts under the clocks it ran on (one of them may
  // have run out).
  UpdateClock();
  tTIMECONTROL& tc = *TimeControl;
  tc.mode = mode;
  tc.moves = moves;
  tc.seconds = seconds;
  tc.depth = depth;
  tc.nodes = nodes;
  tc.clock[0] = tc.clock[1] = clocks_run ? seconds : 0.0;
}

// A missing number leaves the control as it is; every number given is read
// before anything changes, and one that is not taken refuses the command.
static void CmdSetLevel(const CommandLine& c) {
  const ShellLevelKind kind = ShellLevelKindOf(c.arg[0]);
  const bool has_number = c.argc >= 2;
  long long n;
  double seconds, increment;
  if (kind == LEVEL_TOURNAMENT) {
    // The moves to go need at least one move per period.
    if (c.argc < 3 || !LevelNumber(c, "moves", 1, INT16_MAX, &n) || !LevelSeconds(c, 2, "seconds", &seconds)) return;
    SetLevel(TC_TOURNAMENT, static_cast<int>(n), seconds, NO_DEPTH_LIMIT, NO_NODE_LIMIT, true);
  } else if (kind == LEVEL_GAME) {
    if (!has_number || !LevelSeconds(c, 1, "seconds", &seconds)) return;
    if (c.argc >= 3 && !LevelSeconds(c, 2, "increment in seconds", &increment)) return;
    SetLevel(TC_GAME, 1, seconds, NO_DEPTH_LIMIT, NO_NODE_LIMIT, true);
    if (c.argc >= 3) TimeControl->increment = increment;
  } else if (kind == LEVEL_AVERAGE_TIME) {
    if (!has_number || !LevelSeconds(c, 1, "seconds", &seconds)) return;
    SetLevel(TC_AVERAGE, 1, seconds, NO_DEPTH_LIMIT, NO_NODE_LIMIT, false);
  } else if (kind == LEVEL_FIXED_TIME) {
    if (!has_number || !LevelSeconds(c, 1, "seconds", &seconds)) return;
    SetLevel(TC_FIXED_TIME, 1, seconds, NO_DEPTH_LIMIT, NO_NODE_LIMIT, false);
  } else if (kind == LEVEL_FIXED_DEPTH) {
    if (!has_number || !LevelNumber(c, "depth", 1, INT16_MAX, &n)) return;
    SetLevel(TC_FIXED_DEPTH, 1, UNLIMITED_SECONDS, static_cast<int>(n), NO_NODE_LIMIT, false);
  } else if (kind == LEVEL_FIXED_NODES) {
    if (!has_number || !LevelNumber(c, "nodes", 1, UINT32_MAX, &n)) return;
    SetLevel(TC_FIXED_NODES, 1, UNLIMITED_SECONDS, NO_DEPTH_LIMIT, static_cast<uint32_t>(n), false);
  }
}

static void CmdGetLevel(const CommandLine&) {
  const tTIMECONTROL& tc = *TimeControl;
  if (tc.mode == TC_TOURNAMENT)
    Reply("level tournament %d %0.1f", tc.moves, tc.seconds);
  else if (tc.mode == TC_GAME)
    Reply("level game %0.1f %0.1f", tc.seconds, tc.increment);
  else
    Reply("level average_time %0.1f", tc.seconds);
}

static void CmdGetTarget(const CommandLine&) { Reply("target %0.2f", PB->target_time); }

// ---- Clocks ----

// A clock below zero is one whose time has run out.
static void CmdSetClock(const CommandLine& c) {
  double white, black;
  if (!DecimalArgument(c, 0, "white clock", -COMMAND_SECONDS_MAX, COMMAND_SECONDS_MAX, &white) ||
      !DecimalArgument(c, 1, "black clock", -COMMAND_SECONDS_MAX, COMMAND_SECONDS_MAX, &black))
    return;
  RestartSearchClock();
  TimeControl->clock[0] = white;
  TimeControl->clock[1] = black;
  SendClockLine();
}

static void CmdGetClock(const CommandLine&) {
  UpdateClock();
  SendClockLine();
}

static void CmdPauseClock(const CommandLine& c) {
  long long pause;
  if (!IntegerArgument(c, 0, "value", INT_MIN, INT_MAX, &pause)) return;
  UpdateClock();
  pause_clock = static_cast<int>(pause);
}

const CommandDef option_commands[] = {
    {COMMAND_SET_OPTIONS, 2, CmdSetOptions, AcceptSetOptions},
    {COMMAND_SET_LEVEL, 1, CmdSetLevel},
    {COMMAND_GET_LEVEL, 0, CmdGetLevel},
    {COMMAND_GET_TARGET, 0, CmdGetTarget},
    {COMMAND_SET_CLOCK, 2, CmdSetClock},
    {COMMAND_GET_CLOCK, 0, CmdGetClock},
    {COMMAND_PAUSE_CLOCK, 1, CmdPauseClock},
    {COMMAND_OTHER, 0, nullptr},
};

}  // namespace shell
