// Checks of a position before it goes to the shell (the game library sets
// up any board it is given).
#pragma once
#include <string>

// A FEN or EPD text is playable: a board field of 8 ranks of 8 squares, the
// side to move, then (when present) a castling field ("-" or letters of
// "KQkq") and an en-passant field ("-" or a square on rank 3 or 6); one king
// each, no pawn on the first or last rank, at most 16 men and 8 pawns a
// side, and the side not to move not in check. What follows the fields is
// not looked at. Otherwise false with the reason.
bool UI_CheckFen(const std::string& fen, std::string* reason);

// Each blank-separated word of moves names one legal move of the position
// (an EPD or FEN text), in any form the shell takes a typed move in (SAN
// such as "Nf3" or "exd5", or coordinates such as "g1f3"). False, with the
// first word that names none in *bad, otherwise and when there is no game
// record to check with (no engine run). The check sets the position up on
// the game record, which is put back as it was.
bool UI_CheckMovesOfPosition(const std::string& position, const std::string& moves, std::string* bad);
