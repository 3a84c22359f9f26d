// Position set-up and move counting for the developer tools, the tests and
// the benchmarks: the engine board from FEN text (refusing what it cannot
// hold) and perft.
#pragma once
#include <cstdint>
#include <string>

// Builds the engine's tables (once) and sets the engine board to the
// position of fen (at least four fields) or "startpos". Returns true, or
// false with the reason in err and the board left as it was.
bool LoadPosition(const std::string& fen, std::string& err);

// Side to move of the loaded position.
int SideToMove();

// Leaf count of the legal-move tree of the given depth (>= 1) below the
// current position, all promotion forms at every ply; every leaf move is
// made and taken back.
uint64_t Perft(int side, int ply, int depth);
