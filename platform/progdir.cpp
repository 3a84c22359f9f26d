/*
 * Reads the /proc/self/exe link for the program's path; the folder is that path cut just after its
 * last slash.
 */
#include "platform/progdir.h"

#include <limits.h>
#include <unistd.h>

namespace plat {

std::string ProgramPath() {
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  // A failed or empty link gives an empty path.
  if (n <= 0) return std::string();
  return std::string(buf, static_cast<size_t>(n));
}

std::string ProgramFolder() {
  std::string p = ProgramPath();
  size_t slash = p.rfind('/');
  return slash == std::string::npos ? std::string() : p.substr(0, slash + 1);
}

}  // namespace plat
