// Child processes on pipes.
// A child runs from an argument vector that the caller has split (no shell
// ever sees it), in a process group of its own, with its standard input and
// output on pipes that the parent holds; its standard error can join its
// output. The parent's pipe ends are close-on-exec and the child inherits no
// other descriptor. Suspend and Resume stop and continue the whole group.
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
// Whether the program could be started: a path with a slash that exists, or
// a name found in a folder of PATH.
bool FindExecutable(const std::string &name, std::string *full_path);

class ChildProcess {
 public:
  ChildProcess();
  // Closes the pipe ends; a running child is neither ended nor waited for.
  ~ChildProcess();
  ChildProcess(const ChildProcess &) = delete;
  ChildProcess &operator=(const ChildProcess &) = delete;

  // Starts argv[0] (searched in PATH when it holds no slash) with the
  // arguments, in working_dir (empty: the parent's). Returns the process
  // id, or 0 with *error set.
  int Spawn(const std::vector<std::string> &argv, const std::string &working_dir, bool merge_stderr,
            std::string *error);

  int Pid() const { return pid_; }
  bool Exists() const { return pid_ > 0; }
  // Descriptors of the parent's ends: the child's input and its output.
  int InputFd() const { return in_fd_; }
  int OutputFd() const { return out_fd_; }

  // Writes all bytes to the child's input; false when the pipe is broken or closed.
  bool Write(const char *data, size_t size);
  void CloseInput();
  void CloseOutput();

  // SIGSTOP / SIGCONT to the child's process group.
  bool Suspend();
  bool Resume();
  // SIGKILL to the child's process group (continued first).
  void Kill();
  // Waits at most timeout_ms for the child to end and reaps it; true when
  // it has ended (Pid is then 0 and ExitStatus holds its wait status).
  bool WaitExit(int timeout_ms);
  int ExitStatus() const { return exit_status_; }
  // Forgets a child that is still running, without waiting for it.
  void Forget() { pid_ = 0; }

 private:
  std::atomic<int> pid_;
  int in_fd_;
  int out_fd_;
  int exit_status_;
};

}  // namespace plat
