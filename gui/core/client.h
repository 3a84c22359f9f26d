// The GUI's side of the shell: start-up and the end of the engine run, the
// client hooks (UI_Notify is in notify.h), and the small rules that several
// parts of the GUI share.
#pragma once
#include <string>

#include "gui/core/seams.h"
#include "shell/shell.h"

// Start of the program: sets the program folder (with its trailing '/'),
// the start values of the GUI state, keeps the command-line arguments
// (argv[1] on) for UI_Init, opens the trace named by VELMOR_TRACE and reads
// the settings file.
void UI_StartUp(const std::string& folder, int argc, const char* const* argv);
// Tells the player, once the main window shows, of a settings file found at
// start-up that Velmor leaves as it is: one that cannot be read (the
// defaults are used) or another program's. True when there was one.
bool UI_ReportSettingsFile();

// The engine run: checks the program folder (at most SHELL_PATH_MAX
// characters, and the book in it within SHELL_BOOK_NAME_MAX), then runs the
// shell (the run seam) until the engine quits. An error that ended the run
// is shown in a message box. When the run ended normally, or the player
// closed the program, and the settings are not written yet, writes them
// (UI_SaveSettings). Returns false when the run failed.
bool UI_RunEngine();

// The user closes the program: sends "exit" and writes the settings file
// (once; a write that failed is tried again when the run has ended). Only
// while the engine run lasts.
void UI_Close();

// Writes the settings file at the end of the program. True when that is
// done: the settings are written, or the file is left as it is (another
// program's, or one that cannot be read), which the player hears of once,
// at start-up or else now. False when the file could not be written; with
// tell, the player is then told which file and why.
bool UI_SaveSettings(bool tell);

// The client hooks.
void UI_Init();
void UI_Yield();
void UI_Pump();
// The hook table for ShellSetClient.
ShellClient UI_ShellClient();

// A file name as one argument of a shell command: in double quotes, so that
// blanks in it survive the shell's splitting.
std::string UI_Quoted(const std::string& name);

// Sends the time control of tc ("set_level ...") and its operator time.
void UI_SendTimeControl();

// Starts the engine's search when it is due: the engine's own move, or the
// endless analysis for a human who plays both sides with show_search on.
// Does nothing while an analysis of the game or of a file runs, nor while a
// replay, setup mode or the loading of a game is under way.
void UI_StartSearchIfDue();

// Asks the engine for its move in the position on the board (a game search
// of the side to move): its clock runs from here (UI_HoldClocks).
void UI_AskEngineToMove();

// The clocks the GUI holds (clock_hold). The shell runs the clock of the
// side to move and charges it to that side's next move; the GUI holds it
// with "pause_clock" while the engine plays the side to move and has not
// been asked to move (after a take-back, a jump, or a replay, and in
// Velmor Plays Both once self-play has stopped), and once it adjudicated
// the game. UI_HoldClocksForNewPosition: a new position was announced; the
// clocks are held while the GUI takes it in, and the engine has not been
// asked to move in it. UI_HoldClocks: sends "pause_clock" when the hold
// changes; called once the position is taken in, and when the players
// change or the engine is asked to move.
void UI_HoldClocksForNewPosition();
void UI_HoldClocks();

// Sends a command that brings in a new game or position (UI_SendForPlayer)
// with the human playing both sides, so that the engine does not start to
// play it for its old side. A command the shell refuses changes nothing:
// the players are given back, with the hold of the clocks for them; false
// then.
bool UI_SendForHumanPlayers(const std::string& line, const GuiExplainFn& explain = nullptr);

// Sends the GUI's PGN tags to the shell; reset 1 sets them first to those
// of a new game between the players of computer. Refreshes the game pane.
void UI_Set_PGN_Header(int reset);

// Called just before a move made on the board is sent: stores a comment
// being typed for the position that is about to change.
void UI_DoOnBoardMakeMove();
