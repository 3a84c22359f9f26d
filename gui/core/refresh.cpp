#include "gui/core/refresh.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "gui/core/client.h"
#include "gui/core/gamepane.h"
#include "gui/core/guistate.h"
#include "gui/core/seams.h"
#include "gui/core/textfile.h"
#include "gui/core/view.h"
#include "shell/shell.h"

// The annotation pane's text was edited since it was last stored.
static int textchanged = 0;

// Why no opening book is open, for the book window ("" while one is).
static std::string book_note;

void UI_ResetPanes() {
  textchanged = 0;
  book_note.clear();
}

static std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  size_t p = 0;
  while ((p = text.find_first_not_of(' ', p)) != std::string::npos) {
    size_t e = text.find(' ', p);
    words.push_back(text.substr(p, e == std::string::npos ? std::string::npos : e - p));
    p = e;
  }
  return words;
}

static void ShowList(const std::vector<std::string>& lines, int selected, bool game) {
  std::vector<const char*> ptrs;
  for (const std::string& l : lines) ptrs.push_back(l.c_str());
  if (game)
    gui_view.set_game_list(ptrs.data(), static_cast<int>(ptrs.size()), selected);
  else
    gui_view.set_book_list(ptrs.data(), static_cast<int>(ptrs.size()));
}

void UI_RefreshGame() {
  UI_Send("get_pgnheader");
  UI_Send("get_history");
  UI_Send("get_ply");
  std::vector<std::string> lines = {
      "Event: " + ui_pgn_header.Event, "Site: " + ui_pgn_header.Site,   "Date: " + ui_pgn_header.Date,
      "Round: " + ui_pgn_header.Round, "White: " + ui_pgn_header.White, "Black: " + ui_pgn_header.Black,
      "Result: " + ui_pgn_header.Result};
  std::vector<std::string> moves = Words(move_history);
  char buf[64];
  for (size_t k = 0; k < moves.size(); k++) {
    if (k % 2 == 0) {
      std::snprintf(buf, sizeof buf, " %3d.  ", static_cast<int>(k / 2 + 1));
      lines.push_back(buf + moves[k]);
    } else {
      lines.push_back("         ...             " + moves[k]);
    }
  }
  if (moves.size() % 2 == 0) {
    std::snprintf(buf, sizeof buf, "%3d.", static_cast<int>(moves.size() / 2 + 1));
    lines.push_back(buf);
  } else {
    lines.push_back("     ...");
  }
  ShowList(lines, ply + GAME_TAG_LINES, true);
}

// One clock as hours, minutes and seconds, each cut to a whole number.
static void ClockParts(double secs, int* h, int* m, int* s) {
  *h = static_cast<int>(secs / 3600.0);
  double rest = secs - 3600.0 * *h;
  *m = static_cast<int>(rest / 60.0);
  *s = static_cast<int>(rest - 60.0 * *m);
}

void UI_RefreshClocks() {
  UI_Send("get_clock");
  const char* wmark = side_to_move == 'w' ? "*" : " ";
  const char* bmark = side_to_move == 'b' ? "*" : " ";
  int h, m, s;
  char white[64], black[64];
  ClockParts(wclock, &h, &m, &s);
  std::snprintf(white, sizeof white, "%s %02d:%02d:%02d", wmark, h, m, s);
  ClockParts(bclock, &h, &m, &s);
  std::snprintf(black, sizeof black, "%02d:%02d:%02d %s", h, m, s, bmark);
  gui_view.set_clocks(white, black);
}

// The shell's refusal of the book being loaded.
static bool loading_book = false;
static std::string book_refusal;

void UI_BookRefused(const std::string& error) {
  if (loading_book && book_refusal.empty()) book_refusal = error;
}

// What the shell says of a book it does not use, without its command and
// the file's name: the text after the last ": " of its line.
static std::string RefusalReason(const std::string& error) {
  const size_t colon = error.rfind(": ");
  return colon == std::string::npos ? error : error.substr(colon + 2);
}

void UI_LoadBook(const std::string& file, bool for_player) {
  book_refusal.clear();
  loading_book = true;
  const std::string line = "load_book " + UI_Quoted(file);
  if (for_player) UI_SendForPlayer(line);
  else UI_Send(line);
  loading_book = false;
  // The shell opens no book from a file it cannot read, without a word.
  const size_t slash = file.rfind('/');
  const std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
  const std::string folder = slash == std::string::npos ? std::string() : file.substr(0, slash + 1);
  const std::string where = folder == prog_path ? "the program folder " + folder
                            : folder.empty()    ? std::string("the current folder")
                                                : folder;
  if (!book_refusal.empty()) {
    book_note = "No opening book: " + name + " is not used: " + RefusalReason(book_refusal) + ".";
  } else if (access(file.c_str(), R_OK) != 0) {
    const int e = errno;
    book_note = e == ENOENT ? "No opening book: " + name + " is not in " + where + "."
                            : "No opening book: " + name + " cannot be read: " + std::strerror(e) + ".";
  } else {
    book_note.clear();
  }
}

void UI_RefreshBook() {
  UI_Send("get_book_moves");
  ShowList(Words(book_moves), -1, false);
  gui_view.set_book_note(book_note.c_str());
}

void UI_ShowEvaluation() {
  const char* values[INFO_FIELDS];
  for (int i = 0; i < INFO_FIELDS; i++) values[i] = info[i].c_str();
  gui_view.set_eval_fields(values);
}

void UI_LoadComment() {
  UI_Send("get_comment");
  gui_view.annotation_set(comment.c_str());
  textchanged = 0;
}

void UI_StoreComment() {
  if (!textchanged) return;
  std::string text;
  gui_view.annotation_get(&text);
  // An empty pane stores nothing: the comment the game holds stays.
  if (text.empty()) return;
  comment.clear();
  for (char c : text)
    if (c != '\r') comment += c;
  // The comment goes in one command line: a longer one is cut to fit, and
  // the pane shows what was kept.
  static const std::string SET_COMMENT = "set_comment ";
  const size_t max = static_cast<size_t>(SHELL_LINE_MAX) - SET_COMMENT.size();
  if (comment.size() > max) {
    comment = UI_FitText(comment, max);
    gui_view.annotation_set(comment.c_str());
    std::string notice = "The comment was cut to its first " + std::to_string(comment.size()) +
                         " characters, the most a comment may hold.";
    gui_view.message_box(notice.c_str(), "Velmor", BOX_EXCLAMATION);
  }
  UI_Send(SET_COMMENT + comment);
  textchanged = 0;
}

void UI_AppendAnnotation(const std::string& add) {
  std::string text;
  gui_view.annotation_get(&text);
  if (!text.empty()) text += ' ';
  text += add;
  gui_view.annotation_set(text.c_str());
  textchanged = 1;
}

void UI_AnnotationEdited() { textchanged = 1; }
