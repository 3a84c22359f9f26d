// Round trip of one transaction with velmor-dde: the server is started from
// the benchmark's own folder (or the path given as the first argument) in
// private temporary folders, and a client on the local channel times
//   - a poke of "get_version" while the engine is idle, without and with an
//     advise loop: POKE, (the advised version line,) then the ACK - what a
//     script waits for per command. The server reads the channel at each
//     idle turn of the engine loop, whose pause of 35 ms ends as soon as a
//     client has sent something;
//   - pokes sent in batches of 100 before their answers are read, as a
//     script that does not wait for each ACK would: all waiting pokes are
//     served in one turn (time per transaction);
//   - the same poke while an analysis runs: the search reads the channel
//     each time it polls;
//   - a search of fixed depth with no other client, and with a second
//     client that never reads and holds SLEEPER_LINES unread lines (more
//     than its socket takes, fewer than its queue's cap): the server must
//     not wait for it, so both take the same time. The two kinds alternate,
//     SEARCH_PAIRS times, each with a cleared table; medians of the wall
//     time and of the server's processor time are printed.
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
constexpr int SEARCH_PAIRS = 9;
constexpr int SLEEPER_LINES = 900;
constexpr const char* SEARCH_LEVEL = "POKE set_level fixed_depth 9";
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

// Pokes "get_version" count times in batches, reading the ACKs of each batch.
void PokeBatches(int count) {
  int done = 0;
  while (done < count) {
    const int n = std::min(BATCH, count - done);
    for (int i = 0; i < n; i++) Send("POKE get_version");
    for (int i = 0; i < n; i++) ReadUntil("ACK POKE");
    done += n;
  }
}

void TimeBatches(int rounds) {
  const Clock::time_point t0 = Clock::now();
  PokeBatches(rounds);
  const double s = std::chrono::duration<double>(Clock::now() - t0).count();
  std::printf("%-32s %6d pokes: %.1f us per transaction, %.0f transactions/s\n", "idle: batches of 100, advised", rounds,
              s * 1e6 / rounds, rounds / s);
}

void Poke(const char* frame) {
  Send(frame);
  ReadUntil("ACK POKE");
}

// Processor seconds the server has used so far (user and system).
double ServerCpuSeconds(int pid) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/stat", pid);
  FILE* f = std::fopen(path, "r");
  if (!f) Fail("cannot read the server's processor time");
  char text[1024];
  const size_t n = std::fread(text, 1, sizeof text - 1, f);
  std::fclose(f);
  text[n] = '\0';
  // Fields after the command name in parentheses: state is field 3, utime 14, stime 15.
  const char* p = std::strrchr(text, ')');
  if (!p) Fail("cannot read the server's processor time");
  unsigned long long utime = 0, stime = 0;
  if (std::sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &utime, &stime) != 2)
    Fail("cannot read the server's processor time");
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// One search of fixed depth after 1. e4 with a cleared table; returns its
// wall time and the server's processor time, in seconds.
void TimedSearch(int pid, double* wall, double* cpu) {
  for (const char* poke : {"POKE init x", "POKE make_move e2e4"}) Poke(poke);
  Poke("POKE begin_search");
  const Clock::time_point t0 = Clock::now();
  const double c0 = ServerCpuSeconds(pid);
  ReadUntil("ADVISE ITEM_000 move ");
  *wall = std::chrono::duration<double>(Clock::now() - t0).count();
  *cpu = ServerCpuSeconds(pid) - c0;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

void TimeSleeper(int pid) {
  for (const char* poke : {"POKE set_options analysis_mode 0", "POKE set_options ponder 0",
                           "POKE set_options persistent_ttable 0", SEARCH_LEVEL})
    Poke(poke);
  std::vector<double> wall[2], cpu[2];
  for (int pair = 0; pair < SEARCH_PAIRS; pair++) {
    for (int with_sleeper = 0; with_sleeper < 2; with_sleeper++) {
      int sleeper = -1;
      if (with_sleeper) {
        char err[plat::CHANNEL_ERROR_MAX];
        sleeper = plat::ChannelConnect(DDE_SERVICE, err);
        if (sleeper < 0) Fail(err);
        for (const char* frame : {"CONNECT VELMOR CHESS", "ADVSTART CHESS ITEM_000"})
          if (plat::ChannelClientSend(sleeper, frame, static_cast<int>(std::strlen(frame)), WAIT_MS) != plat::CHANNEL_OK)
            Fail("the sleeper cannot send");
      }
      // The lines go to the sleeper alone (the benchmark's client has no
      // advise loop now); both kinds of search see the same pokes first.
      Send("ADVSTOP CHESS ITEM_000");
      ReadUntil("ACK ADVSTOP");
      PokeBatches(SLEEPER_LINES);
      Send("ADVSTART CHESS ITEM_000");
      ReadUntil("ACK ADVSTART");
      double w, c;
      TimedSearch(pid, &w, &c);
      wall[with_sleeper].push_back(w);
      cpu[with_sleeper].push_back(c);
      if (sleeper >= 0) plat::ChannelClientClose(sleeper);
    }
  }
  std::printf("%-32s %6d pairs: alone %.3f s (processor %.3f s), with a sleeper %.3f s (processor %.3f s): %+.1f %%\n",
              "search to depth 9 (medians)", SEARCH_PAIRS, Median(wall[0]), Median(cpu[0]), Median(wall[1]),
              Median(cpu[1]), 100.0 * (Median(cpu[1]) / Median(cpu[0]) - 1.0));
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
  if (!server.Spawn({server_path}, cwd, plat::CHILD_PIPES, &error)) Fail(error.c_str());

  const Clock::time_point start = Clock::now();
  char err[plat::CHANNEL_ERROR_MAX];
  while ((sock = plat::ChannelConnect(DDE_SERVICE, err)) < 0) {
    if (server.WaitExit(0) || Clock::now() - start > std::chrono::milliseconds(WAIT_MS)) Fail(err);
    usleep(10000);
  }
  Send("CONNECT VELMOR CHESS");
  ReadUntil("ACK CONNECT");
  Poke("POKE init x");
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
                           "POKE begin_search"})
    Poke(poke);
  TimeRoundTrips("searching: poke, ACK", rounds * 10, 1);
  Poke("POKE end_search");
  TimeSleeper(server.Pid());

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
