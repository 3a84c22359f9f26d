// engtool's commands over the game library (engine/chesslib.h).
#pragma once

// Runs "san" or "moves" (argv[1]); returns the exit code, or -1 when argv[1]
// is not one of them.
int GameCommand(int argc, char** argv);
