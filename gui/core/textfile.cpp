#include "gui/core/textfile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/chesslib.h"
#include "platform/files.h"

// Opens a regular file for reading; null with the reason (empty for a file
// that is not there) when it cannot be opened.
static FILE* Open(const std::string& path, std::string* reason) {
  std::string error;
  FILE* f = plat::OpenTextFile(path.c_str(), error);
  if (!f && reason) {
    // The error reads "cannot open PATH: REASON".
    const std::string head = "cannot open " + path + ": ";
    reason->clear();
    if (errno != ENOENT) *reason = error.compare(0, head.size(), head) == 0 ? error.substr(head.size()) : error;
  }
  return f;
}

bool UI_ReadLines(const std::string& path, const std::function<bool(const std::string&)>& each,
                  std::string* reason, int* long_lines) {
  if (long_lines) *long_lines = 0;
  FILE* f = Open(path, reason);
  if (!f) return false;
  std::string line;
  bool long_line = false;
  while (CL_ReadLine(f, line, &long_line)) {
    if (long_line) {
      if (long_lines) ++*long_lines;
      continue;
    }
    if (!each(line)) break;
  }
  std::fclose(f);
  return true;
}

bool UI_ReadText(const std::string& path, std::string* text, size_t max) {
  FILE* f = Open(path, nullptr);
  if (!f) return false;
  text->clear();
  char chunk[4096];
  size_t n;
  while (text->size() < max && (n = std::fread(chunk, 1, std::min(sizeof chunk, max - text->size()), f)) > 0)
    text->append(chunk, n);
  std::fclose(f);
  return true;
}

std::string UI_AppendLine(const std::string& path, const std::string& line) {
  // The line is buffered: a write that fails may show only when the file is
  // closed, and is then taken out again.
  plat::AppendFile file;
  std::string error;
  if (!plat::OpenForAppend(path.c_str(), file, error)) return plat::OpenFailureReason(error, path);
  std::fputs(line.c_str(), file.f);
  errno = 0;
  if (!plat::CloseAppend(file)) return std::strerror(errno ? errno : EIO);
  return "";
}

std::string UI_FitText(const std::string& text, size_t max) {
  if (text.size() <= max) return text;
  size_t n = max;
  while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) n--;
  return text.substr(0, n);
}

// The longest start of text, shorter than text, that fits in width with after
// put behind it (one character off the end at a time); empty when none does.
static std::string StartThatFits(const std::string& text, const char* after, int width,
                                 const std::function<int(const std::string&)>& measure) {
  std::string start = text;
  do start = UI_FitText(start, start.size() - 1);
  while (!start.empty() && measure(start + after) > width);
  return start;
}

std::string UI_ElideText(const std::string& text, int width, const std::function<int(const std::string&)>& measure) {
  if (measure(text) <= width) return text;
  static const char MARK[] = "...";
  return StartThatFits(text, MARK, width, measure) + MARK;
}

std::string UI_BreakLongWords(const std::string& text, int width,
                              const std::function<int(const std::string&)>& measure) {
  std::string out;
  size_t p = 0;
  while (p < text.size()) {
    size_t end = text.find_first_of(" \n", p);
    if (end == p) {
      out += text[p++];
      continue;
    }
    if (end == std::string::npos) end = text.size();
    std::string word = text.substr(p, end - p);
    p = end;
    while (measure(word) > width) {
      std::string piece = StartThatFits(word, "", width, measure);
      if (piece.empty()) {
        // Not even one character fits: it stands alone.
        size_t n = 1;
        while (n < word.size() && (static_cast<unsigned char>(word[n]) & 0xC0) == 0x80) n++;
        piece = word.substr(0, n);
      }
      const size_t slash = piece.rfind('/');
      if (slash != std::string::npos && slash > 0) piece.resize(slash + 1);
      if (piece.size() == word.size()) break;  // one character, alone on its line
      out += piece;
      out += '\n';
      word.erase(0, piece.size());
    }
    out += word;
  }
  return out;
}
