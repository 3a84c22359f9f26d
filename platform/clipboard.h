// Clipboard text for console programs. There is no clipboard of our own on
// Linux: the text is asked of the desktop's clipboard tool ("wl-paste" under
// Wayland, "xclip" or "xsel" under X), started with an argv of ours, never
// through a shell.
#pragma once
#include <string>

namespace plat {

// Reads the clipboard text into text. Returns true when a tool answered with
// some text; otherwise false with a one-line reason in error (no tool found,
// no display, an empty clipboard, a tool that failed or hung).
bool ClipboardGetText(std::string& text, std::string& error);

// Tests replace the list of tools tried (each an argv, null-terminated
// lists of words); nullptr restores the built-in list.
using ClipboardTool = const char* const*;
void SetClipboardTools(const ClipboardTool* tools, int count);

}  // namespace plat
