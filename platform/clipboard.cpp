#include "clipboard.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <vector>

#include "platform/clock.h"
#include "platform/process.h"
#include "platform/signals.h"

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

// Runs one tool and collects its standard output. 1: text read; 0: the
// clipboard holds no text; -1: the tool could not be started, hung, gave too
// much or failed, or a quit signal came before it answered (the program is
// not held: the tool is ended at once). The reason of 0 and -1 is in error.
static int RunTool(const char* const* argv, std::string& text, std::string& error) {
  std::vector<std::string> args;
  for (const char* const* a = argv; *a; ++a) args.emplace_back(*a);
  ChildProcess tool;
  if (!tool.Spawn(args, "", CHILD_OUTPUT_PIPE, &error)) return -1;

  text.clear();
  bool timed_out = false, too_long = false, quit = false;
  const int64_t deadline = NowMs() + CLIPBOARD_TIMEOUT_MS;
  char buf[4096];
  for (;;) {
    int64_t left = deadline - NowMs();
    if (left <= 0) {
      timed_out = true;
      break;
    }
    struct pollfd pfd[2] = {{tool.OutputFd(), POLLIN, 0}, {QuitSignalFd(), POLLIN, 0}};
    int n = poll(pfd, 2, static_cast<int>(left));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      timed_out = (n == 0);
      break;
    }
    if (pfd[1].revents != 0) {
      quit = true;
      break;
    }
    ssize_t got = read(tool.OutputFd(), buf, sizeof buf);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    if (text.size() + static_cast<size_t>(got) > CLIPBOARD_MAX_BYTES) {
      too_long = true;
      break;
    }
    text.append(buf, static_cast<size_t>(got));
  }
  tool.CloseOutput();
  // A tool that has handed over its text but does not end within the
  // bound has hung all the same; a quit signal ends that wait too.
  if (!timed_out && !too_long && !quit &&
      !tool.WaitExit(static_cast<int>(std::max<int64_t>(deadline - NowMs(), 0)), true)) {
    if (QuitSignalled())
      quit = true;
    else
      timed_out = true;
  }
  if (timed_out || too_long || quit) {
    tool.Kill();
    tool.WaitExit(CHILD_KILL_WAIT_MS);
  }
  if (quit) {
    error = std::string("a quit signal came before ") + argv[0] + " answered";
    return -1;
  }
  if (timed_out) {
    error = std::string(argv[0]) + " did not answer";
    return -1;
  }
  if (too_long) {
    error = "the clipboard text is too long";
    return -1;
  }
  const int status = tool.ExitStatus();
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
    if (!FindExecutable(argv[0], nullptr)) continue;
    any_tried = true;
    std::string reason;
    int rc = RunTool(argv, text, reason);
    if (rc == 1) return true;
    error = reason;
    // After a quit signal no other tool is started: the program is ending.
    if (QuitSignalled()) return false;
    // An empty clipboard is an answer: no other tool is asked.
    if (rc == 0) return false;
  }
  if (!any_tried && tool_list == kDefaultTools && !wayland && !x11)
    error = "no clipboard: neither a Wayland nor an X display is set";
  return false;
}

}  // namespace plat
