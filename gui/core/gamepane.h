// What the user does in the game pane, the annotation pane, the book list
// and the evaluation window (their refresh is in refresh.h).
#pragma once
#include <string>

#include "gui/core/guistate.h"

// Lines of the game pane before the first move: the seven tags.
constexpr int GAME_TAG_LINES = 7;

// The game pane's buttons and the commands they run.
enum {
  IDC_GAME_REWIND = 1023,        // "<<"
  IDC_GAME_BACK = 1092,          // "<"
  IDC_GAME_FORWARD = 1033,       // ">"
  IDC_GAME_FAST_FORWARD = 1034,  // ">>"
};

// A double click on line `line` (from 0) of the game pane: a move line sets
// up the position before that move; a tag line does nothing.
void UI_GameListPick(int line);
// A button of the game pane: runs its command (from the next yield) when the
// menu would offer that command.
void UI_GameButton(int control);

// A double click on a line of the book list: plays the book move, the text
// before its "(weight)".
void UI_BookMovePick(const std::string& line);

// The evaluation window's fields, in the order of the "info" reply (the
// order of info[]): the control of each. The window shows them in rows of
// White's and Black's value (1071 and 1072 the first), the total last.
extern const int EVAL_FIELD_CONTROLS[INFO_FIELDS];
constexpr int EVAL_ROWS = 8;
extern const char* const EVAL_ROW_LABELS[EVAL_ROWS];
