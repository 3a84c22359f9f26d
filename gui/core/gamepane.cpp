#include "gui/core/gamepane.h"

#include <string>

#include "gui/core/commands.h"
#include "gui/core/guistate.h"
#include "gui/core/menuids.h"
#include "gui/core/refresh.h"
#include "gui/core/seams.h"

const int EVAL_FIELD_CONTROLS[INFO_FIELDS] = {1008, 1071, 1072, 1073, 1074, 1075, 1076, 1077,
                                              1078, 1079, 1080, 1081, 1082, 1083, 1084};
const char* const EVAL_ROW_LABELS[EVAL_ROWS] = {"Material:", "Pawns:", "Knights:", "Bishops:",
                                                "Rooks:",    "Queens:", "Kings:", "Total Eval:"};

void UI_GameListPick(int line) {
  if (line < GAME_TAG_LINES || setup) return;
  oktomove = 0;
  UI_SendF("set_ply %d", line - GAME_TAG_LINES);
}

static void RunCommand(int id, int lparam) {
  // The state may have changed since the button was pressed.
  if (UI_CommandEnabled(id)) UI_Command(id, lparam);
}

void UI_GameButton(int control) {
  int id;
  switch (control) {
    case IDC_GAME_REWIND: id = IDM_REWIND; break;
    case IDC_GAME_BACK: id = IDM_UNDO; break;
    case IDC_GAME_FORWARD: id = IDM_FORWARD; break;
    case IDC_GAME_FAST_FORWARD: id = IDM_FAST_FORWARD; break;
    default: return;
  }
  if (UI_CommandEnabled(id)) UI_PostOrRun(RunCommand, id, 0);
}

void UI_BookMovePick(const std::string& line) {
  // Not while a position is set up or an analysis runs (a move would end
  // the analysis in the shell).
  if (!UI_MayChangeGame()) return;
  std::string move = line.substr(0, line.find('('));
  size_t b = move.find_first_not_of(' ');
  if (b == std::string::npos) return;
  move = move.substr(b, move.find_last_not_of(' ') + 1 - b);
  UI_StoreComment();
  oktomove = 1;
  UI_Send("make_move " + move);
}
