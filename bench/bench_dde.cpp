// Round trip of one transaction with velmor-dde: the server is started from
// the benchmark's own folder (or the path given as the first argument) in
// private temporary folders, and a client on the local channel times
//   - a poke of "get_version" while the engine is idle, without and with an
//     advise loop: POKE, (the advised version line,) then the ACK - what a
//     script waits for per command. The server reads the channel at each
//     idle turn of the engine loop, which sleeps 35 ms before it, so this
//     round trip is mostly that sleep;
//   - pokes sent in batches of 100 before their answers are read, as a
//     script that does not wait for each ACK would: all waiting pokes are
//     served in one turn (time per transaction);
//   - the same poke while an analysis runs: the search reads the channel
//     each time it polls.
// The second argument gives the number of idle round trips (default 200);
// the batches take 100 times as many pokes, the search 10 times as many.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "dde/dde_names.h"
#include "platform/channel.h"
#include "platform/process.h"

namespace {

constexpr int DEFAULT_ROUNDS = 200;
constexpr int BATCH = 100;
// Generous: the first answer comes only once the engine has initialised.
constexpr int WAIT_MS = 60000;

using Clock = std::chrono::steady_clock;

int sock = -1;

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "bench_dde: %s\n", what);
  std::exit(1);
}

void Send(const char* text) {
  if (plat::ChannelClientSend(sock, text, static_cast<int>(std::strlen(text)), WAIT_MS) != plat::CHANNEL_OK)
    Fail("cannot send to the server");
}

// Reads frames up to the one that starts with head; returns how many were read.
int ReadUntil(const char* head) {
  char frame[plat::CHANNEL_FRAME_MAX + 1];
  const size_t n = std::strlen(head);
  for (int count = 1;; count++) {
    int len;
    if (plat::ChannelClientRead(sock, frame, WAIT_MS, &len) != plat::CHANNEL_FRAME) Fail("no answer from the server");
    if (std::strncmp(frame, head, n) == 0) return count;
  }
}

// Times rounds of one poke and its answers; prints the spread in microseconds.
void TimeRoundTrips(const char* label, int rounds, int frames_per_round) {
  std::vector<double> us(static_cast<size_t>(rounds));
  for (int i = 0; i < rounds; i++) {
    const Clock::time_point t0 = Clock::now();
    Send("POKE get_version");
    if (ReadUntil("ACK POKE") != frames_per_round) Fail("unexpected frames before the ACK");
    us[static_cast<size_t>(i)] = std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
  }
  std::sort(us.begin(), us.end());
  auto at = [&](double q) { return us[static_cast<size_t>(q * (rounds - 1))]; };
  double sum = 0;
  for (double u : us) sum += u;
  std::printf("%-32s %6d rounds: min %7.1f  median %7.1f  p90 %7.1f  p99 %7.1f  max %8.1f  mean %7.1f us\n", label,
              rounds, us.front(), at(0.5), at(0.9), at(0.99), us.back(), sum / rounds);
}

void TimeBatches(int rounds) {
  const Clock::time_point t0 = Clock::now();
  int done = 0;
  while (done < rounds) {
    const int n = std::min(BATCH, rounds - done);
    for (int i = 0; i < n; i++) Send("POKE get_version");
    for (int i = 0; i < n; i++) ReadUntil("ACK POKE");
    done += n;
  }
  const double s = std::chrono::duration<double>(Clock::now() - t0).count();
  std::printf("%-32s %6d pokes: %.1f us per transaction, %.0f transactions/s\n", "idle: batches of 100, advised", rounds,
              s * 1e6 / rounds, rounds / s);
}

std::string ServerPath(const char* given) {
  if (given) return given;
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) Fail("cannot find the benchmark's own folder");
  self[n] = '\0';
  return (std::filesystem::path(self).parent_path() / "velmor-dde").string();
}

}  // namespace

int main(int argc, char** argv) {
  const std::string server_path = ServerPath(argc > 1 ? argv[1] : nullptr);
  const int rounds = argc > 2 ? std::max(10, std::atoi(argv[2])) : DEFAULT_ROUNDS;
  plat::IgnoreBrokenPipes();

  // Private folders: the channel's (through XDG_RUNTIME_DIR, which the
  // server inherits) and the server's current folder for its files.
  char runtime[] = "/tmp/velmor-bench-run-XXXXXX";
  char cwd[] = "/tmp/velmor-bench-cwd-XXXXXX";
  if (!mkdtemp(runtime) || !mkdtemp(cwd)) Fail("cannot make temporary folders");
  setenv("XDG_RUNTIME_DIR", runtime, 1);

  plat::ChildProcess server;
  std::string error;
  if (!server.Spawn({server_path}, cwd, true, &error)) Fail(error.c_str());

  const Clock::time_point start = Clock::now();
  char err[plat::CHANNEL_ERROR_MAX];
  while ((sock = plat::ChannelConnect(DDE_SERVICE, err)) < 0) {
    if (server.WaitExit(0) || Clock::now() - start > std::chrono::milliseconds(WAIT_MS)) Fail(err);
    usleep(10000);
  }
  Send("CONNECT VELMOR CHESS");
  ReadUntil("ACK CONNECT");
  Send("POKE init x");
  ReadUntil("ACK POKE");
  const double ready_ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  std::printf("velmor-dde: first poke answered %.1f ms after the start\n", ready_ms);

  TimeRoundTrips("idle: poke, ACK", rounds, 1);
  Send("ADVSTART CHESS ITEM_000");
  ReadUntil("ACK ADVSTART");
  TimeRoundTrips("idle: poke, advised line, ACK", rounds, 2);
  TimeBatches(rounds * 100);

  // An open-ended analysis; its report lines are not advised, so that the
  // round trips see the poke's own frames only.
  Send("ADVSTOP CHESS ITEM_000");
  ReadUntil("ACK ADVSTOP");
  for (const char* poke : {"POKE set_options analysis_time 999999", "POKE set_options analysis_mode 2",
                           "POKE begin_search"}) {
    Send(poke);
    ReadUntil("ACK POKE");
  }
  TimeRoundTrips("searching: poke, ACK", rounds * 10, 1);
  Send("POKE end_search");
  ReadUntil("ACK POKE");

  Send("POKE exit");
  if (!server.WaitExit(WAIT_MS)) {
    server.Kill();
    server.WaitExit(WAIT_MS);
  }
  plat::ChannelClientClose(sock);
  std::error_code ec;
  std::filesystem::remove_all(runtime, ec);
  std::filesystem::remove_all(cwd, ec);
  return 0;
}
