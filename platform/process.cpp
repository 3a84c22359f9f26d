#include "platform/process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <poll.h>
#include <sys/syscall.h>

#include <algorithm>
#include <chrono>
#include <system_error>
#include <thread>

#include "platform/files.h"
#include "platform/signals.h"

extern char **environ;

namespace plat {

void IgnoreBrokenPipes() { signal(SIGPIPE, SIG_IGN); }

std::vector<std::string> SplitCommandLine(const std::string &line) {
  std::vector<std::string> out;
  std::string cur;
  bool in_arg = false, quoted = false;
  for (char c : line) {
    if (c == '"') {
      quoted = !quoted;
      in_arg = true;
    } else if (!quoted && (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f')) {
      if (in_arg) out.push_back(cur);
      cur.clear();
      in_arg = false;
    } else {
      cur += c;
      in_arg = true;
    }
  }
  if (in_arg) out.push_back(cur);
  return out;
}

bool FileExists(const std::string &path) {
  struct stat st;
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool PathExists(const std::string &path) {
  struct stat st;
  return !path.empty() && stat(path.c_str(), &st) == 0;
}

static bool IsExecutableFile(const std::string &path) { return FileExists(path) && access(path.c_str(), X_OK) == 0; }

bool FindExecutable(const std::string &name, std::string *full_path) {
  if (name.empty()) return false;
  if (name.find('/') != std::string::npos) {
    if (!IsExecutableFile(name)) return false;
    if (full_path) *full_path = name;
    return true;
  }
  const char *path = getenv("PATH");
  std::string dirs = path && *path ? path : DEFAULT_PATH;
  size_t start = 0;
  for (;;) {
    size_t end = dirs.find(':', start);
    std::string dir = dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (dir.empty()) dir = ".";
    std::string candidate = dir + "/" + name;
    if (IsExecutableFile(candidate)) {
      if (full_path) *full_path = candidate;
      return true;
    }
    if (end == std::string::npos) return false;
    start = end + 1;
  }
}

ChildProcess::ChildProcess() : pid_(0), in_fd_(-1), out_fd_(-1), exit_status_(0) {}

ChildProcess::~ChildProcess() {
  // The end of its input and of its output is the politest request to end.
  CloseInput();
  CloseOutput();
  End();
}

static void CloseFd(int &fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

// The child's side of the set-up: its standard streams, its folder, no
// other descriptor of ours, a process group of its own and the default
// signal actions. Returns 0, or the error number of the first step that
// failed with *step naming it.
static int PrepareSpawn(posix_spawn_file_actions_t *fa, posix_spawnattr_t *attr, const std::string &working_dir,
                        ChildStreams streams, int child_in, int child_out, const char **step) {
  int rc = 0;
  auto check = [&](const char *what, int result) {
    if (rc == 0 && result != 0) {
      rc = result;
      *step = what;
    }
  };
  if (streams == CHILD_PIPES)
    check("its input", posix_spawn_file_actions_adddup2(fa, child_in, STDIN_FILENO));
  else
    check("its input", posix_spawn_file_actions_addopen(fa, STDIN_FILENO, "/dev/null", O_RDONLY, 0));
  if (streams == CHILD_NO_PIPES)
    check("its output", posix_spawn_file_actions_addopen(fa, STDOUT_FILENO, "/dev/null", O_WRONLY, 0));
  else
    check("its output", posix_spawn_file_actions_adddup2(fa, child_out, STDOUT_FILENO));
  if (streams == CHILD_OUTPUT_PIPE)
    check("its error output", posix_spawn_file_actions_addopen(fa, STDERR_FILENO, "/dev/null", O_WRONLY, 0));
  else
    check("its error output", posix_spawn_file_actions_adddup2(fa, STDOUT_FILENO, STDERR_FILENO));
  if (!working_dir.empty()) check("its folder", posix_spawn_file_actions_addchdir_np(fa, working_dir.c_str()));
  check("its descriptors", posix_spawn_file_actions_addclosefrom_np(fa, 3));

  sigset_t defaults, none;
  sigemptyset(&defaults);
  // The child starts with the default action of every signal that its
  // parent ignores or handles.
  AddProgramSignals(&defaults);
  sigemptyset(&none);
  check("its signals", posix_spawnattr_setsigdefault(attr, &defaults));
  check("its signal mask", posix_spawnattr_setsigmask(attr, &none));
  check("its process group", posix_spawnattr_setpgroup(attr, 0));
  check("its flags",
        posix_spawnattr_setflags(attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK));
  return rc;
}

int ChildProcess::Spawn(const std::vector<std::string> &argv, const std::string &working_dir, ChildStreams streams,
                        std::string *error) {
  if (pid_ > 0) {
    *error = "a child is already running";
    return 0;
  }
  if (argv.empty() || argv[0].empty()) {
    *error = "empty command line";
    return 0;
  }
  // A relative program path is made absolute first: the child changes
  // folder before it runs the program.
  std::string program;
  if (!FindExecutable(argv[0], &program)) {
    *error = "program not found: " + argv[0];
    return 0;
  }
  if (program[0] != '/') {
    char *abs = realpath(program.c_str(), nullptr);
    if (abs) {
      program = abs;
      free(abs);
    }
  }

  // Pipes: [0] the read end, [1] the write end; -1 where none is needed.
  int to_child[2] = {-1, -1}, from_child[2] = {-1, -1};
  auto close_pipes = [&] {
    for (int *fd : {&to_child[0], &to_child[1], &from_child[0], &from_child[1]}) CloseFd(*fd);
  };
  if ((streams == CHILD_PIPES && pipe2(to_child, O_CLOEXEC) != 0) ||
      (streams != CHILD_NO_PIPES && pipe2(from_child, O_CLOEXEC) != 0)) {
    *error = std::string("cannot make a pipe: ") + strerror(errno);
    close_pipes();
    return 0;
  }

  posix_spawn_file_actions_t fa;
  posix_spawnattr_t attr;
  int rc = posix_spawn_file_actions_init(&fa);
  if (rc != 0) {
    *error = std::string("cannot set up the child: ") + strerror(rc);
    close_pipes();
    return 0;
  }
  rc = posix_spawnattr_init(&attr);
  if (rc != 0) {
    posix_spawn_file_actions_destroy(&fa);
    *error = std::string("cannot set up the child: ") + strerror(rc);
    close_pipes();
    return 0;
  }
  const char *step = "";
  rc = PrepareSpawn(&fa, &attr, working_dir, streams, to_child[0], from_child[1], &step);
  pid_t pid = 0;
  if (rc != 0) {
    *error = std::string("cannot set up ") + step + " for the child: " + strerror(rc);
  } else {
    std::vector<char *> args;
    for (const std::string &a : argv) args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    rc = posix_spawn(&pid, program.c_str(), &fa, &attr, args.data(), environ);
    if (rc != 0) *error = "cannot start " + argv[0] + ": " + strerror(rc);
  }
  posix_spawn_file_actions_destroy(&fa);
  posix_spawnattr_destroy(&attr);
  // The child's ends are the child's alone.
  CloseFd(to_child[0]);
  CloseFd(from_child[1]);
  if (rc != 0) {
    close_pipes();
    return 0;
  }
  pid_ = pid;
  in_fd_ = to_child[1];
  out_fd_ = from_child[0];
  exit_status_ = 0;
  return pid_;
}

bool ChildProcess::Write(const char *data, size_t size, int quit_fd) {
  if (in_fd_ < 0) {
    errno = EBADF;
    return false;
  }
  return WriteUntilQuit(in_fd_, data, size, quit_fd);
}

void ChildProcess::CloseInput() { CloseFd(in_fd_); }
void ChildProcess::CloseOutput() { CloseFd(out_fd_); }

// The id is read once: kill(0, ...) would signal the caller's own group.
bool ChildProcess::Suspend() {
  int pid = pid_;
  return pid > 0 && kill(-pid, SIGSTOP) == 0;
}

bool ChildProcess::Resume() {
  int pid = pid_;
  return pid > 0 && kill(-pid, SIGCONT) == 0;
}

void ChildProcess::Kill() {
  int pid = pid_;
  if (pid <= 0) return;
  kill(-pid, SIGCONT);
  kill(-pid, SIGKILL);
}

bool ChildProcess::WaitExit(int timeout_ms, bool until_quit) {
  int pid = pid_;
  if (pid <= 0) return true;
  using Clock = std::chrono::steady_clock;
  Clock::time_point until = Clock::now() + std::chrono::milliseconds(timeout_ms < 0 ? 0 : timeout_ms);
  // A pidfd becomes readable when the child ends; without one, poll waitpid.
  int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  bool ended = false;
  for (;;) {
    int status = 0;
    pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid || (r < 0 && errno == ECHILD)) {
      exit_status_ = status;
      ended = true;
      break;
    }
    // The time left is rounded up to whole milliseconds for poll: rounded
    // down, the wait would end before its bound (at once for a bound under
    // a millisecond).
    const Clock::duration left = until - Clock::now();
    if (left <= Clock::duration::zero() || (until_quit && QuitSignalled())) break;
    if (pidfd >= 0) {
      struct pollfd p[2] = {{pidfd, POLLIN, 0}, {until_quit ? QuitSignalFd() : -1, POLLIN, 0}};
      poll(p, 2, static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count()));
    } else {
      std::this_thread::sleep_for(std::min<Clock::duration>(left, std::chrono::milliseconds(5)));
    }
  }
  if (pidfd >= 0) close(pidfd);
  if (ended) pid_ = 0;
  return ended;
}

bool ChildProcess::End(int term_wait_ms) {
  int pid = pid_;
  if (pid <= 0 || WaitExit(0)) return true;
  kill(-pid, SIGTERM);
  kill(-pid, SIGCONT);
  if (WaitExit(term_wait_ms)) return true;
  Kill();
  if (WaitExit(CHILD_KILL_WAIT_MS)) return true;
  Release();
  return false;
}

void ChildProcess::Release() {
  int pid = pid_.exchange(0);
  if (pid <= 0) return;
  // Without a thread to spare, the ended child stays a zombie until this
  // program ends: a small leak, and no reason to fail the caller.
  try {
    std::thread([pid] {
      while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
      }
    }).detach();
  } catch (const std::system_error &) {
  }
}

}  // namespace plat
