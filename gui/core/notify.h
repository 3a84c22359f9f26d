// The reply handler: every line of the shell becomes GUI state and window
// updates; also the search pane, the search log and the opening names.
#pragma once
#include <string>

// The client hook: one reply line of the shell.
void UI_Notify(const char* line);

// The search pane takes one "report" reply (the text behind its keyword).
void UI_SearchReport(const std::string& text);
// The status bar's iteration part: the iteration, the move being searched
// (or the marker of a fail low, 254, or high, 255) and the moves to search.
std::string UI_StatusIterationText(int it, int mvn, int mvc);
// The widest text of each search part of the status bar (STATUS_ITERATION
// to STATUS_NODES), which the part's width is measured on: blanks written
// as "_", which is wider.
std::string UI_StatusSample(int part);
// Copies the variation shown in the search pane into the annotation and
// stores it as the comment of the position.
void UI_RecordPV();
// Forgets the previous report (the start of a run).
void UI_ResetSearchPane();
// The game was replaced (a new game, a game loaded): the search pane's score
// and variation and the status bar's search parts, which belong to the old
// one, go, and the pane shows no report until the shell starts its next
// search (the final report of a search stopped by the change comes after
// it). Every new position the shell announces does the same: what the pane
// and the status bar show belongs to the position on the board, or is empty.
void UI_ClearSearchPane();

// Appends a line to the search log "log" while log_search is on; the exact
// text "position" writes a diagram of ui_board instead. The first write of a
// run creates the file anew. Each text goes in whole or not at all: once
// one could not be written (a full disk, the file-size limit), the log
// takes nothing more in this run, and the player is told once, through
// UI_TellWhenIdle.
void UI_Log(const std::string& text);

// Tells the player of something that went wrong away from the player's own
// commands: a write made inside a search (the search log), or an error the
// shell gave in answer to no command (the learn file, the quick-save game;
// the reply handler hands every such "error" line here). Each text is told
// once, in a message box that opens from the deferred calls when the engine
// is idle (a box opened inside a search would hold the engine and its
// clock); the texts that wait together share one box.
void UI_TellWhenIdle(const std::string& text);
// Tells the player now what still waits to be told (the end of the engine
// run, which a search, or the end itself, may have kept from being told).
void UI_TellUntold();

// Looks the board of epdstr up in prog_path + "openings.epd" and shows the
// opening's name; with no match nothing changes.
void UI_LookupOpening();
// Forgets the opening name shown.
void UI_ClearOpening();
// The game on the board was replaced by another (a new game; a game loaded
// or pasted; a position set up, pasted or loaded): what the GUI showed of
// the old one goes. The search pane is cleared (UI_ClearSearchPane), and
// the opening name is looked up afresh for the position now on the board.
void UI_GameReplaced();

// Forgets the search log's and the opening list's state of the last run.
void UI_ResetNotify();
