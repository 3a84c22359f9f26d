// Opens a document (a help page) in the desktop's viewer.
// Runs xdg-open directly (no shell) with the path as its one argument, with
// no descriptor of ours but a null input and output, and does not wait.
#pragma once
#include <string>

namespace plat {

// True when the viewer was started; otherwise *message tells why.
bool OpenDocument(const std::string &path, std::string *message);

}  // namespace plat
