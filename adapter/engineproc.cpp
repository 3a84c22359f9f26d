#include "adapter/engineproc.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "adapter/config.h"
#include "adapter/log.h"
#include "adapter/state.h"
#include "adapter/text.h"
#include "adapter/xboard.h"
#include "platform/priority.h"

namespace tolvex {

ServerProcess g_server;
InputThread g_engine_reader;
SpinLoop g_spin;
plat::Lock g_engine_send_lock;
std::atomic<int> g_remembered_class{plat::NORMAL_PRIORITY_CLASS};
std::atomic<bool> g_priority_mirror{true};
bool g_quitting = false;
// The engine took no more while the adapter was quitting (said once in the
// log; under the engine-send lock).
static bool engine_loss_logged = false;

// How long the engine gets to end after "quit", and after a hard kill.
static constexpr int kQuitWaitMs = 5000;
static constexpr int kKillWaitMs = 2000;
// How long the engine gets to end after SIGTERM.
static constexpr int kTermWaitMs = 1000;
// How long "quit" waits for a thinking engine's move: 21 steps of 250 ms.
static constexpr int kQuitThinkWaitMs = 21 * 250;
// Most time a throttle thread gets to end.
static constexpr int kThrottleStopMs = 2000;

ServerProcess::ServerProcess()
    : priority_class_(plat::GetOwnPriorityClass()),
      thread_priority_(plat::GetOwnThreadPriority()),
      throttle_stop_(false, false) {}

ServerProcess::~ServerProcess() { SetCpuPower(100); }

void ServerProcess::ApplyPriority() {
  if (child_.Exists()) plat::SetProcessGroupPriority(child_.Pid(), priority_class_, thread_priority_);
}

int ServerProcess::Start(const std::string &command_line) {
  std::string error;
  std::vector<std::string> argv = SplitProgramLine(command_line);
  // Pipes on both sides; the engine's standard error joins its output.
  int pid = child_.Spawn(argv, FindProgramFolder(command_line), plat::CHILD_PIPES, &error);
  if (!pid) {
    LogLine(error, "S-");
    return 0;
  }
  ApplyPriority();
  return pid;
}

std::string ServerProcess::HowEnded(int wait_ms) {
  if (!child_.WaitExit(wait_ms)) return "The engine closed its output";
  const int status = child_.ExitStatus();
  std::string how = "The engine ended by itself: ";
  if (WIFSIGNALED(status)) {
    const int sig = WTERMSIG(status);
    const char *name = strsignal(sig);
    return how + "signal " + std::to_string(sig) + (name ? std::string(" (") + name + ")" : std::string());
  }
  return how + "exit code " + std::to_string(WEXITSTATUS(status));
}

bool ServerProcess::Write(const std::string &bytes) { return child_.Write(bytes.data(), bytes.size(), QuitNoteFd()); }

void ServerProcess::Suspend() {
  std::lock_guard<std::mutex> g(suspend_lock_);
  if (!suspended_ && child_.Suspend()) suspended_ = true;
}

void ServerProcess::Resume() {
  std::lock_guard<std::mutex> g(suspend_lock_);
  if (suspended_) child_.Resume();
  suspended_ = false;
}

void ServerProcess::CloseInput() {
  plat::LockGuard g(g_engine_send_lock);
  child_.CloseInput();
}

bool ServerProcess::Terminate(bool hard, bool told_to_quit) {
  Resume();
  SetCpuPower(100);
  if (child_.Exists() && !child_.WaitExit(told_to_quit ? kQuitWaitMs : 0)) {
    // An engine that ignored "quit" gets the end of its input and SIGTERM
    // to its process group, the polite end it can still catch; SIGKILL is
    // kept for TerminateHard.
    CloseInput();
    int pid = child_.Pid();
    if (pid > 0) kill(-pid, SIGTERM);
    child_.WaitExit(kTermWaitMs);
    if (child_.Exists() && hard) {
      child_.Kill();
      child_.WaitExit(kKillWaitMs);
    }
    if (child_.Exists()) {
      LogLine("Server did not end; left running.", "S-");
      child_.Release();
      CloseInput();
      return false;
    }
  }
  // The output read end stays open for its reader, which sees the end of
  // the engine's output; it is closed once the reader has stopped.
  CloseInput();
  return true;
}

void ServerProcess::SetPriorityClass(int priority_class) {
  priority_class_ = priority_class;
  ApplyPriority();
}

void ServerProcess::SetThreadPriority(int priority) {
  thread_priority_ = priority;
  ApplyPriority();
}

void ServerProcess::SetCpuPower(double percent) {
  if (percent >= 100 || percent <= 0) {
    off_time_ = 0;
    if (throttle_.Attached()) {
      throttle_stop_.Set();
      if (!throttle_.Join(kThrottleStopMs)) {
        LogLine("Throttle thread is slow to end.", "S-");
        throttle_.Join(-1);
      }
    }
    throttle_stop_.Reset();
    return;
  }
  int f = percent > 25 ? 5 : percent > 10 ? 10 : percent > 1 ? 50 : 100;
  int period = f * 100;
  int on = static_cast<int>(percent * f);
  if (on < 1) on = 1;
  int off = period - on;
  if (off < 1) off = 1;
  on_time_ = on;
  off_time_ = off;
  if (!throttle_.Attached()) {
    throttle_stop_.Reset();
    throttle_.Start([this] { ThrottleLoop(); });
  }
}

void ServerProcess::ThrottleLoop() {
  // Runs the engine for the on time and holds it for the off time, reading
  // both at every switch, until told to stop; the engine is left running.
  while (!throttle_stop_.Wait(on_time_.load())) {
    Suspend();
    bool stop = throttle_stop_.Wait(off_time_.load());
    Resume();
    if (stop) break;
  }
  Resume();
}

bool EngineRuns() { return g_server.Runs(); }

void SetEngineCpuPower(double percent) { g_server.SetCpuPower(percent); }

bool SendToEngine(const std::string &line) {
  if (line.empty()) return true;
  if (g_opt.delay > 0) usleep(static_cast<useconds_t>(g_opt.delay) * 1000);
  plat::LockGuard g(g_engine_send_lock);
  LogLine(line, "S<");
  std::string out = line;
  if (out.back() != '\n') out += '\n';
  if (g_server.Write(out)) return true;
  if (errno == EAGAIN && !engine_loss_logged) {
    engine_loss_logged = true;
    LogLine("Quitting: the engine takes nothing more; what it does not take is dropped.", "S-");
  }
  return false;
}

static bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) <= ' '; }

// The longest prefix of text, cut at blanks or control characters from the
// right, that names an existing file; empty when none does.
static std::string ProgramPrefix(const std::string &text) {
  std::string t = Trim(text);
  for (;;) {
    if (plat::FileExists(t)) return t;
    size_t cut = t.size();
    while (cut > 0 && !IsBlankOrControl(t[cut - 1])) cut--;
    if (cut == 0) return std::string();
    t = Trim(t.substr(0, cut - 1));
    if (t.empty()) return t;
  }
}

std::string FindProgramFolder(const std::string &command_line) {
  std::string t = Trim(command_line);
  if (!t.empty() && t[0] == '"') {
    std::vector<std::string> args = plat::SplitCommandLine(t);
    t = args.empty() ? std::string() : args[0];
  } else {
    t = ProgramPrefix(t);
  }
  if (t.empty() || !plat::FileExists(t)) return std::string();
  if (t[0] != '/') {
    char cwd[4096];
    if (!getcwd(cwd, sizeof cwd)) return std::string();
    t = std::string(cwd) + "/" + t;
  }
  return t.substr(0, t.rfind('/') + 1);
}

std::vector<std::string> SplitProgramLine(const std::string &command_line) {
  std::string t = Trim(command_line);
  if (t.empty() || t[0] == '"') return plat::SplitCommandLine(t);
  std::string program = ProgramPrefix(t);
  if (program.empty()) return plat::SplitCommandLine(t);
  std::vector<std::string> args = plat::SplitCommandLine(t.substr(program.size()));
  args.insert(args.begin(), program);
  return args;
}

void LogThreadPriority(int priority) {
  std::string name;
  switch (priority) {
    case 0: name = "normal"; break;
    case 1: name = "above normal"; break;
    case 2: name = "highest"; break;
    case 15: name = "time critical"; break;
    case -15: name = "idle"; break;
    case -2: name = "lowest"; break;
    case -1: name = "below normal"; break;
    default: name = std::to_string(priority); break;
  }
  LogLine("Thread priority set to " + name + "\n", "S-");
}

void LogPriorityClass(int priority_class) {
  std::string name;
  switch (priority_class) {
    case plat::NORMAL_PRIORITY_CLASS: name = "normal"; break;
    case plat::IDLE_PRIORITY_CLASS: name = "idle"; break;
    case plat::HIGH_PRIORITY_CLASS: name = "high"; break;
    case plat::REALTIME_PRIORITY_CLASS: name = "realtime"; break;
    default: name = std::to_string(priority_class); break;
  }
  LogLine("Priority class set to " + name + "\n", "S-");
}

void ApplySlowDown() {
  g_spin.SetPriority(g_opt.priority);
  if (EngineRuns()) g_spin.SetCount(g_opt.slow_down - 1);
}

// Stops mirroring priorities and gives the engine normal ones while a
// routine starts or ends it.
static void HoldNormalPriority() {
  g_priority_mirror = false;
  g_server.SetPriorityClass(plat::NORMAL_PRIORITY_CLASS);
  g_server.SetThreadPriority(0);
}

bool StartEngine(std::unique_lock<std::mutex> &lk) {
  if (EngineRuns()) return true;
  if (IsEmptySetting(g_opt.program)) return false;
  std::string command = Trim(g_opt.program);
  if (g_opt.hash_on_commandline && !IsEmptySetting(g_opt.hash_command)) {
    std::string hash;
    if (FormatHashCommand(&hash)) command += " " + hash;
  }
  LogLine("Starting server: " + command, "S-");
  HoldNormalPriority();
  if (!g_server.Start(command)) {
    g_server.Terminate(g_opt.terminate_hard);
    LogLine("Error starting server program.", "S-");
    g_priority_mirror = true;
    return false;
  }
  ResetEngineProtocol();
  g_engine_reader.Setup(g_server.OutputFd(), HandleEngineLine, 0);
  g_engine_reader.Start(plat::THREAD_PRIORITY_NORMAL);

  // The engine's own start-up time; the engine-output reader runs meanwhile.
  // A quit (a quit signal) ends the waits: the engine has been told to quit
  // then, and is told nothing more.
  StateWait(lk, g_opt.start_time * 1000, [] { return g_quitting; });
  if (!g_quitting) RunStartSequence(lk);
  if (g_quitting) {
    SignalStartEvent();
    return true;
  }
  ApplySlowDown();
  if (g_opt.run_idle) {
    g_server.SetPriorityClass(plat::IDLE_PRIORITY_CLASS);
  } else {
    if (g_remembered_class != plat::NORMAL_PRIORITY_CLASS) {
      g_server.SetPriorityClass(g_remembered_class);
      LogPriorityClass(g_remembered_class);
    }
    if (g_opt.priority != 0) {
      g_server.SetThreadPriority(g_opt.priority);
      LogThreadPriority(g_opt.priority);
    }
  }
  g_priority_mirror = true;
  if (g_opt.cpu_power != 100) g_server.SetCpuPower(g_opt.cpu_power);
  SignalStartEvent();
  return true;
}

void QuitEngine(std::unique_lock<std::mutex> &lk) {
  g_quitting = true;
  StateChanged();
  g_poll_state = 0;
  HoldNormalPriority();
  if (g_engine_state == STATE_THINKING) {
    MoveNowAndWait(lk, kQuitThinkWaitMs);
  } else if (g_engine_state == STATE_ANALYZING) {
    SendToEngine("exit");
  }
  if (EngineRuns()) {
    // An engine that the "quit" could not reach once the quit was noted
    // (its input took nothing more) is not waited for.
    bool told = SendToEngine("quit") || !QuitNoted();
    bool hard = g_opt.terminate_hard;
    // The engine's last lines are read meanwhile.
    lk.unlock();
    // An engine left running keeps its output open: its reader is stopped
    // here, so that the adapter still ends.
    if (!g_server.Terminate(hard, told)) g_engine_reader.Stop();
    lk.lock();
  } else if (!SignalStartEvent()) {
    EmptyWaitSlot0();
  }
  g_priority_mirror = true;
}

void MirrorPriority() {
  StateGuard lk(g_state_lock);
  int c = plat::GetOwnPriorityClass();
  int t = plat::GetOwnThreadPriority();
  if (c == plat::NORMAL_PRIORITY_CLASS)
    c = g_remembered_class;
  else
    g_remembered_class = c;
  if (t != 0) g_opt.priority = t;
  if (!g_priority_mirror || g_opt.run_idle) return;
  if (c != g_server.PriorityClass()) {
    g_server.SetPriorityClass(c);
    LogPriorityClass(c);
  }
  if (g_opt.priority != g_server.ThreadPriority()) {
    g_spin.SetPriority(g_opt.priority);
    g_server.SetThreadPriority(g_opt.priority);
    LogThreadPriority(g_opt.priority);
  }
}

}  // namespace tolvex
