// The console front-end of velmorx: state shared by its modules and the
// functions they call in each other. The engine loop reaches it only through
// UI_Notify and UI_FinishSearch (bound in the engine hook table at start-up).
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/files.h"

// Console preferences.
struct tCONSOLEPREFS {
  int flip;        // board printed with rank 1 at the top
  int notation;    // NOTATION_XBOARD: moves announced in coordinate form
  int log;         // non-zero: the log file is open and every printed text goes into it
  double noise;    // thinking lines are printed only from this search time on (seconds)
  int debug;       // board printed with the evaluation breakdown
  int post;        // thinking lines printed ("post", the start value) or not ("nopost")
  char name[64];   // the engine's name
};

// State of the game position, set after every position change.
enum {
  BOARD_PLAY = 0,
  BOARD_CHECKMATE = 1,
  BOARD_STALEMATE = 2,
  BOARD_DRAW = 3,
};

// Sides the engine plays (computer).
enum {
  PLAYS_WHITE = 0,
  PLAYS_BLACK = 1,
  PLAYS_BOTH = 2,
  PLAYS_NONE = 3,
};

constexpr int PATH_CHARS = 4096;   // file names and the program folder
constexpr int MAX_LINE_CHARS = 200;  // longer command lines are dropped
// The deepest depth limit that limits a search (the search's own limit):
// "sd" and "-d" take more and limit to this.
constexpr int DEPTH_LIMIT_MAX = 100;

// Start-up, settings and the printing rule (startup.cpp).
extern tCONSOLEPREFS prefs;
extern int computer;
extern int xboard;
extern int autoplay;
extern int tcflag;
extern char analyze_epd;
extern int analyze_game;
extern int analyze_pos;
extern char epdfile[PATH_CHARS];
extern char prog_path[PATH_CHARS];
extern char ini_file[PATH_CHARS];
extern plat::LogFile fdlog;  // the log "log", open while prefs.log is set

int VelmorxMain(int argc, char** argv);
// Resets the front-end state and the parameter-block defaults (start-up step
// 5); tests call it too. False when the program folder is too long for the
// default book or learn file name (that name is then left as it was).
bool SetDefaults();
// Reads a settings file; false when it is not a regular file that can be
// read to its end, with said holding what the program says of it ("Can't
// load file PATH", with the reason after a colon unless there is no file of
// that name).
bool ReadSettingsFile(const char* path, std::string& said);
// Applies one line of the settings file (line end already removed). A
// number is taken whole within the range of its key; any other value leaves
// its setting as it was, and a line names the file, the key and the range.
void ApplySettingLine(const char* line, const char* file);
// The time-control mode that a number of moves per period stands for: 0 the
// whole game, 1 (or a negative count) seconds per move, 2 or more a period.
int ModeFromMoves(long moves);
// Reads the switches (argument words after the program name).
void ReadSwitches(int argc, char** argv);

// The printing rule: text and a line end on standard output, flushed, and
// the same in the log when logging is on.
void UI_ShowMessage(const char* text);
// printf-style form of the printing rule.
void UI_Print(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// Logged only: the log alone, when logging is on.
void UI_LogOnly(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// Says that a game could not be saved in file, and why (the file keeps
// what it held): "Game not saved in FILE: WHY", "# " in front under xboard.
void ReportGameNotSaved(const char* file, const char* why);

// Input and commands (commands.cpp).
extern char epd_string[256];
extern char epd_id[260];   // CL_EPD_VALUE_SIZE: CL_ParseOperation writes up to that
extern char epd_bm[260];
extern char epd_am[260];
extern char pgnfile[PATH_CHARS];
extern int64_t t0;  // search clock start, milliseconds

void UI_Notify(int code);
// Runs one command line (no "@" splitting, no length test).
void RunCommandLine(const char* line);
// Sets the game position from epd_string and reads its "id", "bm" and "am"
// operations into epd_id, epd_bm and epd_am.
void SetEpdPosition();
// Restarts the search clock.
void RestartSearchClock();
// Hands a pending front-end request over (request table).
void TakeRequest();
// Answers the pings held while the engine owed a GUI its move.
void AnswerHeldPings();

// Game flow (gameflow.cpp).
extern int boardstatus;
extern int best_score;
extern int resign_count;
extern int position_count;
extern int epd_cnt;
extern double solution_time;
// Clocks reported by a GUI ("time", "otim") since the last search started, in
// seconds; negative when none came. They belong to the engine and to its
// opponent, whichever colours they play, and are put on the clocks when the
// next search starts.
extern double engine_clock_report;
extern double opponent_clock_report;
extern double st_limit;        // xboard "st": hard limit per move in seconds, 0 none
// The last think request was posted as an analysis (its finish call never
// plays a move on the game record).
extern bool think_is_analysis;

void UI_HitClock(int side);
void UI_NewPosition(int announce);
void UI_MakeMove(unsigned move);
// Opens the book named in the parameter block; a file that is there but
// unusable is reported (the engine then plays without a book).
void OpenBook();
// Says that the game record has no room for another move (and resigns to a
// GUI): refused is the move text as received, null for the engine's own move.
void GameRecordFull(const char* refused);
void UI_FinishSearch(int reason);
// A search request for a position that cannot be searched (the game is
// over there): an EPD suite counts the record as not solved and goes on, a
// game analysis goes on with the game's next move or ends, so that neither
// waits for a search that never comes; a GUI's game search gets the result
// line of the protocol.
void PassFinishedPosition();
// Shows an error that the engine left for a request (a position it refused)
// and clears it; the initialisation failure is left for the end.
void ReportEngineError();
// EPD solution tracking at a thinking line or the final line.
void TrackEpdSolution();

// Output (output.cpp).
void UI_DrawBoard();
void UI_ShowSearchInfo(int code);
