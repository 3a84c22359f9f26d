// Keyboard entry of the main window: moves typed as text, the hot keys, the
// men placed by letter in setup mode, and the page keys.
#pragma once

// Characters with a meaning of their own (as the view reports them).
enum {
  KEY_BACKSPACE = 8,
  KEY_ENTER = 13,
};

// Keys reported on their release (not characters).
enum {
  KEY_PAGE_UP = 1,
  KEY_PAGE_DOWN = 2,
};

// Room of the typed text: at most KEYBUFFR_SIZE - 1 characters and its NUL.
constexpr int KEYBUFFR_SIZE = 80;
extern char keybuffr[KEYBUFFR_SIZE];  // the typed text, NUL at kbcnt
extern int kbcnt;                     // characters typed, 0 to 79

// One typed character (WM_CHAR): Enter sends the typed move, Backspace takes
// the last character back; with nothing typed, "[" and "]" take a move back
// and forward, "#" shows the engine's variation and "$" the memory; in setup
// mode a piece letter or a blank goes on the square under the pointer.
void UI_KeyChar(int c);
// A released key (WM_KEYUP): PgUp loads the previous game or position of the
// open file, PgDn the next.
void UI_KeyUp(int key);
// Forgets the typed text.
void UI_ClearKeys();

// The memory box's text from the text of /proc/meminfo: total and available
// memory in bytes and the load in percent. False when the text lacks them.
bool UI_MemoryText(const char* meminfo, char* out, int size);
