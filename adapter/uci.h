// The GUI side: every UCI line from the GUI, and every line to it.
#pragma once
#include <string>

#include "adapter/chessboard.h"
#include "adapter/threads.h"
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
// The GUI-input reader: every UCI line is handled on its handing-on thread.
extern InputThread g_gui_reader;
// Its look-out: the GUI's "quit" is noted (NoteQuit) as soon as it has
// been read, while the lines before it may still wait (on the state lock,
// on a write) for what the quit is to end.
void LookAtGuiLine(const std::string &line);

bool HandleGuiLine(const std::string &line, int user_data);
void HandlePosition(const std::string &line);
void EmitBestMove();
// The GUI game played through: the first of its moves that is not a legal
// move in turn ("" when all are; a move the position command could not read
// counts, and so does one from an empty square or of the side not to move),
// whether the game goes on beyond the half-moves its record keeps, whether
// the position after all its moves has no legal move, and whether it has
// none because the side to move has no king (an empty board): that is no
// game that is over, but a position no game can be played from.
struct GuiGameCheck {
  std::string illegal;
  bool too_long = false;
  bool no_move = false;
  // What is wrong with the kings ("no white king", "two black kings and
  // no white king"): empty when each side has one.
  std::string kings;
};
GuiGameCheck CheckGuiGame();
// When the check found a move that is not legal in turn, a game longer
// than its record, or a side without exactly one king: says so, and answers
// UCI's null move (no search can be run on such a position, and an engine
// may even crash on it); true then.
bool AnswerGuiGameFault(const GuiGameCheck &check);
void SendToGui(const std::string &line);
// Sends "bestmove " and the move (with its ponder move, if any): the one
// way a best move reaches the GUI. The GUI's "go" has its answer then.
void SendBestMove(const std::string &move);

}  // namespace tolvex
