#include "platform/help.h"

#include "platform/process.h"

namespace plat {

bool OpenDocument(const std::string &path, std::string *message) {
  if (!FindExecutable("xdg-open", nullptr)) {
    *message = "No viewer (xdg-open) to open " + path;
    return false;
  }
  ChildProcess opener;
  std::string error;
  if (!opener.Spawn({"xdg-open", path}, "", CHILD_NO_PIPES, &error)) {
    *message = "Cannot open " + path + ": " + error;
    return false;
  }
  // The viewer hands the page on and ends; it is reaped without holding
  // anyone up, and a desktop viewer it starts is left to the user.
  opener.Release();
  return true;
}

}  // namespace plat
