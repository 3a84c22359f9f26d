// A stand-in for the analysis server that speaks the channel's frames, so
// that the client can be tested without the shell. Its pokes are a small
// script language:
//   say TEXT         advise TEXT at once (before the poke's ACK)
//   later MS TEXT    advise TEXT MS milliseconds after the ACK
//   hang             never answer this poke
//   drop             close this connection without answering
//   exit             answer, then end the server (queues drained, socket removed)
//   anything else    advise "got " and the text
// Options:
//   --service NAME   (default VELMOR)   --refuse   NAK every CONNECT
//   --ack-delay MS   hold every poke's ACK this long; a frame from the same
//                    client meanwhile is traced as "EARLY"
//   --trace FILE     one line per event (frames with \r, \n and other
//                    control bytes escaped)
// It prints "ready" on standard output once it listens. SIGTERM or SIGINT
// end it like "exit".
#include <signal.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dde/dde_names.h"
#include "platform/channel.h"
#include "platform/clock.h"

namespace {

constexpr int kDrainMs = 2000;
constexpr int kTagAdvise = 1;
constexpr int kTimers = 64;

struct Pending {
  bool connected;
  int64_t ack_at;  // 0: no ACK held
};

struct Timer {
  int64_t at;  // 0: unused
  std::string text;
};

plat::ChannelServer server;
const char *service = DDE_SERVICE;
bool refuse = false;
int ack_delay_ms = 0;
FILE *trace = nullptr;
Pending pending[plat::CHANNEL_MAX_CONNS];
Timer timers[kTimers];
bool exit_requested = false;
volatile sig_atomic_t signalled = 0;

void Trace(int conn, const char *what, const char *text, int len) {
  if (!trace) return;
  std::fprintf(trace, "%d %s ", conn, what);
  for (int i = 0; i < len; i++) {
    unsigned char ch = static_cast<unsigned char>(text[i]);
    if (ch == '\r')
      std::fputs("\\r", trace);
    else if (ch == '\n')
      std::fputs("\\n", trace);
    else if (ch < 0x20 || ch == 0x7F)
      std::fprintf(trace, "\\x%02x", ch);
    else
      std::fputc(ch, trace);
  }
  std::fputc('\n', trace);
  std::fflush(trace);
}

// A client that has gone gets nothing: its CLOSED event follows. The
// script's frames all fit the channel.
void Send(int conn, const std::string &frame) {
  static_cast<void>(plat::ChannelSend(&server, conn, frame.data(), static_cast<int>(frame.size())));
}

void Advise(const std::string &text) {
  std::string frame = std::string("ADVISE ") + DDE_ITEM + " " + text;
  plat::ChannelSendTagged(&server, kTagAdvise, frame.data(), static_cast<int>(frame.size()));
}

void Poke(int conn, const char *text) {
  char word[16];
  const char *rest = plat::FrameWord(text, word, sizeof word);
  if (std::strcmp(word, "hang") == 0) return;
  if (std::strcmp(word, "drop") == 0) {
    plat::ChannelCloseConn(&server, conn);
    return;
  }
  if (std::strcmp(word, "say") == 0) {
    Advise(rest);
  } else if (std::strcmp(word, "later") == 0) {
    char *after;
    long ms = std::strtol(rest, &after, 10);
    for (Timer &t : timers)
      if (t.at == 0) {
        t.at = plat::NowMs() + ack_delay_ms + ms;
        t.text = *after == ' ' ? after + 1 : after;
        break;
      }
  } else if (std::strcmp(word, "exit") == 0) {
    exit_requested = true;
  } else {
    Advise(std::string("got ") + text);
  }
  pending[conn].ack_at = plat::NowMs() + ack_delay_ms;
}

void OnEvent(plat::ChannelServer *, const plat::ChannelEvent &ev, void *) {
  if (ev.kind == plat::CHANNEL_EV_OPEN) {
    pending[ev.conn] = Pending{};
    Trace(ev.conn, "OPEN", "", 0);
    return;
  }
  if (ev.kind == plat::CHANNEL_EV_CLOSED) {
    pending[ev.conn] = Pending{};
    Trace(ev.conn, "CLOSED", "", 0);
    return;
  }
  if (ev.kind == plat::CHANNEL_EV_REFUSED) {
    Trace(-1, "REFUSED", ev.text, ev.len);
    return;
  }
  Pending &p = pending[ev.conn];
  if (p.ack_at) Trace(ev.conn, "EARLY", ev.text, ev.len);
  if (ev.cut) {
    std::string full = std::to_string(ev.full_len);
    Trace(ev.conn, "CUT", full.c_str(), static_cast<int>(full.size()));
  }
  Trace(ev.conn, "FRAME", ev.text, ev.len);
  const char *rest;
  int verb = plat::FrameVerb(ev.text, &rest);
  char a[64], b[64];
  switch (verb) {
    case plat::FRAME_CONNECT: {
      plat::FrameWord(plat::FrameWord(rest, a, sizeof a), b, sizeof b);
      if (refuse || std::strcmp(a, DDE_SERVICE) != 0 || std::strcmp(b, DDE_TOPIC) != 0) {
        Send(ev.conn, "NAK CONNECT no such service or topic");
        plat::ChannelCloseConn(&server, ev.conn);
        return;
      }
      p.connected = true;
      Send(ev.conn, "ACK CONNECT");
      return;
    }
    case plat::FRAME_ADVSTART:
      plat::FrameWord(plat::FrameWord(rest, a, sizeof a), b, sizeof b);
      if (!p.connected || std::strcmp(a, DDE_TOPIC) != 0 || std::strcmp(b, DDE_ITEM) != 0) {
        Send(ev.conn, "NAK ADVSTART no such topic or item");
        return;
      }
      plat::ChannelSetTag(&server, ev.conn, kTagAdvise);
      Send(ev.conn, "ACK ADVSTART");
      return;
    case plat::FRAME_ADVSTOP:
      plat::ChannelSetTag(&server, ev.conn, 0);
      Send(ev.conn, "ACK ADVSTOP");
      return;
    case plat::FRAME_POKE:
      if (!p.connected) {
        Send(ev.conn, "NAK POKE no conversation");
        return;
      }
      Poke(ev.conn, rest);
      return;
    case plat::FRAME_DISCONNECT:
      Send(ev.conn, "ACK DISCONNECT");
      plat::ChannelCloseConn(&server, ev.conn);
      return;
    default:
      plat::FrameWord(ev.text, a, sizeof a);
      Send(ev.conn, std::string("NAK ") + a + " not supported");
      return;
  }
}

// Sends the ACKs and the later lines that are due.
void RunTimers() {
  int64_t now = plat::NowMs();
  for (int i = 0; i < plat::CHANNEL_MAX_CONNS; i++)
    if (pending[i].ack_at && pending[i].ack_at <= now) {
      pending[i].ack_at = 0;
      Send(i, "ACK POKE");
    }
  for (Timer &t : timers)
    if (t.at && t.at <= now) {
      t.at = 0;
      Advise(t.text);
    }
}

bool AcksHeld() {
  for (const Pending &p : pending)
    if (p.ack_at) return true;
  return false;
}

void OnSignal(int) { signalled = 1; }

}  // namespace

int main(int argc, char **argv) {
  for (int i = 1; i < argc; i++) {
    if (std::strcmp(argv[i], "--service") == 0 && i + 1 < argc) {
      service = argv[++i];
    } else if (std::strcmp(argv[i], "--refuse") == 0) {
      refuse = true;
    } else if (std::strcmp(argv[i], "--ack-delay") == 0 && i + 1 < argc) {
      ack_delay_ms = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--trace") == 0 && i + 1 < argc) {
      trace = std::fopen(argv[++i], "a");
    } else {
      std::fprintf(stderr, "test server: unknown argument %s\n", argv[i]);
      return 1;
    }
  }
  struct sigaction sa{};
  sa.sa_handler = OnSignal;
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGINT, &sa, nullptr);

  char err[plat::CHANNEL_ERROR_MAX];
  if (!plat::ChannelServerLock(&server, service, err) || !plat::ChannelServerListen(&server, err)) {
    std::fprintf(stderr, "test server: %s\n", err);
    return 1;
  }
  std::printf("ready\n");
  std::fflush(stdout);
  // "exit" ends the server once its ACK has gone out.
  while (!signalled && !(exit_requested && !AcksHeld())) {
    plat::ChannelPoll(&server, 10, OnEvent, nullptr);
    RunTimers();
  }
  plat::ChannelServerClose(&server, kDrainMs);
  Trace(-1, "END", "", 0);
  return 0;
}
