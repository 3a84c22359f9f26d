#include "gui/core/setup.h"

#include <cstring>
#include <string>

#include "engine/position.h"
#include "gui/core/board.h"
#include "gui/core/client.h"
#include "gui/core/commands.h"
#include "gui/core/guistate.h"
#include "gui/core/keys.h"
#include "gui/core/notify.h"
#include "gui/core/seams.h"
#include "gui/core/view.h"
#include "text/textutil.h"

std::string UI_SetupFen(const char board[64], int side) {
  return BoardPlacement(board) + (side == 'b' ? " b " : " w ") + HomeCastling(board) + " -";
}

static void SwapMenus(int mode) {
  setup = mode;
  gui_view.menu_changed();
}

void UI_EnterSetup() {
  if (setup) return;
  UI_ClearKeys();
  // A replay stops, and the engine with it; the shell's abort ends any
  // analysis too.
  UI_StopReplay();
  UI_Send("abort_search");
  UI_AnalysesEnded();
  computer = HUMAN_PLAYS_BOTH;
  // No side is the engine's now: a clock held for it runs again.
  UI_HoldClocks();
  SwapMenus(1);
}

void UI_CancelSetup() {
  if (!setup) return;
  UI_ClearKeys();
  SwapMenus(0);
  UI_Send("get_position");
}

void UI_LeaveSetup(int side) {
  if (!setup) return;
  side_to_move = side;
  const std::string fen = UI_SetupFen(ui_board, side);
  if (const char* reason = CheckPositionText(fen.c_str())) {
    std::string box = std::string("This position cannot be played: ") + reason + ".";
    gui_view.message_box(box.c_str(), "Velmor", BOX_EXCLAMATION);
    return;
  }
  // The main menu comes back first, so that the shell's answer to the new
  // position is taken as usual. The tags follow the position, which starts
  // the shell's game record (and its tags) afresh.
  UI_ClearKeys();
  SwapMenus(0);
  if (!UI_SendForPlayer("set_position " + fen)) {
    // The board shows the shell's position again.
    UI_Send("get_position");
    return;
  }
  UI_Set_PGN_Header(1);
  UI_GameReplaced();
}

void UI_ClearBoard() {
  if (!setup) return;
  std::memset(ui_board, ' ', sizeof ui_board);
  UI_BoardRedraw();
}

void UI_SetupColour(int colour) {
  if (!setup) return;
  setup = colour == 2 ? 2 : 1;
  side_to_move = setup == 2 ? 'b' : 'w';
}
