// The shell's internal interface: its state and the operations its modules
// call in each other. Everything lives in namespace shell, so that the names
// of the protocol's state (ponder, animate, epdfile, ...) never meet the
// globals of the client programs that link the shell.
#pragma once
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "engine/chesslib.h"
#include "engine/velmor.h"
#include "shell/shell.h"

namespace shell {

// ---- Codes and limits ----

// State of the game position (boardstatus), as the game library's
// CL_GameState gives it.
enum {
  BOARD_PLAY = 0,
  BOARD_CHECKMATE = CL_MATE,
  BOARD_STALEMATE = CL_STALEMATE,
  BOARD_DRAW = CL_DRAW,
};

constexpr int IDLE_SLEEP_MS = 35;    // one idle turn of the engine loop
constexpr int PAUSE_SLEEP_MS = 50;   // one turn of a paused search
// Nested ShellProcessCommand calls beyond this depth are refused: a client
// that answers a reply with the command that caused it would otherwise
// recurse without end.
constexpr int NEST_MAX = 16;
constexpr int MAX_IGNORE_MOVES = 20;  // root moves the shell lists in ignore_moves
constexpr int KEYMOVE_COUNT = 20;
constexpr int NO_DEPTH_LIMIT = 110;
constexpr uint32_t NO_NODE_LIMIT = 2000000000;
constexpr double NO_SOLUTION_TIME = 9999999.0;
// Score of a position whose side to move is mated.
constexpr int MATED_NOW_SCORE = -9999;
// Buffers for file names and EPD text: whatever fits a command line fits them.
constexpr int TEXT_CHARS = SHELL_LINE_MAX + 1;

// ---- Shell state (set by ShellMain for every run) ----

extern int initialized;
extern int searchstatus;
extern int boardstatus;
extern int report_flag;
extern int analysis_mode;  // ANALYSIS_*
extern double analysis_time;
extern int analysis_nodes;
extern int analysis_moves;
extern int acnt;
// A multi-move analysis (batch job "moves") is under way: from the hand-over
// of its first search to its end.
extern int multi_move_job;
extern int analyze_game;
extern int analyze_pgn;
extern char pgnfile[TEXT_CHARS];
extern char analysis_file[TEXT_CHARS];
extern int log_analysis;
extern int score_epd;
extern char epdfile[TEXT_CHARS];
extern char epd_string[TEXT_CHARS];
extern char epd_id[CL_EPD_VALUE_SIZE];
extern char epd_bm[CL_EPD_VALUE_SIZE];
extern char epd_am[CL_EPD_VALUE_SIZE];
extern unsigned keymove[KEYMOVE_COUNT];
extern int solution_score;
extern int solution_depth;
extern double solution_time;
extern int64_t solution_nodes;
extern int ponder;
extern int hint_search;
extern int self_play;
extern int animate;
// The autoplay run (autoplay): none, one whose move is still to come, or
// one whose game is over (the quick-save is removed at the end of the run,
// so the next run starts a new game).
enum {
  AUTOPLAY_OFF = 0,
  AUTOPLAY_RUNNING = 1,
  AUTOPLAY_GAME_OVER = 2,
};
extern int autoplay;
extern char auto_name[TEXT_CHARS];
extern int verbose;
extern int send_pv;
extern int eval_info;
extern int kibitz;
extern char pv_str[CL_PV_TEXT_SIZE];
extern int autoclock;
extern int pause_clock;
extern double pause_time;
extern int pause_search;
extern char start_path[SHELL_PATH_MAX + 1];
extern int vply;  // ply where the variation being played started

// Search clock: t0 the reading at the last restart (milliseconds), p the
// elapsed seconds at the last update, t1 the whole second of the last
// automatic "clock" line. wall_ms: the milliseconds from t0 to the last
// update (the replay and the clock line's second go by them); held_ms: the
// part of them that "pause_clock" held since the last search began;
// dropped_ms: held time that searches began after, which the search clock
// (elapsed) leaves out.
extern int64_t t0;
extern double p;
extern int t1;
extern int64_t wall_ms;
extern int64_t held_ms;
extern int64_t dropped_ms;
// The clock of the side to move runs from every position change in a game
// that goes on, however the position was reached (a move, a take-back, a
// jump, a set or loaded position), and is charged to that side's next
// move; a client that knows a side is not to be charged yet (an engine it
// has not asked to move) holds it with "pause_clock". game_over: the game
// ended in the position (checkmate, stalemate, a draw by rule, the
// engine's resignation), and no clock runs in it; it goes with the
// position's change.
extern int game_over;

// Settings the shell keeps for itself (no engine field reads them).
struct tKEPTSETTINGS {
  int capture_search_depth;
  int selectivity;
  int extensions;  // EXT_* bits
  int pawn_structure;
  int square_control;
  int piece_safety;
  int randomness;
  int compat_mode;
  int junk;
};
enum {
  EXT_CHECK = 0x1,
  EXT_CAPTURE = 0x2,
  EXT_PASSED_PAWN = 0x4,
  EXT_THREAT = 0x8,
  EXT_CHECKS_IN_QUIESCENCE = 0x20,
};
extern tKEPTSETTINGS kept;

// Counts every position change (ShellNewPosition), so that a step that sent
// replies can tell whether a nested command changed the game meanwhile.
extern unsigned position_gen;

// ---- The client ----

// Sends one reply line to the client (printf-style; long lines are built
// whole). Library text waiting for its line end goes out first.
void Reply(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// Sends one reply line as it is.
void ReplyText(const char* line);
// "error <text>": a refused command or a problem the engine reported. The
// client's command being carried out is refused (MarkCommandRefused).
void ReplyError(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// Passes a text the engine left in xerror to the client and clears it; the
// failed initialisation's text is left for ShellMain's caller.
void ReportEngineText();
// True when the client owns a console.
bool ClientOwnsConsole();
void ClientYield();
void ClientPump();
// The shell's sleep: ms above 0 sleeps, else only pumps the client's events.
void ShellSleep(long ms);

// ---- The request queue ----

// Queues an engine request (ENGCMD_*). A later request replaces an earlier
// one that is still waiting, with three exceptions: ENGCMD_QUIT is final
// (nothing replaces it), ENGCMD_INIT waits beside the slot, so that it is
// served before whatever was queued after it, and so does ENGCMD_EVAL (the
// evaluation of the game position), served after the initialisation and
// before the slot: a search asked for does not replace it.
void QueueRequest(int request);
// Drops the request waiting in the slot (one asked for a position that is
// gone).
void DropRequest();
// The request waiting in the one slot (0 none), and whether anything waits.
int QueuedRequest();
bool RequestWaiting();

// True while a search runs: the shell started one and it has not ended, or
// the engine holds a search request.
bool SearchRuns();
// Raises the stop of a running search to how; never lowers it, and leaves
// it alone when no search runs (the next search clears it).
void StopSearch(int how);

// ---- Game state and clocks (gamestate.cpp) ----

void ShellStartNewGame();
// Both return false when a command that the client sent in answer to their
// lines changed the position again (that command announced its own); the
// move of ShellMakeMove may then be gone as well.
bool ShellNewPosition(int announce);
// Also false when it played no move (none given, or refused).
bool ShellMakeMove(unsigned move);
// True, and the client told with an error line, when the game record holds
// no room for another move.
bool RefuseFullRecord();
// Restarts the search clock: t0 now, elapsed, pause time, p and the held
// time zero.
void RestartSearchClock();
// Brings elapsed up to date; time that passed while the clock stood (see
// ClockRuns) goes into the pause time, which neither the clock line nor
// the charge of the move counts.
void UpdateClock();
// A search begins: the time "pause_clock" held since the last one began is
// taken out of elapsed (and of the pause time, so the clock line and the
// charge stay as they were), so that an engine asked after a hold searches
// as one asked at once. A search's own time runs on through a hold, which
// only the clock line and the charge leave out.
void DropHeldTime();
// True while the clock of the side to move counts: it is not paused, the
// game is not over, no analysis of a game or of a file runs, and neither
// clock of a timed game has run out (a flag ends the game too).
bool ClockRuns();
// The engine resigned: the game is over, and the clocks stand.
void GameOverByResignation();
// Sends the "clock" line.
void SendClockLine();

// ---- Reports (report.cpp) ----

void ReportStep();
void ShellSendReport(int final_report);
void ShellSendPV(int force);
// An evaluation of the game position is in the block: its lines are kept
// for that position, and sent when the client takes them (eval_info).
void NoteEvaluation();
// Sends the kept lines when they are those of the game position as it is,
// with the settings in force; false when there are none such.
bool SendKeptEvaluation();
// The kept lines are of no use any more (new piece values and weights).
void ForgetEvaluation();
void SendSolutionLine();
// Solution tracking with a search's best move, time, nodes, depth and score.
void TrackSolution(unsigned best, double time, int64_t nodes, int depth, int score);
// A new position: no key move found yet.
void ResetSolution();
// Forgets what the last report and "pv" line showed.
void ResetReportMemory();

// ---- End of a search (finish.cpp) ----

// What a search delivered, taken as its finish call begins: the client may
// answer the finish lines with commands that rewrite the block (a book
// query, an ignore list) or change the game, and every step after reads
// this copy.
struct SearchResult {
  unsigned best;   // pv word 1
  unsigned reply;  // pv word 2, the expected reply
  int depth;
  int score;
  unsigned flags;  // result_flags
  int stop;        // how the search was stopped
  int status;      // searchstatus: what the search was for
  double search_time;
  int64_t nodes;
  int32_t learn_hits;
  bool further;    // a further best move: the root search left moves out
  char pv_text[CL_PV_TEXT_SIZE];  // the variation as the report shows it
  char pv_san[CL_PV_TEXT_SIZE];   // the variation in SAN
};

void ShellFinishSearch();

// ---- Batch work (batch.cpp) ----

// Jobs that a "batch_end" line names when they end.
enum {
  JOB_GAME,       // game analysis
  JOB_PGN,        // PGN analysis
  JOB_EPD,        // EPD suite
  JOB_MOVES,      // multi-move analysis
  JOB_AUTOPLAY,   // autoplay run
  JOB_SELF_PLAY,  // self-play game
};
// Tells the client that a batch job ended: "batch_end <job>".
void SendBatchEnd(int job);
// Ends every batch job under way (game, PGN and EPD analysis, multi-move
// analysis, self-play; the ignore list of a multi-move run goes with it),
// each with its "batch_end" line. The interpreter calls it for the commands
// whose rule ends the jobs (ShellCommandJobRule).
void EndBatchJobs();
// Marks the hand-over of an analysis that begins or goes on with a
// multi-move run.
void NoteMultiMoveSearch();

// The analysis log: kind 0 the game's header, 1 the line of a search's result.
void ShellLogAnalysis(int kind, const SearchResult* r);
// Forgets the previous logged search (the remarks compare with it).
void ResetAnalysisLog();
// Forgets which job logs failed, so that a new run says a failure again.
void ResetJobLogs();

// The EPD suite: starts it from its open input (the suite takes the file
// over), or records a search's result and sets the next position.
void ShellStartEPD(FILE* input);
void ShellScoreEPD(const SearchResult* r);
// Closes the suite's input when no suite runs any more.
void CloseEPDSuite();

// Multi-move analysis: the ignore list that a run wrote is cleared, and the
// count goes back to 0.
void EndMultiMove();

// The continuations of the finish call; each returns true when the finish
// call ends with it.
bool MultiMoveStep(const SearchResult& r, bool stopped);
bool GameAnalysisStep(const SearchResult& r);
void AutoplayStep(const SearchResult& r, bool moved);
// Ends an autoplay run whose move a client's command overtook.
void EndAutoplayRun();

// The quick-save game at exit is skipped (an autoplay game that did not
// load whole stays as it was on disk).
extern int keep_quick_save;

// ---- Commands (commands.cpp, options.cpp) ----

// One tokenised command line. Each call of ShellProcessCommand has its own,
// with its own copy of the line: a client may reuse its buffer for a command
// it sends in answer to a reply while this one still runs.
struct CommandLine {
  const char* line;  // the line as received (points to whole)
  char whole[SHELL_LINE_MAX + 1];
  char buf[SHELL_LINE_MAX + 1];
  const char* word;  // the command word
  const char* arg[4];  // arguments 1 to 4 ("" when absent)
  int argc;
  int taken[2];  // what the command's accept step worked out for its run
  FILE* input = nullptr;  // a file the accept step opened, which its run takes over
};
using CommandHandler = void (*)(const CommandLine& c);
// The part of a command that can refuse it: false when it refuses the
// command, which it has answered, with nothing changed.
using CommandAccept = bool (*)(CommandLine& c);
// A table entry: the keyword's kind (commandwords.h), so that the
// interpreter takes the keywords the clients send, and with it the
// command's rule for the batch jobs (ShellCommandJobRule). The interpreter
// runs the accept step, when there is one, then ends the batch jobs under
// way when the rule says so, then runs the command: no handler ends them
// itself.
struct CommandDef {
  ShellCommandKind kind;
  int min_args;  // arguments the command cannot do without
  CommandHandler run;
  CommandAccept accept = nullptr;
};
// Runs a command line the shell sends itself (not subject to the nesting
// limit, since the shell's own nesting is bounded).
void RunOwnCommand(const char* line);

// The command tables of the modules, walked in this order; each ends with
// an entry without a handler.
extern const CommandDef run_commands[];
extern const CommandDef game_commands[];
extern const CommandDef record_commands[];
extern const CommandDef file_commands[];
extern const CommandDef option_commands[];
extern const CommandDef batch_commands[];

void CmdAbortSearch(const CommandLine& c);

// Marks the client's command being carried out (the innermost, when the
// client's commands nest) as refused: its ShellProcessCommand returns false.
// Nothing is marked between commands.
void MarkCommandRefused();

// The "hint" reply naming move (legal in the game position).
void SendHint(unsigned move);
// Starts the short analysis whose best move answers "get_hint".
void StartHintSearch();

// The text after the command word and one blank, as received.
const char* TextAfterWord(const CommandLine& c);
// Parses text against the legal moves of the game position: 1 and the move
// when it names exactly one (CL_ParseMove's result).
int ParseGameMove(const char* text, unsigned* move);
// The move words of text, each read against the game position as it is when
// its turn comes (ParseGameMove): take(move) for each in turn, until the text
// ends, a word names no one legal move, or take returns false.
void TakeMoveWords(const char* text, const std::function<bool(unsigned)>& take);

// Loads game n of a PGN file into the game record: CL_LoadPGN's result
// (CL_LOADED the whole game, CL_LOAD_BAD_MOVE cut short at a move that is
// not legal, CL_LOAD_NO_MOVES a game without moves, such as a set-up
// position). When the file cannot be opened or holds no game n, returns 0
// with the reason in why, and the game is as it was before.
int LoadGameKeeping(const char* file, int n, std::string& why);

// Argument i as a file name: the double quotes that keep blanks inside it
// are dropped. False, and the client told, when the name does not fit size
// bytes (a name is refused, never cut).
[[nodiscard]] bool FileArgument(const CommandLine& c, int i, char* out, size_t size);
// Removes the work files the record commands keep (the last diagram, a
// saved variation); at the end of the run.
void RemoveWorkFiles();

// Number argument i of a command (arg[i]), taken whole within lo..hi as
// text/textutil.h reads such words (a sign, digits, for a decimal a point;
// no exponent, no "inf" or "nan", nothing after the number). False, and
// the client told with the range ("set_level game: the seconds must be 0 to
// 1000000000, not nan"), for any other word; the error line names the
// option or level kind with "set_options" and "set_level".
[[nodiscard]] bool IntegerArgument(const CommandLine& c, int i, const char* what, long long lo, long long hi,
                                   long long* value);
[[nodiscard]] bool DecimalArgument(const CommandLine& c, int i, const char* what, double lo, double hi, double* value);

// Copies text into a buffer of size bytes; false (and nothing copied) when
// it does not fit.
bool CopyFits(char* dst, int size, const char* text);

}  // namespace shell
