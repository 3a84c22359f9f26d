// "go" and "ponderhit": keeps the engine's game in step with the GUI's and
// turns the UCI clocks into xboard time controls.
#pragma once
#include <string>

#include "adapter/chessboard.h"
#include "adapter/timers.h"

namespace tolvex {

// Clocks of the last "go" in ms: the side to move and the other; -1 unknown.
extern int g_own_time;
extern int g_opp_time;
extern int g_kept_movestogo;
// The last level sent: moves, minutes, increment in seconds.
extern int g_level_moves;
extern int g_level_minutes;
extern int g_level_inc;
extern CountDown g_move_clock;
extern CountDown g_opp_clock;
// The position and moves the engine has been told.
extern GameRecord g_engine_game;

void ResetGoState();
void HandleGo(const std::string &line, bool from_ponderhit);
void HandlePonderHit();
void SendLevel(int moves, int seconds, int increment);
void SendDepth(int depth);
void SendMoveTime(int ms);

}  // namespace tolvex
