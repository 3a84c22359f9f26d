// The core's other seams: the way commands reach the shell, the engine run,
// the deferred-call queue, and the trace file.
#pragma once
#include <functional>
#include <string>
#include <vector>

// ---- Commands to the shell ----

// Hands one command line to the shell (ShellProcessCommand in the program, a
// scripted shell in tests). Replies come back through UI_Notify, queries
// before the call returns. Returns false when the shell refused the command
// or it failed (as ShellProcessCommand does).
using GuiSendFn = bool (*)(const char* line);
void UI_SetSend(GuiSendFn fn);

// Sends one command line: writes it to the trace, then to the shell.
// Returns false when the shell refused the command or it failed.
bool UI_Send(const std::string& line);
// Sends a command that the player started from a menu or a dialog (a file
// command): the shell's error lines that answer it, and its notices about
// it (UI_ShellMessage), are shown to the player in one message box, from the next yield (once a dialog that sent the
// command has closed). The errors of the GUI's own commands, those nested
// inside it included, stay in the trace.
// Returns false when the shell refused or failed the command.
// A command the player did not word (one on a work file of the GUI's own)
// passes explain: each error line and notice is shown as explain makes it,
// in the player's terms.
using GuiExplainFn = std::function<std::string(const std::string& error)>;
bool UI_SendForPlayer(const std::string& line, const GuiExplainFn& explain = nullptr);
// The reply handler's part: the text of an "error" line of the shell.
void UI_ShellError(const std::string& text);
// The text of a "message" line of the shell. One about the player's
// command being carried out ("load_game: game 1 of g.pgn stops at a move
// that is not legal: ...") is shown with its errors; the game library's
// own text (the progress of a book build) is not.
void UI_ShellMessage(const std::string& text);
// Most lines one message box of errors shows; the rest are counted.
constexpr size_t BOX_LINES_SHOWN = 8;
// The text of a message box that tells several errors, one a line: the
// first BOX_LINES_SHOWN lines, then "(and N more)" for the lines beyond
// them and the `more` that were not kept.
std::string UI_BoxLines(const std::vector<std::string>& lines, size_t more = 0);
// The same with a printf format.
void UI_SendF(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// True while the reply being handled answers the GUI's own "get_position"
// (as opposed to a position change announced by the shell).
bool UI_AskedForPosition();

// The command line being carried out (the innermost, when commands nest),
// or "" between commands. A reply handler reads what it answers here.
const std::string& UI_CommandInProgress();

// ---- The engine run ----

// Runs the whole engine run (ShellMain with the program folder). Returns
// false when the run could not start or ended in an error, with the reason
// in *error.
using GuiRunFn = bool (*)(const char* dir, std::string* error);
void UI_SetRun(GuiRunFn fn);
GuiRunFn UI_GetRun();

// ---- Deferred calls ----

// What the GUI "posts" instead of doing at once: the call runs from the next
// UI_Yield, in the order posted. Returns false, and the call is dropped,
// when the queue is full.
using GuiDeferredFn = void (*)(int a, int b);
[[nodiscard]] bool UI_Post(GuiDeferredFn fn, int a, int b);
// Posts a call that must not be lost (a command the player chose): when the
// queue is full it runs at once instead, as a menu item's command does. Only
// for calls that may run inside their caller.
void UI_PostOrRun(GuiDeferredFn fn, int a, int b);
// Runs the waiting calls, and those they post, until none is left; returns
// how many ran.
int UI_RunDeferred();
// Number of calls waiting, and the one at index i (for tests).
int UI_DeferredCount();
bool UI_DeferredAt(int i, GuiDeferredFn* fn, int* a, int* b);
// Drops every waiting call.
void UI_ClearDeferred();

// ---- Trace file ----

// Opens the trace (appending), or closes it with nullptr or "". The program
// opens the file named by the environment variable VELMOR_TRACE.
void UI_OpenTrace(const char* path);
// Appends one line with its direction mark: '>' sent, '<' received.
void UI_Trace(char mark, const std::string& line);
