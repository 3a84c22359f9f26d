// "go" and "ponderhit": keeps the engine's game in step with the GUI's and
// turns the UCI clocks into xboard time controls.
#pragma once
#include <cstdint>
#include <mutex>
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
// The engine has analysed since it last played: after "exit" it may stay in
// force mode, so the next game search must start it with "go" itself.
extern bool g_analysed_since_play;

// The node limit of the search that an engine without one of its own runs; -1 none.
extern int64_t g_node_limit;

void ResetGoState();
// Ends the move-time timer's thread (shut-down).
void StopGoTimers();
// Both run on the GUI-input thread with the state lock held in lk; their
// waits release it.
void HandleGo(std::unique_lock<std::mutex> &lk, const std::string &line, bool from_ponderhit);
void HandlePonderHit(std::unique_lock<std::mutex> &lk);
// Runs the GUI's last "go" once more, the engine set up afresh (its clock
// less the time spent); false when that has already been done for it.
bool RetryGo(std::unique_lock<std::mutex> &lk);
void SendLevel(int moves, int seconds, int increment);
// Sends a level of whole minutes and keeps it as the last level sent.
void SendKeptLevel(int moves, int minutes, int increment);
void SendDepth(int depth);
void SendMoveTime(int ms);

}  // namespace tolvex
