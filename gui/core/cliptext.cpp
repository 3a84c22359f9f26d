#include "gui/core/cliptext.h"

#include <unistd.h>

#include <cstdio>
#include <string>

#include "gui/core/client.h"
#include "gui/core/commands.h"
#include "gui/core/dialogs.h"
#include "gui/core/guistate.h"
#include "gui/core/menuids.h"
#include "gui/core/notify.h"
#include "gui/core/poscheck.h"
#include "gui/core/seams.h"
#include "gui/core/textfile.h"
#include "gui/core/view.h"
#include "platform/files.h"
#include "text/textutil.h"

// ---- The text transforms ----

std::string ClipGameText(const std::string& file_text) { return UI_FitText(file_text, CLIP_GAME_MAX); }

std::string ClipPastedPosition(const std::string& text) {
  std::string out = text;
  for (char& c : out)
    if (c == '\r' || c == '\n') c = ' ';
  out = out.substr(0, CLIP_POSITION_MAX);
  size_t b = out.find_first_not_of(' ');
  if (b == std::string::npos) return std::string();
  return out.substr(b, out.find_last_not_of(' ') + 1 - b);
}

std::string ClipDiagramText(const std::string& file_text) {
  std::string out;
  size_t p = 0;
  while (p < file_text.size()) {
    size_t e = file_text.find('\n', p);
    std::string line = file_text.substr(p, e == std::string::npos ? std::string::npos : e - p);
    p = e == std::string::npos ? file_text.size() : e + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    line = UI_FitText(line, CLIP_DIAGRAM_LINE_MAX);
    size_t semi = line.find(';');
    if (semi != std::string::npos) line[semi] = ' ';
    out += line + "\n";
  }
  return UI_FitText(out, CLIP_DIAGRAM_MAX);
}

// ---- The commands ----

// Work files of the clipboard commands: "tmp.<pid>.<n>.tmp" in the current
// folder (plat::CreateTempFile), removed once the shell has used them.
static const char* const CLIP_FILE_STEM = "tmp";
// The most of the shell's diagram file that is read: a diagram takes a few
// hundred bytes.
constexpr size_t DIAGRAM_FILE_MAX = 65536;

// The player is told why a clipboard command did nothing.
static void Failed(const std::string& what, const std::string& why) {
  const std::string text = what + ": " + why;
  gui_view.message_box(text.c_str(), "Velmor", BOX_EXCLAMATION);
}

// A new empty work file; its name, or "" (and the player told) when it
// cannot be made.
static std::string TempFile(const char* what) {
  std::string name, error;
  const int fd = plat::CreateTempFile(CLIP_FILE_STEM, name, error);
  if (fd < 0) {
    Failed(what, error);
    return std::string();
  }
  close(fd);
  return name;
}

// The shell's refusal of the copied game names the work file, which the
// player never saw: the refusal is told in terms of what the player did.
static std::string CopyRefusal(const std::string& work_file, const std::string& error) {
  static const char WHAT[] = "The game cannot be copied: ";
  const std::string named = work_file + ": ";
  const size_t at = error.find(named);
  if (at == std::string::npos) return WHAT + error;
  return WHAT + std::string("its work file in the current folder cannot be written (") +
         error.substr(at + named.size()) + ").";
}

void UI_CopyGame() {
  std::string name = TempFile("The game cannot be copied");
  if (name.empty()) return;
  UI_Set_PGN_Header(0);
  UI_SendForPlayer("save_game " + UI_Quoted(name),
                   [&name](const std::string& error) { return CopyRefusal(name, error); });
  std::string text;
  // One byte more than the clipboard takes, for UI_FitText to see where the cut falls.
  UI_ReadText(name, &text, CLIP_GAME_MAX + 1);
  unlink(name.c_str());
  if (!text.empty()) gui_view.clipboard_put(ClipGameText(text).c_str());
}

void UI_CopyPosition() {
  UI_Send("get_position");
  gui_view.clipboard_put(epdstr.c_str());
}

void UI_CopyDiagram() {
  static const char WHAT[] = "The diagram cannot be copied";
  diagram.clear();
  UI_Send("get_diagram");
  // The shell names no file when it could not write the diagram.
  if (diagram.empty()) {
    Failed(WHAT, "its work file in the current folder cannot be written.");
    return;
  }
  std::string text;
  if (!UI_ReadText(diagram, &text, DIAGRAM_FILE_MAX)) {
    Failed(WHAT, "its work file " + diagram + " cannot be read.");
    return;
  }
  gui_view.clipboard_put(ClipDiagramText(text).c_str());
}

void UI_RequestPaste(int kind) { gui_view.clipboard_paste(kind); }

// A paste whose text came while a dialog was open (the latest one): it is
// handed on from the next yield, once the dialog has closed.
static std::string held_paste;
static int held_kind;

static void HeldPaste(int, int) {
  std::string text;
  text.swap(held_paste);
  UI_PasteText(held_kind, text.c_str());
}

void UI_PasteText(int kind, const char* text) {
  if (!text || !*text) return;
  const int id = kind == PASTE_GAME ? IDM_PASTE_GAME : kind == PASTE_POSITION ? IDM_PASTE_POSITION : 0;
  if (!id) return;
  // The text may arrive long after the request, when another program owns
  // the clipboard: inside a modal dialog's loop, or after an analysis has
  // started. A dialog holds the paste back; the menu state decides anew
  // whether the command may run now.
  if (UI_CurrentDialog()) {
    held_paste = text;
    held_kind = kind;
    if (UI_Post(HeldPaste, 0, 0)) return;
    // Run now, it would change the game under the dialog.
    held_paste.clear();
    gui_view.message_box("The pasted text came while a dialog was open and could not be kept: paste it again.",
                         "Velmor", BOX_EXCLAMATION);
    return;
  }
  if (!UI_CommandEnabled(id)) return;
  if (kind == PASTE_GAME) UI_PasteGame(text);
  else UI_PastePosition(text);
}

// The shell's refusal of the pasted game names the work file, which the
// player never saw: the refusal is told in terms of what the player did.
static std::string PasteRefusal(const std::string& error) {
  if (error.find(": no game ") != std::string::npos)
    return "The pasted text holds no game that can be loaded: the game is kept.";
  // Not a refusal: the game is pasted up to the move.
  static const std::string stops = " stops at a move that is not legal: ";
  const size_t at = error.find(stops);
  if (at != std::string::npos)
    return "The pasted game stops at a move that is not legal: " + error.substr(at + stops.size());
  return "The game cannot be pasted (the game is kept):\n" + error;
}

void UI_PasteGame(const std::string& text) {
  if (text.empty()) return;
  static const char WHAT[] = "The game cannot be pasted";
  std::string name, error;
  const int fd = plat::CreateTempFile(CLIP_FILE_STEM, name, error);
  if (fd < 0) {
    Failed(WHAT, error);
    return;
  }
  const std::string body = PastedTextFile(text);
  if (plat::WriteAndClose(fd, name, body.data(), body.size(), error)) {
    // A paste that fails changes nothing, the players neither.
    if (UI_SendForHumanPlayers("load_game " + UI_Quoted(name), PasteRefusal)) {
      UI_Send("set_ply 0");
      UI_GameReplaced();
    }
  } else {
    Failed(WHAT, error);
  }
  unlink(name.c_str());
}

void UI_PastePosition(const std::string& text) {
  std::string fen = ClipPastedPosition(text);
  if (fen.empty()) return;
  std::string reason;
  if (!UI_CheckFen(fen, &reason)) {
    std::string box = "The clipboard holds no position that can be set up:\n" + reason;
    gui_view.message_box(box.c_str(), "Velmor", BOX_EXCLAMATION);
    return;
  }
  if (!UI_SendForHumanPlayers("set_position " + fen)) return;
  UI_Set_PGN_Header(1);
  UI_GameReplaced();
}
