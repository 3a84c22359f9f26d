// Settings files of sections in brackets and key=value lines, read and
// written the way the Windows private-profile functions do it:
// - sections and keys are found without regard to case; blanks round a key
//   and its value do not count; a value in double quotes loses them;
// - a number is read from the leading integer of its value (optional sign,
//   decimal or "0x" hexadecimal); a value that does not start with one reads
//   0; a missing key gives the caller's default;
// - writing a key replaces its line or adds it at the end of its section (a
//   missing section is added at the end of the file); every other line, the
//   comments (";" or "#") included, stays as it was.
// Lines are written with LF; CR LF is accepted on reading.
#pragma once
#include <string>
#include <vector>

// A settings file held in memory, line by line, without line ends.
struct IniDoc {
  std::vector<std::string> lines;
  // The file is there but could not be read whole (no regular file, a line
  // longer than a settings line can be, a read error); error says why.
  bool unreadable = false;
  std::string error;
};

// Reads a file into doc. False when it cannot be read (doc is then empty):
// when it is not there, or when it is unreadable (see IniDoc). Only a
// regular file is read, and no line longer than the line readers take
// (plat::TEXT_LINE_MAX).
[[nodiscard]] bool IniLoad(const std::string& path, IniDoc* doc);
// Writes doc over the file: a temporary file in the same folder, flushed to
// disk, then renamed over the old one. False when that failed (the old file
// stays as it was), and for a doc whose file was unreadable: a file that
// could not be read whole is never replaced. *error (when given) then says
// why.
[[nodiscard]] bool IniSave(const IniDoc& doc, const std::string& path, std::string* error = nullptr);

// True when the key is present in the section.
bool IniHasKey(const IniDoc& doc, const char* section, const char* key);
int IniGetInt(const IniDoc& doc, const char* section, const char* key, int def);
std::string IniGetString(const IniDoc& doc, const char* section, const char* key,
                         const char* def);
void IniSetString(IniDoc* doc, const char* section, const char* key, const std::string& value);
void IniSetInt(IniDoc* doc, const char* section, const char* key, int value);

// The leading integer of a text, as a number value is read: 0 when the text
// does not start with one; clamped to the range of int.
int IniParseInt(const char* text);
