#include "gui/core/commands.h"

#include "gui/core/guistate.h"
#include "gui/core/menuids.h"

// The command handlers are not written yet: every command does nothing.
void UI_Command(int, int) {}

// The commands that would change the game, greyed while an analysis runs.
static bool ChangesTheGame(int id) {
  switch (id) {
    case IDM_LOAD_GAME: case IDM_SAVE_GAME: case IDM_LOAD_POSITION: case IDM_SAVE_POSITION:
    case IDM_LOAD_PREVIOUS: case IDM_LOAD_NEXT: case IDM_PASTE_GAME:
    case IDM_REWIND: case IDM_UNDO: case IDM_FORWARD: case IDM_FAST_FORWARD: case IDM_ANIMATE:
    case IDM_PLAYS_WHITE: case IDM_PLAYS_BLACK: case IDM_PLAYS_BOTH: case IDM_GET_HINT:
      return true;
    default:
      return false;
  }
}

static bool InSetupMenu(int id) {
  return id == IDM_CLEAR_BOARD || id == IDM_ADD_WHITE || id == IDM_ADD_BLACK ||
         id == IDM_EXIT_SETUP_WHITE || id == IDM_EXIT_SETUP_BLACK;
}

bool UI_CommandEnabled(int id) {
  // In setup mode the setup menu takes the place of the main menu.
  if (setup) return InSetupMenu(id);
  if (InSetupMenu(id)) return false;
  if ((analyze_game || analyze_pgn || analyze_epd) && ChangesTheGame(id)) return false;
  if (id == IDM_ENGINE_PARAMETERS && searching != 0) return false;
  return true;
}
