#include "gui/core/keys.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "gui/core/board.h"
#include "gui/core/client.h"
#include "gui/core/commands.h"
#include "gui/core/guistate.h"
#include "gui/core/menuids.h"
#include "gui/core/seams.h"
#include "gui/core/view.h"

char keybuffr[KEYBUFFR_SIZE];
int kbcnt = 0;

// Characters that may be typed into a move text.
constexpr int KEY_FIRST_TEXT = 31;
constexpr int KEY_LAST_TEXT = 127;

void UI_ClearKeys() {
  kbcnt = 0;
  keybuffr[0] = '\0';
}

// A command run by a key: it runs from the next yield, and only when the
// menu offers it then as well as now.
static void KeyCommand(int id, int) {
  if (UI_CommandEnabled(id)) UI_Command(id, 0);
}

static void PostKeyCommand(int id) {
  if (UI_CommandEnabled(id)) UI_PostOrRun(KeyCommand, id, 0);
}

// Enter: the typed text is a move, or ";;" which shows or hides the values
// of the squares.
static void Enter() {
  std::string text(keybuffr, static_cast<size_t>(kbcnt));
  UI_ClearKeys();
  if (text.empty()) return;
  if (text == ";;") {
    prefs.show_values = !prefs.show_values;
    UI_BoardRedraw();
    return;
  }
  // A typed move changes the game: not while a position is being set up or
  // an analysis runs (the shell would end the analysis).
  if (!UI_MayChangeGame()) return;
  UI_DoOnBoardMakeMove();
  oktomove = 1;
  UI_Send("make_move " + text);
}

bool UI_MemoryText(const char* meminfo, char* out, int size) {
  long long total_kb = -1, avail_kb = -1;
  const char* p = meminfo;
  while (p && *p) {
    long long v;
    if (std::sscanf(p, "MemTotal: %lld", &v) == 1) total_kb = v;
    if (std::sscanf(p, "MemAvailable: %lld", &v) == 1) avail_kb = v;
    p = std::strchr(p, '\n');
    if (p) p++;
  }
  if (total_kb <= 0 || avail_kb < 0 || avail_kb > total_kb) return false;
  long long load = (total_kb - avail_kb) * 100 / total_kb;
  std::snprintf(out, static_cast<size_t>(size), "TotalMem= %lld\nAvailMem= %lld\nLoad=     %lld\n",
                total_kb * 1024, avail_kb * 1024, load);
  return true;
}

static void ShowMemory() {
  std::string text;
  if (FILE* f = std::fopen("/proc/meminfo", "r")) {
    char buf[4096];
    size_t n = std::fread(buf, 1, sizeof buf - 1, f);
    buf[n] = '\0';
    text = buf;
    std::fclose(f);
  }
  char box[256];
  if (!UI_MemoryText(text.c_str(), box, sizeof box))
    std::snprintf(box, sizeof box, "The memory figures cannot be read.");
  gui_view.message_box(box, "Memory", BOX_INFORMATION);
}

// Setup mode: a man (its letter in the colour being placed) or a blank goes
// on the square under the pointer. Other characters do nothing.
static void PlaceMan(int c) {
  UI_ClearKeys();
  int lower = std::tolower(c);
  if (c != ' ' && !std::strchr("pnbrqk", lower)) return;
  int sq = UI_DetectSquare(cursx, cursy);
  if (sq < 0 || sq > 63) return;
  ui_board[sq] = static_cast<char>(c == ' ' ? ' ' : setup == 2 ? lower : std::toupper(c));
  UI_BoardRedraw();
}

void UI_KeyChar(int c) {
  if (c == KEY_ENTER) {
    // In setup mode nothing typed goes to the shell.
    if (setup) {
      UI_ClearKeys();
      return;
    }
    Enter();
    return;
  }
  if (c == KEY_BACKSPACE) {
    if (kbcnt > 0) keybuffr[--kbcnt] = '\0';
    return;
  }
  if (kbcnt == 0) {
    switch (c) {
      case '[': PostKeyCommand(IDM_UNDO); return;
      case ']': PostKeyCommand(IDM_FORWARD); return;
      case '#':
        UI_Send("get_pv");
        gui_view.message_box(pv_to_show.c_str(), "PV", BOX_EXCLAMATION);
        return;
      case '$': ShowMemory(); return;
      default: break;
    }
  }
  if (setup) {
    PlaceMan(c);
    return;
  }
  if (kbcnt < KEYBUFFR_SIZE - 1 && c >= KEY_FIRST_TEXT && c <= KEY_LAST_TEXT) {
    keybuffr[kbcnt++] = static_cast<char>(c);
    keybuffr[kbcnt] = '\0';
  }
}

void UI_KeyUp(int key) {
  int id = key == KEY_PAGE_UP ? IDM_LOAD_PREVIOUS : key == KEY_PAGE_DOWN ? IDM_LOAD_NEXT : 0;
  if (id && UI_CommandEnabled(id)) UI_Command(id, 0);
}
