#include "adapter/log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <list>

#include "adapter/state.h"
#include "adapter/text.h"
#include "adapter/timers.h"
#include "platform/files.h"

namespace tolvex {

const char *const kLogFileName = "Tolvex.log";

plat::Lock g_log_lock;

// Log state, under g_log_lock.
static bool log_buffering = false;
static std::list<std::string> log_buffer;
static size_t log_buffer_bytes = 0;
static size_t log_buffer_dropped = 0;
static TextFile log_file;
static StopWatch log_clock;
// Says a word on standard error (the GUI's side, often the GUI's own pipe):
// a reader that takes nothing holds no thread past the quit.
static void SayOnStandardError(const std::string &text) {
  const std::string line = "tolvex: " + text + "\n";
  plat::WriteUntilQuit(STDERR_FILENO, line.data(), line.size(), QuitNoteFd());
}

// Set once the log has lost a line: that is said on standard error once
// for each opening of the log, however often it loses lines after (at the
// file-size limit a long line fails while a short one still fits, so
// failures and successes alternate).
static bool log_loss_said = false;

TextFile::~TextFile() { Close(); }

bool TextFile::Open(const std::string &name, int access, bool append, Creation creation, bool random_access) {
  Close();
  std::string n = Trim(name);
  if (n.empty()) {
    error_ = "no file name";
    return false;
  }
  if (access & kWrite) access |= kRead;
  int flags = (access & kWrite) ? O_RDWR : O_RDONLY;
  if (creation == kOpenAlways) flags |= O_CREAT;
  if (creation == kCreateAlways) flags |= O_CREAT | O_TRUNC;
  // Only a regular file: a folder, a device or a pipe is no text to read,
  // and a pipe written to would hold the writer once it is full (opening
  // one does not wait either).
  int fd = plat::OpenRegularFile(n.c_str(), flags, error_);
  if (fd < 0) return false;
  posix_fadvise(fd, 0, 0, random_access ? POSIX_FADV_RANDOM : POSIX_FADV_SEQUENTIAL);
  fd_ = fd;
  read_failed_ = false;
  access_ = access;
  name_ = n;
  position_ = append ? static_cast<int64_t>(lseek(fd, 0, SEEK_END)) : 0;
  if (position_ < 0) position_ = 0;
  return true;
}

void TextFile::Close() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  position_ = 0;
}

bool TextFile::ReadLine(std::string &line) {
  line.clear();
  if (fd_ < 0) return false;
  bool collected = false;
  for (;;) {
    char c;
    ssize_t n = pread(fd_, &c, 1, position_);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      read_failed_ = true;
      return false;
    }
    if (n == 0) return collected;
    position_++;
    if (c == '\r') {
      collected = true;
      continue;
    }
    if (c == '\n') return true;
    line += c;
    collected = true;
  }
}

bool TextFile::Seek(int64_t offset) {
  if (offset == position_) return true;
  if (fd_ < 0 || offset < 0) {
    position_ = 0;
    return false;
  }
  position_ = offset;
  return true;
}

bool TextFile::Write(const char *bytes, size_t count) {
  if (fd_ < 0 || !(access_ & kWrite)) return false;
  // A write at the end that fails half-way (a full disk, the file-size
  // limit) is taken out again: the file keeps whole lines only.
  const int64_t start = position_;
  struct stat st;
  const bool at_end = fstat(fd_, &st) == 0 && start >= static_cast<int64_t>(st.st_size);
  while (count > 0) {
    ssize_t n = pwrite(fd_, bytes, count, position_);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error_ = "cannot write " + name_ + ": " + std::strerror(n < 0 ? errno : EIO);
      if (at_end && position_ > start && ftruncate(fd_, static_cast<off_t>(start)) == 0) position_ = start;
      return false;
    }
    position_ += n;
    bytes += n;
    count -= static_cast<size_t>(n);
  }
  return true;
}

bool TextFile::WriteLine(const std::string &text) {
  std::string t = text.empty() ? std::string("\n") : text;
  std::string lf;
  lf.reserve(t.size());
  for (size_t i = 0; i < t.size(); i++) {
    if (t[i] == '\r' && i + 1 < t.size() && t[i + 1] == '\n') continue;
    lf += t[i];
  }
  std::string out;
  out.reserve(lf.size() + 8);
  for (char c : lf) {
    if (c == '\n') out += '\r';
    out += c;
  }
  if (out.empty() || out.back() != '\n') out += "\r\n";
  return Write(out.data(), out.size());
}

// Drops the buffer and ends buffering; the log lock is held.
static void DropBuffer() {
  log_buffering = false;
  log_buffer.clear();
  log_buffer_bytes = 0;
  log_buffer_dropped = 0;
}

void LogStart() {
  plat::LockGuard g(g_log_lock);
  DropBuffer();
  log_buffering = true;
  log_clock.Start();
}

void LogText(const char *text, const char *prefix) { LogLine(text ? std::string(text) : std::string(), prefix); }

void LogLine(const std::string &text, const char *prefix) {
  plat::LockGuard g(g_log_lock);
  if (!log_buffering && !log_file.IsOpen()) return;
  uint32_t ms = log_clock.Read();
  char stamp[64];
  snprintf(stamp, sizeof stamp, "%u.%03u: %s ", ms / 1000, ms % 1000, prefix ? prefix : "");
  if (log_buffering) {
    size_t size = strlen(stamp) + text.size();
    if (log_buffer_bytes + size > kLogBufferCap) {
      log_buffer_dropped++;
      return;
    }
    log_buffer.push_back(stamp + text);
    log_buffer_bytes += size;
    return;
  }
  // One write per line, so that a line that cannot be written whole is not
  // written at all. A log that cannot be written costs its lines, never the
  // adapter's work: the failure is said once on standard error.
  if (!log_file.WriteLine(stamp + text) && !log_loss_said) {
    log_loss_said = true;
    SayOnStandardError(log_file.Error() + " (the log loses its lines)");
  }
}

void LogSetFile(bool on) {
  plat::LockGuard g(g_log_lock);
  if (!on) {
    log_file.Close();
    DropBuffer();
    return;
  }
  if (log_file.IsOpen()) return;
  log_buffering = false;
  log_loss_said = false;
  if (!log_file.Open(kLogFileName, TextFile::kWrite, true, TextFile::kOpenAlways, false)) {
    // A name that is no regular file (a FIFO would hold every thread that
    // logs) is refused; the adapter goes on without its log.
    SayOnStandardError(log_file.Error() + " (no log is kept)");
  } else {
    for (const std::string &line : log_buffer) log_file.WriteLine(line);
    if (log_buffer_dropped > 0) {
      char note[96];
      snprintf(note, sizeof note, "-- %zu early log lines were not kept (buffer full).", log_buffer_dropped);
      log_file.WriteLine(note);
    }
  }
  DropBuffer();
}

void LogEndBuffering() {
  plat::LockGuard g(g_log_lock);
  if (log_buffering) DropBuffer();
}

bool LogIsBuffering() {
  plat::LockGuard g(g_log_lock);
  return log_buffering;
}

bool LogFileIsOpen() {
  plat::LockGuard g(g_log_lock);
  return log_file.IsOpen();
}

void LogClose() {
  plat::LockGuard g(g_log_lock);
  log_file.Close();
}

}  // namespace tolvex
