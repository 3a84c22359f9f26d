// The GUI side: every UCI line from the GUI, and every line to it.
#pragma once
#include <string>

#include "adapter/chessboard.h"
#include "platform/sync.h"

namespace tolvex {

// The start position and moves of the last "position" command.
extern GameRecord g_gui_game;
// Whether White is to move after the GUI's game.
bool GuiWhiteToMove();
// The GUI-send lock: every write to the GUI.
extern plat::Lock g_gui_send_lock;
// Where lines to the GUI go (standard output; tests may change it).
extern int g_gui_fd;

bool HandleGuiLine(const std::string &line, int user_data);
void HandlePosition(const std::string &line);
void EmitBestMove();
void SendToGui(const std::string &line);

}  // namespace tolvex
