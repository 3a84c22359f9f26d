// Setup mode: the position editor. While setup is 1 (white men) or 2 (black
// men) the board is ui_board alone: keys and the mouse edit it, the shell's
// position replies leave it alone, and nothing reaches the shell until the
// position is left with a side to move.
#pragma once
#include <string>

// Enters setup mode: stops the engine, the human plays both sides, the
// setup menu takes the main menu's place.
void UI_EnterSetup();
// Leaves setup mode without setting up the board: the main menu comes
// back and the board shows the shell's position again.
void UI_CancelSetup();
// Leaves setup mode with side ('w' or 'b') to move: the board becomes the
// shell's position when it is one a game can be played from; otherwise a
// message says why, and setup mode goes on.
void UI_LeaveSetup(int side);
// Every square of the board empty.
void UI_ClearBoard();
// The men placed from now on: 1 white, 2 black.
void UI_SetupColour(int colour);

// The FEN text of a board (a1 = 0 .. h8 = 63) with side to move: the board
// field, the side, the castling rights the kings and rooks on their home
// squares allow, and "-" for the en-passant square.
std::string UI_SetupFen(const char board[64], int side);
