// Console input and output: one line reader over standard input, for a
// console and for a pipe alike. It reads with poll() and read() into a buffer
// of its own, never through stdio, so a non-blocking poll and a blocking read
// of the same input can be mixed freely. Lines end with LF; a CR before the
// LF is dropped. End of input is remembered; a last line without a line end
// is still delivered. Callers treat end of input as "quit".
#pragma once
#include <cstddef>

namespace plat {

enum {
  CONSOLE_QUIT = -2,  // a quit signal came while waiting (platform/signals.h)
  CONSOLE_EOF = -1,   // end of input, and no line left
  CONSOLE_NONE = 0,   // no complete line yet (polling only)
  CONSOLE_LINE = 1,   // a line was taken
};

// Takes one complete line if there is one, without waiting. The text is
// copied into buf (cut to size - 1 characters, always NUL-terminated); when
// len is given it receives the line's full length, which exceeds size - 1
// for a line that was cut.
int ConsolePollLine(char* buf, std::size_t size, std::size_t* len = nullptr);

// Waits for one line; CONSOLE_LINE or CONSOLE_EOF, or CONSOLE_QUIT when a
// quit signal came before a line (at once when one came already).
int ConsoleReadLine(char* buf, std::size_t size, std::size_t* len = nullptr);

// True when a complete line (or the end of input) is waiting; does not wait.
bool ConsoleInputWaiting();

// Waits at most timeout_ms for the input to become readable, without reading:
// a line that arrives meanwhile is taken at once by the next poll. A quit
// signal ends the wait too.
void ConsoleWaitReadable(int timeout_ms);

// True once the end of input has been seen and every line has been taken.
bool ConsoleAtEof();

// The pause of an input loop: waits at most timeout_ms, returning as soon as
// a line can be taken (at once when one is waiting); after the end of input
// a plain sleep.
void ConsoleWaitForLine(int timeout_ms);

// Writes text to standard output at once (stdio's stdout is flushed first,
// so output written either way keeps its order). While the output takes
// nothing the write waits, until a quit signal comes: from then on what the
// output does not take at once is dropped, so that the program can end.
void ConsoleWrite(const char* text);
// Writes text to standard error by the same rule: a reader that takes
// nothing holds the program only until a quit signal comes.
void ConsoleWriteError(const char* text);
// printf-style ConsoleWrite; longer results than 4095 characters are cut.
void ConsolePrintf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Tests: read from another descriptor (the buffered state is dropped), and
// write to another descriptor. -1 restores standard input / output.
void ConsoleSetInputFd(int fd);
void ConsoleSetOutputFd(int fd);

}  // namespace plat
