// Child processes: the one way the programs start another program.
// A child runs from an argument vector that the caller has split (no shell
// ever sees it), in a process group of its own, with its standard input and
// output on pipes that the parent holds or on /dev/null; its standard error
// joins its output or goes to /dev/null. The parent's pipe ends are
// close-on-exec and the child inherits no other descriptor; it starts with
// the default action of every signal that the programs handle or ignore
// (platform/signals.h) and no signal blocked.
// Suspend and Resume stop and continue the whole group.
// The ChildProcess that started a child owns it: its destructor ends a child
// still running (SIGTERM to the group, SIGKILL after a bound) and reaps it,
// unless the child was handed over with Release.
// Writing to a child that has ended must not kill the parent: call
// IgnoreBrokenPipes once at start-up (the children get the default back).
#pragma once
#include <atomic>
#include <string>
#include <vector>

namespace plat {

// Ignores SIGPIPE in this process, so a write to a closed pipe fails with
// EPIPE instead of ending the program.
void IgnoreBrokenPipes();

// Splits a command line into arguments: blanks and tabs separate them,
// double quotes group text with blanks (the quotes are removed).
std::vector<std::string> SplitCommandLine(const std::string &line);

// Whether path names an existing regular file.
bool FileExists(const std::string &path);
// Whether anything is there under path: a regular file, a folder, a FIFO, a
// device.
bool PathExists(const std::string &path);

// The folders searched when PATH is unset or empty.
constexpr const char *DEFAULT_PATH = "/usr/local/bin:/usr/bin:/bin";

// Whether the program could be started: a path with a slash that names an
// executable file, or a name found in a folder of PATH (DEFAULT_PATH when
// PATH is unset or empty; an empty folder in PATH is the current folder).
bool FindExecutable(const std::string &name, std::string *full_path);

// Where a child's standard streams go.
enum ChildStreams {
  // Input and output on pipes; standard error joins the output.
  CHILD_PIPES,
  // Output on a pipe; input and standard error on /dev/null.
  CHILD_OUTPUT_PIPE,
  // Input, output and standard error on /dev/null.
  CHILD_NO_PIPES,
};

// How long the owner waits for its child to end after SIGTERM, and after
// SIGKILL, before it gives up waiting.
constexpr int CHILD_TERM_WAIT_MS = 1000;
constexpr int CHILD_KILL_WAIT_MS = 2000;

class ChildProcess {
 public:
  ChildProcess();
  // Closes the pipe ends, then ends a child that is still running (End).
  ~ChildProcess();
  ChildProcess(const ChildProcess &) = delete;
  ChildProcess &operator=(const ChildProcess &) = delete;

  // Starts argv[0] (searched in PATH when it holds no slash) with the
  // arguments, in working_dir (empty: the parent's). Returns the process id, or 0 with *error set (a program not
  // found, a pipe or a set-up step that failed, a folder or a program that
  // the child could not enter or run).
  int Spawn(const std::vector<std::string> &argv, const std::string &working_dir, ChildStreams streams,
            std::string *error);

  int Pid() const { return pid_; }
  bool Exists() const { return pid_ > 0; }
  // Descriptor of the parent's end of the child's output.
  int OutputFd() const { return out_fd_; }

  // Writes all bytes to the child's input, waiting while the child takes
  // nothing, until a quit signal or the caller's own quit note (quit_fd: see
  // WriteUntilQuit); false when the input is closed or broken, or when the
  // rest was dropped at a quit (errno EAGAIN).
  bool Write(const char *data, size_t size, int quit_fd = -1);
  void CloseInput();
  void CloseOutput();

  // SIGSTOP / SIGCONT to the child's process group.
  bool Suspend();
  bool Resume();
  // SIGKILL to the child's process group (continued first).
  void Kill();
  // Waits at most timeout_ms for the child to end and reaps it; true when
  // it has ended (Pid is then 0 and ExitStatus holds its wait status). With
  // until_quit, a quit signal (platform/signals.h) ends the wait too, at
  // once when one came already: a child that the user is not to wait for.
  bool WaitExit(int timeout_ms, bool until_quit = false);
  int ExitStatus() const { return exit_status_; }
  // Ends a child still running: SIGTERM to its group (continued, so that a
  // stopped child sees it), up to term_wait_ms for it to end, then SIGKILL
  // and up to CHILD_KILL_WAIT_MS more. True when the child has ended and
  // been reaped; a child that outlives even SIGKILL (stuck in the kernel)
  // is released.
  bool End(int term_wait_ms = CHILD_TERM_WAIT_MS);
  // Leaves the child running and no longer owned: a thread of its own reaps
  // it whenever it ends. The pipe ends stay open until closed.
  void Release();

 private:
  std::atomic<int> pid_;
  int in_fd_;
  int out_fd_;
  int exit_status_;
};

}  // namespace plat
