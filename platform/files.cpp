#include "platform/files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
  struct stat st;
  if (stat(name.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    RefuseNotRegular(name, st, error);
    return -1;
  }
  const bool empty_it = (flags & O_TRUNC) != 0;
  const int fd = open(name.c_str(), (flags & ~O_TRUNC) | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
  if (fd < 0) {
    const int err = errno;
    // A FIFO made under the name since it was looked at, without its other
    // end (ENXIO), is refused as one.
    if (stat(name.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) RefuseNotRegular(name, st, error);
    else error = Failure("open " + name, errno = err);
    return -1;
  }
  if (fstat(fd, &st) != 0) {
    const int err = errno;
    close(fd);
    error = Failure("open " + name, errno = err);
    return -1;
  }
  if (!S_ISREG(st.st_mode)) {
    close(fd);
    RefuseNotRegular(name, st, error);
    return -1;
  }
  const int mode = fcntl(fd, F_GETFL);
  if ((mode >= 0 && fcntl(fd, F_SETFL, mode & ~O_NONBLOCK) != 0) || (empty_it && ftruncate(fd, 0) != 0)) {
    const int err = errno;
    close(fd);
    error = Failure("open " + name, errno = err);
    return -1;
  }
  return fd;
}

FILE* OpenWriteFile(const char* path, bool append, std::string& error) {
  const int fd = OpenRegularFile(path, O_WRONLY | O_CREAT | (append ? O_APPEND : O_TRUNC), error);
  if (fd < 0) return nullptr;
  FILE* f = fdopen(fd, append ? "a" : "w");
  if (!f) {
    const int err = errno;
    close(fd);
    error = Failure(std::string("open ") + path, errno = err);
  }
  return f;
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

bool CloseAppend(AppendFile& file) {
  if (!file.f) return false;
  const bool written = !std::ferror(file.f);
  const bool closed = std::fclose(file.f) == 0;
  file.f = nullptr;
  if (written && closed) return true;
  const int err = errno;
  if (file.created) unlink(file.path.c_str());
  else if (truncate(file.path.c_str(), static_cast<off_t>(file.size_before)) != 0) {
    // Nothing more can be done here: the caller reports the failed write.
  }
  errno = err;
  return false;
}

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
  const int fd = open(tmp.c_str(), O_RDONLY | O_CLOEXEC);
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

FILE* OpenTextFile(const char* path, std::string& error) {
  const std::string name = path ? path : "";
  // Looked at before it is opened (a device is never opened), and again
  // once it is open (it may have been replaced in between). A FIFO opened
  // without O_NONBLOCK would wait for a writer.
  struct stat st;
  if (stat(name.c_str(), &st) != 0) {
    error = Failure("open " + name, errno);
    return nullptr;
  }
  const int fd = S_ISREG(st.st_mode) ? open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK) : -1;
  if (S_ISREG(st.st_mode) && fd < 0) {
    error = Failure("open " + name, errno);
    return nullptr;
  }
  if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    if (fd >= 0) close(fd);
    RefuseNotRegular(name, st, error);
    return nullptr;
  }
  const int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  FILE* f = fdopen(fd, "r");
  if (!f) {
    const int err = errno;
    error = Failure("open " + name, err);
    close(fd);
    errno = err;
    return nullptr;
  }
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
