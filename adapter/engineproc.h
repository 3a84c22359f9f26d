// The engine process: the xboard engine run as a child on two pipes, its
// start and end, its priorities, the processor throttle and the busy threads.
#pragma once
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "adapter/threads.h"
#include "platform/process.h"
#include "platform/sync.h"
#include "platform/thread.h"

namespace tolvex {

class ServerProcess {
 public:
  ServerProcess();
  virtual ~ServerProcess();

  // Starts the engine from its command line; the process id, or 0.
  int Start(const std::string &command_line);
  // Resumes the engine, stops the throttle and waits up to 5000 ms for the
  // engine to end (not at all when it could not be told to quit: its input
  // took nothing more); then closes its input and sends its process group
  // SIGTERM, and (hard) kills it when that did not end it either. Closes
  // the engine's input. False when the engine was left running.
  bool Terminate(bool hard, bool told_to_quit = true);
  // Closes the engine's input (under the engine-send lock).
  void CloseInput();
  void SetPriorityClass(int priority_class);
  void SetThreadPriority(int priority);
  // Lets the engine run percent of the time (100 or more, or 0 or less: always).
  void SetCpuPower(double percent);
  void Suspend();
  void Resume();

  bool Runs() const { return child_.Exists(); }
  // For an engine whose output has ended: waits up to wait_ms for it to
  // end and says how it did ("The engine ended by itself: exit code 3",
  // "... signal 11 (Segmentation fault)"), or that it still runs.
  std::string HowEnded(int wait_ms);
  int Pid() const { return child_.Pid(); }
  int OutputFd() const { return child_.OutputFd(); }
  // Writes to the engine's input, waiting while the engine takes nothing
  // until the quit is noted (NoteQuit); false when the input is closed or
  // broken, or the rest was dropped at the quit.
  bool Write(const std::string &bytes);
  // Closes the output read end (once its reader has stopped).
  void CloseOutput() { child_.CloseOutput(); }
  int PriorityClass() const { return priority_class_; }
  int ThreadPriority() const { return thread_priority_; }
  bool ThrottleRunning() const { return throttle_.Attached(); }
  bool Suspended() const { return suspended_; }
  int OnTime() const { return on_time_; }
  int OffTime() const { return off_time_; }

 private:
  void ApplyPriority();
  void ThrottleLoop();

  plat::ChildProcess child_;
  int priority_class_;
  int thread_priority_;
  bool priority_boost_ = true;
  std::atomic<int> off_time_{0};
  std::atomic<int> on_time_{0};
  plat::Event throttle_stop_;
  plat::Thread throttle_;
  std::mutex suspend_lock_;
  bool suspended_ = false;
};

extern ServerProcess g_server;
extern InputThread g_engine_reader;
extern SpinLoop g_spin;

// The engine-send lock: every write to the engine.
extern plat::Lock g_engine_send_lock;
// The class and thread priority the engine is to run at (the GUI's choice
// mirrored from the adapter's own); the thread priority is g_opt.priority.
extern std::atomic<int> g_remembered_class;
// Cleared while a routine changes the engine's priorities.
extern std::atomic<bool> g_priority_mirror;
// Set by QuitEngine (under the state lock): the adapter is ending. The
// engine's start-up waits end then, and no engine is started any more.
extern bool g_quitting;

// Whether an engine process exists.
bool EngineRuns();
// Writes a line (or several, separated by line feeds) to the engine; false
// when it did not reach the engine whole (its input is closed or broken, or
// took nothing more once the quit was noted).
bool SendToEngine(const std::string &line);
// Both run on the GUI-input thread (QuitEngine also on the thread that
// acts on a quit signal) with the state lock held in lk; their waits
// release it.
// SetCpuPower of the engine process.
void SetEngineCpuPower(double percent);
bool StartEngine(std::unique_lock<std::mutex> &lk);
void QuitEngine(std::unique_lock<std::mutex> &lk);
void MirrorPriority();
void ApplySlowDown();
// The working folder for a command line: the folder of the program file it
// starts with (cut at blanks from the right until a file exists), or empty.
std::string FindProgramFolder(const std::string &command_line);
// The program and its arguments: a leading quoted path, else the longest
// blank-separated prefix that names an existing file, else the first word.
std::vector<std::string> SplitProgramLine(const std::string &command_line);
void LogThreadPriority(int priority);
void LogPriorityClass(int priority_class);

}  // namespace tolvex
