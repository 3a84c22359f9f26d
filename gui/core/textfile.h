// Text files as the dialogs read them.
#pragma once
#include <functional>
#include <string>

// Calls each(line) for every line of a file, without its line end (LF or
// CR LF; the last line may have none), until each returns false. False
// when the file cannot be opened.
bool UI_ReadLines(const std::string& path, const std::function<bool(const std::string&)>& each);
// Reads a whole file as it is. False when it cannot be opened.
bool UI_ReadText(const std::string& path, std::string* text);

// At most max bytes of a text, not cutting a UTF-8 character in two.
std::string UI_FitText(const std::string& text, size_t max);
