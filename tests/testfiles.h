// Whole files for the tests: read as they are ("" when a file cannot be
// read) and written whole, bytes unchanged; a file that may not be read.
#pragma once
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Runs fn while the file at path may not be read by this process: the file
// loses its permissions, and root, which reads such a file all the same,
// acts meanwhile as the user and group nobody (65534; the effective ids
// only, taken back afterwards). The file's folder is open to everyone during
// the run, so that the file itself is what is refused and fn can write
// there. False, with why, when the file can still be read here (fn is not
// run then): the caller skips with that reason.
inline bool WhileUnreadable(const std::string& path, const std::function<void()>& fn, std::string& why) {
  constexpr uid_t NOBODY = 65534;
  const size_t slash = path.rfind('/');
  const std::string parent = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  struct stat file_st, parent_st;
  if (stat(path.c_str(), &file_st) != 0 || stat(parent.c_str(), &parent_st) != 0) {
    why = "cannot look at " + path + ": " + std::strerror(errno);
    return false;
  }
  const auto put_back = [&] {
    chmod(path.c_str(), file_st.st_mode & 07777);
    chmod(parent.c_str(), parent_st.st_mode & 07777);
  };
  if (chmod(path.c_str(), 0) != 0 || chmod(parent.c_str(), 0777) != 0) {
    why = "cannot take the permissions of " + path + ": " + std::strerror(errno);
    put_back();
    return false;
  }
  const bool superuser = geteuid() == 0;
  const gid_t own_group = getegid();
  const int was_dumpable = prctl(PR_GET_DUMPABLE);
  const bool ids_taken = !superuser || (setegid(NOBODY) == 0 && seteuid(NOBODY) == 0);
  const int act_error = errno;
  bool refused = false;
  if (ids_taken) {
    const int fd = open(path.c_str(), O_RDONLY);
    refused = fd < 0 && errno == EACCES;
    if (fd >= 0) close(fd);
    if (refused) fn();
  }
  if (superuser) {
    // The user first: only root may change the group back.
    if (seteuid(0) != 0 || setegid(own_group) != 0) std::abort();
    // A change of user makes the process undumpable (and so untraceable,
    // which the leak checker needs): as it was.
    if (was_dumpable >= 0) prctl(PR_SET_DUMPABLE, was_dumpable);
  }
  put_back();
  if (!ids_taken) why = std::string("cannot act as uid 65534: ") + std::strerror(act_error);
  else if (!refused) why = "the file " + path + " can still be read here: permissions are not enforced";
  return refused;
}
