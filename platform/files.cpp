#include "platform/files.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/signals.h"

namespace plat {

constexpr int TEMP_NAME_ATTEMPTS = 100;

bool WriteAll(int fd, const void* bytes, size_t size) {
  const char* data = static_cast<const char*>(bytes);
  while (size > 0) {
    ssize_t n = write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// Waits until fd takes more; false when a quit came first (a quit signal,
// or the program's own quit note quit_fd).
static bool WaitWritable(int fd, int quit_fd) {
  pollfd p[3] = {{fd, POLLOUT, 0}, {QuitSignalFd(), POLLIN, 0}, {quit_fd, POLLIN, 0}};
  for (;;) {
    const int r = poll(p, 3, -1);
    if (r < 0 && errno == EINTR) continue;
    // Writable, or an error that the write itself says.
    if (r < 0 || p[0].revents != 0) return true;
    if (p[1].revents != 0 || p[2].revents != 0) return false;
  }
}

bool WriteUntilQuit(int fd, const void* bytes, size_t size, int quit_fd) {
  const char* data = static_cast<const char*>(bytes);
  while (size > 0) {
    if (!WaitWritable(fd, quit_fd)) {
      errno = EAGAIN;
      return false;
    }
    const ssize_t n = write(fd, data, size < PIPE_BUF ? size : PIPE_BUF);
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

static std::string Failure(const std::string& step, int err) { return "cannot " + step + ": " + std::strerror(err); }

// The refusal of a name that is there and is no regular file; errno says
// which (EISDIR for a folder, EINVAL for a FIFO, a device or a socket).
static void RefuseNotRegular(const std::string& name, const struct stat& st, std::string& error) {
  const bool folder = S_ISDIR(st.st_mode);
  error = "cannot open " + name + ": " + (folder ? "it is a folder" : "not a regular file");
  errno = folder ? EISDIR : EINVAL;
}

bool WritableName(const char* path, std::string& error) {
  struct stat st;
  if (stat(path ? path : "", &st) != 0 || S_ISREG(st.st_mode)) return true;
  RefuseNotRegular(path, st, error);
  return false;
}

int OpenRegularFile(const char* path, int flags, std::string& error) {
  const std::string name = path ? path : "";
  if (!WritableName(name.c_str(), error)) return -1;
  const bool empty_it = (flags & O_TRUNC) != 0;
  const int fd = open(name.c_str(), (flags & ~O_TRUNC) | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
  if (fd < 0) {
    const int err = errno;
    // A FIFO made under the name since it was looked at, without its other
    // end (ENXIO), is refused as one.
    if (WritableName(name.c_str(), error)) error = Failure("open " + name, errno = err);
    return -1;
  }
  const auto fail = [&] {
    const int err = errno;
    close(fd);
    error = Failure("open " + name, errno = err);
    return -1;
  };
  struct stat st;
  if (fstat(fd, &st) != 0) return fail();
  if (!S_ISREG(st.st_mode)) {
    close(fd);
    RefuseNotRegular(name, st, error);
    return -1;
  }
  const int mode = fcntl(fd, F_GETFL);
  if ((mode >= 0 && fcntl(fd, F_SETFL, mode & ~O_NONBLOCK) != 0) || (empty_it && ftruncate(fd, 0) != 0)) return fail();
  return fd;
}

// The open descriptor fd of the file path as a stream of the mode given;
// null, with fd closed and error saying why, when it cannot be one.
static FILE* StreamOf(int fd, const char* mode, const char* path, std::string& error) {
  FILE* f = fdopen(fd, mode);
  if (!f) {
    const int err = errno;
    close(fd);
    error = Failure(std::string("open ") + path, errno = err);
  }
  return f;
}

FILE* OpenWriteFile(const char* path, bool append, std::string& error) {
  const int fd = OpenRegularFile(path, O_WRONLY | O_CREAT | (append ? O_APPEND : O_TRUNC), error);
  return fd < 0 ? nullptr : StreamOf(fd, append ? "a" : "w", path, error);
}

std::string OpenFailureReason(const std::string& error, const std::string& path) {
  const std::string head = "cannot open " + path + ": ";
  return error.compare(0, head.size(), head) == 0 ? error.substr(head.size()) : error;
}

bool OpenForAppend(const char* path, AppendFile& file, std::string& error) {
  file = AppendFile{};
  struct stat st;
  const bool existed = stat(path, &st) == 0;
  file.f = OpenWriteFile(path, true, error);
  if (!file.f) return false;
  file.path = path;
  file.created = !existed;
  if (fstat(fileno(file.f), &st) == 0) file.size_before = static_cast<long long>(st.st_size);
  return true;
}

// Puts the file of descriptor fd back as it was before OpenForAppend: cut
// back to its old length, or, when the append made it, emptied and its name
// removed (only while the name still stands for this file).
static void TakeBackAppend(int fd, const AppendFile& file) {
  if (ftruncate(fd, file.created ? 0 : static_cast<off_t>(file.size_before)) != 0) {
    // Nothing more can be done here: the caller reports the failed write.
  }
  struct stat mine, named;
  if (file.created && fstat(fd, &mine) == 0 && stat(file.path.c_str(), &named) == 0 && mine.st_dev == named.st_dev &&
      mine.st_ino == named.st_ino)
    unlink(file.path.c_str());
}

bool CloseAppend(AppendFile& file) {
  if (!file.f) return false;
  FILE* f = file.f;
  file.f = nullptr;
  const int fd = fileno(f);
  bool ok = std::fflush(f) == 0 && !std::ferror(f);
  int err = errno;
  // A descriptor of the file kept past the close, so that a close that fails
  // (a write the system had put off) is taken back through it too.
  int kept = -1;
  if (ok)
    kept = fcntl(fd, F_DUPFD_CLOEXEC, 0);
  else
    TakeBackAppend(fd, file);
  if (std::fclose(f) != 0 && ok) {
    ok = false;
    err = errno;
    if (kept >= 0) TakeBackAppend(kept, file);
  }
  if (kept >= 0) close(kept);
  if (ok) return true;
  errno = err != 0 ? err : EIO;
  return false;
}

bool OpenLogFile(const char* path, bool append, LogFile& log, std::string& error) {
  CloseLogFile(log);
  const int fd = OpenRegularFile(path, O_WRONLY | O_CREAT | O_APPEND | (append ? 0 : O_TRUNC), error);
  if (fd < 0) return false;
  log.fd = fd;
  log.name = path;
  return true;
}

bool WriteLog(LogFile& log, const char* text, bool line_end, std::string& error) {
  error.clear();
  if (log.fd < 0 || log.losing) return false;
  std::string piece = text ? text : "";
  if (line_end) piece += '\n';
  struct stat before;
  const bool sized = fstat(log.fd, &before) == 0;
  size_t done = 0;
  errno = 0;
  while (done < piece.size()) {
    const ssize_t n = write(log.fd, piece.data() + done, piece.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  if (done == piece.size()) return true;
  const int err = errno != 0 ? errno : EIO;
  log.losing = true;
  // The part that went in is taken out again, unless another writer has
  // added to the file meanwhile (its text is not cut).
  struct stat now;
  if (done > 0 && sized && fstat(log.fd, &now) == 0 &&
      now.st_size == before.st_size + static_cast<off_t>(done) && ftruncate(log.fd, before.st_size) != 0) {
    // The log then ends in part of a line; nothing more can be done.
  }
  error = Failure("write " + log.name, err);
  return false;
}

void CloseLogFile(LogFile& log) {
  if (log.fd >= 0) close(log.fd);
  log = LogFile{};
}

std::string LogLossWarning(const std::string& error) { return "Warning: " + error + " (the log loses its lines)"; }

int CreateTempFile(const std::string& stem, std::string& path, std::string& error) {
  const std::string pid = std::to_string(static_cast<long>(getpid()));
  for (int attempt = 0; attempt < TEMP_NAME_ATTEMPTS; attempt++) {
    path = stem + "." + pid + "." + std::to_string(attempt) + ".tmp";
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) return fd;
    if (errno != EEXIST) break;
  }
  error = Failure("create " + path, errno);
  return -1;
}

bool CommitTempFile(const std::string& tmp, const char* target, std::string& error) {
  // A folder, a FIFO or a device under the target's name is not replaced.
  if (!WritableName(target, error)) {
    const int err = errno;
    unlink(tmp.c_str());
    errno = err;
    return false;
  }
  std::string step;
  int err = 0;
  // Not waiting: a FIFO put in the temporary's place is not synced and fails.
  const int fd = open(tmp.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    step = "open " + tmp;
    err = errno;
  } else {
    if (fsync(fd) != 0) step = "sync " + tmp, err = errno;
    struct stat st;
    if (step.empty() && stat(target, &st) == 0 && S_ISREG(st.st_mode) && fchmod(fd, st.st_mode & 07777) != 0)
      step = "give " + tmp + " the permissions of " + target, err = errno;
    if (close(fd) != 0 && step.empty()) step = "close " + tmp, err = errno;
  }
  if (step.empty() && std::rename(tmp.c_str(), target) != 0) step = "rename " + tmp + " to " + target, err = errno;
  if (step.empty()) return true;
  unlink(tmp.c_str());
  error = Failure(step, err);
  return false;
}

bool WriteAndClose(int fd, const std::string& name, const void* data, size_t size, std::string& error) {
  bool ok = WriteAll(fd, data, size);
  int err = errno;
  if (close(fd) != 0 && ok) ok = false, err = errno;
  if (!ok) error = Failure("write " + name, err);
  return ok;
}

bool ReplaceFile(const char* path, const void* data, size_t size, std::string& error) {
  if (!WritableName(path, error)) return false;
  std::string tmp;
  const int fd = CreateTempFile(path, tmp, error);
  if (fd < 0) return false;
  if (!WriteAndClose(fd, tmp, data, size, error)) {
    unlink(tmp.c_str());
    return false;
  }
  return CommitTempFile(tmp, path, error);
}

FILE* OpenReadFile(const char* path, std::string& error) {
  const int fd = OpenRegularFile(path, O_RDONLY, error);
  return fd < 0 ? nullptr : StreamOf(fd, "rb", path, error);
}

std::string CantLoadText(const char* path, const std::string& error, bool missing) {
  const std::string name = path ? path : "";
  std::string text = "Can't load file " + name;
  if (missing) return text;
  std::string reason = OpenFailureReason(error, name);
  const std::string read_head = "cannot read " + name + ": ";
  if (reason.compare(0, read_head.size(), read_head) == 0) reason.erase(0, read_head.size());
  return text + ": " + reason;
}

FILE* OpenTextFile(const char* path, std::string& error) {
  FILE* f = OpenReadFile(path, error);
  if (!f) return nullptr;
  static const unsigned char BOM[3] = {0xEF, 0xBB, 0xBF};
  unsigned char head[3];
  if (std::fread(head, 1, sizeof head, f) != sizeof head || std::memcmp(head, BOM, sizeof BOM) != 0) std::rewind(f);
  return f;
}

int ReadTextLine(FILE* f, std::string& line) {
  line.clear();
  bool any = false, long_line = false;
  int c;
  while ((c = getc_unlocked(f)) != EOF) {
    any = true;
    if (c == '\n') break;
    // Carriage returns beyond the limit may still be the line's end.
    if (line.size() < TEXT_LINE_MAX) line.push_back(static_cast<char>(c));
    else if (c != '\r') long_line = true;
  }
  if (!any) return TEXT_END;
  while (!line.empty() && line.back() == '\r') line.pop_back();
  return long_line ? TEXT_LONG_LINE : TEXT_LINE;
}

}  // namespace plat
