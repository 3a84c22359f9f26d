// Checks of a position before it goes to the shell (the game library sets
// up any board it is given).
#pragma once
#include <string>

// A board (a1 = 0 .. h8 = 63, ' ' empty, "PNBRQK" white, "pnbrqk" black)
// with the side to move ('w' or 'b') is playable: one king each, no pawn on
// the first or last rank, at most 16 men a side, and the side not to move
// not in check. Otherwise false with the reason.
bool UI_CheckBoard(const char board[64], int side, std::string* reason);

// The same for a FEN or EPD text: a board field of 8 ranks of 8 squares, the
// side to move, then (when present) a castling field ("-" or letters of
// "KQkq") and an en-passant field ("-" or a square on rank 3 or 6). What
// follows is not looked at.
bool UI_CheckFen(const std::string& fen, std::string* reason);
