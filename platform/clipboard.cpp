#include "clipboard.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "clock.h"

extern char** environ;

namespace plat {

// Upper bound of the text taken from the clipboard, and of the time a tool
// may take to hand it over before it is given up.
constexpr size_t CLIPBOARD_MAX_BYTES = 4 * 1024 * 1024;
constexpr int CLIPBOARD_TIMEOUT_MS = 5000;

static const char* const kWlPaste[] = {"wl-paste", "--no-newline", "--type", "text", nullptr};
static const char* const kXclip[] = {"xclip", "-selection", "clipboard", "-out", nullptr};
static const char* const kXsel[] = {"xsel", "--clipboard", "--output", nullptr};
static const ClipboardTool kDefaultTools[] = {kWlPaste, kXclip, kXsel};
constexpr int kDefaultToolCount = static_cast<int>(sizeof kDefaultTools / sizeof kDefaultTools[0]);

static const ClipboardTool* tool_list = kDefaultTools;
static int tool_count = kDefaultToolCount;

void SetClipboardTools(const ClipboardTool* tools, int count) {
  if (tools) {
    tool_list = tools;
    tool_count = count;
  } else {
    tool_list = kDefaultTools;
    tool_count = kDefaultToolCount;
  }
}

// True when name is an executable file in one of the PATH folders (or a path).
static bool FindInPath(const char* name) {
  if (strchr(name, '/')) return access(name, X_OK) == 0;
  const char* path = getenv("PATH");
  if (!path || !*path) path = "/usr/bin:/bin";
  std::string dir;
  for (const char* p = path;; ++p) {
    if (*p == ':' || *p == '\0') {
      std::string full = (dir.empty() ? std::string(".") : dir) + "/" + name;
      if (access(full.c_str(), X_OK) == 0) return true;
      dir.clear();
      if (*p == '\0') break;
    } else {
      dir += *p;
    }
  }
  return false;
}

// Runs one tool and collects its standard output. 1: text read; 0: the
// clipboard holds no text; -1: the tool could not be started, hung, gave too
// much or failed. The reason of 0 and -1 is in error.
static int RunTool(const char* const* argv, std::string& text, std::string& error) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    error = std::string("cannot make a pipe: ") + strerror(errno);
    return -1;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, const_cast<char* const*>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  if (rc != 0) {
    close(fds[0]);
    error = std::string("cannot start ") + argv[0] + ": " + strerror(rc);
    return -1;
  }

  text.clear();
  bool timed_out = false, too_long = false;
  int64_t deadline = NowMs() + CLIPBOARD_TIMEOUT_MS;
  char buf[4096];
  for (;;) {
    int64_t left = deadline - NowMs();
    if (left <= 0) {
      timed_out = true;
      break;
    }
    struct pollfd pfd = {fds[0], POLLIN, 0};
    int n = poll(&pfd, 1, static_cast<int>(left));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      timed_out = (n == 0);
      break;
    }
    ssize_t got = read(fds[0], buf, sizeof buf);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    if (text.size() + static_cast<size_t>(got) > CLIPBOARD_MAX_BYTES) {
      too_long = true;
      break;
    }
    text.append(buf, static_cast<size_t>(got));
  }
  close(fds[0]);
  if (timed_out || too_long) kill(pid, SIGKILL);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (timed_out) {
    error = std::string(argv[0]) + " did not answer";
    return -1;
  }
  if (too_long) {
    error = "the clipboard text is too long";
    return -1;
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    error = std::string(argv[0]) + " could not read the clipboard";
    return -1;
  }
  if (text.empty()) {
    error = "the clipboard holds no text";
    return 0;
  }
  return 1;
}

bool ClipboardGetText(std::string& text, std::string& error) {
  text.clear();
  error = "no clipboard tool found (install wl-clipboard, xclip or xsel)";
  bool wayland = getenv("WAYLAND_DISPLAY") != nullptr;
  bool x11 = getenv("DISPLAY") != nullptr;
  bool any_tried = false;
  for (int i = 0; i < tool_count; ++i) {
    const char* const* argv = tool_list[i];
    // The Wayland tool needs a Wayland session, the X tools an X display;
    // the test list (not the built-in one) is tried as it stands.
    if (tool_list == kDefaultTools) {
      if (i == 0 && !wayland) continue;
      if (i > 0 && !x11) continue;
    }
    if (!FindInPath(argv[0])) continue;
    any_tried = true;
    std::string reason;
    int rc = RunTool(argv, text, reason);
    if (rc == 1) return true;
    error = reason;
    // An empty clipboard is an answer: no other tool is asked.
    if (rc == 0) return false;
  }
  if (!any_tried && tool_list == kDefaultTools && !wayland && !x11)
    error = "no clipboard: neither a Wayland nor an X display is set";
  return false;
}

}  // namespace plat
