// The menu commands.
#pragma once
#include <string>

// Runs the menu command id; lparam is CMD_FROM_PROGRAM when the program
// itself runs it (the start-up), 0 from the menu.
void UI_Command(int id, int lparam);

// The evaluation window closed by its own means (its OK, its close box): as
// when the View menu hides it, its menu item is unchecked and the shell
// stops sending the evaluation lines, so that the next pick of the item
// opens it again.
void UI_EvalWindowClosed();

// True when the menu offers the command now (it is not greyed). Keys and
// buttons that run a menu command pass the same test.
bool UI_CommandEnabled(int id);

// True when the user may change the game by a move of his own (typed,
// dragged or picked from a list): not while a position is being set up,
// nor while an analysis of the game or of a file runs (any change of the
// game ends the analysis in the shell).
bool UI_MayChangeGame();

// The analyses of the game, of a PGN file and of an EPD file end: their
// flags are cleared and the menu offers the game's commands again. Called
// where the GUI ends them; an analysis that ends by itself is seen only
// through the shell's word for it (UI_BatchEnded).
//
// While such an analysis runs, the status bar's job part says which one
// runs and into which file; when it ends, there (and in the search log)
// where its work went.
void UI_AnalysesEnded();
// The reply handler's part: the shell's "batch_end <job>" line, for a job
// that ended by itself or by a command (which may be the one that starts
// another job).
void UI_BatchEnded(const std::string& job);
// The reply handler's part: an "error" line of the shell, which may say
// what went wrong in a running analysis.
void UI_JobError(const std::string& error);
// The reply handler's part: something else has begun, a new position or a
// search. What the status bar's job part says of a job that has ended
// (where its work went, and its error) gives way; a running job stays
// named there.
void UI_EndedJobGivesWay();
// Forgets the jobs of the last run: none runs, none is told of.
void UI_ResetJobs();

// Stops a replay that runs: the shell would go on replaying whatever game
// comes next.
void UI_StopReplay();
// Called for each new position while a replay runs: after the game's last
// stored move the replay has ended by itself.
void UI_ReplayPosition();

// Most moves Play Next Best Move excludes at one ply (the shell keeps that
// many).
constexpr int IGNORE_MOVES_COUNT_MAX = 20;
