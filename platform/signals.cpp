#include "platform/signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <iterator>

namespace plat {

constexpr int kQuitSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int kWriteSignals[] = {SIGPIPE, SIGXFSZ};
constexpr std::size_t kSignalCount = std::size(kQuitSignals) + std::size(kWriteSignals);

// Set by the handler, read by any thread (tolvex watches it from a thread of
// its own): a lock-free atomic is safe in both places.
static std::atomic<int> quit_signalled{0};
static_assert(std::atomic<int>::is_always_lock_free, "the quit note must be safe to set in a signal handler");
// The self-pipe: the handler writes a byte, so that a poll() that waits on
// its read end wakes even when the signal came just before the poll began.
static int wake_pipe[2] = {-1, -1};
static struct sigaction saved[kSignalCount];
// Installs nest: only the outermost one saves and restores.
static int install_depth = 0;

static void OnQuitSignal(int) {
  const int saved_errno = errno;
  quit_signalled.store(1);
  if (wake_pipe[1] >= 0) {
    const char byte = 1;
    // A full pipe is readable already; the byte is not needed then.
    if (write(wake_pipe[1], &byte, 1) < 0) {
    }
  }
  errno = saved_errno;
}

static void Ignore(int sig, struct sigaction* old) {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(sig, &ignore, old);
}

void InstallQuitSignals() {
  if (install_depth++ > 0) return;
  if (wake_pipe[0] < 0 && pipe2(wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0) wake_pipe[0] = wake_pipe[1] = -1;
  struct sigaction sa {};
  sa.sa_handler = OnQuitSignal;
  sa.sa_flags = SA_RESTART;
  sigemptyset(&sa.sa_mask);
  // One handler at a time: a second signal waits until the first is noted.
  for (int sig : kQuitSignals) sigaddset(&sa.sa_mask, sig);
  int k = 0;
  for (int sig : kQuitSignals) sigaction(sig, &sa, &saved[k++]);
  for (int sig : kWriteSignals) Ignore(sig, &saved[k++]);
}

void RestoreSignals() {
  if (install_depth == 0 || --install_depth > 0) return;
  int k = 0;
  for (int sig : kQuitSignals) sigaction(sig, &saved[k++], nullptr);
  for (int sig : kWriteSignals) sigaction(sig, &saved[k++], nullptr);
  // The run that the handlers served is over, and what they noted with it.
  ClearQuitSignal();
}

void IgnoreWriteSignals() {
  for (int sig : kWriteSignals) Ignore(sig, nullptr);
}

void AddProgramSignals(sigset_t* set) {
  for (int sig : kQuitSignals) sigaddset(set, sig);
  for (int sig : kWriteSignals) sigaddset(set, sig);
}

bool QuitSignalled() { return quit_signalled.load() != 0; }

int QuitSignalFd() { return wake_pipe[0]; }

void ClearQuitSignal() {
  char junk[64];
  if (wake_pipe[0] >= 0)
    while (read(wake_pipe[0], junk, sizeof junk) > 0) {
    }
  quit_signalled.store(0);
}

}  // namespace plat
