#include "platform/console.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/clock.h"
#include "platform/files.h"
#include "platform/signals.h"

namespace plat {

// Bytes read but not yet taken as lines. A line longer than the buffer is
// kept cut in held[] while the rest of it is read and dropped.
constexpr std::size_t kBufSize = 8192;

static int in_fd = 0;
static int out_fd = 1;
static char raw[kBufSize];
static std::size_t raw_len;
static char held[kBufSize];
static std::size_t held_len;    // text kept of an over-long line
static std::size_t held_total;  // its full length so far
static bool discarding;         // reading the rest of an over-long line
static bool eof_seen;

// Waits at most timeout_ms (-1 for ever) for the input to become readable,
// or for a quit signal (platform/signals.h); true when the input is.
static bool WaitInput(int timeout_ms) {
  pollfd p[2] = {{in_fd, POLLIN, 0}, {QuitSignalFd(), POLLIN, 0}};
  int r = poll(p, p[1].fd >= 0 ? 2 : 1, timeout_ms);
  if (r < 0 && errno != EINTR && errno != EAGAIN) eof_seen = true;
  return r > 0 && p[0].revents != 0;
}

// Reads what is available (waiting up to timeout_ms, -1 for ever, but not
// beyond a quit signal) into raw.
static void Fill(int timeout_ms) {
  if (eof_seen || raw_len == kBufSize) return;
  if (!WaitInput(timeout_ms)) return;
  ssize_t n = read(in_fd, raw + raw_len, kBufSize - raw_len);
  if (n > 0)
    raw_len += static_cast<std::size_t>(n);
  else if (n == 0 || (errno != EINTR && errno != EAGAIN))
    eof_seen = true;
}

static void Consume(std::size_t n) {
  std::memmove(raw, raw + n, raw_len - n);
  raw_len -= n;
}

static void Deliver(const char* text, std::size_t n, std::size_t total, char* buf, std::size_t size,
                    std::size_t* len) {
  if (n > 0 && n == total && text[n - 1] == '\r') n = total = n - 1;
  if (size > 0) {
    std::size_t k = n < size - 1 ? n : size - 1;
    std::memcpy(buf, text, k);
    buf[k] = '\0';
  }
  if (len) *len = total;
}

// Takes a complete line out of the buffer; at end of input also a last line
// without a line end.
static bool Extract(char* buf, std::size_t size, std::size_t* len) {
  for (;;) {
    char* nl = static_cast<char*>(std::memchr(raw, '\n', raw_len));
    if (discarding) {
      if (!nl) {
        held_total += raw_len;
        raw_len = 0;
        if (!eof_seen) return false;
      } else {
        std::size_t i = static_cast<std::size_t>(nl - raw);
        held_total += i;
        Consume(i + 1);
      }
      discarding = false;
      Deliver(held, held_len, held_total, buf, size, len);
      return true;
    }
    if (nl) {
      std::size_t i = static_cast<std::size_t>(nl - raw);
      Deliver(raw, i, i, buf, size, len);
      Consume(i + 1);
      return true;
    }
    if (raw_len == kBufSize) {
      std::memcpy(held, raw, kBufSize);
      held_len = held_total = kBufSize;
      raw_len = 0;
      discarding = true;
      continue;
    }
    if (eof_seen && raw_len > 0) {
      std::size_t n = raw_len;
      Deliver(raw, n, n, buf, size, len);
      raw_len = 0;
      return true;
    }
    return false;
  }
}

int ConsolePollLine(char* buf, std::size_t size, std::size_t* len) {
  if (Extract(buf, size, len)) return CONSOLE_LINE;
  Fill(0);
  if (Extract(buf, size, len)) return CONSOLE_LINE;
  return eof_seen ? CONSOLE_EOF : CONSOLE_NONE;
}

int ConsoleReadLine(char* buf, std::size_t size, std::size_t* len) {
  for (;;) {
    if (Extract(buf, size, len)) return CONSOLE_LINE;
    if (eof_seen) return CONSOLE_EOF;
    if (QuitSignalled()) return CONSOLE_QUIT;
    Fill(-1);
  }
}

bool ConsoleInputWaiting() {
  if (std::memchr(raw, '\n', raw_len) || eof_seen) return true;
  Fill(0);
  return std::memchr(raw, '\n', raw_len) || eof_seen;
}

void ConsoleWaitReadable(int timeout_ms) {
  if (!QuitSignalled()) WaitInput(timeout_ms);
}

bool ConsoleAtEof() { return eof_seen && raw_len == 0 && !discarding; }

void ConsoleWaitForLine(int timeout_ms) {
  if (ConsoleAtEof()) {
    SleepMs(timeout_ms);
    return;
  }
  if (ConsoleInputWaiting()) return;
  // Nothing complete yet: wait on the input itself, so that a line that
  // arrives now is taken at once rather than after the whole interval.
  ConsoleWaitReadable(timeout_ms);
}

// Writes text to fd, waiting while it takes nothing, until a quit signal: a
// reader that takes nothing (a GUI that hangs) then holds the program no
// longer, and what it did not take is dropped.
static void WriteTo(int fd, const char* text) { WriteUntilQuit(fd, text, std::strlen(text)); }

void ConsoleWrite(const char* text) {
  std::fflush(stdout);
  WriteTo(out_fd, text);
}

void ConsoleWriteError(const char* text) {
  std::fflush(stderr);
  WriteTo(STDERR_FILENO, text);
}

void ConsolePrintf(const char* fmt, ...) {
  char text[4096];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(text, sizeof text, fmt, ap);
  va_end(ap);
  ConsoleWrite(text);
}

void ConsoleSetInputFd(int fd) {
  in_fd = fd < 0 ? 0 : fd;
  raw_len = held_len = held_total = 0;
  discarding = eof_seen = false;
}

void ConsoleSetOutputFd(int fd) { out_fd = fd < 0 ? 1 : fd; }

}  // namespace plat
