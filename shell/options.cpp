// Options ("set_options"), time levels ("set_level", "get_level",
// "get_target") and the clock commands.
#include <climits>
#include <cstdint>
#include <cstring>

#include "engine/chesslib.h"
#include "engine/velmor.h"
#include "shell/shellint.h"

namespace shell {

// "ttable_size" is in KB; the block holds bytes in 32 bits.
constexpr long long MAX_TTABLE_KB = INT32_MAX / 1024;
// The diagram map needs its 35 characters (squares, frame, spacing).
constexpr int DIAGRAM_MAP_MIN = 35;
constexpr double UNLIMITED_SECONDS = 10000000.0;

// ---- set_options ----

// The value of an option as an integer within lo..hi; false (and the
// client told) when it does not fit.
static bool OptionInteger(const CommandLine& c, long long lo, long long hi, long long* v) {
  bool ok;
  *v = ArgInteger(c.arg[1], lo, hi, &ok);
  if (!ok) ReplyError("set_options %s: %s does not fit (%lld to %lld)", c.arg[0], c.arg[1], lo, hi);
  return ok;
}

static void SetShellInt(const CommandLine& c, int* var) {
  long long v;
  if (OptionInteger(c, INT_MIN, INT_MAX, &v)) *var = static_cast<int>(v);
}

static void SetBlockInt16(const CommandLine& c, int16_t* field) {
  long long v;
  if (OptionInteger(c, INT16_MIN, INT16_MAX, &v)) *field = static_cast<int16_t>(v);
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

static void OptAnalysisMode(const CommandLine& c) {
  long long v;
  if (!OptionInteger(c, INT_MIN, INT_MAX, &v)) return;
  analysis_mode = static_cast<int>(v);
  EndBatchJobs();
  StopSearch(STOP_ABORT);
}

// A multi-move analysis lists the best moves found so far in the block's
// ignore list, which the shell fills to at most MAX_IGNORE_MOVES moves.
static void OptAnalysisMoves(const CommandLine& c) {
  long long v;
  if (OptionInteger(c, 0, MAX_IGNORE_MOVES + 1, &v)) analysis_moves = static_cast<int>(v);
}

// The node limit of an autoplay run goes into the block's 32-bit limit; 0
// is none.
static void OptAnalysisNodes(const CommandLine& c) {
  long long v;
  if (OptionInteger(c, 0, INT_MAX, &v)) analysis_nodes = static_cast<int>(v);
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

static void OptTrace(const CommandLine& c) {
  long long v;
  if (OptionInteger(c, INT_MIN, INT16_MAX, &v)) PB->trace = static_cast<int16_t>(v > 0 ? v : 0);
}

using OptionHandler = void (*)(const CommandLine& c);
struct OptionDef {
  const char* name;
  OptionHandler set;
};

// In the order in which the interpreter compares them.
static const OptionDef options[] = {
    {"notation", [](const CommandLine& c) { SetShellInt(c, &notation); }},
    {"ponder", OptPonder},
    {"verbose", [](const CommandLine& c) { SetShellInt(c, &verbose); }},
    {"autoclock", [](const CommandLine& c) { SetShellInt(c, &autoclock); }},
    {"analysis_mode", OptAnalysisMode},
    {"analysis_time", [](const CommandLine& c) { analysis_time = ArgDecimal(c.arg[1]); }},
    {"analysis_moves", OptAnalysisMoves},
    {"analysis_nodes", OptAnalysisNodes},
    {"hash", [](const CommandLine& c) { SetBlockInt16(c, &PB->transposition_table); }},
    {"learn", OptLearn},
    {"send_pv", [](const CommandLine& c) { SetShellInt(c, &send_pv); }},
    {"book_variety", [](const CommandLine& c) { SetBlockInt16(c, &PB->book_variety); }},
    {"book_style", OptBookStyle},
    {"ttable_size", OptTtableSize},
    {"persistent_ttable", [](const CommandLine& c) { SetBlockInt16(c, &PB->persistent_ttable); }},
    {"operator_time", [](const CommandLine& c) { TimeControl->operator_time = ArgDecimal(c.arg[1]); }},
    {"compat_mode", [](const CommandLine&) { kept.compat_mode = 1; }},
    {"diagram_map", OptDiagramMap},
    {"eval_info", [](const CommandLine& c) { SetShellInt(c, &eval_info); }},
    {"draw_score", [](const CommandLine& c) { SetBlockInt16(c, &PB->draw_score); }},
    {"attention", [](const CommandLine& c) { SetBlockInt16(c, &PB->attention); }},
    {"randomness", [](const CommandLine& c) { SetShellInt(c, &kept.randomness); }},
    {"selectivity", [](const CommandLine& c) { SetShellInt(c, &kept.selectivity); }},
    {"capture_search_depth", [](const CommandLine& c) { SetShellInt(c, &kept.capture_search_depth); }},
    {"check_extension", [](const CommandLine& c) { SetExtension(c, EXT_CHECK); }},
    {"capture_extension", [](const CommandLine& c) { SetExtension(c, EXT_CAPTURE); }},
    {"threat_extension", [](const CommandLine& c) { SetExtension(c, EXT_THREAT); }},
    {"passed_pawn_extension", [](const CommandLine& c) { SetExtension(c, EXT_PASSED_PAWN); }},
    {"checks_in_quiescence", [](const CommandLine& c) { SetExtension(c, EXT_CHECKS_IN_QUIESCENCE); }},
    {"pawn_value", [](const CommandLine& c) { SetBlockInt16(c, &PB->piece_value[0]); }},
    {"knight_value", [](const CommandLine& c) { SetBlockInt16(c, &PB->piece_value[1]); }},
    {"bishop_value", [](const CommandLine& c) { SetBlockInt16(c, &PB->piece_value[2]); }},
    {"rook_value", [](const CommandLine& c) { SetBlockInt16(c, &PB->piece_value[3]); }},
    {"queen_value", [](const CommandLine& c) { SetBlockInt16(c, &PB->piece_value[4]); }},
    {"pawn_structure", [](const CommandLine& c) { SetShellInt(c, &kept.pawn_structure); }},
    {"passed_pawns", [](const CommandLine& c) { SetBlockInt16(c, &PB->passed_pawn_weight); }},
    {"square_control", [](const CommandLine& c) { SetShellInt(c, &kept.square_control); }},
    {"king_safety", [](const CommandLine& c) { SetBlockInt16(c, &PB->king_safety_weight); }},
    {"piece_safety", [](const CommandLine& c) { SetShellInt(c, &kept.piece_safety); }},
    {"trace", OptTrace},
    {"junk", [](const CommandLine& c) { SetShellInt(c, &kept.junk); }},
};

static void CmdSetOptions(const CommandLine& c) {
  for (const OptionDef& o : options) {
    if (std::strcmp(o.name, c.arg[0]) == 0) {
      o.set(c);
      return;
    }
  }
}

// ---- set_level ----

// A number of moves, a depth or a node count as the block holds them; the
// client is told when the value does not fit.
static bool LevelNumber(const CommandLine& c, const char* text, long long lo, long long hi, long long* v) {
  bool ok;
  *v = ArgInteger(text, lo, hi, &ok);
  if (!ok) ReplyError("set_level %s: %s does not fit (%lld to %lld)", c.arg[0], text, lo, hi);
  return ok;
}

static void SetLevel(int mode, int moves, double seconds, int depth, uint32_t nodes, bool clocks_run) {
  tTIMECONTROL& tc = *TimeControl;
  tc.mode = mode;
  tc.moves = moves;
  tc.seconds = seconds;
  tc.depth = depth;
  tc.nodes = nodes;
  tc.clock[0] = tc.clock[1] = clocks_run ? seconds : 0.0;
}

static void CmdSetLevel(const CommandLine& c) {
  const char* kind = c.arg[0];
  const bool has_number = c.argc >= 2;
  long long n;
  if (!std::strcmp(kind, "tournament")) {
    // The moves to go need at least one move per period.
    if (c.argc < 3 || !LevelNumber(c, c.arg[1], 1, INT16_MAX, &n)) return;
    SetLevel(TC_TOURNAMENT, static_cast<int>(n), ArgDecimal(c.arg[2]), NO_DEPTH_LIMIT, NO_NODE_LIMIT, true);
  } else if (!std::strcmp(kind, "game")) {
    if (!has_number) return;
    SetLevel(TC_GAME, 1, ArgDecimal(c.arg[1]), NO_DEPTH_LIMIT, NO_NODE_LIMIT, true);
    if (c.argc >= 3) TimeControl->increment = ArgDecimal(c.arg[2]);
  } else if (!std::strcmp(kind, "average_time")) {
    if (!has_number) return;
    SetLevel(TC_AVERAGE, 1, ArgDecimal(c.arg[1]), NO_DEPTH_LIMIT, NO_NODE_LIMIT, false);
  } else if (!std::strcmp(kind, "fixed_time")) {
    if (!has_number) return;
    SetLevel(TC_FIXED_TIME, 1, ArgDecimal(c.arg[1]), NO_DEPTH_LIMIT, NO_NODE_LIMIT, false);
  } else if (!std::strcmp(kind, "fixed_depth")) {
    if (!has_number || !LevelNumber(c, c.arg[1], 1, INT16_MAX, &n)) return;
    SetLevel(TC_FIXED_DEPTH, 1, UNLIMITED_SECONDS, static_cast<int>(n), NO_NODE_LIMIT, false);
  } else if (!std::strcmp(kind, "fixed_nodes")) {
    if (!has_number || !LevelNumber(c, c.arg[1], 1, UINT32_MAX, &n)) return;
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

static void CmdSetClock(const CommandLine& c) {
  RestartSearchClock();
  TimeControl->clock[0] = ArgDecimal(c.arg[0]);
  TimeControl->clock[1] = ArgDecimal(c.arg[1]);
  SendClockLine();
}

static void CmdGetClock(const CommandLine&) {
  UpdateClock();
  SendClockLine();
}

static void CmdPauseClock(const CommandLine& c) {
  UpdateClock();
  pause_clock = static_cast<int>(ArgInteger(c.arg[0], INT_MIN, INT_MAX, nullptr));
}

const CommandDef option_commands[] = {
    {"set_options", 2, CmdSetOptions},
    {"set_level", 1, CmdSetLevel},
    {"get_level", 0, CmdGetLevel},
    {"get_target", 0, CmdGetTarget},
    {"set_clock", 2, CmdSetClock},
    {"get_clock", 0, CmdGetClock},
    {"pause_clock", 1, CmdPauseClock},
    {nullptr, 0, nullptr},
};

}  // namespace shell
