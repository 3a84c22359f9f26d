// The clipboard commands' texts: the game, the position and the diagram on
// the clipboard, and the pasted game and position.
#pragma once
#include <string>

// Most characters of a game put on the clipboard.
constexpr size_t CLIP_GAME_MAX = 29999;
// Most characters of a pasted position sent with "set_position".
constexpr size_t CLIP_POSITION_MAX = 242;
// Most characters of each diagram line, and of the whole diagram.
constexpr size_t CLIP_DIAGRAM_LINE_MAX = 78;
constexpr size_t CLIP_DIAGRAM_MAX = 255;

// What a paste request asks for (the view's clipboard_paste kind).
enum {
  PASTE_GAME = 1,
  PASTE_POSITION = 2,
};

// ---- The text transforms ----

// A saved game file as clipboard text: line ends kept as they are (LF),
// cut to CLIP_GAME_MAX characters.
std::string ClipGameText(const std::string& file_text);
// A pasted position as the text of "set_position": every CR and LF becomes
// a blank, cut to CLIP_POSITION_MAX characters, blanks trimmed.
std::string ClipPastedPosition(const std::string& text);
// A diagram file's text as clipboard text: each line cut to
// CLIP_DIAGRAM_LINE_MAX characters with its first ";" made a blank, the
// lines joined with LF, the whole cut to CLIP_DIAGRAM_MAX characters.
std::string ClipDiagramText(const std::string& file_text);

// ---- The commands ----

// Copy Game: the shell saves the game into a temporary file in the current
// folder, whose text goes to the clipboard.
void UI_CopyGame();
// Copy Position: the position's EPD text.
void UI_CopyPosition();
// Copy Diagram: the diagram file the shell writes. When the shell names none
// (it could not write it) or it cannot be read, the clipboard stays as it
// was and the player is told why.
void UI_CopyDiagram();
// Asks the view for the clipboard's text; UI_PasteText gets it.
void UI_RequestPaste(int kind);
// The core's paste entry: the clipboard's text for a paste request. An
// empty text does nothing; so does a text that comes when the menu no
// longer offers the command. A text that comes while a dialog is open is
// handled from the next yield.
void UI_PasteText(int kind, const char* text);
// Paste Game: loads the game through a temporary file (the text library's
// PastedTextFile).
void UI_PasteGame(const std::string& text);
// Paste Position: sets up the position when it passes UI_CheckFen, else
// says why and sends nothing.
void UI_PastePosition(const std::string& text);
