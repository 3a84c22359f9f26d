// Reading the shell's reply lines (replies.h). Built into the client
// interface: it needs nothing of the shell or the engine.
#include "shell/replies.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "text/textutil.h"

// The keywords, by kind.
static const char* const REPLY_NAMES[REPLY_KINDS] = {
    "",
    "searching",
    "pondering",
    "idle",
    "move",
    "position",
    "ply",
    "clock",
    "draw",
    "stalemate",
    "checkmate",
    "resign",
    "version",
    "result",
    "history",
    "prev_move",
    "illegal_move",
    "promote",
    "hint",
    "comment",
    "diagram",
    "legal_moves",
    "book_moves",
    "pgnheader",
    "kibitz",
    "level",
    "target",
    "report",
    "pv",
    "info",
    "piece_values",
    "solution",
    "error",
    "message",
    "batch_end",
};

// A kind outside 0..REPLY_KINDS-1 gets the empty name rather than reading past the table.
const char* ShellReplyName(ShellReplyKind kind) { return kind >= 0 && kind < REPLY_KINDS ? REPLY_NAMES[kind] : ""; }

ShellReplyKind ShellReplyKindOf(std::string_view keyword) {
  if (keyword.empty()) return REPLY_OTHER;
  // The keyword is compared exactly, case included, against each name after the first entry; since
  // no two names are equal, the first match is the only one.
  for (int k = REPLY_OTHER + 1; k < REPLY_KINDS; k++)
    if (keyword == REPLY_NAMES[k]) return static_cast<ShellReplyKind>(k);
  return REPLY_OTHER;
}

// Strips any run of trailing '\n' and '\r', so "move e2e4\r\n" gives "move e2e4"; a null line
// gives an empty view. The view points into the caller's buffer and is valid only while it lives.
std::string_view ShellReplyLine(const char* line) {
  std::string_view s = line ? line : "";
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// The keyword is the first run of non-spaces; the text is everything after the single space that
// ends it. For example, "  clock 12.0 30.5\n" gives keyword "clock" and text "12.0 30.5". A blank
// line keeps kind REPLY_OTHER with both parts empty.
ShellReply ShellSplitReply(std::string_view line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  ShellReply r{REPLY_OTHER, {}, {}};
  const size_t b = line.find_first_not_of(' ');
  if (b == std::string_view::npos) return r;
  const size_t e = line.find(' ', b);
  r.keyword = line.substr(b, e == std::string_view::npos ? std::string_view::npos : e - b);
  if (e != std::string_view::npos) r.text = line.substr(e + 1);
  r.kind = ShellReplyKindOf(r.keyword);
  return r;
}

// Word n counts from 0, and runs of spaces act as one separator: in "12.0  30.5", word 1 is
// "30.5". A word past the end gives an empty view.
std::string_view ShellReplyWord(std::string_view text, int n) {
  size_t p = 0;
  for (int i = 0;; i++) {
    p = text.find_first_not_of(' ', p);
    if (p == std::string_view::npos) return {};
    size_t e = text.find(' ', p);
    if (e == std::string_view::npos) e = text.size();
    if (i == n) return text.substr(p, e - p);
    p = e;
  }
}

// ---- Key and value lists ----

bool ShellReplyField(std::string_view src, std::string_view key, std::string* value) {
  // The value is cleared first, so a key that is not found leaves it empty. Operations are split
  // at ';', the key is an operation's first word, and the first operation whose key matches wins.
  value->clear();
  const size_t n = src.size();
  size_t p = 0;
  while (p < n) {
    while (p < n && (IsBlank(src[p]) || src[p] == ';')) p++;
    const size_t kb = p;
    while (p < n && !IsBlank(src[p]) && src[p] != ';') p++;
    const std::string_view k = src.substr(kb, p - kb);
    while (p < n && IsBlank(src[p])) p++;
    std::string_view v;
    if (p < n && src[p] == '"') {
      // A quoted value ends at the quote that the operation's ';' (or the
      // end of the text) follows, so it may hold quotes and ';' itself.
      const size_t vb = p + 1;
      size_t close = std::string_view::npos;
      for (size_t q = vb; q < n; q++) {
        if (src[q] != '"') continue;
        size_t r = q + 1;
        while (r < n && IsBlank(src[r])) r++;
        // In `c0 "a; b"; ce 3` the quote before "a" is the opener, and the first later quote
        // followed by ';' closes the value, so the value is "a; b".
        if (r == n || src[r] == ';') {
          close = q;
          break;
        }
      }
      // With no closing quote, the value runs to the end of the text and the scan stops.
      if (close == std::string_view::npos) {
        v = src.substr(vb);
        p = n;
      } else {
        v = src.substr(vb, close - vb);
        p = close + 1;
      }
    } else {
      // An unquoted value runs up to the next ';', trailing blanks trimmed: "acd 12 ;" gives "12".
      const size_t vb = p;
      while (p < n && src[p] != ';') p++;
      size_t ve = p;
      while (ve > vb && IsBlank(src[ve - 1])) ve--;
      v = src.substr(vb, ve - vb);
    }
    while (p < n && src[p] != ';') p++;
    // An empty key never matches, so searching for "" returns false.
    if (!k.empty() && k == key) {
      value->assign(v);
      return true;
    }
  }
  return false;
}

// ---- Numbers ----

// The C library's readers need the text ended by a NUL.
static long long WholeNumber(std::string_view text) {
  const std::string s(text);
  return std::strtoll(s.c_str(), nullptr, 10);  // saturates at its own range
}

// strtoll skips leading spaces, ignores trailing characters ("12ms" gives 12) and yields 0 for
// text with no number; the result is then held to the int range.
int ShellReplyInt(std::string_view text) {
  const long long v = WholeNumber(text);
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}

int64_t ShellReplyCount(std::string_view text) {
  const long long v = WholeNumber(text);
  if (v > INT64_MAX) return INT64_MAX;
  if (v < INT64_MIN) return INT64_MIN;
  return static_cast<int64_t>(v);
}

// Text with no number gives 0, NaN gives 0, and infinities are held to ±SHELL_SECONDS_MAX.
double ShellReplySeconds(std::string_view text) {
  const std::string s(text);
  const double v = std::strtod(s.c_str(), nullptr);
  if (std::isnan(v)) return 0.0;
  if (v > SHELL_SECONDS_MAX) return SHELL_SECONDS_MAX;
  if (v < -SHELL_SECONDS_MAX) return -SHELL_SECONDS_MAX;
  return v;
}

// ---- Replies ----

ShellReport ShellReadReport(std::string_view fields) {
  // Each key maps to a member pointer; a key absent from the text leaves that member at
  // ShellReport's default value.
  struct IntField {
    const char* key;
    int ShellReport::*field;
  };
  struct CountField {
    const char* key;
    int64_t ShellReport::*field;
  };
  static const IntField INT_FIELDS[] = {
      {"ce", &ShellReport::ce},   {"se", &ShellReport::se},   {"it", &ShellReport::it},      {"acd", &ShellReport::acd},
      {"mvn", &ShellReport::mvn}, {"mvc", &ShellReport::mvc}, {"acttf", &ShellReport::acttf}};
  static const CountField COUNT_FIELDS[] = {{"acn", &ShellReport::acn}, {"acq", &ShellReport::acq},
                                            {"ace", &ShellReport::ace}, {"achp", &ShellReport::achp},
                                            {"ach", &ShellReport::ach}, {"acl", &ShellReport::acl}};
  ShellReport r;
  std::string v;
  for (const IntField& f : INT_FIELDS)
    if (ShellReplyField(fields, f.key, &v)) r.*f.field = ShellReplyInt(v);
  for (const CountField& f : COUNT_FIELDS)
    if (ShellReplyField(fields, f.key, &v)) r.*f.field = ShellReplyCount(v);
  // Search time is never less than none.
  if (ShellReplyField(fields, "acs", &v)) r.acs = std::fmax(ShellReplySeconds(v), 0.0);
  // The principal variation is taken as raw text; without a "pv" key, r.pv stays empty.
  ShellReplyField(fields, "pv", &r.pv);
  return r;
}

// Reads a FEN-style placement starting at a8 (56). After a full rank the square is 64, so '/'
// brings it to 48, which is a7. Digits skip empty squares and other characters are ignored.
// Reading stops at the first space, and the count of characters read lets the caller go on past
// the board.
size_t ShellReadBoard(std::string_view text, char board[64]) {
  for (int i = 0; i < 64; i++) board[i] = ' ';
  int sq = 56;
  size_t i = 0;
  for (; i < text.size() && text[i] != ' '; i++) {
    const char c = text[i];
    if (c == '/') {
      sq -= 16;
    } else if (c >= '1' && c <= '9') {
      sq += c - '0';
    } else if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
      // Squares outside 0..63 are dropped, so malformed text cannot write beyond the board.
      if (sq >= 0 && sq < 64) board[sq] = c;
      sq++;
    }
  }
  return i;
}

// Stores at most 64 space-separated integers and returns how many it stored; entries past that
// count are left as they were.
int ShellReadSquareValues(std::string_view text, int values[64]) {
  int n = 0;
  size_t p = 0;
  while (n < 64 && (p = text.find_first_not_of(' ', p)) != std::string_view::npos) {
    size_t e = text.find(' ', p);
    if (e == std::string_view::npos) e = text.size();
    values[n++] = ShellReplyInt(text.substr(p, e - p));
    p = e;
  }
  return n;
}
