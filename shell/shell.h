// The shell: a line protocol between one client and the engine loop.
//
// The client installs its hooks with ShellSetClient and then calls ShellMain
// once; from then on the engine loop owns the thread, and the shell reaches
// the client only through these hooks, all on that one thread. A client may
// call ShellProcessCommand from inside any of its hooks (nested calls): a
// query is answered through notify before ShellProcessCommand returns, a
// request for the engine is only queued and handed over at the next idle
// turn. The shell never writes to standard output itself.
#pragma once

// The commands, their options and the values of "analysis_mode".
#include "shell/commandwords.h"

// Besides the protocol's replies the shell sends two kinds of text lines:
//   "error <text>"    a command it refused (a line too long, calls nested too
//                     deep, a value that does not fit) or a problem the engine
//                     reported (a refused position, a learn file that could
//                     not be read or written); nothing else changed.
//   "message <text>"  a line of the game library's own output (progress of a
//                     book build, the "?" of an ambiguous move text), or a
//                     notice of the shell ("history size exceeded": the
//                     "history" line before it stops short of the game's end).
//   "batch_end <job>" a batch job ended, by itself or by a command of any
//                     client: job is "game" (game analysis), "pgn" (PGN
//                     analysis), "epd" (EPD suite; when the suite ran
//                     through its file, "exit" follows for a client that
//                     owns a console, and the shell stays idle for any
//                     other; after an "error" line that says which file
//                     could not be opened, read or written the shell stays
//                     idle for every client), "moves"
//                     (multi-move analysis), "autoplay" (the run; "exit"
//                     follows) or "self_play" (the game is over). Every
//                     command that ends a job announces it, before its own
//                     replies ("idle" and the rest): "begin_search",
//                     "end_search", "abort_search", "set_options
//                     analysis_mode", "init", "self_play" and every command
//                     that changes the game (they stop the search first).
// A client shows them or ignores them. replies.h takes every reply apart.
//
// File names. A file argument may be put in double quotes to hold blanks;
// the shell drops the quotes for every file command. A name that does not
// fit where the shell keeps it is refused with an "error" line, never cut.
// "load_game" of a file that cannot be opened, or that holds no game of the
// number asked for, is refused with one line "error load_game: <why>: game
// kept" and nothing else: the game, its comments, tags and clocks stay as
// they were, and a running search goes on. A game that stops at a move that
// is not legal (its first move too) is loaded up to that move, and a
// "message" line after its "ply" line says so.
// The file named by a "diagram" reply lies in the current folder under a
// name of its own and is there until the next "get_diagram" or the end of
// the run. "replace_game" writes the new file beside the old one and puts it
// in its place only when every write succeeded; otherwise the old file stays
// as it was and an "error" line says why.

// Longest command line the shell takes, without its terminating NUL. Longer
// lines are refused as a whole (never cut) with a diagnostic to the client.
constexpr int SHELL_LINE_MAX = 2047;

// The engine keeps the names of its learn file and of its opening book in
// fields of 120 characters with the terminating NUL.
// Longest program folder ShellMain takes: the folder and "ltable.epd" must
// fit the learn-file field.
constexpr int SHELL_PATH_MAX = 109;
// Longest opening-book name "load_book" takes.
constexpr int SHELL_BOOK_NAME_MAX = 119;

// What the shell believes the engine is doing (searchstatus).
enum {
  SEARCH_IDLE = 0,
  SEARCH_THINKING = 1,
  SEARCH_PONDERING = 2,
  SEARCH_ANALYZING = 3,
};

// The client hooks.
struct ShellClient {
  // Called exactly once, by the first idle turn of the run: the client sends
  // its start-up commands here.
  void (*init)();
  // Called whenever the shell is ready for input: the client looks for input
  // without blocking and hands every complete line to ShellProcessCommand.
  void (*yield)();
  // One reply line, without a line end ("solution" lines excepted). The text
  // is valid only during the call.
  void (*notify)(const char* line);
  // Optional: dispatches pending window or channel events. Called after
  // yield and by the shell's zero-length sleep; may be null.
  void (*pump)();
  // True when the client owns a console from which the engine's diagnostic
  // requests may read and on which they may print (move-count benchmark,
  // capture list). Those requests are refused for other clients. An EPD
  // suite that ran through its file ends the run of a console client only.
  bool owns_console;
  // Optional: the pause of an idle turn. Waits at most ms and returns as soon
  // as the client has input, so that a line is taken at once rather than
  // after the whole pause. Null: a plain sleep of ms.
  void (*wait)(int ms);
};

// Installs the client hooks; call before ShellMain.
void ShellSetClient(const ShellClient& client);

// Runs the shell from start to end; dir is the program folder with its
// trailing separator, or "" (at most SHELL_PATH_MAX characters). Returns
// true when the run ended normally; false when it could not start or the
// engine could not initialise (ShellFailure says why).
bool ShellMain(const char* dir);

// Why the last ShellMain returned false, as a text for the user; "" after
// a run that ended normally, before the first run, and when no reason is
// known. The text stays until the next ShellMain.
const char* ShellFailure();

// Interprets one command line. Only valid inside a client hook while
// ShellMain runs. Returns false when the shell refused the command or the
// command failed: an "error" line sent while it ran has said why (the
// errors of the commands that the client sends from its hooks meanwhile
// are theirs, each told by its own call). True otherwise: also for a line
// the shell ignores (an unknown keyword, a missing argument) and for a move
// it answers with "illegal_move" or "promote". False, and nothing done,
// outside a run.
bool ShellProcessCommand(const char* line);
