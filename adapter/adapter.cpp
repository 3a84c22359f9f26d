#include "adapter/adapter.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "adapter/config.h"
#include "adapter/engineproc.h"
#include "adapter/gotrans.h"
#include "adapter/log.h"
#include "adapter/state.h"
#include "adapter/text.h"
#include "adapter/uci.h"
#include "adapter/xboard.h"
#include "platform/priority.h"
#include "platform/process.h"
#include "platform/signals.h"
#include "platform/thread.h"

namespace tolvex {

// The version line of the log.
static const char *const kVersion = "Tolvex 1.0";
// The main loop mirrors priorities when nothing happened for this long.
static constexpr int kMirrorPeriodMs = 5000;

// The quit signals (Ctrl-C, a kill, a closed terminal) end the adapter as
// "quit" does: the engine is told to quit, and the main loop ends once it
// has. A thread of its own waits for them, so that no wait of the others
// (a reader's, the main loop's) holds them back.
class QuitSignalWatch {
 public:
  QuitSignalWatch() {
    if (pipe2(stop_, O_CLOEXEC | O_NONBLOCK) != 0) stop_[0] = stop_[1] = -1;
  }
  ~QuitSignalWatch() {
    Stop();
    for (int fd : stop_)
      if (fd >= 0) close(fd);
  }
  void Start() {
    if (stop_[0] < 0 || plat::QuitSignalFd() < 0) return;
    thread_.Start([this] { Run(); });
  }
  void Stop() {
    if (!thread_.Attached()) return;
    const char byte = 1;
    if (write(stop_[1], &byte, 1) < 0) {
    }
    thread_.Join(-1);
  }

 private:
  void Run() {
    for (;;) {
      pollfd p[2] = {{plat::QuitSignalFd(), POLLIN, 0}, {stop_[0], POLLIN, 0}};
      if (poll(p, 2, -1) < 0 && errno != EINTR) return;
      if (p[1].revents) return;
      if (p[0].revents && plat::QuitSignalled()) break;
    }
    // Noted before the lock: a thread that holds it may wait on a write
    // that the quit ends.
    NoteQuit();
    StateGuard lk(g_state_lock);
    LogLine("Quit signal: quitting.", "--");
    // Once the engine has ended, and the start is over, the main loop is
    // on its way out already.
    if (EngineRuns() || StartEventHeld()) QuitEngine(lk);
  }
  int stop_[2];
  plat::Thread thread_;
};

static QuitSignalWatch quit_signal_watch;

// How long an engine whose output ended gets to end before it is said how.
static constexpr int kEngineEndWaitMs = 1000;

// An engine that ended without being told to quit (a crash, a kill) leaves
// the GUI's search without an answer: the GUI is told how it ended before
// the adapter ends. True then; false when a quit ended it.
static bool TellEngineEnded() {
  std::string how;
  {
    StateGuard lk(g_state_lock);
    if (g_quitting || QuitNoted()) return false;
    how = g_server.HowEnded(kEngineEndWaitMs);
  }
  SendToGui("info string " + how);
  return true;
}

int TolvexMain(int argc, char **argv) {
  // The quit signals are taken note of (the watch below acts on them); a GUI
  // or engine that went away, and a log write beyond the file-size limit,
  // make the write fail instead of ending the adapter.
  plat::InstallQuitSignals();

  // 1.-4. Log buffering, the log clock and the version line.
  LogStart();
  LogLine(kVersion, "** Adapter:");

  // 5. The engine gets the priorities the GUI gave the adapter; the adapter
  // itself runs at normal priority.
  g_remembered_class = plat::GetOwnPriorityClass();
  g_opt.priority = plat::GetOwnThreadPriority();
  if (g_remembered_class != plat::NORMAL_PRIORITY_CLASS) plat::SetOwnPriorityClass(plat::NORMAL_PRIORITY_CLASS);
  if (g_opt.priority != 0) plat::SetThreadPriorityOf(static_cast<int>(gettid()), 0);

  // 8. comes first: a ShowThinkingMove line of the configuration starts the
  // ticker, which must not find its callback still being set.
  g_ticker.SetCallback(ThinkingMoveTick);

  // 6. The configuration file named by the arguments.
  std::string name;
  for (int i = 1; i < argc; i++) name += std::string(" ") + argv[i];
  {
    StateGuard lk(g_state_lock);
    ReadConfigFile(Trim(name), argc > 0 && argv[0] ? argv[0] : "");
  }

  // 7., 9., 10. The start event, the GUI reader and the wait slots. The
  // quit signal watch starts first, so that the adapter's own threads are
  // all running before the first GUI line is handled.
  CreateStartEvent();
  quit_signal_watch.Start();
  g_gui_reader.Setup(0, HandleGuiLine, 0, LookAtGuiLine);
  g_gui_reader.Start(plat::THREAD_PRIORITY_NORMAL);
  SetWaitSlot1(&g_gui_reader.Done());

  std::string message;
  // Ending because the engine could not be started, because it ended by
  // itself, or because the wait failed, is a failure: the exit status says
  // so (1), every other end is 0.
  int status = 0;
  for (bool waiting = true; waiting;) {
    switch (WaitSlots(kMirrorPeriodMs)) {
      case WAIT_TIMEOUT:
        MirrorPriority();
        break;
      case WAIT_START:
        if (g_engine_reader.Running()) {
          CloseStartEvent(&g_engine_reader.Done());
        } else {
          CloseStartEvent(nullptr);
          // No engine could be started, a quit came first, or the engine
          // ended in its start-up.
          if (g_engine_start_failed || TellEngineEnded()) status = 1;
          waiting = false;
        }
        break;
      case WAIT_SLOT0:
        message = "Server closed connection. Code: " + std::to_string(g_engine_reader.ExitCode());
        if (TellEngineEnded()) status = 1;
        waiting = false;
        break;
      case WAIT_SLOT1:
        message = "Client closed connection. Code: " + std::to_string(g_gui_reader.ExitCode());
        waiting = false;
        break;
      case WAIT_FAILED:
        message = "Waitloop failed.";
        status = 1;
        waiting = false;
        break;
    }
  }

  // Shut-down.
  LogLine(message, "--");
  quit_signal_watch.Stop();
  g_gui_reader.Stop();
  if (StartEventHeld()) {
    CloseStartEvent(nullptr);
  } else if (EngineRuns()) {
    StateGuard lk(g_state_lock);
    QuitEngine(lk);
  }
  g_engine_reader.Stop();
  g_server.CloseOutput();
  g_ticker.Stop();
  StopGoTimers();
  g_spin.StopAll();
  // An engine that did not end when told is given its last chance here.
  if (EngineRuns()) g_server.Terminate(false);
  LogClose();
  return status;
}

}  // namespace tolvex
