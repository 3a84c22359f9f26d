/*
 * Splits, trims and converts text for the rest of the adapter. Every token helper goes through
 * GetToken, which counts maximal runs of non-delimiter characters from 1, so SplitTokens and
 * JoinTokens ask for token 1, 2 and so on until one comes back empty. Escape decoding shares one
 * static Decode loop between a copying entry point and an in-place one. The number readers rely on
 * strtoll and strtod and map their out-of-range results to fixed values.
 */
#include "adapter/text.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace tolvex {

const char *const kWhite = " \t\n\r\v\f";

// strchr also matches the set's terminating NUL, so a NUL character is tested apart and never
// counts as a member.
bool IsOneOf(char c, const char *set) { return c != 0 && strchr(set, c) != nullptr; }

std::string GetToken(const std::string &text, int n, const char *delims) {
  size_t i = 0, len = text.size();
  // Each pass skips delimiters and then one token; an n below 1 never equals k, so the loop runs
  // off the end and yields empty, as "a b" does with n = 3.
  for (int k = 1;; k++) {
    while (i < len && IsOneOf(text[i], delims)) i++;
    if (i >= len) return std::string();
    size_t start = i;
    while (i < len && !IsOneOf(text[i], delims)) i++;
    if (k == n) return text.substr(start, i - start);
  }
}

std::vector<std::string> SplitTokens(const std::string &text, const char *delims) {
  std::vector<std::string> tokens;
  for (int k = 1;; k++) {
    std::string t = GetToken(text, k, delims);
    if (t.empty()) return tokens;
    tokens.push_back(t);
  }
}

std::string JoinTokens(const std::string &text, int first) {
  std::string joined;
  for (int k = first;; k++) {
    std::string w = GetToken(text, k);
    if (w.empty()) break;
    if (!joined.empty()) joined += ' ';
    joined += w;
  }
  return joined;
}

std::string Trim(const std::string &text, const char *set) {
  size_t b = 0, e = text.size();
  while (b < e && IsOneOf(text[b], set)) b++;
  while (e > b && IsOneOf(text[e - 1], set)) e--;
  return text.substr(b, e - b);
}

std::string ToUpper(const std::string &text) {
  std::string out = text;
  for (char &c : out) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  return out;
}

std::string BaseName(const std::string &path) {
  // A backslash separator is looked for first, and "/" only when there is none: "dir/engine.exe"
  // gives "engine", "a.tar.gz" gives "a.tar", and a name with no dot stays whole.
  size_t slash = path.rfind('\\');
  if (slash == std::string::npos) slash = path.rfind('/');
  size_t start = slash == std::string::npos ? 0 : slash + 1;
  std::string name = path.substr(start);
  size_t dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

static int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Decodes src into dst (which may be src itself: the output never runs ahead
// of the input). Stops at a decoded NUL.
static size_t Decode(const char *src, size_t len, char *dst) {
  size_t i = 0, o = 0;
  while (i < len) {
    char c = src[i];
    // A backslash that is the last character has nothing to escape and is copied as it is.
    if (c != '\\' || i + 1 >= len) {
      dst[o++] = c;
      i++;
      continue;
    }
    char e = src[i + 1];
    int value = -1;
    size_t used = 2;
    switch (e) {
      case '"': value = '"'; break;
      case '\'': value = '\''; break;
      case '?': value = '?'; break;
      case '\\': value = '\\'; break;
      case 'a': value = '\a'; break;
      case 'b': value = '\b'; break;
      case 'f': value = '\f'; break;
      case 'n': value = '\n'; break;
      case 'r': value = '\r'; break;
      case 't': value = '\t'; break;
      case 'v': value = '\v'; break;
      case 'x':
        // Every following hex digit is taken and only the low 8 bits are kept: "\x4g" reads 4 with
        // used = 3 and leaves "g"; "\xg" has no digit and is treated as no escape.
        if (i + 2 < len && HexValue(src[i + 2]) >= 0) {
          value = 0;
          size_t j = i + 2;
          while (j < len && HexValue(src[j]) >= 0) value = (value * 16 + HexValue(src[j++])) & 0xFF;
          used = j - i;
        }
        break;
      default:
        if (e >= '0' && e <= '7') {
          value = 0;
          // j starts on the escape character itself, so e is the first digit: "\101" reads 1, 0, 1
          // into 65 with used = 4.
          size_t j = i + 1;
          while (j < len && src[j] >= '0' && src[j] <= '7') value = (value * 8 + (src[j++] - '0')) & 0xFF;
          used = j - i;
        }
        break;
    }
    if (value < 0) {
      // Not an escape: the backslash stays and the next character is read normally.
      dst[o++] = '\\';
      i++;
      continue;
    }
    if (value == 0) break;
    dst[o++] = static_cast<char>(value);
    i += used;
  }
  return o;
}

std::string DecodeEscapes(const std::string &text) {
  std::vector<char> buf(text.size() + 1);
  size_t n = Decode(text.data(), text.size(), buf.data());
  return std::string(buf.data(), n);
}

char *DecodeEscapesInPlace(char *buffer) {
  size_t n = Decode(buffer, strlen(buffer), buffer);
  buffer[n] = 0;
  return buffer;
}

// Only the first letter decides T and F words ("TRUE", "f"). ON and OFF must match whole, and
// anything else is true only with a leading 1-9: "0" and "yes" are false, "12" is true.
bool ParseBool(const std::string &text) {
  std::string t = ToUpper(text);
  if (t.empty()) return false;
  if (t[0] == 'T') return true;
  if (t[0] == 'F') return false;
  if (t == "ON") return true;
  if (t == "OFF") return false;
  return t[0] >= '1' && t[0] <= '9';
}

int64_t ReadInt64(const std::string &text) { return strtoll(text.c_str(), nullptr, 10); }

// strtoll saturates on overflow, so "99999999999" becomes INT_MAX here rather than a wrapped
// value.
int ReadInt(const std::string &text) {
  int64_t v = ReadInt64(text);
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}

double ReadReal(const std::string &text) {
  // An overflow to infinity and the texts "inf" or "nan" all read as 0.
  double v = strtod(text.c_str(), nullptr);
  return std::isfinite(v) ? v : 0.0;
}

}  // namespace tolvex
