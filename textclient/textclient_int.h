// Internals of the text client shared by its start-up, input and output
// files; not for other modules.
#pragma once
#include <cstdint>
#include <string>

#include "text/textutil.h"

namespace textclient {

// The numbers of switches, settings and commands are taken whole within
// their range (text/textutil.h), never from their leading digits.
// A whole number for the shell as the user typed it (a command word, a
// switch), taken whole (text/textutil.h) within an int: false, with "what:
// the value must be <int range>, not text", for any other word. Read from
// its leading digits it would reach the shell as another number (garbage
// as 0), and a refusal of the shell would quote that number, not the one
// typed.
bool ReadFittingInt(const char* what, const char* text, int* value);
// The noise ("noise", "-noise"): whole seconds of search, 0 to
// COMMAND_SECONDS_MAX, before thinking lines are shown. False, with the
// refusal and its range, for any other word; the noise then stays.
bool ReadNoise(const char* what, const char* text);

// A file name for a shell command line: double-quoted when it holds a blank
// or a tab.
std::string QuoteName(const char* name);
// Why a file name cannot go to the shell (it holds a double quote, which no
// quoting can carry), or null when it can.
const char* BadFileName(const char* name);
// The xboard set-up of the switch "-x" and the command "xboard".
void XboardSetUp();

// Takes the lines a GUI sends first ("xboard", "protover", "accepted",
// "rejected"), which need nothing of the engine, while the engine still
// builds its tables: "protover" is answered "feature done=0" (the GUI
// waits), the feature line follows at the first poll. The first other line
// is held for the first poll.
void TakeEarlyInput();

// "idle" replies counted by the output side (a search ended or none ran).
extern int idle_replies;
// Sends a command line as Send does: false when the shell refused it or it
// failed (the shell's "error" line has said why).
bool SendAccepted(const char* line);

// Thinking lines are shown ("post", the start value) or not ("nopost").
extern int post;

// Shell requests that input and output share.
void SetAnalysisMode(int mode);  // ANALYSIS_PLAY or ANALYSIS_TIMED (shell.h)
void BeginSearch();
void DiscardSearch();

// What the client knows about the engine from the shell's replies: a search
// asked for with "begin_search" and not yet started, or one running.
extern int search_pending;
extern int search_running;
// A game search (not an analysis) is running: its start time in ms.
extern int game_search;
extern int64_t search_start_ms;
// When the client last asked for a search ("begin_search"), in ms.
extern int64_t search_request_ms;
// Replies seen since the running search started with a variation in them.
extern int search_reports;
// Inside a discard: the replies of the re-announced position neither start a
// search nor claim a result.
extern int quiet;
// A batch job (suite, game analysis, autoplay, self-play) was started by the
// client and may still run: until the shell's "batch_end" says it ended.
extern int batch_job;
// While the command that starts a suite or an autoplay run is being sent:
// the count of "idle" replies before it, else -1. The shell ends the job
// under way first, and says so before the "idle" of that ending: a
// "batch_end" until then is the old job's, not the new one's.
extern int job_start_idles;

// The game record is full (xboard mode): no further move can be played, and
// the engine resigns to the GUI instead of leaving it waiting for a move.
bool RecordFull();
// The game record holds no further move (either mode).
bool RecordAtEnd();
void ResignFullRecord();

// The result of the game position when it is over ("1-0 {White mates}" to
// a GUI, "checkmate" at the console), else empty.
extern char game_result[32];

// The analysis mode last sent to the shell (ANALYSIS_* of shell.h).
extern int analysis_mode_sent;
// The client's own limits of a game search: the depth of an xboard "sd"
// (0 none), the time of "st" and the clock the GUI last reported (ms, 0 none).
extern int sd_limit;
extern int64_t st_limit_ms;
extern int64_t clock_limit_ms;
// The client has stopped the running search itself.
extern int stop_sent;
// The last move text sent, for the GUI's "Illegal move" answer.
extern char last_move[256];

}  // namespace textclient
