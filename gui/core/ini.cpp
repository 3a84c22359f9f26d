/*
 * Reads, queries and edits a settings file held as an IniDoc of raw lines. IniLoad fills the
 * lines. The getters and setters find a key with FindKey, which walks the section headers using
 * the line classifiers SectionOf and KeyOf, and IniSave writes the lines back. A setter touches
 * only the one line it replaces or inserts, so comments, blank lines and unknown keys survive a
 * load, edit and save. A doc marked unreadable holds no lines, and IniSave refuses it.
 */
#include "gui/core/ini.h"

#include <strings.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>

#include "platform/files.h"

static std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return std::string();
  size_t e = s.find_last_not_of(" \t");
  return s.substr(b, e - b + 1);
}

static bool IsComment(const std::string& t) { return !t.empty() && (t[0] == ';' || t[0] == '#'); }

// The section name of a header line "[name]", or false for any other line.
static bool SectionOf(const std::string& line, std::string* name) {
  std::string t = Trim(line);
  if (t.empty() || t[0] != '[') return false;
  // A header without ']' takes the rest of the line as its name, and text after ']' is ignored, so
  // "  [ Main ] ; x" names "Main".
  size_t close = t.find(']');
  *name = Trim(t.substr(1, close == std::string::npos ? std::string::npos : close - 1));
  return true;
}

// Splits a "key=value" line; false for blank lines, comments and headers.
static bool KeyOf(const std::string& line, std::string* key, std::string* value) {
  std::string t = Trim(line);
  if (t.empty() || IsComment(t) || t[0] == '[') return false;
  // The line splits at the first '=', so a value may itself hold '=': "a = b=c" gives key "a" and
  // value "b=c".
  size_t eq = t.find('=');
  if (eq == std::string::npos) return false;
  *key = Trim(t.substr(0, eq));
  if (value) *value = Trim(t.substr(eq + 1));
  return true;
}

static bool SameName(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

// Index of the line that holds the key within a section of that name, or -1.
static int FindKey(const IniDoc& doc, const char* section, const char* key) {
  bool inside = false;
  std::string name, k;
  // Every header resets inside, so a key is found in any section of that name, a repeated one
  // included, and the first match wins.
  for (size_t i = 0; i < doc.lines.size(); i++) {
    if (SectionOf(doc.lines[i], &name)) {
      inside = SameName(name, section);
    } else if (inside && KeyOf(doc.lines[i], &k, nullptr) && SameName(k, key)) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

bool IniLoad(const std::string& path, IniDoc* doc) {
  *doc = IniDoc();
  FILE* f = plat::OpenTextFile(path.c_str(), doc->error);
  if (!f) {
    // A missing file (ENOENT) is no error: the caller gets false with an empty error, and IniSave
    // may still write a new file.
    doc->unreadable = errno != ENOENT;
    if (!doc->unreadable) doc->error.clear();
    return false;
  }
  std::string line;
  long number = 0;
  int got;
  while ((got = plat::ReadTextLine(f, line)) != plat::TEXT_END) {
    number++;
    if (got == plat::TEXT_LONG_LINE) {
      doc->error = path + ": line " + std::to_string(number) + " is longer than " +
                   std::to_string(plat::TEXT_LINE_MAX) + " characters";
      break;
    }
    doc->lines.push_back(line);
  }
  if (doc->error.empty() && std::ferror(f)) doc->error = "cannot read " + path;
  std::fclose(f);
  if (doc->error.empty()) return true;
  // Any failure leaves no lines and marks the doc unreadable, so IniSave will not overwrite a file
  // that was read only in part.
  doc->lines.clear();
  doc->unreadable = true;
  return false;
}

bool IniSave(const IniDoc& doc, const std::string& path, std::string* error) {
  std::string why;
  if (doc.unreadable) {
    if (error) *error = doc.error;
    return false;
  }
  std::string text;
  for (const std::string& l : doc.lines) text += l + "\n";
  // Written into a temporary beside the file, synced and renamed over it:
  // a failure at any step leaves the old file whole.
  if (plat::ReplaceFile(path.c_str(), text.data(), text.size(), why)) return true;
  if (error) *error = why;
  return false;
}

bool IniHasKey(const IniDoc& doc, const char* section, const char* key) {
  return FindKey(doc, section, key) >= 0;
}

std::string IniGetString(const IniDoc& doc, const char* section, const char* key,
                         const char* def) {
  int i = FindKey(doc, section, key);
  if (i < 0) return def;
  std::string k, v;
  KeyOf(doc.lines[i], &k, &v);
  // One pair of enclosing double quotes is removed, so "\"x y\"" gives "x y"; a value of a lone
  // '"' stays as it is.
  if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
  return v;
}

int IniParseInt(const char* p) {
  while (*p == ' ' || *p == '\t') p++;
  bool neg = false;
  if (*p == '+' || *p == '-') neg = *p++ == '-';
  int base = 10;
  // Hex needs "0x" right after the sign: "-0x10" reads -16, and "0x" with no digits reads 0.
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
    base = 16;
    p += 2;
  }
  int64_t n = 0;
  for (;; p++) {
    int d;
    if (*p >= '0' && *p <= '9') d = *p - '0';
    else if (base == 16 && *p >= 'a' && *p <= 'f') d = *p - 'a' + 10;
    else if (base == 16 && *p >= 'A' && *p <= 'F') d = *p - 'A' + 10;
    else break;
    // Once n passes 2^40, further digits are consumed but ignored, so int64 never overflows, and
    // the clamp below still gives INT_MAX or INT_MIN.
    if (n <= INT64_C(1) << 40) n = n * base + d;
  }
  if (neg) n = -n;
  if (n > INT_MAX) return INT_MAX;
  if (n < INT_MIN) return INT_MIN;
  return static_cast<int>(n);
}

int IniGetInt(const IniDoc& doc, const char* section, const char* key, int def) {
  // A missing key gives def, but a key that is present with an empty or non-numeric value gives 0.
  if (!IniHasKey(doc, section, key)) return def;
  return IniParseInt(IniGetString(doc, section, key, "").c_str());
}

void IniSetString(IniDoc* doc, const char* section, const char* key, const std::string& value) {
  int at = FindKey(*doc, section, key);
  if (at >= 0) {
    std::string k;
    KeyOf(doc->lines[at], &k, nullptr);
    // The key keeps its stored spelling, and the line is rewritten as key=value with no blanks.
    // The line found may lie in a later repeated section of that name.
    doc->lines[at] = k + "=" + value;
    return;
  }
  // A new key goes after the last non-blank line of the first section of
  // that name.
  std::string name;
  int last = -1;
  bool inside = false;
  for (size_t i = 0; i < doc->lines.size(); i++) {
    if (SectionOf(doc->lines[i], &name)) {
      // Only the first section of that name is searched for a place, and the next header ends the
      // search.
      if (inside) break;
      inside = SameName(name, section);
      // last starts at the header, so an empty section gets its key right after the header.
      // Comment lines count as non-blank.
      if (inside) last = static_cast<int>(i);
    } else if (inside && !Trim(doc->lines[i]).empty()) {
      last = static_cast<int>(i);
    }
  }
  std::string line = std::string(key) + "=" + value;
  if (last >= 0) {
    doc->lines.insert(doc->lines.begin() + last + 1, line);
    return;
  }
  if (!doc->lines.empty() && !Trim(doc->lines.back()).empty()) doc->lines.push_back("");
  doc->lines.push_back("[" + std::string(section) + "]");
  doc->lines.push_back(line);
}

void IniSetInt(IniDoc* doc, const char* section, const char* key, int value) {
  IniSetString(doc, section, key, std::to_string(value));
}
