#include "gui/core/notify.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "gui/core/board.h"
#include "gui/core/client.h"
#include "gui/core/commands.h"
#include "gui/core/dialogs.h"
#include "gui/core/guistate.h"
#include "gui/core/refresh.h"
#include "gui/core/seams.h"
#include "gui/core/view.h"

// The shell's report codes a mate in k plies as 32767 - k; the pane shows it
// as the engine's own score, 9999 - k.
constexpr int MATE_CODE_LIMIT = 30000;
constexpr int MATE_CODE_SHIFT = 22768;
// The Record Principal Variation command takes this much of the pane's text.
constexpr size_t RECORD_PV_MAX = 148;

static const char TITLE[] = "Velmor";
// Seconds in a reply ("clock", the report's acs) are held to this much, so
// that they can be cut into whole hours, minutes and seconds.
constexpr double REPLY_SECONDS_MAX = 2147483647.0;

// ---- Numbers of the replies ----
//
// The shell's numbers are taken as the text client takes them: what cannot
// be read is 0. Out of range they are held to the range of their variable,
// since a conversion beyond it has no defined result.

// The leading whole number of a text, held to the range of int.
static int IntOf(const std::string& text) {
  long long v = std::strtoll(text.c_str(), nullptr, 10);
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}

// Seconds: not a number, and less than none, read as 0.
static double SecondsOf(double v) {
  if (!(v > 0.0)) return 0.0;
  return v < REPLY_SECONDS_MAX ? v : REPLY_SECONDS_MAX;
}

// ---- Key and value lists ----

static bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool UI_ParseOperation(const std::string& src, const char* key, std::string* value) {
  value->clear();
  const size_t n = src.size();
  size_t p = 0;
  while (p < n) {
    while (p < n && (IsBlank(src[p]) || src[p] == ';')) p++;
    size_t kb = p;
    while (p < n && !IsBlank(src[p]) && src[p] != ';') p++;
    std::string k = src.substr(kb, p - kb);
    while (p < n && IsBlank(src[p])) p++;
    std::string v;
    if (p < n && src[p] == '"') {
      // A quoted value ends at the quote that the operation's ';' (or the
      // end of the text) follows, so it may hold quotes and ';' itself.
      size_t vb = p + 1, close = std::string::npos;
      for (size_t q = vb; q < n; q++) {
        if (src[q] != '"') continue;
        size_t r = q + 1;
        while (r < n && IsBlank(src[r])) r++;
        if (r == n || src[r] == ';') {
          close = q;
          break;
        }
      }
      if (close == std::string::npos) {
        v = src.substr(vb);
        p = n;
      } else {
        v = src.substr(vb, close - vb);
        p = close + 1;
      }
    } else {
      size_t vb = p;
      while (p < n && src[p] != ';') p++;
      size_t ve = p;
      while (ve > vb && IsBlank(src[ve - 1])) ve--;
      v = src.substr(vb, ve - vb);
    }
    while (p < n && src[p] != ';') p++;
    if (!k.empty() && k == key) {
      *value = v;
      return true;
    }
  }
  return false;
}

// ---- Search log ----

static bool log_started = false;  // the log has been created in this run

void UI_Log(const std::string& text) {
  if (!prefs.log_search) return;
  FILE* f = std::fopen("log", log_started ? "a" : "w");
  if (!f) return;
  log_started = true;
  if (text != "position") {
    std::fprintf(f, "%s\n", text.c_str());
  } else {
    std::fputc('\n', f);
    for (int rank = 7; rank >= 0; rank--) {
      for (int file = 0; file < 8; file++) {
        char c = ui_board[rank * 8 + file];
        if (c == ' ') c = ((rank ^ file) & 1) == 0 ? '+' : '-';
        std::fprintf(f, "%c ", c);
      }
      std::fputc('\n', f);
    }
    std::fprintf(f, "%s\n\n", side_to_move == 'b' ? "black" : "white");
  }
  std::fclose(f);
}

// ---- Search pane ----

static int old_ce = 0, old_acd = 0, old_it = 0;
static std::string pane_score, pane_pv;  // the texts shown
// The game was replaced: reports are passed over until a search starts.
static bool pane_waits_for_search = false;

void UI_ResetSearchPane() {
  old_ce = old_acd = old_it = 0;
  pane_score.clear();
  pane_pv.clear();
  pane_waits_for_search = false;
}

void UI_ClearSearchPane() {
  pane_score.clear();
  pane_pv.clear();
  pvstr.clear();
  pane_waits_for_search = true;
  gui_view.set_search_pane("", "");
}

static int OperationInt(const std::string& text, const char* key) {
  std::string v;
  UI_ParseOperation(text, key, &v);
  return IntOf(v);
}

void UI_SearchReport(const std::string& text) {
  if (pane_waits_for_search) return;
  int ce = OperationInt(text, "ce");
  int it = OperationInt(text, "it");
  int acd = OperationInt(text, "acd");
  int mvn = OperationInt(text, "mvn");
  int mvc = OperationInt(text, "mvc");
  std::string v;
  UI_ParseOperation(text, "acn", &v);
  int64_t acn = std::strtoll(v.c_str(), nullptr, 10);
  UI_ParseOperation(text, "acs", &v);
  double acs = SecondsOf(std::strtod(v.c_str(), nullptr));
  UI_ParseOperation(text, "pv", &pvstr);

  if (ce > MATE_CODE_LIMIT) ce -= MATE_CODE_SHIFT;
  else if (ce < -MATE_CODE_LIMIT) ce += MATE_CODE_SHIFT;

  // The first iteration's report is too early to say anything.
  if (it == 1) return;
  // The final report (iteration -1) belongs to the last iteration.
  if (it == -1) it = old_it;

  if ((it != old_it || acd != old_acd || ce != old_ce) && acs > 1.0) {
    char marker = it != old_it ? '>' : ' ';
    long minutes = static_cast<long>(acs) / 60;
    double seconds = acs - 60.0 * static_cast<double>(minutes);
    char line[512];
    if (marker == '>' && ce == old_ce)
      std::snprintf(line, sizeof line, "%02ld:%04.1f %8lld %2d%c", minutes, seconds,
                    static_cast<long long>(acn), it, marker);
    else
      std::snprintf(line, sizeof line, "%02ld:%04.1f %8lld %2d%c %5d  ", minutes, seconds,
                    static_cast<long long>(acn), it, marker, ce);
    std::string entry = line;
    if (!(marker == '>' && ce == old_ce)) entry += pvstr;
    UI_Log(entry);
  }
  old_ce = ce;
  old_acd = acd;
  old_it = it;

  char status[96];
  std::snprintf(status, sizeof status, "Iteration %d  (%d/%d)", it, mvn, mvc);
  gui_view.set_status(STATUS_ITERATION, status);
  long whole = static_cast<long>(acs);
  std::snprintf(status, sizeof status, "Time: %02ld:%02ld:%02ld", whole / 3600, whole / 60 % 60,
                whole % 60);
  gui_view.set_status(STATUS_TIME, status);
  std::snprintf(status, sizeof status, "Nodes: %lld", static_cast<long long>(acn));
  gui_view.set_status(STATUS_NODES, status);

  if (!prefs.show_search) {
    pane_score.clear();
    pane_pv.clear();
  } else {
    int a = ce < 0 ? -ce : ce;
    char score[64];
    std::snprintf(score, sizeof score, " Score: %c%02d.%02d", ce < 0 ? '-' : ' ', a / 100,
                  a % 100);
    pane_score = score;
    pane_pv = searching == ENGINE_PONDERING ? " PV: (" + hint + ") " + pvstr : " PV: " + pvstr;
  }
  gui_view.set_search_pane(pane_score.c_str(), pane_pv.c_str());
}

void UI_RecordPV() {
  UI_AppendAnnotation(pane_pv.substr(0, RECORD_PV_MAX));
  UI_StoreComment();
}

// ---- Opening names ----

struct Opening {
  std::string board;
  std::string name;
};
static std::vector<Opening> openings;
static bool openings_loaded = false;

void UI_ResetNotify() {
  log_started = false;
  openings.clear();
  openings_loaded = false;
}

// Reads the list once: each line is a position (its first field is the
// board) with the operation v0 "name".
static void LoadOpenings() {
  openings_loaded = true;
  std::ifstream in(prog_path + "openings.epd", std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    size_t blank = line.find(' ');
    size_t v0 = line.find(" v0 ");
    if (blank == std::string::npos || v0 == std::string::npos) continue;
    size_t q1 = line.find('"', v0 + 4);
    size_t q2 = q1 == std::string::npos ? q1 : line.find('"', q1 + 1);
    if (q2 == std::string::npos) continue;
    openings.push_back({line.substr(0, blank), line.substr(q1 + 1, q2 - q1 - 1)});
  }
}

static const char START_BOARD[] = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR";

void UI_ClearOpening() {
  if (opening_name.empty()) return;
  opening_name.clear();
  gui_view.set_opening("");
}

void UI_GameReplaced() {
  UI_ClearSearchPane();
  UI_ClearOpening();
  UI_LookupOpening();
}

void UI_LookupOpening() {
  if (!openings_loaded) LoadOpenings();
  std::string board = epdstr.substr(0, epdstr.find(' '));
  // Back at the start of a game, the name of the last game's opening goes.
  if (board == START_BOARD && !opening_name.empty()) {
    UI_ClearOpening();
    return;
  }
  for (const Opening& o : openings) {
    if (o.board != board) continue;
    opening_name = o.name;
    if (comment.empty()) comment = o.name;
    gui_view.set_opening(o.name.c_str());
    return;
  }
}

// ---- The reply lines ----

// The first blank-separated word of a text.
static std::string FirstWord(const std::string& text) {
  size_t b = text.find_first_not_of(' ');
  if (b == std::string::npos) return std::string();
  size_t e = text.find(' ', b);
  return text.substr(b, e == std::string::npos ? std::string::npos : e - b);
}

// Rebuilds ui_board from the board field of an EPD text; returns the index
// of the blank after it (or the text's end).
static size_t RebuildBoard(const std::string& epd) {
  std::memset(ui_board, ' ', sizeof ui_board);
  int sq = 56;
  size_t i = 0;
  for (; i < epd.size() && epd[i] != ' '; i++) {
    char c = epd[i];
    if (c == '/') {
      sq -= 16;
    } else if (c >= '1' && c <= '9') {
      sq += c - '0';
    } else if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
      if (sq >= 0 && sq < 64) ui_board[sq] = c;
      sq++;
    }
  }
  return i;
}

static void NewPosition(const std::string& text) {
  // While a position is being set up, the board is the one being edited:
  // the shell's position (a move it finished, an answer) leaves it alone.
  if (setup) {
    epdstr = text;
    return;
  }
  // A position the GUI asked for ("get_position") changes nothing in the
  // game: the board is brought up to date, and nothing else happens. Above
  // all the search rule is not run again, which would stop a running search.
  bool asked = UI_AskedForPosition();
  if (!asked) UI_Send("pause_clock 1");
  epdstr = text;
  size_t blank = RebuildBoard(epdstr);
  if (blank + 1 < epdstr.size()) side_to_move = epdstr[blank + 1];
  UI_BoardNewPosition();
  if (asked) {
    UI_BoardRedraw();
    return;
  }
  UI_UpdateBoard(0);
  if (prefs.sound) gui_view.play_sound((prog_path + "move.wav").c_str());
  UI_Log("position");
  UI_RefreshGame();
  UI_RefreshBook();
  UI_LoadComment();
  UI_RefreshClocks();
  UI_LookupOpening();
  UI_Send("pause_clock 0");
  UI_StartSearchIfDue();
}

static void GameEnd(const std::string& line) {
  UI_Log(line);
  if (!loading_game) gui_view.message_box(line.c_str(), TITLE, BOX_EXCLAMATION);
}

void UI_Notify(const char* raw) {
  std::string line = raw ? raw : "";
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  UI_Trace('<', line);

  size_t b = line.find_first_not_of(' ');
  if (b == std::string::npos) return;
  size_t e = line.find(' ', b);
  const std::string key = line.substr(b, e == std::string::npos ? std::string::npos : e - b);
  const std::string text = e == std::string::npos ? std::string() : line.substr(e + 1);

  if (key == "report") {
    UI_SearchReport(text);
  } else if (key == "move") {
    UI_Log("\nMove " + text + "\n");
    if (slide_it == 0) slide_it = 1;
  } else if (key == "prev_move") {
    std::string mv = FirstWord(text);
    if (!mv.empty()) lastmv = mv;
  } else if (key == "illegal_move") {
    gui_view.message_box("Illegal Move!", TITLE, BOX_EXCLAMATION);
    UI_Send("get_position");
  } else if (key == "pondering") {
    hint = FirstWord(text);
    searching = ENGINE_PONDERING;
    pane_waits_for_search = false;
    gui_view.set_title("Velmor  --  Pondering...");
  } else if (key == "searching") {
    searching = ENGINE_SEARCHING;
    pane_waits_for_search = false;
    gui_view.set_title("Velmor  --  Searching...");
  } else if (key == "idle") {
    searching = ENGINE_IDLE;
    gui_view.set_title("Velmor  --  Idle.");
  } else if (key == "position") {
    NewPosition(text);
  } else if (key == "history") {
    move_history = text;
  } else if (key == "pgnheader") {
    UI_ParseOperation(text, "Event", &ui_pgn_header.Event);
    UI_ParseOperation(text, "Site", &ui_pgn_header.Site);
    UI_ParseOperation(text, "Date", &ui_pgn_header.Date);
    UI_ParseOperation(text, "Round", &ui_pgn_header.Round);
    UI_ParseOperation(text, "White", &ui_pgn_header.White);
    UI_ParseOperation(text, "Black", &ui_pgn_header.Black);
    UI_ParseOperation(text, "Result", &ui_pgn_header.Result);
  } else if (key == "ply") {
    ply = IntOf(text);
  } else if (key == "clock") {
    const char* p = text.c_str();
    char* end;
    double w = std::strtod(p, &end);
    double k = std::strtod(end, nullptr);
    wclock = SecondsOf(w);
    bclock = SecondsOf(k);
  } else if (key == "comment") {
    comment = text;
  } else if (key == "diagram") {
    diagram = text;
  } else if (key == "book_moves") {
    book_moves = text;
  } else if (key == "legal_moves") {
    legal_moves = text;
  } else if (key == "pv") {
    pv_to_show = text;
  } else if (key == "hint") {
    std::string box = "Try  " + FirstWord(text);
    gui_view.message_box(box.c_str(), TITLE, BOX_EXCLAMATION);
  } else if (key == "info") {
    static const char* const INFO_KEYS[INFO_FIELDS] = {
        "eval",     "wmtl",     "bmtl",   "wpawns", "bpawns",  "wknights", "bknights", "wbishops",
        "bbishops", "wrooks",   "brooks", "wqueens", "bqueens", "wking",    "bking"};
    for (int i = 0; i < INFO_FIELDS; i++) UI_ParseOperation(text, INFO_KEYS[i], &info[i]);
    UI_ShowEvaluation();
  } else if (key == "piece_values") {
    // One word a square, a1 to h8: a value, or "-" for an empty square
    // (which shows no value, so it reads as 0, as an unreadable word does).
    size_t p = 0;
    for (int i = 0; i < 64; i++) {
      p = text.find_first_not_of(' ', p);
      if (p == std::string::npos) break;
      size_t end = text.find(' ', p);
      if (end == std::string::npos) end = text.size();
      pos_value[i] = IntOf(text.substr(p, end - p));
      p = end;
    }
    UI_UpdateBoard(1);
  } else if (key == "promote") {
    UI_PromoteReply();
  } else if (key == "checkmate" || key == "stalemate" || key == "draw") {
    GameEnd(line);
  } else if (key == "error") {
    UI_ShellError(text);
  } else if (key == "batch_end") {
    // An analysis of the game or of a file ended by itself: its menu
    // commands are no longer greyed.
    UI_AnalysesEnded();
  }
}
