// The text client of velmor-shell: puts the shell in front of a person at the
// console or of a chess GUI that speaks the xboard protocol over standard
// input and output. The client holds no engine state: it keeps its settings,
// its time-control request and copies of what the shell last reported, sends
// shell command lines and reacts to the shell's reply lines.
//
// Everything runs on the shell's one thread: after start-up the client runs
// only inside the shell's calls of its hooks (UI_Init, UI_Yield, UI_Notify),
// and any hook may send command lines, which the shell may answer before the
// call returns (nested calls).
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/files.h"
#include "shell/commandwords.h"
#include "shell/shell.h"

namespace textclient {

// The shell as the client reaches it. The program fills it with the shell's
// own functions; tests put a recorder in its place, so that the handshake,
// the command mapping and the output can be checked without an engine.
struct ShellLink {
  void (*set_client)(const ShellClient& client);
  bool (*run)(const char* dir);
  bool (*send)(const char* line);  // false: refused (ShellProcessCommand)
  const char* (*failure)();  // why run returned false
};

// The text client's settings record.
struct tCLIENTPREFS {
  int flip;                  // text board drawn from Black's side
  int ttable_size;           // transposition table in KB
  int book_variety;
  int book_style;            // bits 1 classical, 2 modern, 4 gambit, 8 unorthodox
  int transposition_table;
  int learn_table;
  int persistent_ttable;
  int ponder;
  int notation;              // shell notation: 0 coordinate, 1 SAN, 2 xboard
  int log;                   // non-zero: printed texts are copied into "log"
  int log_flags;             // bit value 2: the handshake asks for the analysis log
  int noise;                 // thinking lines only from this many seconds of search on
  int epd_batch;             // an EPD suite runs: final reports add the solution line
  char diagram_map[50];
  char name[102];            // the name sent with "autoplay"
  int attention;
  int selectivity;
  int capture_search_depth;
  int check_extension;
  int capture_extension;
  int threat_extension;
  int checks_in_quiescence;
  int pawn_value;
  int knight_value;
  int bishop_value;
  int rook_value;
  int queen_value;
  int draw_score;
};

// Kinds of the client's time-control request (not the shell's level kinds).
enum {
  TCK_TOURNAMENT = 1,   // moves per period
  TCK_GAME = 2,         // whole game with increment
  TCK_AVERAGE = 3,      // average time per move
  TCK_FIXED_TIME = 4,   // fixed time per move ("st")
  TCK_FIXED_DEPTH = 5,  // fixed depth
};

// The client's time-control request.
struct tCLIENTTC {
  int kind;          // TCK_*
  int moves;
  double seconds;    // of the period, of the game, or per move
  double increment;  // seconds
  int depth;
};

// Sizes of the client's fixed fields (each holds one character less).
constexpr int PROG_PATH_SIZE = SHELL_PATH_MAX + 1;  // the shell's limit for its folder
constexpr int INI_FILE_SIZE = 128;
constexpr int BOOK_FILE_SIZE = 128;
constexpr int JOB_FILE_SIZE = 80;     // "-s" and "-ag" files
constexpr int INPUT_LINE_CHARS = 255; // longer input lines keep their first 255
constexpr int EPDSTR_SIZE = 256;

// Sides as letters: the side to move as the shell's position text writes it
// (player), and the side the engine plays (computer), which is SIDE_NONE
// when it plays neither and only analyses or waits.
enum {
  SIDE_WHITE = 'w',
  SIDE_BLACK = 'b',
  SIDE_NONE = 'p',
};

// The autoplay run of the switch "-a": asked for (the first poll starts it),
// then started.
enum {
  AUTOPLAY_OFF = 0,
  AUTOPLAY_ASKED = 1,
  AUTOPLAY_STARTED = 2,
};

// --- Client state (start-up, settings) ------------------------------------
extern tCLIENTPREFS prefs;
extern tCLIENTTC tc;
extern int xpipe;                 // standard input is not a terminal
extern int xboard;                // xboard mode
extern char prog_path[PROG_PATH_SIZE];
extern char ini_file[INI_FILE_SIZE];
extern char book_file[BOOK_FILE_SIZE];
extern char epdfile[JOB_FILE_SIZE];  // EPD suite to run at the first poll
extern char game[JOB_FILE_SIZE];     // PGN game to analyse at the first poll
extern double analysis_time;
extern int analysis_nodes;
extern int analysis_moves;
extern int autoplay;              // AUTOPLAY_*
extern int analyze;               // xboard analyze mode
extern int computer;              // side the engine plays: SIDE_WHITE, SIDE_BLACK or SIDE_NONE
extern int player;                // side to move as last reported (SIDE_WHITE, SIDE_BLACK; 0 none yet)
extern plat::LogFile fdlog;       // the log "log", open while prefs.log is set
extern int init;                  // the handshake has been sent

// --- Copies of what the shell last reported (output) ------------------------
extern char epdstr[EPDSTR_SIZE];  // position text of the last "position" reply
extern int board[64];             // its pieces, index file + 8 * rank; ' ' empty
extern int peval[64];             // "piece_values"
extern char hint[32];
extern char lastmv[32];             // the last "prev_move" reply, without "ep"
extern std::string move_history;  // the last "history" reply, however long
extern int ply;
extern double wclock, bclock, target_time;
extern double solution_time;
extern long solution_nodes;

// The shell link in force (set by TextClientMain; tests set it directly).
extern ShellLink shell;

// --- Start-up and settings ---------------------------------------------------------

// The program: start-up, switches, banner and the shell run. Returns the exit
// status: 0, or non-zero when the start-up was refused or the shell could
// not run (the reason has been printed). folder is the program folder to use
// in place of the executable's own (tests); nullptr for the executable's.
int TextClientMain(int argc, char** argv, const ShellLink& link, const char* folder = nullptr);
// Gives every client global its start value (start-up step 3).
void ResetClient();
// Reads ini_file into prefs and tc.
void UI_ReadINI();
// Client hook: the start-up handshake.
void UI_Init();
// The shell command that sets tc's time control.
void LevelCommand(char* out, size_t size);

// --- Printing -------------------------------------------------------------------
// The printing rule: the text and a line end on standard output at once, and
// in the log when logging is on.
void Print(const char* text);
void Printf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// Logged only.
void LogOnly(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// A protocol line to the GUI (xboard mode) or a text at the console: both
// follow the printing rule.
inline void Protocol(const char* text) { Print(text); }
// A text for the user that is no protocol line: printed at the console; in
// xboard mode written as comment lines ("# ..."), which a GUI never takes for
// a command.
void Note(const char* text);
void Notef(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// Sends one command line to the shell.
void Send(const char* line);
void Sendf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// --- Input and commands ------------------------------------------------------------
// Client hook: the shell polls for input.
void UI_Yield();
// Interprets one input line (console or xboard); may change it.
void UI_ProcessCommand(char* line);
// Forgets the input state (edit mode, pending limits) for a new run.
void ResetInput();

// --- Output ------------------------------------------------------------------------
// Client hook: one reply line of the shell.
void UI_Notify(const char* line);
// Prints the search lines for the fields of a "report" reply.
void UI_ShowSearch(const char* fields);
// Prints the text board, with square values when values is 1.
void UI_DrawBoard(int values);
// Forgets the search printer's memory and the reply copies for a new run.
void ResetOutput();

}  // namespace textclient
