#include "gui/core/textfile.h"

#include <fstream>
#include <sstream>

#include <sys/stat.h>

// Opens a regular file for reading (a folder opens on Linux, but reads as
// nothing useful).
static bool Open(const std::string& path, std::ifstream* in) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
  in->open(path, std::ios::binary);
  return in->is_open();
}

bool UI_ReadLines(const std::string& path, const std::function<bool(const std::string&)>& each) {
  std::ifstream in;
  if (!Open(path, &in)) return false;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!each(line)) break;
  }
  return true;
}

bool UI_ReadText(const std::string& path, std::string* text) {
  std::ifstream in;
  if (!Open(path, &in)) return false;
  std::ostringstream ss;
  ss << in.rdbuf();
  *text = ss.str();
  return true;
}

std::string UI_FitText(const std::string& text, size_t max) {
  if (text.size() <= max) return text;
  size_t n = max;
  while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) n--;
  return text.substr(0, n);
}
