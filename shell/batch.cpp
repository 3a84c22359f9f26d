// The shell's batch work: the analysis log, the EPD suite, multi-move
// analysis, game and PGN analysis, the one-move autoplay run, and the
// commands that start them. Each job queues only the next request; the
// finish call of every search moves it on.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/book.h"
#include "engine/chesslib.h"
#include "engine/position.h"
#include "engine/velmor.h"
#include "platform/files.h"
#include "shell/shellint.h"

namespace shell {

// Analysis log: the first word of the previous variation is kept to this
// length; the remarks compare scores within the bound, and a move costs
// (or gains) against the engine's choice when the sum of the two scores
// passes the margin plus a tenth of the present score.
constexpr int LOG_MOVE_CHARS = 12;
constexpr int REMARK_SCORE_BOUND = 499;
constexpr int REMARK_SCALE = 10;
constexpr int PREFERS_MARGIN = 25;
constexpr int NICE_MOVE_MARGIN = 40;
// Blanks in place of the move column of a further best move.
constexpr int FURTHER_MOVE_INDENT = 18;

// EPD suite: the longest position line taken; the result file.
constexpr size_t EPD_LINE_MAX = 242;
constexpr char EPD_RESULT_FILE[] = "analysis.epd";

// Autoplay: the move log, the result file, and the rule for the game's end.
constexpr char AUTOPLAY_LOG[] = "velmor.log";
constexpr char AUTOPLAY_RESULTS[] = "chess.tst";
constexpr int AUTOPLAY_LOST_SCORE = -900;
constexpr int AUTOPLAY_WON_SCORE = 9000;
constexpr int AUTOPLAY_MAX_PLY = 298;
constexpr int AUTOPLAY_DRAW_BAND = 249;
constexpr double AUTOPLAY_NODE_SECONDS = 10000000.0;

// Names of the jobs in "batch_end" lines, by JOB_* code.
static const char* const JOB_NAMES[] = {"game", "pgn", "epd", "moves", "autoplay", "self_play"};

void SendBatchEnd(int job) { Reply("batch_end %s", JOB_NAMES[job]); }

void EndBatchJobs() {
  // The jobs are ended before any line goes out: a client may answer a
  // line with a command of its own, which finds them ended.
  const bool epd = score_epd != 0;
  const bool pgn = analyze_pgn != 0;
  const bool game = analyze_game != 0 && !pgn;  // a PGN analysis walks its games with it
  const bool moves = multi_move_job != 0;
  const bool both = self_play != 0;
  score_epd = analyze_pgn = analyze_game = self_play = multi_move_job = 0;
  EndMultiMove();
  if (epd) CloseEPDSuite();
  if (epd) SendBatchEnd(JOB_EPD);
  if (pgn) SendBatchEnd(JOB_PGN);
  if (game) SendBatchEnd(JOB_GAME);
  if (moves) SendBatchEnd(JOB_MOVES);
  if (both) SendBatchEnd(JOB_SELF_PLAY);
}

void NoteMultiMoveSearch() {
  if (analysis_mode == ANALYSIS_TIMED && !analyze_game && analysis_moves > 1) multi_move_job = 1;
}

// Half-moves from White's first move to the game's move at index: the
// game may start with Black to move.
static int HalfMove(int index) { return index + (Game->start_side & 1); }

// ---- The logs of the jobs ----

// The analysis log and the autoplay files are appended to a line at a time.
// One that cannot be opened or written loses the line and the job goes on;
// the client is told once, and again only after the log has taken a line.
// A name that is no regular file is not opened (a FIFO would hold the
// shell), and a line that could not be written whole is taken out again.
struct JobLog {
  const char* job;  // the word of its error line
  bool failing;
  plat::AppendFile file;  // open from OpenLog to CloseLog
};
static JobLog analysis_log = {"log_analysis", false, {}};
static JobLog autoplay_log = {"autoplay", false, {}};
static JobLog autoplay_results = {"autoplay", false, {}};

void ResetJobLogs() { analysis_log.failing = autoplay_log.failing = autoplay_results.failing = false; }

static void LogFailed(JobLog& log, const std::string& error) {
  if (!log.failing) ReplyError("%s: %s (the line is lost; the job goes on)", log.job, error.c_str());
  log.failing = true;
}

static FILE* OpenLog(JobLog& log, const char* name) {
  std::string error;
  if (plat::OpenForAppend(name, log.file, error)) return log.file.f;
  LogFailed(log, error);
  return nullptr;
}

// Closes the file that OpenLog opened.
static void CloseLog(JobLog& log) {
  // A line is mostly written out by the close, which then says why it failed.
  errno = 0;
  if (plat::CloseAppend(log.file))
    log.failing = false;
  else
    LogFailed(log, "cannot write " + log.file.path + ": " + std::strerror(errno ? errno : EIO));
}

// ---- The analysis log ----

// The previous logged search: its score and the first move of its variation.
static int lastsc;
static char lastmv[LOG_MOVE_CHARS + 1];

void ResetAnalysisLog() {
  lastsc = 0;
  lastmv[0] = '\0';
}

static void WriteRemarks(FILE* f, int s) {
  if (!lastmv[0] || std::abs(lastsc) > REMARK_SCORE_BOUND || std::abs(s) > REMARK_SCORE_BOUND) return;
  const int x = std::abs(s) / REMARK_SCALE;
  // lastsc is from the side that then moved, s from the other side: their
  // sum is what the move played cost against the engine's choice.
  if (s + lastsc >= PREFERS_MARGIN + x) std::fprintf(f, "  {Velmor prefers %s.}\n", lastmv);
  if (-(s + lastsc) >= NICE_MOVE_MARGIN + x) std::fputs("  {Nice Move!}\n", f);
}

static void RememberSearch(const SearchResult& r) {
  if (r.depth <= 0) {
    lastmv[0] = '\0';
    return;
  }
  lastsc = r.score;
  size_t n = std::strcspn(r.pv_text, " ");
  if (n > static_cast<size_t>(LOG_MOVE_CHARS)) n = LOG_MOVE_CHARS;
  std::memcpy(lastmv, r.pv_text, n);
  lastmv[n] = '\0';
}

void ShellLogAnalysis(int kind, const SearchResult* r) {
  // 1. The move of a line: the one analysed before it was played in a game
  // analysis, else the one just played.
  int index = Game->ply;
  if (kind == 1) {
    if (!analyze_game) index--;
    if (index < 0 || index >= MAX_GAME_PLY || !Game->moves[index]) return;
  }
  // 2. Each line is appended to the analysis log; a log that cannot be
  // opened loses the line (the search and its replies go on). A game's
  // header starts the log afresh: its failure is said again.
  if (kind == 0) analysis_log.failing = false;
  FILE* f = OpenLog(analysis_log, analysis_file);
  if (!f) return;
  // 3. The game's header; the remarks start afresh with each game.
  if (kind == 0) {
    std::fprintf(f, "\n[Event \"%s\"]\n[Site \"%s\"]\n[Date \"%s\"]\n[Round \"%s\"]\n[White \"%s\"]\n[Black \"%s\"]\n"
                 "[Result \"%s\"]\n\n",
                 pgn_header.Event, pgn_header.Site, pgn_header.Date, pgn_header.Round, pgn_header.White,
                 pgn_header.Black, pgn_header.Result);
    CloseLog(analysis_log);
    ResetAnalysisLog();
    return;
  }
  // 4. The move's text, and its number in the game.
  CL_CreateMoveStrings(Game->moves[index], Game->move_info[index]);
  const int half = HalfMove(index);
  const bool white = half % 2 == 0;
  const int number = half / 2 + 1;
  const int s = r->score;
  // 5, 6. A further best move of a multi-move analysis is no move of the
  // game: it is neither compared nor remembered.
  if (!r->further) {
    WriteRemarks(f, s);
    RememberSearch(*r);
  }
  // 7. The move under White's or Black's column with its number; a further
  // best move stands indented, without one.
  if (r->further)
    std::fprintf(f, "%*s", FURTHER_MOVE_INDENT, "");
  else if (white)
    std::fprintf(f, "%3d. %-5s        ", number, mvstr0);
  else
    std::fprintf(f, "%3d.       %-5s  ", number, mvstr0);
  // 8. The score from White's side.
  if (r->depth == 0) {
    std::fputs("{Book}\n", f);
  } else {
    const int w = white ? s : -s;
    const int a = std::abs(w);
    std::fprintf(f, "{%c%02d.%02d %02d%c  %s}\n", w >= 0 ? '+' : '-', a / 100, a % 100, r->depth,
                 r->learn_hits ? 'L' : ' ', r->pv_text);
  }
  CloseLog(analysis_log);
}

// The end of a game in the log: its result, so that a PGN reader takes the
// lines of the game as one game.
static void EndLoggedGame() {
  FILE* f = OpenLog(analysis_log, analysis_file);
  if (!f) return;
  const char* result = pgn_header.Result;
  const bool known = !std::strcmp(result, "1-0") || !std::strcmp(result, "0-1") || !std::strcmp(result, "1/2-1/2");
  std::fprintf(f, "%s\n", known ? result : "*");
  CloseLog(analysis_log);
}

// ---- The EPD suite ----

// The suite's input stays open from its start to its end, so that the
// result file may replace it (a suite re-run over its own results); the
// results of the run are kept and the result file is replaced with them
// after each position.
static FILE* epd_input;
static int epd_line;
static std::string epd_results;

void CloseEPDSuite() {
  if (epd_input) std::fclose(epd_input);
  epd_input = nullptr;
}

// The end of a suite. One that ran through its file ends the run of a
// console client (the suite was its batch job); a client with windows of
// its own stays, and shows the results. One that stopped at a file it could
// not open, read or write says why and leaves the shell idle, so that the
// client can go on.
static void EndSuite(const std::string& why) {
  CloseEPDSuite();
  score_epd = 0;
  analysis_mode = ANALYSIS_PLAY;
  if (!why.empty()) ReplyError("analyze_epd: %s", why.c_str());
  SendBatchEnd(JOB_EPD);
  if (why.empty() && ClientOwnsConsole()) RunOwnCommand("exit");
}

static bool SaveResults() {
  std::string error;
  if (plat::ReplaceFile(EPD_RESULT_FILE, epd_results.data(), epd_results.size(), error)) return true;
  EndSuite(error.empty() ? std::string("cannot write ") + EPD_RESULT_FILE : error);
  return false;
}

static bool Blank(const std::string& line) { return line.find_first_not_of(" \t\r\f\v") == std::string::npos; }

// The key moves of the position: the words of its bm operation, in turn;
// a word that names no single legal move leaves its entry 0.
static void SetKeyMoves() {
  CL_GenerateMoveList(Game->side);
  int n = 0;
  const char* s = epd_bm;
  while (n < KEYMOVE_COUNT) {
    while (*s == ' ') s++;
    if (!*s) break;
    const char* start = s;
    while (*s && *s != ' ') s++;
    const std::string word(start, s);
    unsigned move = 0;
    int index;
    keymove[n++] = CL_ParseMove(word.c_str(), &move, &index) == 1 ? move : 0;
  }
}

// Sets the next position of the suite, copying solved lines through; at
// the end of the input the suite ends.
static void NextPosition() {
  std::string line;
  bool set = false;
  while (!set && CL_ReadLine(epd_input, line)) {
    epd_line++;
    if (!line.empty() && line[0] == ';') continue;
    if (Blank(line)) {
      ReplyError("analyze_epd: line %d skipped: blank", epd_line);
      continue;
    }
    if (line.size() > EPD_LINE_MAX) {
      ReplyError("analyze_epd: line %d skipped: longer than %d characters", epd_line, static_cast<int>(EPD_LINE_MAX));
      continue;
    }
    // A line solved in an earlier run.
    if (line.find("pv ") != std::string::npos) {
      epd_results += line;
      epd_results += '\n';
      continue;
    }
    if (const char* bad = CheckPositionText(line.c_str())) {
      ReplyError("analyze_epd: line %d skipped: %s", epd_line, bad);
      continue;
    }
    // The suite's own position change ends no job: it goes on below.
    score_epd = 0;
    const unsigned gen = position_gen;
    RunOwnCommand(("set_position " + line).c_str());
    if (position_gen == gen) {
      ReplyError("analyze_epd: line %d skipped: no position", epd_line);
      continue;
    }
    SetKeyMoves();
    score_epd = 1;
    set = true;
  }
  if (!SaveResults()) return;
  if (set)
    QueueRequest(ENGCMD_THINK);
  else
    EndSuite(std::ferror(epd_input) ? std::string("cannot read ") + epdfile : std::string());
}

void ShellStartEPD(FILE* input) {
  CloseEPDSuite();
  epd_results.clear();
  epd_line = 0;
  analysis_mode = ANALYSIS_LEVEL;
  epd_input = input;
  NextPosition();
}

void ShellScoreEPD(const SearchResult* r) {
  if (!epd_input) {
    EndSuite("the suite's input is closed");
    return;
  }
  char position[CL_FEN_SIZE];
  CL_GetPosition(position);
  TrackSolution(r->best, r->search_time, r->nodes, r->depth, r->score);
  char line[CL_FEN_SIZE + 2 * CL_EPD_VALUE_SIZE + CL_PV_TEXT_SIZE + 160];
  std::snprintf(line, sizeof line, "%s id \"%s\"; bm %s; ce %d; acs %ld; acd %d; acn %lld; scs %2.1f; pv %s;\n",
                position, epd_id, epd_bm, r->score, static_cast<long>(r->search_time), r->depth,
                static_cast<long long>(r->nodes), solution_time, r->pv_san);
  epd_results += line;
  NextPosition();
}

// ---- Multi-move analysis ----

void EndMultiMove() {
  if (acnt > 0) PB->ignore_moves[0] = 0;
  acnt = 0;
}

bool MultiMoveStep(const SearchResult& r, bool stopped) {
  const bool run = analysis_mode == ANALYSIS_TIMED || analyze_game;
  if (run && !stopped && r.depth > 0 && r.best && analysis_moves - 1 > acnt && acnt < MAX_IGNORE_MOVES) {
    PB->ignore_moves[acnt] = static_cast<uint16_t>(r.best);
    PB->ignore_moves[acnt + 1] = 0;
    acnt++;
    QueueRequest(ENGCMD_THINK);
    return true;
  }
  EndMultiMove();
  // A run that a command stopped was announced by that command.
  if (multi_move_job) {
    multi_move_job = 0;
    SendBatchEnd(JOB_MOVES);
  }
  return false;
}

// ---- Game and PGN analysis ----

// The analysis of the game in the record, from its start: each position is
// analysed under the time control in force; the first one is announced, the
// game's header logged and its search queued.
static void AnalyseFromGameStart() {
  CL_JumpToPly(0);
  analysis_mode = ANALYSIS_LEVEL;
  const unsigned gen = position_gen;
  ShellNewPosition(0);
  if (position_gen != gen + 1) return;
  ShellLogAnalysis(0, nullptr);
  QueueRequest(ENGCMD_THINK);
}

// The next game of the PGN file, from its start; false, with the reason in
// why, when none loads (the game record then stays as it was).
static bool NextPGNGame(std::string& why) {
  analyze_pgn++;
  if (LoadGameKeeping(pgnfile, analyze_pgn, why) <= 0) return false;
  AnalyseFromGameStart();
  return true;
}

bool GameAnalysisStep(const SearchResult&) {
  if (!analyze_game) {
    // PGN analysis of the start positions only: the first game's is done.
    if (analyze_pgn) {
      EndLoggedGame();
      analyze_pgn = 0;
      analysis_mode = ANALYSIS_PLAY;
      SendBatchEnd(JOB_PGN);
    }
    return false;
  }
  // The game goes on: its next move, and the next position's analysis. A
  // client that answered the move with a change of the game has ended the
  // analysis.
  if (Game->ply < MAX_GAME_PLY && Game->moves[Game->ply]) {
    const unsigned gen = position_gen;
    ShellMakeMove(Game->moves[Game->ply]);
    if (position_gen != gen) {
      if (position_gen == gen + 1 && analyze_game) QueueRequest(ENGCMD_THINK);
      return false;
    }
  }
  // The game's end, or a stored move that could not be played.
  EndLoggedGame();
  analysis_mode = ANALYSIS_PLAY;
  if (!analyze_pgn) {
    analyze_game = 0;
    SendBatchEnd(JOB_GAME);
    return true;
  }
  std::string why;
  if (!NextPGNGame(why)) {
    analyze_game = analyze_pgn = 0;
    SendBatchEnd(JOB_PGN);
  }
  return true;
}

// ---- Autoplay ----

// The game of an autoplay run is over when the score, a stalemate, the
// length or the position says so (a draw is taken from the position, since
// a position change says it once and plays on).
static bool AutoplayGameOver(int score, unsigned flags, int state) {
  return score < AUTOPLAY_LOST_SCORE || score > AUTOPLAY_WON_SCORE || (flags & RF_STALEMATE) ||
         Game->ply > AUTOPLAY_MAX_PLY || state != BOARD_PLAY;
}

static void WriteAutoplayResult(int score, unsigned flags, int state) {
  FILE* f = OpenLog(autoplay_results, AUTOPLAY_RESULTS);
  if (!f) return;
  if ((flags & RF_STALEMATE) || (score >= -AUTOPLAY_DRAW_BAND && score <= AUTOPLAY_DRAW_BAND) ||
      state == BOARD_DRAW || state == BOARD_STALEMATE)
    std::fprintf(f, "%s DRAW\n", auto_name);
  else if (score > AUTOPLAY_DRAW_BAND)
    std::fprintf(f, "%s WIN (%5d)\n", auto_name, score);
  else
    std::fprintf(f, "%s RESIGN (%5d)\n", auto_name, score);
  CloseLog(autoplay_results);
}

static void WriteAutoplayMove(const SearchResult& r) {
  FILE* f = OpenLog(autoplay_log, AUTOPLAY_LOG);
  if (!f) return;
  const int index = Game->ply - 1;
  CL_CreateMoveStrings(Game->moves[index], Game->move_info[index]);
  const int half = HalfMove(index);
  int s = r.score;
  if (half % 2 == 0) {
    std::fprintf(f, "%3d. %-5s        ", half / 2 + 1, mvstr0);
  } else {
    std::fprintf(f, "           %-5s  ", mvstr0);
    s = -s;
  }
  if (r.depth != 0) {
    const int a = std::abs(s);
    std::fprintf(f, "{ %c%02d.%02d %02d  %s}\n", s >= 0 ? '+' : '-', a / 100, a % 100, r.depth, r.pv_text);
  } else {
    std::fputs("{Book}\n", f);
  }
  CloseLog(autoplay_log);
}

static void EndRun() {
  SendBatchEnd(JOB_AUTOPLAY);
  RunOwnCommand("exit");
}

void AutoplayStep(const SearchResult& r, bool moved) {
  if (moved) WriteAutoplayMove(r);
  const int state = CL_GameState();
  if (AutoplayGameOver(r.score, r.flags, state)) {
    autoplay = AUTOPLAY_GAME_OVER;
    WriteAutoplayResult(r.score, r.flags, state);
  }
  EndRun();
}

void EndAutoplayRun() {
  ReplyError("autoplay: the game changed before the run's move: no move logged");
  EndRun();
}

// ---- Commands ----

// A file name that does not fit refuses a job's command before anything
// changes (the error line says so): argument i, when it is given.
static bool FileFits(const CommandLine& c, int i) {
  char name[TEXT_CHARS];
  return c.argc <= i || FileArgument(c, i, name, sizeof name);
}

static bool AcceptAnalyzeGame(CommandLine& c) { return FileFits(c, 0); }

static void CmdAnalyzeGame(const CommandLine& c) {
  char log_file[TEXT_CHARS];
  if (c.argc >= 1 && !FileArgument(c, 0, log_file, sizeof log_file)) return;
  // 1. The running search ends (the other jobs have ended); every search of
  // the run is logged, into the file named when one is.
  RunOwnCommand("abort_search");
  if (c.argc >= 1) std::memcpy(analysis_file, log_file, sizeof analysis_file);
  score_epd = self_play = 0;
  analyze_game = 1;
  log_analysis = 1;
  // 2, 3. From the game's start.
  AnalyseFromGameStart();
}

// The file and its first game are taken before anything changes: a file
// that cannot be opened, or whose first game does not load, refuses the
// command (the game stays as it was, and so do the jobs under way). The
// game that loads is in the record for the run step, with the walk flag of
// the second argument in taken[0].
static bool AcceptAnalyzePGN(CommandLine& c) {
  char file[TEXT_CHARS];
  long long walk = 1;
  if (!FileArgument(c, 0, file, sizeof file) || !FileFits(c, 2)) return false;
  if (c.argc >= 2 && !IntegerArgument(c, 1, "flag", INT32_MIN, INT32_MAX, &walk)) return false;
  std::string why;
  if (LoadGameKeeping(file, 1, why) <= 0) {
    ReplyError("analyze_pgn: %s", why.c_str());
    return false;
  }
  c.taken[0] = static_cast<int>(walk);
  return true;
}

static void CmdAnalyzePGN(const CommandLine& c) {
  char file[TEXT_CHARS];
  char log_file[TEXT_CHARS] = "analysis.pgn";
  if (!FileArgument(c, 0, file, sizeof file)) return;
  if (c.argc >= 3 && !FileArgument(c, 2, log_file, sizeof log_file)) return;
  // 1. The running search ends (the other jobs have ended).
  RunOwnCommand("abort_search");
  score_epd = self_play = 0;
  std::memcpy(pgnfile, file, sizeof pgnfile);
  // 2. A second argument chooses between walking through each game's moves
  // (not 0) and its start position alone (0), and a third names the log.
  analyze_game = c.taken[0];
  if (c.argc >= 2) std::memcpy(analysis_file, log_file, sizeof analysis_file);
  // 3, 4. The first game, loaded by the accept step.
  analyze_pgn = 1;
  AnalyseFromGameStart();
}

// Each position of the suite is set with "set_position", which clears the
// comment at the current ply. The suite's file is opened before anything
// changes: only a regular file (a FIFO or a device such as /dev/zero would
// never end), and one that cannot be opened refuses the command with the
// reason.
static bool AcceptAnalyzeEPD(CommandLine& c) {
  char file[TEXT_CHARS];
  if (!FileArgument(c, 0, file, sizeof file)) return false;
  std::string error;
  c.input = plat::OpenTextFile(file, error);
  if (!c.input) ReplyError("analyze_epd: %s", error.c_str());
  return c.input != nullptr;
}

static void CmdAnalyzeEPD(const CommandLine& c) {
  char file[TEXT_CHARS];
  if (!FileArgument(c, 0, file, sizeof file)) return;
  RunOwnCommand("abort_search");
  std::memcpy(epdfile, file, sizeof epdfile);
  score_epd = 1;
  ShellStartEPD(c.input);
}

static void CmdLogAnalysis(const CommandLine& c) {
  long long on;
  if (IntegerArgument(c, 0, "value", INT32_MIN, INT32_MAX, &on)) log_analysis = static_cast<int>(on);
}

static void CmdKeymove(const CommandLine& c) {
  CL_GenerateMoveList(Game->side);
  unsigned move = 0;
  int index;
  if (CL_ParseMove(c.arg[0], &move, &index) != 1) return;
  if (keymove[0] == 0)
    keymove[0] = move;
  else if (keymove[1] == 0)
    keymove[1] = move;
}

static void CmdAutoplay(const CommandLine& c) {
  // 1, 2. No book moves, no pondering, moves as coordinates.
  RunOwnCommand("abort_search");
  PB->book_file[0] = '\0';
  BookProc(BOOK_CLOSE);
  std::snprintf(auto_name, sizeof auto_name, "%s", c.arg[0]);
  autoplay = AUTOPLAY_RUNNING;
  notation = NOTATION_COORD;
  ponder = 0;
  PB->ponder = 0;
  // 3. A quick-save that stops at a move the start position cannot replay
  // (a game from a set-up position) would be played on cut short and then
  // written over: the run ends and the file stays as it is.
  if (CL_LoadPGN(CL_QUICKSAVE_NAME, 1) == CL_LOAD_BAD_MOVE) {
    ReplyError("autoplay: %s does not load whole (a move that cannot be replayed from the start position): "
               "no move played, the file is kept",
               CL_QUICKSAVE_NAME);
    keep_quick_save = 1;
    EndRun();
    return;
  }
  // 4. One search, limited by the node count when one is set, else by the
  // analysis time; the clocks start at zero.
  tTIMECONTROL& tc = *TimeControl;
  tc.moves = 1;
  tc.depth = NO_DEPTH_LIMIT;
  tc.clock[0] = tc.clock[1] = 0.0;
  if (analysis_nodes > 0) {
    tc.mode = TC_FIXED_NODES;
    tc.seconds = AUTOPLAY_NODE_SECONDS;
    tc.nodes = static_cast<uint32_t>(analysis_nodes);
  } else {
    tc.mode = TC_AVERAGE;
    tc.seconds = analysis_time;
    tc.nodes = NO_NODE_LIMIT;
  }
  // 5, 6. The loaded position is announced; a game still in play gets its
  // search, whose end plays the move and ends the run.
  const unsigned gen = position_gen;
  ShellNewPosition(0);
  if (position_gen != gen + 1) return;
  if (boardstatus == BOARD_PLAY) {
    QueueRequest(ENGCMD_THINK);
    return;
  }
  // 7. The loaded game is already over: the side to move has lost or drawn.
  autoplay = AUTOPLAY_GAME_OVER;
  WriteAutoplayResult(boardstatus == BOARD_CHECKMATE ? MATED_NOW_SCORE : 0, 0, boardstatus);
  EndRun();
}

const CommandDef batch_commands[] = {
    {COMMAND_ANALYZE_GAME, 0, CmdAnalyzeGame, AcceptAnalyzeGame},
    {COMMAND_ANALYZE_PGN, 1, CmdAnalyzePGN, AcceptAnalyzePGN},
    {COMMAND_ANALYZE_EPD, 1, CmdAnalyzeEPD, AcceptAnalyzeEPD},
    {COMMAND_LOG_ANALYSIS, 1, CmdLogAnalysis},
    {COMMAND_KEYMOVE, 1, CmdKeymove},
    {COMMAND_AUTOPLAY, 1, CmdAutoplay},
    {COMMAND_OTHER, 0, nullptr},
};

}  // namespace shell
