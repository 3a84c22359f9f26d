// Text files as the dialogs read them, and the lines they append.
#pragma once
#include <functional>
#include <string>

// Calls each(line) for every line of a file, without its line end (LF or
// CR LF; the last line may have none; a UTF-8 byte-order mark at the start
// is passed over), until each returns false. Only a regular file is read: a
// folder, a FIFO or a device is refused. A line longer than the game
// library's readers take (CL_LINE_MAX) is passed over; *long_lines (when
// given) counts those. False when the file cannot be read, with *reason
// (when given) saying why ("not a regular file"), or empty when the file is
// not there.
bool UI_ReadLines(const std::string& path, const std::function<bool(const std::string&)>& each,
                  std::string* reason = nullptr, int* long_lines = nullptr);
// Reads at most max bytes of a regular file as they are (the rest is not
// read; a UTF-8 byte-order mark at the start is passed over). False when it
// cannot be read.
bool UI_ReadText(const std::string& path, std::string* text, size_t max);

// Appends one line (with its line end) to the file at path: the whole line
// or nothing, the file put back as it was when a write fails (a full disk,
// the file-size limit). Only a regular file is opened. "" when the line is
// stored, otherwise the reason ("not a regular file", "File too large").
std::string UI_AppendLine(const std::string& path, const std::string& line);

// At most max bytes of a text, not cutting a UTF-8 character in two.
std::string UI_FitText(const std::string& text, size_t max);

// The text as a box of the given width shows it: the text itself when it
// fits (measure gives a text's width), else its longest start, cut between
// UTF-8 characters, that fits with "..." after it ("..." alone when no
// start does).
std::string UI_ElideText(const std::string& text, int width, const std::function<int(const std::string&)>& measure);

// The text with each word (a run without blanks or line ends) that is wider
// than width (measure gives a text's width) broken into lines that fit, so
// that a box that wraps its text at blanks shows all of it: a piece ends
// after its last '/' (a folder name stays whole where it can), else at its
// last character that fits, and holds one character at least.
std::string UI_BreakLongWords(const std::string& text, int width,
                              const std::function<int(const std::string&)>& measure);
