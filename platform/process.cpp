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

#include <chrono>
#include <thread>

#include "platform/files.h"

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

bool FindExecutable(const std::string &name, std::string *full_path) {
  if (name.empty()) return false;
  if (name.find('/') != std::string::npos) {
    if (!FileExists(name) || access(name.c_str(), X_OK) != 0) return false;
    if (full_path) *full_path = name;
    return true;
  }
  const char *path = getenv("PATH");
  std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
  size_t start = 0;
  for (;;) {
    size_t end = dirs.find(':', start);
    std::string dir = dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (dir.empty()) dir = ".";
    std::string candidate = dir + "/" + name;
    if (FileExists(candidate) && access(candidate.c_str(), X_OK) == 0) {
      if (full_path) *full_path = candidate;
      return true;
    }
    if (end == std::string::npos) return false;
    start = end + 1;
  }
}

ChildProcess::ChildProcess() : pid_(0), in_fd_(-1), out_fd_(-1), exit_status_(0) {}

ChildProcess::~ChildProcess() {
  CloseInput();
  CloseOutput();
}

static void CloseFd(int &fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

int ChildProcess::Spawn(const std::vector<std::string> &argv, const std::string &working_dir, bool merge_stderr,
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

  int to_child[2], from_child[2];
  if (pipe2(to_child, O_CLOEXEC) != 0) {
    *error = strerror(errno);
    return 0;
  }
  if (pipe2(from_child, O_CLOEXEC) != 0) {
    *error = strerror(errno);
    close(to_child[0]);
    close(to_child[1]);
    return 0;
  }

  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, to_child[0], 0);
  posix_spawn_file_actions_adddup2(&fa, from_child[1], 1);
  if (merge_stderr) posix_spawn_file_actions_adddup2(&fa, from_child[1], 2);
  if (!working_dir.empty()) posix_spawn_file_actions_addchdir_np(&fa, working_dir.c_str());
  posix_spawn_file_actions_addclosefrom_np(&fa, 3);

  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t def, none;
  sigemptyset(&def);
  sigaddset(&def, SIGPIPE);
  sigaddset(&def, SIGINT);
  sigaddset(&def, SIGTERM);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attr, &def);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setpgroup(&attr, 0);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  std::vector<char *> args;
  for (const std::string &a : argv) args.push_back(const_cast<char *>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  int rc = posix_spawn(&pid, program.c_str(), &fa, &attr, args.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  posix_spawnattr_destroy(&attr);
  close(to_child[0]);
  close(from_child[1]);
  if (rc != 0) {
    *error = strerror(rc);
    close(to_child[1]);
    close(from_child[0]);
    return 0;
  }
  pid_ = pid;
  in_fd_ = to_child[1];
  out_fd_ = from_child[0];
  exit_status_ = 0;
  return pid_;
}

bool ChildProcess::Write(const char *data, size_t size) {
  return in_fd_ >= 0 && WriteAll(in_fd_, data, size);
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

bool ChildProcess::WaitExit(int timeout_ms) {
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
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
    if (left <= 0) break;
    if (pidfd >= 0) {
      struct pollfd p = {pidfd, POLLIN, 0};
      poll(&p, 1, static_cast<int>(left));
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(left < 5 ? left : 5));
    }
  }
  if (pidfd >= 0) close(pidfd);
  if (ended) pid_ = 0;
  return ended;
}

}  // namespace plat
