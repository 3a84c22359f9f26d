// Stand-ins for the engine side until the engine process is built: no
// engine ever runs, so "isready" fails and "go" has nobody to tell.
#include "adapter/config.h"
#include "adapter/engineproc.h"
#include "adapter/gotrans.h"
#include "adapter/log.h"
#include "adapter/state.h"
#include "adapter/xboard.h"

namespace tolvex {

int g_engine_state = STATE_IDLE;
bool g_searching = false;
ChessMove g_best_move;
ChessMove g_ponder_move;
std::atomic<int> g_poll_state{0};
TimerThread g_ticker;
GameRecord g_engine_game;
CountDown g_move_clock;
plat::Lock g_engine_send_lock;
std::atomic<int> g_remembered_class{32};
std::atomic<bool> g_priority_mirror{true};

bool EngineRuns() { return false; }
void SendToEngine(const std::string &) {}
bool StartEngine(std::unique_lock<std::mutex> &) {
  if (g_opt.program.empty() || g_opt.program == "<empty>") return false;
  LogLine("Error starting server program.", "S-");
  return false;
}
void QuitEngine(std::unique_lock<std::mutex> &) {
  g_poll_state = 0;
  if (!SignalStartEvent()) EmptyWaitSlot0();
}
void MirrorPriority() {}
void SetEngineCpuPower(double) {}
InputThread g_engine_reader;
SpinLoop g_spin;
void ApplySlowDown() {}
void SendHash() {}
void SendPost() {}
void SendHardness() {}
void SendPingForDiscard() {}
void ThinkingMoveTick() {}
void HandleGo(const std::string &, bool) {}
void HandlePonderHit() {}

}  // namespace tolvex
