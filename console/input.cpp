#include "console/input.h"

#include "platform/clock.h"
#include "platform/console.h"

// Longest line kept whole; longer lines are handed on with their full length
// marked by one extra character, so the caller sees them as too long.
constexpr std::size_t INPUT_LINE_CHARS = 1024;

// A line as the reader gave it, NUL bytes included (they end command lines,
// like "@").
static void TakeText(const char* buf, std::size_t len, std::string& line) {
  std::size_t n = len < INPUT_LINE_CHARS - 1 ? len : INPUT_LINE_CHARS - 1;
  line.assign(buf, n);
  if (len > n) line.push_back('~');  // cut: still longer than any command
}

int InputPollLine(std::string& line) {
  char buf[INPUT_LINE_CHARS];
  std::size_t len = 0;
  int rc = plat::ConsolePollLine(buf, sizeof buf, &len);
  if (rc == plat::CONSOLE_LINE) {
    TakeText(buf, len, line);
    return 1;
  }
  return rc == plat::CONSOLE_EOF ? -1 : 0;
}

int InputReadLine(std::string& line) {
  char buf[INPUT_LINE_CHARS];
  std::size_t len = 0;
  if (plat::ConsoleReadLine(buf, sizeof buf, &len) != plat::CONSOLE_LINE) return 0;
  TakeText(buf, len, line);
  return 1;
}

void InputWait(int ms) { plat::ConsoleWaitForLine(ms); }
