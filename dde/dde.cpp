// velmor-dde: the shell protocol served over the local channel. A client
// opens a conversation on the service "VELMOR" and the topic "CHESS", pokes
// shell command lines and keeps an advise loop on "ITEM_000", through which
// every reply line of the shell reaches it the moment it is produced.
//
// Everything runs on one thread, inside the shell's run: the channel is
// polled without waiting by the client hooks (yield and pump), each ready
// transaction is served there, and a poked line runs the shell command at
// once, so its replies are advised before the poke's ACK. No send ever
// waits for a client: what a peer cannot take waits in its capped queue,
// and a peer over the cap is dropped.
//
// Switches are words found anywhere in the arguments joined by blanks:
// "log" writes the traffic log "ddelog.txt" in the current folder, "serial"
// numbers every advised line. SIGTERM, SIGINT and SIGHUP end the run as a
// poked "exit" does. Exit code 0 at the end of the run; 1, with one line on
// standard error, when the server cannot start.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "dde/dde_names.h"
#include "platform/channel.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/signals.h"
#include "shell/replies.h"
#include "shell/shell.h"

namespace {

constexpr const char *DDE_LOG_NAME = "ddelog.txt";
// Characters of the joined command line in which the switches are looked for.
constexpr int SWITCH_TEXT_MAX = 255;
// The most of a poked command that is kept (and logged), and the longest
// advised line (with its number), without the terminating NUL.
constexpr int INBOUND_MAX = 2047;
constexpr int OUTBOUND_MAX = 2047;
// Room of the poke buffer.
constexpr int INBOUND_SIZE = 2120;
// Longest wait at the end for clients to take what is queued for them.
constexpr int DRAIN_MS = 2000;
// Channel polls one yield makes at most while frames keep arriving, so that
// a flooding client cannot hold the search.
constexpr int POLLS_PER_YIELD = 16;

// The server's bits in a connection's channel tag.
enum { TAG_CONVERSATION = 1, TAG_ADVISE = 2 };

static_assert(INBOUND_MAX < INBOUND_SIZE, "a poke fits its buffer");
// "ADVISE ITEM_000 " and the longest line make one frame.
static_assert(16 + OUTBOUND_MAX <= plat::CHANNEL_FRAME_MAX, "an advised line fits one frame");

plat::ChannelServer server;

// Set once a conversation on the topic has been accepted, and never reset:
// until then no reply line is advised.
bool connected;
// Set once the engine run has ended: every transaction is refused from then on.
bool shutting_down;
int log_on;
int serial_on;
// Running number of advised lines, for the whole run.
long serial_count;
char inbound[INBOUND_SIZE];
char outbound[OUTBOUND_MAX + 1];

// Bumped whenever a connection number is given to a new peer: a poke's ACK
// goes out only if the connection that poked is still the same one.
unsigned conn_generation[plat::CHANNEL_MAX_CONNS];

// Set once a quit signal (platform/signals.h) has ended the run through "exit".
bool exit_sent = false;

// One line on standard error, headed with the program's name. A reader
// that takes nothing holds the server only until a quit signal comes.
void __attribute__((format(printf, 1, 2))) Complain(const char *fmt, ...) {
  char line[512];
  int n = std::snprintf(line, sizeof line, "velmor-dde: ");
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(line + n, sizeof line - static_cast<size_t>(n) - 1, fmt, ap);
  va_end(ap);
  std::strcat(line, "\n");
  plat::ConsoleWriteError(line);
}

// ---- Traffic log ----

// Appends one line, opening and closing the file each time so that a client
// can read it at any moment. A file that cannot be opened or written loses
// the line and nothing else: a name that is no regular file (a FIFO would
// hold the server) is not opened, and a line cut by the file-size limit is
// taken out again.
void LogLine(const char *arrow, const char *text) {
  if (!log_on) return;
  plat::AppendFile file;
  std::string error;
  if (!plat::OpenForAppend(DDE_LOG_NAME, file, error)) return;
  std::fprintf(file.f, "%s %s\n", arrow, text);
  plat::CloseAppend(file);
}

// ---- Frames ----

// Sends one frame to a client. A client that has gone, or that was over its
// queue's cap and is dropped now, is owed nothing more: its CLOSED event
// follows and the run goes on without it. Every frame this server makes
// fits the channel, so any other failure is a fault of the server's own,
// said on standard error.
void SendFrame(int conn, const char *text) {
  const int r = plat::ChannelSend(&server, conn, text, static_cast<int>(std::strlen(text)));
  if (r != plat::CHANNEL_OK && r != plat::CHANNEL_DROPPED && r != plat::CHANNEL_NOCONN)
    Complain("a frame could not be sent (%d): %.64s", r, text);
}

void Nak(int conn, const char *verb, const char *reason) {
  char frame[plat::CHANNEL_FRAME_MAX + 1];
  std::snprintf(frame, sizeof frame, "NAK %.64s %s", verb, reason);
  SendFrame(conn, frame);
}

void Ack(int conn, int verb) {
  char frame[32];
  std::snprintf(frame, sizeof frame, "ACK %s", plat::FrameVerbName(verb));
  SendFrame(conn, frame);
}

bool HasTag(int conn, int bit) { return (plat::ChannelTag(&server, conn) & bit) != 0; }

void SetTag(int conn, int bit, bool on) {
  int tag = plat::ChannelTag(&server, conn);
  plat::ChannelSetTag(&server, conn, on ? tag | bit : tag & ~bit);
}

// Splits "A B" into its first two words; true when both are exactly a and b.
bool NamesAre(const char *text, const char *a, const char *b) {
  char first[64], second[64];
  const char *rest = plat::FrameWord(text, first, sizeof first);
  rest = plat::FrameWord(rest, second, sizeof second);
  return std::strcmp(first, a) == 0 && std::strcmp(second, b) == 0 && *rest == '\0';
}

// A poke: the command ends at its first NUL and loses its line end, runs at
// once, and is acknowledged when it returns. The log keeps its first
// INBOUND_MAX bytes. A command longer than the shell takes is handed over
// whole, for the shell to refuse with its error line: cut, it would run as
// another command (a file name without its end).
void Poke(int conn, const char *text, int len) {
  const void *nul = std::memchr(text, '\0', static_cast<std::size_t>(len));
  if (nul) len = static_cast<int>(static_cast<const char *>(nul) - text);
  while (len > 0 && (text[len - 1] == '\r' || text[len - 1] == '\n')) len--;
  const int kept = len > INBOUND_MAX ? INBOUND_MAX : len;
  std::memcpy(inbound, text, static_cast<std::size_t>(kept));
  inbound[kept] = '\0';
  LogLine("<--", inbound);

  const std::string command(text, static_cast<std::size_t>(len));
  const unsigned generation = conn_generation[conn];
  ShellProcessCommand(command.c_str());
  if (conn_generation[conn] == generation) Ack(conn, plat::FRAME_POKE);
}

// One transaction of a client.
void Transaction(int conn, const char *frame, int len) {
  const char *rest;
  const int verb = plat::FrameVerb(frame, &rest);
  char word[64];
  plat::FrameWord(frame, word, sizeof word);
  if (shutting_down) {
    Nak(conn, word, "the engine run has ended");
    return;
  }
  if (verb == plat::FRAME_CONNECT) {
    if (!NamesAre(rest, DDE_SERVICE, DDE_TOPIC)) {
      Nak(conn, word, "no such service or topic");
      plat::ChannelCloseConn(&server, conn);
      return;
    }
    connected = true;
    SetTag(conn, TAG_CONVERSATION, true);
    Ack(conn, verb);
    return;
  }
  if (verb == plat::FRAME_DISCONNECT) {
    Ack(conn, verb);
    plat::ChannelCloseConn(&server, conn);
    return;
  }
  if (!HasTag(conn, TAG_CONVERSATION)) {
    Nak(conn, word, "no conversation");
    return;
  }
  switch (verb) {
    case plat::FRAME_ADVSTART:
      if (!NamesAre(rest, DDE_TOPIC, DDE_ITEM)) {
        Nak(conn, word, "no such topic or item");
        return;
      }
      SetTag(conn, TAG_ADVISE, true);
      Ack(conn, verb);
      return;
    case plat::FRAME_ADVSTOP:
      SetTag(conn, TAG_ADVISE, false);
      Ack(conn, verb);
      return;
    case plat::FRAME_POKE:
      Poke(conn, rest, len - static_cast<int>(rest - frame));
      return;
    case plat::FRAME_REQUEST:
    case plat::FRAME_EXECUTE:
      Nak(conn, word, "not supported");
      return;
    default:
      Nak(conn, word, "unknown transaction");
      return;
  }
}

void UI_DdeCallback(plat::ChannelServer *, const plat::ChannelEvent &ev, void *) {
  switch (ev.kind) {
    case plat::CHANNEL_EV_OPEN:
      conn_generation[ev.conn]++;
      return;
    case plat::CHANNEL_EV_FRAME:
      Transaction(ev.conn, ev.text, ev.len);
      return;
    case plat::CHANNEL_EV_REFUSED:
      Complain("refused a client: %s", ev.text);
      return;
    default:
      return;
  }
}

// Serves every transaction that is ready, without waiting.
void ServeChannel() {
  for (int i = 0; i < POLLS_PER_YIELD; i++)
    if (plat::ChannelPoll(&server, 0, UI_DdeCallback, nullptr) == 0) break;
}

// The pause of an idle turn ends as soon as a client has something for the
// server, which the yield that follows serves: a poke is not held back by
// the whole pause.
void WaitForChannel(int ms) { plat::ChannelWait(&server, ms); }

// ---- Client hooks of the shell ----

void UI_Init() {}

void UI_Yield() {
  ServeChannel();
  if (plat::QuitSignalled() && !exit_sent) {
    exit_sent = true;
    ShellProcessCommand("exit");
  }
}

// Advises one reply line to every connection with an advise loop.
void UI_Notify(const char *reply) {
  if (!reply || !reply[0] || !connected || shutting_down) return;
  // Frames carry no line end: a reply that ends in one loses it.
  const std::string_view line = ShellReplyLine(reply);
  const int len = static_cast<int>(line.size());
  if (len == 0) return;

  char number[24] = "";
  if (serial_on) std::snprintf(number, sizeof number, " {%ld}", serial_count++);
  const int room = OUTBOUND_MAX - static_cast<int>(std::strlen(number));
  std::snprintf(outbound, sizeof outbound, "%.*s%s", len < room ? len : room, line.data(), number);

  bool loop = false;
  for (int i = 0; i < plat::CHANNEL_MAX_CONNS && !loop; i++) loop = HasTag(i, TAG_ADVISE);
  if (!loop) return;
  LogLine("-->", outbound);
  char frame[plat::CHANNEL_FRAME_MAX + 1];
  const int n = std::snprintf(frame, sizeof frame, "ADVISE %s %s", DDE_ITEM, outbound);
  // A client that cannot take the line is dropped (see SendFrame); the
  // others have it.
  plat::ChannelSendTagged(&server, TAG_ADVISE, frame, n);
  outbound[0] = '\0';
}

// "log" and "serial" anywhere in the arguments joined by blanks.
void ReadSwitches(int argc, char **argv) {
  char text[SWITCH_TEXT_MAX + 1];
  int n = 0;
  for (int i = 1; i < argc && n < SWITCH_TEXT_MAX; i++) {
    if (i > 1) text[n++] = ' ';
    for (const char *s = argv[i]; *s && n < SWITCH_TEXT_MAX; s++) text[n++] = *s;
  }
  text[n] = '\0';
  log_on = std::strstr(text, "log") != nullptr;
  serial_on = std::strstr(text, "serial") != nullptr;
}

}  // namespace

int main(int argc, char **argv) {
  ReadSwitches(argc, argv);
  connected = false;
  shutting_down = false;
  serial_count = 0;
  outbound[0] = '\0';
  // A vanished reader of standard error must not end the server, nor a
  // write beyond the file-size limit (it fails with an error line).
  plat::IgnoreWriteSignals();

  // The lock comes first: a second server must not touch the first one's log.
  char err[plat::CHANNEL_ERROR_MAX];
  if (!plat::ChannelServerLock(&server, DDE_SERVICE, err)) {
    Complain("%s", err);
    return 1;
  }
  std::remove(DDE_LOG_NAME);
  if (!plat::ChannelServerListen(&server, err)) {
    Complain("%s", err);
    plat::ChannelServerClose(&server, 0);
    return 1;
  }
  // Each quit signal handler only takes note (SA_RESTART keeps the shell's
  // file and socket calls from failing with EINTR); the next yield ends the
  // run through "exit".
  plat::InstallQuitSignals();

  ShellSetClient(ShellClient{UI_Init, UI_Yield, UI_Notify, ServeChannel, false, WaitForChannel});
  const bool ok = ShellMain("");

  // What clients sent meanwhile is refused; then the socket goes and the
  // queues get a bounded time to drain.
  shutting_down = true;
  plat::ChannelPoll(&server, 0, UI_DdeCallback, nullptr);
  plat::ChannelServerClose(&server, DRAIN_MS);
  if (!ok) {
    const char *why = ShellFailure();
    Complain("the engine failed: %s", why[0] ? why : "no reason given");
    return 1;
  }
  return 0;
}
