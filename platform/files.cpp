#include "platform/files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace plat {

constexpr int TEMP_NAME_ATTEMPTS = 100;

static bool WriteAll(int fd, const char* data, size_t size) {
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

bool ReplaceFile(const char* path, const void* data, size_t size, std::string& error) {
  std::string tmp;
  int fd = -1;
  for (int attempt = 0; attempt < TEMP_NAME_ATTEMPTS && fd < 0; attempt++) {
    tmp = std::string(path) + "." + std::to_string(static_cast<long>(getpid())) + "." + std::to_string(attempt) + ".tmp";
    fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    error = std::string("cannot create ") + tmp + ": " + std::strerror(errno);
    return false;
  }
  std::string step = "write " + tmp;
  bool ok = WriteAll(fd, static_cast<const char*>(data), size);
  if (ok && fsync(fd) != 0) ok = false, step = "sync " + tmp;
  int saved_errno = errno;
  if (close(fd) != 0 && ok) ok = false, step = "close " + tmp, saved_errno = errno;
  if (ok && std::rename(tmp.c_str(), path) != 0) ok = false, step = std::string("rename ") + tmp + " to " + path, saved_errno = errno;
  if (!ok) {
    unlink(tmp.c_str());
    error = "cannot " + step + ": " + std::strerror(saved_errno);
  }
  return ok;
}

}  // namespace plat
