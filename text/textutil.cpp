#include "text/textutil.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

const char* FindWord(const char* text, size_t* length) {
  while (IsBlank(*text)) ++text;
  if (!*text) return nullptr;
  size_t n = 0;
  while (text[n] && !IsBlank(text[n])) ++n;
  *length = n;
  return text;
}

std::string WholeWord(const char* line, int n) {
  size_t len = 0;
  const char* p = line;
  for (int i = 0; (p = FindWord(p, &len)) != nullptr; ++i, p += len)
    if (i == n) return std::string(p, len);
  return std::string();
}

void SplitWords(const char* line, CommandWords& words) {
  for (auto& w : words.w) w[0] = '\0';
  size_t len = 0;
  const char* p = line;
  for (int n = 0; n < MAX_WORDS && (p = FindWord(p, &len)) != nullptr; ++n, p += len) {
    const size_t kept = len < static_cast<size_t>(WORD_CHARS) ? len : static_cast<size_t>(WORD_CHARS);
    memcpy(words.w[n], p, kept);
    words.w[n][kept] = '\0';
  }
}

void TrimLineEnd(char* line) {
  size_t n = strlen(line);
  while (n > 0 && (line[n - 1] == '\n' || line[n - 1] == '\r')) line[--n] = '\0';
}

std::string PastedTextFile(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\r') {
      out += '\n';
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out += c;
    }
  }
  out += '\n';
  return out;
}

std::string BoardPlacement(const char board[64]) {
  std::string out;
  for (int rank = 7; rank >= 0; --rank) {
    int empty = 0;
    for (int file = 0; file < 8; ++file) {
      const char c = board[rank * 8 + file];
      if (c == ' ') {
        ++empty;
        continue;
      }
      if (empty) out += static_cast<char>('0' + empty);
      empty = 0;
      out += c;
    }
    if (empty) out += static_cast<char>('0' + empty);
    if (rank) out += '/';
  }
  return out;
}

std::string HomeCastling(const char board[64]) {
  enum { A1 = 0, E1 = 4, H1 = 7, A8 = 56, E8 = 60, H8 = 63 };
  std::string out;
  if (board[E1] == 'K' && board[H1] == 'R') out += 'K';
  if (board[E1] == 'K' && board[A1] == 'R') out += 'Q';
  if (board[E8] == 'k' && board[H8] == 'r') out += 'k';
  if (board[E8] == 'k' && board[A8] == 'r') out += 'q';
  return out.empty() ? "-" : out;
}

// The number a whole word holds (sign, digits, point, digits), or false;
// with decimal false no point is taken.
static bool WholeNumber(const char* word, bool decimal, bool sign, double* value) {
  const char* p = word;
  bool neg = false;
  if (sign && (*p == '+' || *p == '-')) neg = *p++ == '-';
  double v = 0;
  int digits = 0;
  for (; isdigit(static_cast<unsigned char>(*p)); ++p, ++digits)
    if (v < 1e300) v = v * 10 + (*p - '0');
  if (decimal && *p == '.') {
    ++p;
    double scale = 0.1;
    for (; isdigit(static_cast<unsigned char>(*p)); ++p, ++digits, scale /= 10) v += (*p - '0') * scale;
  }
  if (digits == 0 || *p) return false;
  *value = neg ? -v : v;
  return true;
}

bool WordInteger(const char* word, long long lo, long long hi, long long* value) {
  double v;
  if (!WholeNumber(word, false, true, &v) || v < static_cast<double>(lo) || v > static_cast<double>(hi)) return false;
  // The value again, exactly (a double's digits can run out), within lo..hi.
  *value = std::clamp(std::strtoll(word, nullptr, 10), lo, hi);
  return true;
}

bool WordDecimal(const char* word, double lo, double hi, double* value) {
  double v;
  if (!WholeNumber(word, true, true, &v) || v < lo || v > hi) return false;
  *value = v;
  return true;
}

bool WordLevelBase(const char* word, double lo, double hi, double* value) {
  const char* colon = strchr(word, ':');
  double v, seconds = 0;
  if (!colon) {
    if (!WholeNumber(word, true, true, &v)) return false;
  } else {
    if (!WholeNumber(std::string(word, colon).c_str(), true, true, &v) ||
        !WholeNumber(colon + 1, true, false, &seconds))
      return false;
    v += seconds / 60.0;
  }
  if (v < lo || v > hi) return false;
  *value = v;
  return true;
}

// A bound as text: no more decimals than it has (at most two).
static std::string BoundText(double v) {
  char buf[64];
  snprintf(buf, sizeof buf, "%.2f", v);
  std::string t = buf;
  while (t.back() == '0') t.pop_back();
  if (t.back() == '.') t.pop_back();
  return t;
}

// The value of a number in the notation of C's strtod (which also knows an
// exponent) when the whole word is one and the value is finite.
static bool NotationValue(const std::string& word, double* value) {
  const char* p = word.c_str();
  const char* end = p + word.size();
  if (*p == '+' && p + 1 < end && p[1] != '-') ++p;
  const std::from_chars_result r = std::from_chars(p, end, *value);
  return r.ec == std::errc() && r.ptr == end && std::isfinite(*value);
}

std::string RangeRefusal(const char* command, const char* what, double lo, double hi, const std::string& word) {
  const std::string range = std::string(command) + ": the " + what + " must be " + BoundText(lo) + " to " + BoundText(hi);
  // A number in range that was not taken is in a form the command does not
  // take: the line says which, not that the value is out of range.
  double v;
  if (!word.empty() && NotationValue(word, &v) && v >= lo && v <= hi) {
    if (word.find_first_of("eE") != std::string::npos)
      return range + " written out in digits; the exponent form " + word + " is not taken";
    return range + "; the fraction " + word + " is not taken";
  }
  return range + ", " + (word.empty() ? "none given" : "not " + word);
}

std::string SettingRefusal(const char* file, const char* key, double lo, double hi, const std::string& value) {
  return RangeRefusal(file, (std::string("value of ") + key).c_str(), lo, hi, value) +
         "; the setting is left as it was";
}

void NodeCountText(int64_t nodes, char* out, size_t size) {
  double n = static_cast<double>(nodes);
  if (nodes < 1000000)
    snprintf(out, size, "%5.0fK", n / 1000.0);
  else if (nodes < 10000000)
    snprintf(out, size, "%5.2fM", n / 1000000.0);
  else if (nodes < 1000000000)
    snprintf(out, size, "%5.1fM", n / 1000000.0);
  else
    snprintf(out, size, "%5.1fB", n / 1000000000.0);
}

void WrapVariation(const char* text, char* out, size_t size, int column, int indent) {
  if (size == 0) return;
  size_t o = 0;
  int col = 0;
  for (const char* p = text; *p; ++p) {
    // col characters stand before this one on its line: it is the
    // (col + 1)-th.
    if (*p == ' ' && col + 1 >= column) {
      // A line end and the indent must fit whole, else the text is cut here.
      if (o + 1 + static_cast<size_t>(indent) >= size) break;
      out[o++] = '\n';
      for (int i = 0; i < indent; ++i) out[o++] = ' ';
      col = 0;
      continue;
    }
    if (o + 1 >= size) break;
    out[o++] = *p;
    ++col;
  }
  out[o] = '\0';
}
