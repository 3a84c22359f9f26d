// The shell run: ShellMain, the client hooks, the engine-hook binding, the
// request queue and the idle turn that hands requests to the engine.
#include "shell/shell.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/book.h"
#include "engine/chesslib.h"
#include "engine/engine.h"
#include "engine/velmor.h"
#include "platform/clock.h"
#include "shell/shellint.h"

namespace shell {

// ---- State ----

int initialized;
int searchstatus;
int boardstatus;
int report_flag;
int analysis_mode;
double analysis_time;
int analysis_nodes;
int analysis_moves;
int acnt;
int multi_move_job;
int analyze_game;
int analyze_pgn;
char pgnfile[TEXT_CHARS];
char analysis_file[TEXT_CHARS];
int log_analysis;
int score_epd;
char epdfile[TEXT_CHARS];
char epd_string[TEXT_CHARS];
char epd_id[CL_EPD_VALUE_SIZE];
char epd_bm[CL_EPD_VALUE_SIZE];
char epd_am[CL_EPD_VALUE_SIZE];
unsigned keymove[KEYMOVE_COUNT];
int solution_score;
int solution_depth;
double solution_time;
int64_t solution_nodes;
int ponder;
int hint_search;
int self_play;
int animate;
int autoplay;
char auto_name[TEXT_CHARS];
int verbose;
int send_pv;
int eval_info;
int kibitz;
char pv_str[CL_PV_TEXT_SIZE];
int autoclock;
int pause_clock;
double pause_time;
int pause_search;
char start_path[SHELL_PATH_MAX + 1];
int vply;
int64_t t0;
double p;
int t1;
int64_t wall_ms;
int64_t held_ms;
int64_t dropped_ms;
int game_over;
tKEPTSETTINGS kept;
unsigned position_gen;
int keep_quick_save;

// Start values of the time control and the block.
constexpr double START_SECONDS = 5.0;
constexpr double START_ANALYSIS_TIME = 1000000.0;
constexpr int32_t START_TTABLE_BYTES = 1024 * 1024;
constexpr int16_t START_PIECE_VALUE[5] = {100, 330, 335, 535, 1050};
// Every extension switch set, and the two bits no option reaches.
constexpr int START_EXTENSIONS = 0x7F;

static ShellClient client;

// The queue: the one slot, and the requests that wait beside it. The
// evaluation of the game position is owed (eval_due) from each change of the
// position, and from each initialisation, until the engine has made it: no
// request in the slot replaces it, so the evaluation of a position that a
// search is asked for at once comes before that search.
static int Event;
static bool init_queued;
static bool quit_queued;
static bool eval_due;

// Transposition-table size of the tables the engine holds (-1: none yet),
// and of the last initialise request handed over: a re-initialisation that
// cannot allocate the new size falls back to the old one.
static int32_t tables_bytes;
static int32_t init_bytes;

// Library text (CL_Output) waiting for its line end.
static std::string library_text;

// ---- The client ----

static void FlushLibraryText();

void ReplyText(const char* line) {
  FlushLibraryText();
  client.notify(line);
}

static void VReply(const char* prefix, const char* fmt, va_list ap) {
  char small[512];
  va_list again;
  va_copy(again, ap);
  const int n = std::vsnprintf(small, sizeof small, fmt, ap);
  std::string text(prefix);
  if (n >= 0 && n < static_cast<int>(sizeof small)) {
    text += small;
  } else if (n >= 0) {
    std::string big(static_cast<size_t>(n) + 1, '\0');
    std::vsnprintf(big.data(), big.size(), fmt, again);
    big.resize(static_cast<size_t>(n));
    text += big;
  }
  va_end(again);
  ReplyText(text.c_str());
}

void Reply(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  VReply("", fmt, ap);
  va_end(ap);
}

void ReplyError(const char* fmt, ...) {
  MarkCommandRefused();
  va_list ap;
  va_start(ap, fmt);
  VReply("error ", fmt, ap);
  va_end(ap);
}

// The game library's output (progress of a book build, the "?" of an
// ambiguous move text) goes to the client as "message" lines, one per line
// of text; a part line waits for its end, or for the next reply.
static void LibraryOutput(const char* text) {
  library_text += text;
  size_t nl;
  while ((nl = library_text.find('\n')) != std::string::npos) {
    std::string line = library_text.substr(0, nl);
    library_text.erase(0, nl + 1);
    if (!line.empty()) client.notify(("message " + line).c_str());
  }
}

static void FlushLibraryText() {
  if (library_text.empty()) return;
  std::string line;
  line.swap(library_text);
  client.notify(("message " + line).c_str());
}

void ReportEngineText() {
  if (!xerror[0] || enginestatus == ENGSTAT_FAILED) return;
  char text[sizeof xerror];
  std::memcpy(text, xerror, sizeof text);
  xerror[0] = '\0';
  ReplyError("%s", text);
}

bool ClientOwnsConsole() { return client.owns_console; }

void ClientYield() { client.yield(); }

void ClientPump() {
  if (client.pump) client.pump();
}

// ---- The request queue ----

void QueueRequest(int request) {
  if (request == ENGCMD_QUIT) {
    quit_queued = true;
    Event = 0;
    return;
  }
  if (quit_queued) return;
  if (request == ENGCMD_INIT)
    init_queued = true;
  else if (request == ENGCMD_EVAL)
    eval_due = true;
  else
    Event = request;
}

void DropRequest() { Event = 0; }

int QueuedRequest() { return Event; }

bool RequestWaiting() { return Event != 0 || init_queued || quit_queued || eval_due; }

bool SearchRuns() {
  return searchstatus != SEARCH_IDLE || PB->engine_command == ENGCMD_THINK ||
         PB->engine_command == ENGCMD_PONDER;
}

void StopSearch(int how) {
  if (SearchRuns()) ::StopSearch(how);
}

// ---- Start values ----

static void SetStartValues() {
  ParamBlock& pb = *PB;
  pb.ponder = 1;
  pb.learn_table = LEARN_OFF;
  pb.transposition_table = 1;
  pb.ttable_bytes = START_TTABLE_BYTES;
  pb.attention = 100;
  for (int i = 0; i < 5; i++) pb.piece_value[i] = START_PIECE_VALUE[i];
  pb.passed_pawn_weight = 100;
  pb.king_safety_weight = 100;
  pb.draw_score = 0;
  pb.trace = 0;
  pb.persistent_ttable = 1;
  std::snprintf(pb.learn_file, sizeof pb.learn_file, "%sltable.epd", start_path);
  pb.book_file[0] = '\0';
  pb.book_variety = 2;
  pb.book_style = 0;
  pb.stop = STOP_NONE;
  pb.search_switches = SWITCH_NULLMOVE | SWITCH_LMR | SWITCH_RAZOR;
  pb.check_extension = 100;
  pb.pawn7th_extension = 50;
  pb.capture_extension = 25;
  pb.one_reply_extension = 50;

  tTIMECONTROL& tc = *TimeControl;
  tc.mode = TC_AVERAGE;
  tc.moves = 1;
  tc.seconds = START_SECONDS;
  tc.increment = 0.0;
  tc.depth = NO_DEPTH_LIMIT;
  tc.nodes = NO_NODE_LIMIT;
  tc.moves_to_go[0] = tc.moves_to_go[1] = 0;
  tc.clock[0] = tc.clock[1] = 0.0;
  tc.operator_time = 0.0;
  notation = NOTATION_SAN;

  initialized = 0;
  searchstatus = SEARCH_IDLE;
  boardstatus = BOARD_PLAY;
  report_flag = 0;
  analysis_mode = ANALYSIS_PLAY;
  analysis_time = START_ANALYSIS_TIME;
  analysis_nodes = 0;
  analysis_moves = 1;
  acnt = 0;
  multi_move_job = 0;
  analyze_game = 0;
  analyze_pgn = 0;
  pgnfile[0] = '\0';
  std::snprintf(analysis_file, sizeof analysis_file, "%s", "analysis.pgn");
  log_analysis = 0;
  score_epd = 0;
  epdfile[0] = '\0';
  epd_string[0] = '\0';
  epd_id[0] = epd_bm[0] = epd_am[0] = '\0';
  for (unsigned& k : keymove) k = 0;
  ResetSolution();
  keep_quick_save = 0;
  ResetAnalysisLog();
  ResetJobLogs();
  ponder = 1;
  hint_search = 0;
  self_play = 0;
  animate = 0;
  autoplay = AUTOPLAY_OFF;
  auto_name[0] = '\0';
  verbose = 1;
  send_pv = 0;
  eval_info = 0;
  kibitz = 0;
  pv_str[0] = '\0';
  autoclock = 0;
  pause_clock = 0;
  pause_time = 0.0;
  pause_search = 0;
  vply = 0;
  t0 = 0;
  p = 0.0;
  t1 = 0;
  wall_ms = held_ms = dropped_ms = 0;
  game_over = 0;
  kept = {13, 1, START_EXTENSIONS, 100, 100, 100, 0, 0, 0};
  position_gen = 0;
  ResetReportMemory();

  Event = 0;
  init_queued = quit_queued = eval_due = false;
  ForgetEvaluation();
  tables_bytes = init_bytes = -1;
  library_text.clear();
}

// ---- Hand-over ----

// Posts a search request and announces it. A command that the client sends
// in answer to the announcement runs before the engine takes the request;
// the engine clears the stop when it starts, so a search that such a command
// stopped or whose position it changed is withdrawn here instead: a game
// search or analysis that was only stopped ends as a search without result
// would (its finish lines, no move), a ponder search or a search of a changed
// position ends silently.
static void PostSearch(int request, const char* announcement) {
  const unsigned gen = position_gen;
  PB->stop = STOP_NONE;
  PB->engine_command = static_cast<int16_t>(request);
  ReplyText(announcement);
  if (position_gen == gen && PB->stop == STOP_NONE && searchstatus != SEARCH_IDLE) return;
  PB->engine_command = ENGCMD_NONE;
  if (request == ENGCMD_THINK && position_gen == gen && searchstatus != SEARCH_IDLE) {
    PB->pv[1] = PB->pv[2] = 0;
    PB->depth = 0;
    PB->score = 0;
    PB->result_flags = 0;
    ShellFinishSearch();
  }
  searchstatus = SEARCH_IDLE;
}

// A batch job that reaches a finished position goes on as after a search
// that found no move: the results of the block say so (the side to move
// mated, or a draw), nothing of the last search stays in them.
static void FinishWithoutSearch() {
  ParamBlock& pb = *PB;
  pb.pv[0] = pb.pv[1] = pb.pv[2] = 0;
  pb.score = static_cast<int16_t>(boardstatus == BOARD_CHECKMATE ? MATED_NOW_SCORE : 0);
  pb.eval = pb.score;
  pb.depth = 0;
  pb.search_time = 0.0;
  pb.search_iteration = 0;
  pb.nodes = 0;
  pb.qnodes = pb.evals = pb.hash_probes = pb.hash_hits = pb.learn_hits = 0;
  pb.move_number = pb.move_total = 0;
  pb.hash_fill = 0;
  pb.result_flags = 0;
  pb.stop = STOP_NONE;
  searchstatus = SEARCH_ANALYZING;
  ShellFinishSearch();
}

static void ThinkHandOver() {
  if (boardstatus != BOARD_PLAY) {
    if (analyze_game || score_epd) FinishWithoutSearch();
    return;
  }
  // With autoclock the clock runs from the position change on; the time it
  // was held is no time of this search's.
  const bool game_search = analysis_mode == ANALYSIS_PLAY;
  if (!autoclock) RestartSearchClock();
  DropHeldTime();
  CL_UpdateParamBlock();
  if (game_search) {
    searchstatus = SEARCH_THINKING;
    PB->analysis_search = 0;
    if (BookMovePlayable()) {
      PB->score = 0;
      ShellFinishSearch();
      return;
    }
  } else {
    searchstatus = SEARCH_ANALYZING;
    PB->analysis_search = analysis_mode == ANALYSIS_LEVEL ? 0 : 1;
    if (analysis_mode != ANALYSIS_LEVEL) PB->tc_seconds = analysis_time;
    // A game analysis takes a book move as the book gives it.
    if (BookMovePlayable() && analyze_game) {
      ShellFinishSearch();
      return;
    }
    NoteMultiMoveSearch();
  }
  PB->pv[0] = 0;
  PostSearch(ENGCMD_THINK, "searching");
}

static void PonderHandOver() {
  if (boardstatus != BOARD_PLAY || !ponder) return;
  CL_UpdateParamBlock();
  if (!PB->ponder_move) return;
  // The expected reply must be a move of the game position as it is now.
  if (!CL_IsLegalMove(PB->ponder_move)) {
    PB->ponder_move = 0;
    return;
  }
  CL_CreateMoveStrings(PB->ponder_move, 0);
  char line[8 + CL_MOVE_TEXT_SIZE + 8];
  std::snprintf(line, sizeof line, "pondering %s", mvstr0);
  searchstatus = SEARCH_PONDERING;
  PostSearch(ENGCMD_PONDER, line);
}

// Hands the waiting request to the idle engine; false when none waits.
static bool HandOver() {
  if (quit_queued) {
    PB->engine_command = ENGCMD_QUIT;
    return true;
  }
  if (init_queued) {
    init_queued = false;
    init_bytes = PB->ttable_bytes;
    PB->engine_command = ENGCMD_INIT;
    // The piece values and weights may be new: the position is evaluated
    // afresh with them, before anything else.
    ForgetEvaluation();
    eval_due = true;
    return true;
  }
  if (eval_due) {
    eval_due = false;
    CL_UpdateParamBlock();
    PB->engine_command = ENGCMD_EVAL;
    return true;
  }
  const int request = Event;
  if (!request) return false;
  Event = 0;
  switch (request) {
    case ENGCMD_THINK:
      ThinkHandOver();
      break;
    case ENGCMD_PONDER:
      PonderHandOver();
      break;
    case ENGCMD_TEST:
    case ENGCMD_PERFT:
      // These read and print on the console themselves.
      if (!ClientOwnsConsole()) break;
      CL_UpdateParamBlock();
      PB->engine_command = static_cast<int16_t>(request);
      break;
    default:
      break;
  }
  return true;
}

// ---- Engine hooks ----

// kind 0: idle turn; 1: a search polls; 2: an evaluation is in the block.
static void ShellNotify(int kind) {
  // 1. The first call belongs to the client's start-up.
  if (!initialized) {
    client.init();
    initialized = 1;
    return;
  }
  if (enginestatus == ENGSTAT_READY) tables_bytes = init_bytes;
  ReportEngineText();
  const bool idle = PB->engine_command == ENGCMD_NONE;
  // At an idle turn nothing searches, whatever ended the last search.
  if (kind == 0 && idle) searchstatus = SEARCH_IDLE;

  // 2, 3. Reports.
  if (kind == 1) ReportStep();
  if (kind == 2) NoteEvaluation();

  // 4. The clock.
  UpdateClock();
  if (autoclock && static_cast<int>(wall_ms / 1000) != t1) {
    t1 = static_cast<int>(wall_ms / 1000);
    SendClockLine();
  }

  // 5. Hand-over. Only at an idle turn: the engine takes a request posted
  // there at once, before anything else can run.
  if (kind == 0 && idle && HandOver()) return;

  // 6. Replay of the stored moves.
  if (animate > 0 && wall_ms > animate) {
    RunOwnCommand("abort_search");
    ShellMakeMove(Game->ply < MAX_GAME_PLY ? Game->moves[Game->ply] : 0);
  }

  // 7. Input, unless a stopped search unwinds (it is quick, and whatever
  // the client sends waits for the idle turn that follows), or a request
  // waits while no search runs (the next idle turn hands it over). A request
  // that waits behind a running search (a re-initialisation) does not stop
  // the input: a ponder search or an endless analysis ends only by a
  // command, so the client is heard until the search ends. A paused search
  // waits here, reading input, until the pause ends or something stops the
  // search or asks for the engine.
  if (PB->engine_command != ENGCMD_NONE && PB->stop != STOP_NONE) return;
  if (RequestWaiting() && kind != 1) return;
  ClientYield();
  ClientPump();
  while (kind == 1 && pause_search && PB->stop == STOP_NONE && !RequestWaiting()) {
    plat::SleepMs(PAUSE_SLEEP_MS);
    ClientYield();
    ClientPump();
  }
}

// The pause of an idle turn: none while a request waits, which this turn
// hands over at once (a move asked for is not held back by a pause); else the
// client's wait for input, or a plain sleep.
static void IdlePause() {
  if (RequestWaiting()) return;
  if (client.wait)
    client.wait(IDLE_SLEEP_MS);
  else
    ShellSleep(IDLE_SLEEP_MS);
}

static void EngineNotify(int code) {
  switch (code) {
    case NOTIFY_IDLE:
      IdlePause();
      ShellNotify(0);
      break;
    case NOTIFY_POLL:
      ShellNotify(1);
      break;
    case NOTIFY_PV:
      report_flag = 1;
      ShellNotify(1);
      report_flag = 0;
      break;
    default:
      break;
  }
}

static void EngineFinish(int reason) {
  switch (reason) {
    case FINISH_SEARCH:
    case FINISH_ANALYSIS:
    case FINISH_PONDER:
      ShellFinishSearch();
      break;
    case FINISH_EVAL:
      ShellNotify(2);
      break;
    default:
      break;
  }
}

// ---- Quick-save ----

// The quick-save game with the time control's tags; a game that cannot be
// written is said to the client.
static void WriteQuickSave() {
  const tTIMECONTROL& tc = *TimeControl;
  char tags[160] = "";
  const long wclock = static_cast<long>(tc.clock[0]);
  const long bclock = static_cast<long>(tc.clock[1]);
  if (tc.mode == TC_TOURNAMENT || tc.mode == TC_AVERAGE)
    std::snprintf(tags, sizeof tags, "[TimeControl \"%d/%ld\"]\n[WhiteClock \"%ld\"]\n[BlackClock \"%ld\"]\n",
                  tc.moves, static_cast<long>(tc.seconds), wclock, bclock);
  else if (tc.mode == TC_GAME)
    std::snprintf(tags, sizeof tags, "[TimeControl \"GAME/%ld\"]\n[WhiteClock \"%ld\"]\n[BlackClock \"%ld\"]\n",
                  static_cast<long>(tc.seconds), wclock, bclock);
  std::string error;
  if (!CL_WriteQuickSave(CL_QUICKSAVE_NAME, tags, error))
    ReplyError("Game not saved in %s: %s", CL_QUICKSAVE_NAME, error.c_str());
}

// Runs the engine loop. A re-initialisation during the run that cannot
// allocate the transposition table of the new size goes back to the size
// the engine held before, and the run goes on; only when that fails too, or
// the first initialisation fails, does the run end.
static void RunEngine() {
  for (;;) {
    EngineProc();
    if (enginestatus != ENGSTAT_FAILED || tables_bytes < 0 || tables_bytes == init_bytes) return;
    const int32_t wanted = init_bytes;
    xerror[0] = '\0';
    enginestatus = ENGSTAT_NONE;
    PB->ttable_bytes = tables_bytes;
    init_bytes = tables_bytes;
    PB->engine_command = ENGCMD_INIT;
    ReplyError("Not enough memory for a transposition table of %ld KB: keeping %ld KB",
               static_cast<long>(wanted / 1024), static_cast<long>(tables_bytes / 1024));
  }
}

void ShellSleep(long ms) {
  if (ms > 0)
    plat::SleepMs(static_cast<int>(ms));
  else
    ClientPump();
}

}  // namespace shell

using namespace shell;

// The names the engine keeps in its fields must fit them.
static_assert(sizeof(ParamBlock::learn_file) == SHELL_PATH_MAX + sizeof "ltable.epd", "learn-file path");
static_assert(sizeof(ParamBlock::book_file) == SHELL_BOOK_NAME_MAX + 1, "book name");

// Why the last run failed, for ShellFailure.
static char failure[sizeof xerror];

void ShellSetClient(const ShellClient& c) { client = c; }

const char* ShellFailure() { return failure; }

// The run of ShellMain; a failure leaves its reason in xerror, where the
// engine and the game library leave theirs.
static bool RunShell(const char* dir) {
  xerror[0] = '\0';
  if (!client.init || !client.yield || !client.notify) {
    std::snprintf(xerror, sizeof xerror, "%s", "No shell client installed");
    return false;
  }
  if (!dir) dir = "";
  if (std::strlen(dir) > static_cast<size_t>(SHELL_PATH_MAX)) {
    std::snprintf(xerror, sizeof xerror, "Program folder longer than %d characters: %.100s...", SHELL_PATH_MAX,
                  dir);
    return false;
  }

  // 1, 2. The program folder and the parameter block.
  std::snprintf(start_path, sizeof start_path, "%s", dir);
  PB = static_cast<ParamBlock*>(std::calloc(1, sizeof(ParamBlock)));
  if (!PB) {
    CL_Init();
    CL_Close();
    std::snprintf(xerror, sizeof xerror, "%s", "Not enough memory!");
    return false;
  }

  // 3. The game library; its failure text stays for the caller.
  CL_Init();
  if (!Game) {
    std::free(PB);
    PB = nullptr;
    return false;
  }
  CL_InitGame(CL_STARTPOS, 15, -1);

  // 4-7. Start values, the search clock, the position, the first request.
  SetStartValues();
  xerror[0] = '\0';
  enginestatus = ENGSTAT_NONE;
  RestartSearchClock();
  CL_UpdateParamBlock();
  QueueRequest(ENGCMD_INIT);
  PB->engine_command = ENGCMD_NONE;

  // 8. The engine loop, bound to the shell.
  const EngineHooks saved_hooks = engine_hooks;
  void (*const saved_output)(const char*) = CL_Output;
  engine_hooks = {EngineNotify, EngineFinish, ShellSleep};
  CL_Output = LibraryOutput;
  RunEngine();
  const bool ok = enginestatus != ENGSTAT_FAILED;

  // 9, 10. The quick-save game, unless the engine failed; an autoplay game
  // that is over starts afresh next time.
  CloseEPDSuite();
  if (ok) {
    ReportEngineText();
    FlushLibraryText();
    if (!keep_quick_save) WriteQuickSave();
  }
  if (autoplay == AUTOPLAY_GAME_OVER) std::remove(CL_QUICKSAVE_NAME);

  // 11. Close everything the run opened.
  RemoveWorkFiles();
  engine_hooks = saved_hooks;
  CL_Output = saved_output;
  BookProc(BOOK_CLOSE);
  CL_Close();
  std::free(PB);
  PB = nullptr;
  return ok;
}

bool ShellMain(const char* dir) {
  failure[0] = '\0';
  const bool ok = RunShell(dir);
  if (!ok) std::snprintf(failure, sizeof failure, "%s", xerror);
  return ok;
}
