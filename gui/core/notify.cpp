#include "gui/core/notify.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "gui/core/board.h"
#include "gui/core/client.h"
#include "gui/core/commands.h"
#include "gui/core/dialogs.h"
#include "gui/core/guistate.h"
#include "gui/core/refresh.h"
#include "gui/core/seams.h"
#include "gui/core/textfile.h"
#include "gui/core/view.h"
#include "platform/files.h"
#include "shell/commandwords.h"
#include "shell/replies.h"

// The Record Principal Variation command takes this much of the pane's text.
constexpr size_t RECORD_PV_MAX = 148;

static const char TITLE[] = "Velmor";

// Seconds of a "clock" reply: less than none reads as none.
static double ClockSeconds(std::string_view text) { return std::fmax(ShellReplySeconds(text), 0.0); }

// ---- What the player is told once the engine is idle ----

// What went wrong away from the player's commands and was not told yet,
// each text once, and how many more there were.
static std::vector<std::string> untold;
static size_t untold_more = 0;

void UI_TellUntold() {
  if (untold.empty()) return;
  const std::string text = UI_BoxLines(untold, untold_more);
  untold.clear();
  untold_more = 0;
  gui_view.message_box(text.c_str(), TITLE, BOX_EXCLAMATION);
}

// The deferred call that tells the player, once the engine is idle: a
// message box opened inside a search would hold the engine (and its clock)
// until it is closed. While the engine searches or ponders it waits for the
// next "idle" reply, which posts it again.
static void TellUntoldWhenIdle(int, int) {
  if (searching == ENGINE_IDLE) UI_TellUntold();
}

// Posts the call above unless it waits already. A full queue drops it: a
// later "idle" reply posts it again, and the end of the engine run tells it
// at the latest.
static void PostUntold() {
  if (untold.empty()) return;
  GuiDeferredFn fn;
  int a, b;
  for (int i = 0; i < UI_DeferredCount(); i++)
    if (UI_DeferredAt(i, &fn, &a, &b) && fn == TellUntoldWhenIdle) return;
  static_cast<void>(UI_Post(TellUntoldWhenIdle, 0, 0));
}

void UI_TellWhenIdle(const std::string& text) {
  if (std::find(untold.begin(), untold.end(), text) == untold.end()) {
    if (untold.size() < BOX_LINES_SHOWN) untold.push_back(text);
    else untold_more++;
  }
  PostUntold();
}

// True for an error that the shell gave of its own accord, in answer to no
// command: a file it writes or reads for the engine (the learn file, the
// quick-save game at the end of the run), a table size it could not take.
// The errors of the batch jobs name their command ("analyze_epd: ..."), and
// the status bar tells them when the job ends.
static bool ShellsOwnError(std::string_view text) {
  if (!UI_CommandInProgress().empty()) return false;
  const size_t colon = text.find(':');
  return colon == std::string_view::npos || ShellCommandKindOf(text.substr(0, colon)) == COMMAND_OTHER;
}

// ---- Search log ----

static bool log_started = false;  // the log has been created in this run
// A text could not be written whole: the log takes nothing more in this
// run, so that it ends in its last whole line and has no gap.
static bool log_losing = false;

void UI_Log(const std::string& text) {
  if (!prefs.log_search || log_losing) return;
  std::string piece;
  if (text != "position") {
    piece = text;
  } else {
    piece = "\n";
    for (int rank = 7; rank >= 0; rank--) {
      for (int file = 0; file < 8; file++) {
        char c = ui_board[rank * 8 + file];
        if (c == ' ') c = ((rank ^ file) & 1) == 0 ? '+' : '-';
        piece += c;
        piece += ' ';
      }
      piece += '\n';
    }
    piece += side_to_move == 'b' ? "black\n" : "white\n";
  }
  // A "log" that is no regular file is not opened (a FIFO would hold the
  // GUI); one that cannot be opened is passed over.
  plat::LogFile log;
  std::string error;
  if (!plat::OpenLogFile("log", log_started, log, error)) return;
  log_started = true;
  // The text goes in whole, with its line end, or not at all.
  const bool written = plat::WriteLog(log, piece.c_str(), true, error);
  plat::CloseLogFile(log);
  if (written) return;
  log_losing = true;
  UI_TellWhenIdle(plat::LogLossWarning(error));
}

// ---- Search pane ----

// Every search begins at this iteration, whose reports are too early to
// say anything.
constexpr int FIRST_ITERATION = 1;

static int old_ce = 0, old_acd = 0, old_it = 0;
static std::string pane_score, pane_pv;  // the texts shown
// The status bar's search parts show a report.
static bool status_shown = false;
// The position changed: reports are passed over until a search starts.
static bool pane_waits_for_search = false;

void UI_ResetSearchPane() {
  old_ce = old_acd = old_it = 0;
  pane_score.clear();
  pane_pv.clear();
  status_shown = false;
  pane_waits_for_search = false;
}

void UI_ClearSearchPane() {
  pane_score.clear();
  pane_pv.clear();
  pvstr.clear();
  pane_waits_for_search = true;
  gui_view.set_search_pane("", "");
  if (status_shown) {
    for (int part : {STATUS_ITERATION, STATUS_TIME, STATUS_NODES}) gui_view.set_status(part, "");
    status_shown = false;
  }
}

// A new position: the search pane and the status bar showed a search of
// another one (the one before a move, a take-back or a jump), which goes.
static void SearchOfOtherPosition() {
  if (status_shown || !pane_score.empty() || !pane_pv.empty() || !pvstr.empty()) UI_ClearSearchPane();
  pane_waits_for_search = true;
}

// The shell starts a search: its reports are shown, and what they show is
// of this search alone. Until a later iteration is reported it is in its
// first, which its final report then names (a mate in one ends there), not
// the last iteration of the search before. What the status bar said of a
// job that has ended gives way to it.
static void SearchStarts() {
  pane_waits_for_search = false;
  old_it = FIRST_ITERATION;
  UI_EndedJobGivesWay();
}

std::string UI_StatusIterationText(int it, int mvn, int mvc) {
  char text[64];
  std::snprintf(text, sizeof text, "Iteration %d  (%d/%d)", it, mvn, mvc);
  return text;
}

// The most digits each number of the iteration part has: the search ends
// before iteration 100, and the move number, its markers and the count of
// moves stay below 256.
constexpr int WIDEST_ITERATION = 99;
constexpr int WIDEST_MOVE_NUMBER = 255;

std::string UI_StatusSample(int part) {
  std::string text;
  switch (part) {
    case STATUS_ITERATION: text = UI_StatusIterationText(WIDEST_ITERATION, WIDEST_MOVE_NUMBER, WIDEST_MOVE_NUMBER); break;
    case STATUS_TIME: text = "Time: 00:00:00 "; break;
    case STATUS_NODES: text = "Nodes: 999999999"; break;
    default: break;
  }
  for (char& c : text)
    if (c == ' ') c = '_';
  return text;
}

void UI_SearchReport(const std::string& text) {
  if (pane_waits_for_search) return;
  ShellReport r = ShellReadReport(text);
  const int ce = ShellScoreOfCode(r.ce);
  int it = r.it;
  const int acd = r.acd, mvn = r.mvn, mvc = r.mvc;
  const int64_t acn = r.acn;
  const double acs = r.acs;
  pvstr = std::move(r.pv);

  if (it == FIRST_ITERATION) return;
  // The final report belongs to the last iteration.
  if (it == REPORT_FINAL) it = old_it;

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
  gui_view.set_status(STATUS_ITERATION, UI_StatusIterationText(it, mvn, mvc).c_str());
  long whole = static_cast<long>(acs);
  std::snprintf(status, sizeof status, "Time: %02ld:%02ld:%02ld", whole / 3600, whole / 60 % 60,
                whole % 60);
  gui_view.set_status(STATUS_TIME, status);
  std::snprintf(status, sizeof status, "Nodes: %lld", static_cast<long long>(acn));
  gui_view.set_status(STATUS_NODES, status);
  status_shown = true;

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
  log_losing = false;
  untold.clear();
  untold_more = 0;
  openings.clear();
  openings_loaded = false;
}

// Reads the list once: each line is a position (its first field is the
// board) with the operation v0 "name". A list that is no regular file (a
// FIFO would hold the GUI) is not read.
static void LoadOpenings() {
  openings_loaded = true;
  UI_ReadLines(prog_path + "openings.epd", [](const std::string& line) {
    size_t blank = line.find(' ');
    size_t v0 = line.find(" v0 ");
    if (blank == std::string::npos || v0 == std::string::npos) return true;
    size_t q1 = line.find('"', v0 + 4);
    size_t q2 = q1 == std::string::npos ? q1 : line.find('"', q1 + 1);
    if (q2 == std::string::npos) return true;
    openings.push_back({line.substr(0, blank), line.substr(q1 + 1, q2 - q1 - 1)});
    return true;
  });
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
  if (!asked) UI_HoldClocksForNewPosition();
  epdstr = text;
  size_t blank = ShellReadBoard(epdstr, ui_board);
  if (blank + 1 < epdstr.size()) side_to_move = epdstr[blank + 1];
  UI_BoardNewPosition();
  if (asked) {
    UI_BoardRedraw();
    return;
  }
  // What the window showed of the position before goes: its search, and
  // the word of a job that ended there.
  SearchOfOtherPosition();
  UI_EndedJobGivesWay();
  UI_UpdateBoard(0);
  if (prefs.sound) gui_view.play_sound((prog_path + "move.wav").c_str());
  UI_Log("position");
  UI_RefreshGame();
  UI_RefreshBook();
  UI_LoadComment();
  UI_RefreshClocks();
  UI_LookupOpening();
  UI_HoldClocks();
  UI_StartSearchIfDue();
}

static void GameEnd(const std::string& line) {
  UI_Log(line);
  if (!loading_game) gui_view.message_box(line.c_str(), TITLE, BOX_EXCLAMATION);
}

void UI_Notify(const char* raw) {
  const std::string line(ShellReplyLine(raw));
  UI_Trace('<', line);

  const ShellReply reply = ShellSplitReply(line);
  const std::string text(reply.text);
  switch (reply.kind) {
    case REPLY_REPORT: UI_SearchReport(text); break;
    case REPLY_MOVE:
      UI_Log("\nMove " + text + "\n");
      if (slide_it == 0) slide_it = 1;
      break;
    case REPLY_PREV_MOVE: {
      const std::string_view mv = ShellReplyWord(text, 0);
      if (!mv.empty()) lastmv = mv;
      break;
    }
    case REPLY_ILLEGAL_MOVE:
      gui_view.message_box("Illegal Move!", TITLE, BOX_EXCLAMATION);
      UI_Send("get_position");
      break;
    case REPLY_PONDERING:
      hint = ShellReplyWord(text, 0);
      searching = ENGINE_PONDERING;
      SearchStarts();
      gui_view.set_title("Velmor  --  Pondering...");
      break;
    case REPLY_SEARCHING:
      searching = ENGINE_SEARCHING;
      SearchStarts();
      gui_view.set_title("Velmor  --  Searching...");
      break;
    case REPLY_IDLE:
      searching = ENGINE_IDLE;
      gui_view.set_title("Velmor  --  Idle.");
      PostUntold();
      break;
    case REPLY_POSITION: NewPosition(text); break;
    case REPLY_HISTORY: move_history = text; break;
    case REPLY_PGNHEADER:
      ShellReplyField(text, "Event", &ui_pgn_header.Event);
      ShellReplyField(text, "Site", &ui_pgn_header.Site);
      ShellReplyField(text, "Date", &ui_pgn_header.Date);
      ShellReplyField(text, "Round", &ui_pgn_header.Round);
      ShellReplyField(text, "White", &ui_pgn_header.White);
      ShellReplyField(text, "Black", &ui_pgn_header.Black);
      ShellReplyField(text, "Result", &ui_pgn_header.Result);
      break;
    case REPLY_PLY: ply = ShellReplyInt(text); break;
    case REPLY_CLOCK:
      wclock = ClockSeconds(ShellReplyWord(text, 0));
      bclock = ClockSeconds(ShellReplyWord(text, 1));
      break;
    case REPLY_COMMENT: comment = text; break;
    case REPLY_DIAGRAM: diagram = text; break;
    case REPLY_BOOK_MOVES: book_moves = text; break;
    case REPLY_LEGAL_MOVES: legal_moves = text; break;
    case REPLY_PV: pv_to_show = text; break;
    case REPLY_HINT: {
      const std::string box = "Try  " + std::string(ShellReplyWord(text, 0));
      gui_view.message_box(box.c_str(), TITLE, BOX_EXCLAMATION);
      break;
    }
    case REPLY_INFO: {
      static const char* const INFO_KEYS[INFO_FIELDS] = {
          "eval",     "wmtl",     "bmtl",   "wpawns", "bpawns",  "wknights", "bknights", "wbishops",
          "bbishops", "wrooks",   "brooks", "wqueens", "bqueens", "wking",    "bking"};
      for (int i = 0; i < INFO_FIELDS; i++) ShellReplyField(text, INFO_KEYS[i], &info[i]);
      UI_ShowEvaluation();
      break;
    }
    case REPLY_PIECE_VALUES:
      // One word a square, a1 to h8: a value, or "-" for an empty square
      // (which shows no value, so it reads as 0, as an unreadable word does).
      ShellReadSquareValues(text, pos_value);
      UI_UpdateBoard(1);
      break;
    case REPLY_PROMOTE: UI_PromoteReply(); break;
    case REPLY_CHECKMATE:
    case REPLY_STALEMATE:
    case REPLY_DRAW: GameEnd(line); break;
    case REPLY_ERROR:
      UI_ShellError(text);
      UI_BookRefused(text);
      UI_JobError(text);
      if (ShellsOwnError(text)) UI_TellWhenIdle(text);
      break;
    case REPLY_MESSAGE: UI_ShellMessage(text); break;
    case REPLY_BATCH_END:
      // An analysis of the game or of a file ended: its menu commands are
      // no longer greyed.
      UI_BatchEnded(std::string(ShellReplyWord(text, 0)));
      break;
    default: break;
  }
}
