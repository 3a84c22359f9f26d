// velmor-ddec: the command-line client of the analysis server. It opens a
// conversation on the service and topic, starts the advise loop, pokes one
// command line at a time (from -c, else from standard input) and waits for
// each poke's ACK before the next; every advised line is printed on
// standard output as it arrives.
//
// Exit codes: 0 done, 1 cannot connect or refused (also a bad command
// line), 2 timeout, 3 the server closed the connection before the end. The
// end of the stream after a poked "exit" is the expected end: 0.
#include <poll.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "dde/dde_names.h"
#include "platform/channel.h"
#include "platform/clock.h"
#include "platform/console.h"

namespace {

enum { EXIT_DONE = 0, EXIT_REFUSED = 1, EXIT_TIMEOUT = 2, EXIT_SERVER_GONE = 3 };

constexpr int kDefaultTimeoutS = 30;
constexpr int kLineMax = plat::CHANNEL_FRAME_MAX;

int sock = -1;
int timeout_ms = kDefaultTimeoutS * 1000;
bool advise = true;
const char *until_word = nullptr;
// A poke of "exit" was sent: the server's end is now the expected end.
bool exit_poked = false;
// A line starting with until_word arrived since the latest poke was sent.
bool until_seen = false;

const char kUsage[] =
    "usage: velmor-ddec [-c COMMAND]... [--until WORD] [--timeout SECONDS] [--no-advise]\n"
    "Pokes each COMMAND (else each line of standard input) to the analysis server,\n"
    "waiting for each one's acknowledgement, and prints every line the server advises.\n"
    "  --until WORD       after the last command, go on until a line whose first word is WORD\n"
    "  --timeout SECONDS  longest wait for the server at any step (default 30)\n"
    "  --no-advise        start no advise loop (nothing is printed)\n";

__attribute__((format(printf, 2, 3), noreturn)) void Quit(int code, const char *fmt, ...) {
  std::fflush(stdout);
  std::fputs("velmor-ddec: ", stderr);
  va_list ap;
  va_start(ap, fmt);
  std::vfprintf(stderr, fmt, ap);
  va_end(ap);
  std::fputc('\n', stderr);
  std::exit(code);
}

[[noreturn]] void ServerGone() {
  if (exit_poked) {
    std::fflush(stdout);
    std::exit(EXIT_DONE);
  }
  Quit(EXIT_SERVER_GONE, "the server closed the connection");
}

void SendFrame(const char *frame) {
  int r = plat::ChannelClientSend(sock, frame, static_cast<int>(std::strlen(frame)), timeout_ms);
  if (r == plat::CHANNEL_TIMEOUT) Quit(EXIT_TIMEOUT, "timeout: the server takes no frames");
  if (r == plat::CHANNEL_CLOSED) ServerGone();
  if (r != plat::CHANNEL_OK) Quit(EXIT_SERVER_GONE, "cannot send to the server");
}

// Prints an advised line and watches for the --until word. Returns the
// frame's verb.
int TakeFrame(const char *frame) {
  const char *rest;
  int verb = plat::FrameVerb(frame, &rest);
  if (verb != plat::FRAME_ADVISE) return verb;
  char item[64];
  const char *text = plat::FrameWord(rest, item, sizeof item);
  std::fputs(text, stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
  if (until_word) {
    char word[kLineMax];
    plat::FrameWord(text, word, sizeof word);
    if (std::strcmp(word, until_word) == 0) until_seen = true;
  }
  return verb;
}

// Reads one frame within wait_ms and takes it; false when the time is up.
bool ReadOne(int wait_ms, char *frame) {
  int len;
  int r = plat::ChannelClientRead(sock, frame, wait_ms, &len);
  if (r == plat::CHANNEL_TIMEOUT) return false;
  if (r != plat::CHANNEL_FRAME) ServerGone();
  return true;
}

// Waits for the ACK of verb, printing what is advised meanwhile. A NAK of
// it is a refusal.
void AwaitAck(int verb) {
  char frame[plat::CHANNEL_FRAME_MAX + 1];
  int64_t deadline = plat::NowMs() + timeout_ms;
  for (;;) {
    int left = static_cast<int>(deadline - plat::NowMs());
    if (left <= 0 || !ReadOne(left, frame))
      Quit(EXIT_TIMEOUT, "timeout: no answer to %s within %d ms", plat::FrameVerbName(verb), timeout_ms);
    const char *rest;
    int got = TakeFrame(frame);
    if (got != plat::FRAME_ACK && got != plat::FRAME_NAK) continue;
    plat::FrameVerb(frame, &rest);
    char answered[32];
    const char *reason = plat::FrameWord(rest, answered, sizeof answered);
    if (plat::FrameVerb(answered, nullptr) != verb) continue;
    if (got == plat::FRAME_NAK) Quit(EXIT_REFUSED, "%s refused: %s", plat::FrameVerbName(verb), reason);
    return;
  }
}

// The command line without its line end: a CR or LF left at the end would
// make the shell's exact word comparison fail.
void Poke(const char *line) {
  std::size_t n = std::strlen(line);
  while (n > 0 && (line[n - 1] == '\r' || line[n - 1] == '\n')) n--;
  char frame[plat::CHANNEL_FRAME_MAX + 1];
  int max_text = plat::CHANNEL_FRAME_MAX - 5;
  std::snprintf(frame, sizeof frame, "POKE %.*s", static_cast<int>(n < static_cast<std::size_t>(max_text) ? n : max_text),
                line);
  char word[16];
  plat::FrameWord(frame + 5, word, sizeof word);
  if (std::strcmp(word, "exit") == 0) exit_poked = true;
  until_seen = false;
  SendFrame(frame);
  AwaitAck(plat::FRAME_POKE);
}

// The next line of standard input, printing what the server advises while
// it is awaited; false at the end of input.
bool NextInputLine(char *line, std::size_t size) {
  char frame[plat::CHANNEL_FRAME_MAX + 1];
  for (;;) {
    int r = plat::ConsolePollLine(line, size);
    if (r == plat::CONSOLE_LINE) return true;
    if (r == plat::CONSOLE_EOF) return false;
    pollfd fds[2] = {{0, POLLIN, 0}, {sock, POLLIN, 0}};
    if (poll(fds, 2, -1) <= 0) continue;
    if (fds[1].revents)
      while (ReadOne(0, frame)) TakeFrame(frame);
  }
}

void AwaitUntil() {
  char frame[plat::CHANNEL_FRAME_MAX + 1];
  int64_t deadline = plat::NowMs() + timeout_ms;
  while (!until_seen) {
    int left = static_cast<int>(deadline - plat::NowMs());
    if (left <= 0 || !ReadOne(left, frame))
      Quit(EXIT_TIMEOUT, "timeout: no line starting with \"%s\" within %d ms", until_word, timeout_ms);
    TakeFrame(frame);
  }
}

}  // namespace

int main(int argc, char **argv) {
  std::vector<const char *> commands;
  bool from_args = false;
  for (int i = 1; i < argc; i++) {
    const char *a = argv[i];
    bool has_value = i + 1 < argc;
    if (std::strcmp(a, "-c") == 0 && has_value) {
      commands.push_back(argv[++i]);
      from_args = true;
    } else if (std::strcmp(a, "--until") == 0 && has_value) {
      until_word = argv[++i];
    } else if (std::strcmp(a, "--timeout") == 0 && has_value) {
      char *end;
      double s = std::strtod(argv[++i], &end);
      if (*end || !(s > 0 && s <= 86400)) Quit(EXIT_REFUSED, "bad --timeout: %s", argv[i]);
      timeout_ms = static_cast<int>(s * 1000);
      if (timeout_ms < 1) timeout_ms = 1;
    } else if (std::strcmp(a, "--no-advise") == 0) {
      advise = false;
    } else if (std::strcmp(a, "-h") == 0 || std::strcmp(a, "--help") == 0) {
      std::fputs(kUsage, stdout);
      return EXIT_DONE;
    } else {
      std::fputs(kUsage, stderr);
      return EXIT_REFUSED;
    }
  }
  if (until_word && !advise) Quit(EXIT_REFUSED, "--until needs the advise loop");

  char err[plat::CHANNEL_ERROR_MAX];
  sock = plat::ChannelConnect(DDE_SERVICE, err);
  if (sock < 0) Quit(EXIT_REFUSED, "%s", err);

  char frame[plat::CHANNEL_FRAME_MAX + 1];
  std::snprintf(frame, sizeof frame, "CONNECT %s %s", DDE_SERVICE, DDE_TOPIC);
  SendFrame(frame);
  AwaitAck(plat::FRAME_CONNECT);
  if (advise) {
    std::snprintf(frame, sizeof frame, "ADVSTART %s %s", DDE_TOPIC, DDE_ITEM);
    SendFrame(frame);
    AwaitAck(plat::FRAME_ADVSTART);
  }

  if (from_args) {
    for (const char *c : commands) Poke(c);
  } else {
    static char line[kLineMax];
    while (NextInputLine(line, sizeof line)) Poke(line);
  }
  if (until_word) AwaitUntil();

  // Every poke is answered: the server may already be gone, which is no fault now.
  static_cast<void>(plat::ChannelClientSend(sock, "DISCONNECT", 10, timeout_ms));
  plat::ChannelClientClose(sock);
  return EXIT_DONE;
}
