// velmorx input: the notify hook UI_Notify, the front-end requests and the
// command language (console commands, xboard commands, move entry, edit
// mode). The hook is the only place where input is read.
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <unistd.h>

#include "console/input.h"
#include "console/text.h"
#include "console/velmorx.h"
#include "engine/book.h"
#include "engine/chesslib.h"
#include "engine/engine.h"
#include "engine/position.h"
#include "engine/velmor.h"
#include "platform/clipboard.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/signals.h"

char epd_string[256];
char epd_id[CL_EPD_VALUE_SIZE];
char epd_bm[CL_EPD_VALUE_SIZE];
char epd_am[CL_EPD_VALUE_SIZE];
char pgnfile[PATH_CHARS];
int64_t t0 = 0;

constexpr int IDLE_WAIT_MS = 15;            // idle rhythm of the engine loop
constexpr int MAX_LINES_PER_CALL = 16;      // command lines run in one call of the hook
constexpr double ANALYZE_SECONDS = 999999.0;  // time per position in "analyze" mode
constexpr int EDIT_LINE_CHARS = 77;

static const char kFeatureLine[] =
    "feature ping=1 setboard=1 playother=0 san=1 usermove=0 time=1 draw=0 sigint=0 "
    "sigterm=0 reuse=1 analyze=1 colors=0 ics=0 name=1 pause=0 done=1";

// Parts of an input line split at "@", each run as a line of its own.
static std::deque<std::string> split_parts;

// Words of the pings held until the engine's move is out, oldest first.
constexpr size_t MAX_HELD_PINGS = 16;
static std::deque<std::string> held_pings;

// A GUI that sends "ping" while the engine owes it a move takes the pong to
// mean that everything before it is done: the pong must not come before the
// move (a late move would be taken for the next game's). Such pings are held
// until the move is out; while pondering or analysing none is owed.
static bool MoveOwed() {
  return xboard && ((enginestatus == ENGSTAT_THINKING && PB->stop != STOP_DISCARD) ||
                    (PB->ui_command == UICMD_GO && !PB->analysis_search));
}

// Time control in force before "analyze", put back by "exit".
static int saved_tc_moves;
static double saved_tc_seconds;
static int saved_tc_mode;

// Limit of the running game search that the GUI keeps itself, in
// milliseconds (xboard "st", or the engine's clock under a level of one move
// per period); -1 none. The search is stopped its margin before it.
static int64_t gui_limit_ms = -1;

// Depth limit in force before the first "sd" (100, or the switch "-d"): an
// xboard "new" removes the limit of "sd" and puts this one back. -1: no "sd"
// since.
static int depth_before_sd = -1;

void RestartSearchClock() {
  t0 = plat::NowMs();
  PB->elapsed = 0;
  PB->elapsed_ms = 0;
}

// A command that changes the game or the mode: the running search's result
// no longer belongs to the game and is dropped (no finish call, no move).
static void DiscardSearch() { StopSearch(STOP_DISCARD); }

// --- Front-end requests ----------------------------------------------------

// The clocks a GUI reported go on the clocks of the side the engine now
// searches for and of the other side; they hold the GUI's own charges,
// increments and period bonuses, so they replace what was kept here.
static void ApplyClockReports() {
  int engine_side = Game->side;
  if (engine_clock_report >= 0) TimeControl->clock[engine_side] = engine_clock_report;
  if (opponent_clock_report >= 0) TimeControl->clock[engine_side ^ 1] = opponent_clock_report;
  engine_clock_report = opponent_clock_report = -1;
}

void SetEpdPosition() {
  CL_SetPosition(epd_string);
  CL_ParseOperation(epd_string, "id ", epd_id);
  CL_ParseOperation(epd_string, "bm ", epd_bm);
  CL_ParseOperation(epd_string, "am ", epd_am);
}

static void PostEngine(int cmd) { PB->engine_command = static_cast<int16_t>(cmd); }

void TakeRequest() {
  int req = PB->ui_command;
  PB->ui_command = 0;
  switch (req) {
    case UICMD_GO: {
      if (boardstatus != BOARD_PLAY) {
        PassFinishedPosition();
        break;
      }
      ApplyClockReports();
      RestartSearchClock();
      CL_UpdateParamBlock();
      const bool book_move = BookMovePlayable();
      gui_limit_ms = -1;
      if (xboard && !PB->analysis_search && TimeControl->mode == TC_AVERAGE) {
        // The per-move target is the period's seconds, whatever is left on
        // the clock: a GUI that counts "level 1 N 0" as one move in N seconds
        // flags a move that comes after its clock ran out. The clock is the
        // one the GUI reported with "time" (the period's seconds when none
        // came), and "st" limits on top of it.
        double limit_s = TimeControl->clock[Game->side];
        if (st_limit > 0 && st_limit < limit_s) limit_s = st_limit;
        if (limit_s < 0) limit_s = 0;
        gui_limit_ms = static_cast<int64_t>(limit_s * 1000);
      }
      if (book_move) {
        PB->score = 0;
        UI_FinishSearch(FINISH_BOOK);
      } else {
        PB->pv[0] = 0;
        think_is_analysis = PB->analysis_search != 0;
        PostEngine(ENGCMD_THINK);
      }
      break;
    }
    case UICMD_PONDER:
      // The expected reply must be a legal move of the game position, which
      // may have changed since the search that expected it.
      if (boardstatus != BOARD_PLAY || !PB->ponder || !PB->ponder_move ||
          !CL_IsLegalMove(PB->ponder_move))
        break;
      CL_CreateMoveStrings(PB->ponder_move, 0);
      if (xboard)
        UI_LogOnly("pondering %s", mvstr6);
      else
        UI_Print("pondering %s", mvstr6);
      CL_UpdateParamBlock();
      PostEngine(ENGCMD_PONDER);
      break;
    case UICMD_PERFT:
    case UICMD_TEST:
      UI_NewPosition(0);
      CL_UpdateParamBlock();
      PostEngine(req == UICMD_PERFT ? ENGCMD_PERFT : ENGCMD_TEST);
      break;
    case UICMD_NEWGAME:
      // The comment before the first move belongs to the old game.
      CL_SetComment(0, nullptr);
      CL_InitGame(1, 15, -1);
      TimeControl->clock[0] = TimeControl->clock[1] = TimeControl->seconds;
      engine_clock_report = opponent_clock_report = -1;
      if (autoplay) {
        CL_LoadPGN(CL_QUICKSAVE_NAME, 1);
        computer = Game->side;
      }
      UI_NewPosition(1);
      best_score = 0;
      // An autoplay game that is over has no move to make: the run ends.
      if (autoplay && PB->ui_command != UICMD_GO) PB->ui_command = UICMD_QUIT;
      break;
    case UICMD_SETPOSITION:
      SetEpdPosition();
      UI_NewPosition(1);
      break;
    case UICMD_QUIT:
      PostEngine(ENGCMD_QUIT);
      break;
    case UICMD_EVAL:
      CL_UpdateParamBlock();
      PostEngine(ENGCMD_EVAL);
      break;
    default:
      break;
  }
}

// --- Input -------------------------------------------------------------------

// The end of input ends the program like "quit", once; a batch run (autoplay,
// an EPD suite, a game analysis) is finished first, as long as it goes on (a
// search runs or is asked for): one that has stopped is not waited for.
static bool quit_at_end_given = false;

static bool QuitAtEndOfInput(std::string& line) {
  if (quit_at_end_given) return false;
  if ((autoplay || analyze_epd || analyze_game) && (PB->busy == 1 || PB->ui_command)) return false;
  quit_at_end_given = true;
  line = "quit";
  return true;
}

// A quit signal (Ctrl-C, a kill, a closed terminal) ends the program as
// "quit" does, once, whatever runs: a search, a batch run, or lines that
// wait to be read.
static bool quit_signal_taken = false;

static bool QuitOnSignal(std::string& line) {
  if (quit_signal_taken || !plat::QuitSignalled()) return false;
  quit_signal_taken = true;
  split_parts.clear();
  line = "quit";
  return true;
}

// The next command line: a waiting part of the last line, or a new line.
static bool NextLine(std::string& line) {
  if (QuitOnSignal(line)) return true;
  if (split_parts.empty()) {
    std::string raw;
    int rc = InputPollLine(raw);
    if (rc < 0) return QuitAtEndOfInput(line);
    if (rc != 1) return false;
    // "@" and a NUL byte end a command line as a line end does.
    static const std::string kLineEnds("@\0", 2);
    size_t start = 0;
    for (;;) {
      size_t at = raw.find_first_of(kLineEnds, start);
      std::string part = raw.substr(start, at == std::string::npos ? std::string::npos : at - start);
      if (!part.empty()) split_parts.push_back(part);
      if (at == std::string::npos) break;
      start = at + 1;
    }
    if (split_parts.empty()) return false;
  }
  line = split_parts.front();
  split_parts.pop_front();
  return true;
}

// The idle rhythm: wait for input up to the idle interval, unless a line is
// already waiting to be run.
static void IdleWait() {
  if (!split_parts.empty()) return;
  InputWait(IDLE_WAIT_MS);
}

static void EnforceHardLimit() {
  if (gui_limit_ms < 0 || enginestatus != ENGSTAT_THINKING || PB->stop || PB->pv[1] == 0) return;
  // velmorx writes its move to the GUI itself.
  if (LimitStopDue(t0, gui_limit_ms, LIMIT_STOP_DIRECT)) PB->stop = STOP_MOVENOW;
}

void UI_Notify(int code) {
  // 1. The search clock, which the engine's time checks read.
  int64_t ms = plat::NowMs() - t0;
  if (ms > INT32_MAX) ms = INT32_MAX;
  PB->elapsed_ms = static_cast<int32_t>(ms);
  PB->elapsed = static_cast<double>(ms) / 1000.0;

  // 2. Search output, and an error the engine left.
  if (code >= 0) UI_ShowSearchInfo(code);
  if (code == NOTIFY_IDLE) ReportEngineError();
  if (code == NOTIFY_POLL || code == NOTIFY_PV) EnforceHardLimit();
  // Held pings go out once no move is owed any more (the search was
  // discarded, or the request ended without a move).
  if (!held_pings.empty() && !MoveOwed()) AnswerHeldPings();

  // 3. A pending request is handed over once the engine is idle; no input is
  // read while it waits.
  if (PB->ui_command) {
    if (PB->busy == 1) return;
    TakeRequest();
    if (!PB->engine_command) IdleWait();
    return;
  }

  // 4, 5. Command lines, each followed at once by the request it posted
  // when the engine is idle. Every line that is waiting is run in this call:
  // a GUI sends "time", "otim" and its move together while the engine's
  // clock runs. Reading stops while a request waits for the busy engine (the
  // lines after it belong to the changed game), once a request has been
  // handed to the engine, and after a bounded number of lines.
  plat::SleepMs(0);
  std::string line;
  for (int n = 0; n < MAX_LINES_PER_CALL; ++n) {
    if (PB->busy == 1 ? PB->ui_command != 0 : PB->engine_command != 0) break;
    if (!NextLine(line)) break;
    UI_LogOnly("CMD: %s", line.c_str());
    if (line.size() > MAX_LINE_CHARS) {
      if (xboard) UI_Print("Error (command too long): %.40s...", line.c_str());
    } else {
      RunCommandLine(line.c_str());
    }
    if (PB->busy != 1 && PB->ui_command) TakeRequest();
  }
  if (PB->busy == 1) return;
  if (!PB->engine_command) IdleWait();
}

// --- Commands ------------------------------------------------------------------

static void RequestGo() { PB->ui_command = UICMD_GO; }

// A number of a command that is not taken: the range it must lie in, at
// the console and as a comment line to a GUI. Nothing changes.
static void RefuseNumber(const char* command, const char* what, double lo, double hi, const std::string& word) {
  UI_Print("%s%s", xboard ? "# " : "", RangeRefusal(command, what, lo, hi, word).c_str());
}

// Number word n of a command line, taken whole within lo..hi; false (and
// the refusal said with the range) for any other word.
static bool TakeInteger(const char* line, int n, const char* what, long long lo, long long hi, long long* value) {
  const std::string word = WholeWord(line, n);
  if (WordInteger(word.c_str(), lo, hi, value)) return true;
  RefuseNumber(WholeWord(line, 0).c_str(), what, static_cast<double>(lo), static_cast<double>(hi), word);
  return false;
}

static bool TakeDecimal(const char* line, int n, const char* what, double lo, double hi, double* value) {
  const std::string word = WholeWord(line, n);
  if (WordDecimal(word.c_str(), lo, hi, value)) return true;
  RefuseNumber(WholeWord(line, 0).c_str(), what, lo, hi, word);
  return false;
}

// "level moves base increment": the base in minutes (or minutes:seconds)
// from a GUI, in seconds at the console; an increment left out is none.
static void CmdLevel(const char* line) {
  long long moves;
  double base, increment = 0;
  if (!TakeInteger(line, 1, "moves", 0, LEVEL_MOVES_MAX, &moves)) return;
  const std::string base_word = WholeWord(line, 2);
  const double base_max = xboard ? LEVEL_MINUTES_MAX : COMMAND_SECONDS_MAX;
  if (!WordLevelBase(base_word.c_str(), 0, base_max, &base)) {
    RefuseNumber("level", xboard ? "minutes" : "seconds", 0, base_max, base_word);
    return;
  }
  if (!WholeWord(line, 3).empty() &&
      !TakeDecimal(line, 3, "increment in seconds", 0, COMMAND_SECONDS_MAX, &increment))
    return;
  TimeControl->moves = static_cast<int>(moves);
  TimeControl->seconds = xboard ? base * 60.0 : base;
  TimeControl->increment = increment;
  TimeControl->clock[0] = TimeControl->clock[1] = TimeControl->seconds;
  TimeControl->mode = ModeFromMoves(TimeControl->moves);
  st_limit = 0;
  UI_LogOnly("set level to %d %5.1f %5.1f\n", TimeControl->moves, TimeControl->seconds,
             TimeControl->increment);
}

// "st" takes decimal seconds: xboard sends whole ones, other GUIs fractions.
static void CmdSt(const char* line) {
  double seconds;
  if (!TakeDecimal(line, 1, "seconds", MOVE_SECONDS_MIN, COMMAND_SECONDS_MAX, &seconds)) return;
  TimeControl->moves = 1;
  TimeControl->seconds = seconds;
  TimeControl->mode = TC_AVERAGE;
  TimeControl->increment = 0;
  TimeControl->clock[0] = TimeControl->clock[1] = TimeControl->seconds;
  if (xboard) st_limit = TimeControl->seconds;
}

static void CmdSd(const char* line) {
  long long depth;
  if (!TakeInteger(line, 1, "depth", 1, SEARCH_DEPTH_MAX, &depth)) return;
  if (depth_before_sd < 0) depth_before_sd = TimeControl->depth;
  // A depth above the search's own limit limits nothing.
  TimeControl->depth = static_cast<int>(depth < DEPTH_LIMIT_MAX ? depth : DEPTH_LIMIT_MAX);
  // In xboard mode the depth limit comes on top of the time control in force;
  // at the console "sd" is a fixed-depth control of its own.
  if (!xboard) {
    TimeControl->moves = 1;
    TimeControl->seconds = 9999.0;
    TimeControl->mode = TC_FIXED_DEPTH;
  }
}

// A clock in centiseconds as seconds into *report; a clock below zero (a
// GUI may report a flag fall) counts as empty. Any other word is refused
// and the report stays.
static void ClockReport(const char* line, double* report) {
  long long centiseconds;
  if (!TakeInteger(line, 1, "centiseconds", -CLOCK_CENTISECONDS_MAX, CLOCK_CENTISECONDS_MAX, &centiseconds)) return;
  *report = centiseconds < 0 ? 0 : static_cast<double>(centiseconds) / 100.0;
}

static void ShowHint() {
  if (!PB->ponder_move || !CL_IsLegalMove(PB->ponder_move)) return;
  CL_CreateMoveStrings(PB->ponder_move, 0);
  UI_Print("Hint: %s", mvstr6);
}

static void ShowStat01() {
  char pv[256] = "";
  if (PB->pv[1] && CL_IsLegalMove(PB->pv[1])) {
    CL_CreateMoveStrings(PB->pv[1], 0);
    snprintf(pv, sizeof pv, "%s", mvstr6);
  }
  UI_Print("stat01: %.0f %lld %d %d %d %s", PB->search_time * 100, static_cast<long long>(PB->nodes),
           PB->depth, PB->move_total - PB->move_number, PB->move_total, pv);
}

// Sets the position from FEN text after checking it; a position that no
// game can be played from is refused and the old one kept.
static void SetPositionFrom(const char* text) {
  const char* bad = CheckPositionText(text);
  if (bad) {
    if (xboard)
      UI_ShowMessage("tellusererror Illegal position");
    else
      UI_Print("Illegal position: %s", bad);
    return;
  }
  snprintf(epd_string, sizeof epd_string, "%s", text);
  PB->ui_command = UICMD_SETPOSITION;
}

static void EditMode() {
  UI_ShowMessage("\n\n");
  UI_ShowMessage(".                    end edit");
  UI_ShowMessage("#                    clear board");
  UI_ShowMessage("w  Pa2 Pb2 Kc2       white, pieces");
  UI_ShowMessage("b  Pa7 Pb7 Kc7       black, pieces");
  CL_GetPosition(epd_string);
  uint16_t saved_board[128];
  memcpy(saved_board, Game->board, sizeof saved_board);
  int saved_side = Game->side;
  auto restore = [&] {
    memcpy(Game->board, saved_board, sizeof saved_board);
    Game->side = static_cast<int16_t>(saved_side);
  };
  std::string line;
  for (;;) {
    if (InputReadLine(line) != 1) {
      // End of input: the edit is given up and the program ends.
      restore();
      return;
    }
    UI_LogOnly("CMD: %s", line.c_str());
    if (line.size() > EDIT_LINE_CHARS) line.resize(EDIT_LINE_CHARS);
    if (line.empty()) continue;
    if (line[0] == '.') {
      char fen[256];
      CL_GetPosition(fen);
      const char* bad = CheckPositionText(fen);
      if (bad) {
        UI_Print("Illegal position: %s; the old position is kept", bad);
        restore();
        return;
      }
      snprintf(epd_string, sizeof epd_string, "%s", fen);
      PB->ui_command = UICMD_SETPOSITION;
      return;
    }
    if (line[0] == '#') {
      for (int sq = 0; sq < 128; ++sq) Game->board[sq] = 0;
      continue;
    }
    // The side word, then every word after it is a placement, however many
    // the line holds.
    size_t len = 0;
    const char* word = FindWord(line.c_str(), &len);
    int colour;
    if (word && word[0] == 'w')
      colour = 0;
    else if (word && word[0] == 'b')
      colour = 1;
    else
      continue;
    Game->side = static_cast<int16_t>(colour);
    for (word = FindWord(word + len, &len); word; word = FindWord(word + len, &len)) {
      if (len < 3) continue;
      const char* p = word;
      if (p[1] < 'a' || p[1] > 'h' || p[2] < '1' || p[2] > '8') continue;
      int sq = (p[2] - '1') * 16 + (p[1] - 'a');
      const char* kinds = "pnbrqk";
      const char* k = strchr(kinds, p[0]);
      if (p[0] == '-')
        Game->board[sq] = 0;
      else if (k && p[0])
        Game->board[sq] = static_cast<uint16_t>((k - kinds + 1) | (colour ? 0x20 : 0x10));
    }
  }
}

// "get": the position with the given id from "test.epd". Without the file or
// the record the game is left as it is (setting an empty text would leave a
// board without kings).
static void CmdGet(const char* id) {
  std::string record, error;
  const int found = CL_FindEpdRecord("test.epd", id, record, error);
  if (found < 0) {
    // A file that is there but no readable text file also gets its reason.
    if (errno != ENOENT) UI_Print("%s", error.c_str());
    UI_ShowMessage("Can't load file test.epd");
    return;
  }
  if (!found) {
    UI_Print("No position with id \"%s\" in test.epd", id);
    return;
  }
  UI_ShowMessage(record.c_str());
  SetPositionFrom(record.c_str());
}

// Loads game n of a PGN file in place of the game: CL_LoadPGN's result,
// or GAME_NOT_KEPT when there is no memory to keep the game aside. A file
// that cannot be opened or holds no game n changes nothing: the game, the
// engine's side and its search stay. When a game came in, the engine plays
// no side and its search is dropped.
constexpr int GAME_NOT_KEPT = -100;
static int LoadReplacing(const char* file, int n, std::string* why) {
  CL_GameSnapshot before(CL_GameSnapshot::CL_COPY_COMMENTS);
  if (!before.kept()) return GAME_NOT_KEPT;
  const int rc = CL_LoadPGN(file, n, why);
  if (rc == CL_LOAD_NO_GAME) before.Restore();
  if (rc == CL_LOAD_NO_FILE || rc == CL_LOAD_NO_GAME) return rc;
  computer = PLAYS_NONE;
  DiscardSearch();
  return rc;
}

static const char kGameNotKept[] = "not enough memory to keep the game";

// "load FILE [N]": game N (1 when left out) of the file. The messages name
// the game as it was typed.
static void CmdLoad(const char* line, const char* file) {
  long long n = 1;
  std::string game = WholeWord(line, 2);
  if (game.empty()) game = "1";
  else if (!TakeInteger(line, 2, "game number", 1, INT_MAX, &n)) return;
  const int rc = LoadReplacing(file, static_cast<int>(n), nullptr);
  if (rc == CL_LOAD_NO_FILE || rc == CL_LOAD_NO_GAME || rc == GAME_NOT_KEPT) {
    if (rc == CL_LOAD_NO_FILE) UI_Print("Can't load file %s; the game is kept", file);
    else if (rc == CL_LOAD_NO_GAME) UI_Print("No game %s in %s; the game is kept", game.c_str(), file);
    else UI_Print("Game %s of %s not loaded: %s", game.c_str(), file, kGameNotKept);
    // The board as it stands: nothing has changed.
    UI_DrawBoard();
    return;
  }
  snprintf(pgnfile, sizeof pgnfile, "%s", file);
  if (rc == CL_LOAD_NO_MOVES) UI_Print("No moves in game %s of %s", game.c_str(), file);
  else if (rc == CL_LOAD_BAD_MOVE)
    UI_Print("Game %s of %s stops at a move that is not legal: %d half-moves loaded", game.c_str(), file, Game->ply);
  UI_NewPosition(0);
}

// The pasted text loads as "load" loads a game (nothing changes when it
// holds none) and is said in its own words (its work file has a name the
// user never gave).
static void CmdPaste() {
  std::string text, error;
  if (!plat::ClipboardGetText(text, error)) {
    UI_Print("Nothing pasted: %s", error.c_str());
    UI_DrawBoard();
    return;
  }
  std::string name;
  int fd = plat::CreateTempFile("tmp", name, error);
  if (fd < 0) {
    UI_Print("Nothing pasted: %s", error.c_str());
    UI_DrawBoard();
    return;
  }
  plat::ConsolePrintf("tmpfile=%s\n\n", name.c_str());
  const std::string out = PastedTextFile(text);
  int rc = CL_LOAD_NO_FILE;
  if (!plat::WriteAndClose(fd, name, out.data(), out.size(), error)) {
    UI_Print("Nothing pasted: %s", error.c_str());
  } else {
    rc = LoadReplacing(name.c_str(), 1, &error);
    if (rc == CL_LOAD_NO_FILE) UI_Print("Nothing pasted: %s", error.c_str());
    else if (rc == GAME_NOT_KEPT) UI_Print("Nothing pasted: %s", kGameNotKept);
    else if (rc == CL_LOAD_NO_GAME) UI_Print("No game in the pasted text; the game is kept");
    else if (rc == CL_LOAD_NO_MOVES) UI_Print("No moves in the pasted game");
    else if (rc == CL_LOAD_BAD_MOVE)
      UI_Print("The pasted game stops at a move that is not legal: %d half-moves loaded", Game->ply);
  }
  unlink(name.c_str());
  if (rc == CL_LOAD_NO_FILE || rc == CL_LOAD_NO_GAME || rc == GAME_NOT_KEPT)
    UI_DrawBoard();  // nothing has changed
  else
    UI_NewPosition(0);
}

static void CmdMkepd(const char* file) {
  snprintf(pgnfile, sizeof pgnfile, "%s", file);
  for (int n = 1;; ++n) {
    if (CL_LoadPGN(file, n) < 1 || Game->moves[0] == 0) break;
    CL_JumpToPly(0);
    int winning_side = -1;
    if (strstr(pgn_header.Result, "1-0")) winning_side = 0;
    else if (strstr(pgn_header.Result, "0-1")) winning_side = 1;
    for (int i = 0; i < MAX_GAME_PLY && Game->moves[i]; ++i) {
      unsigned mv = Game->moves[i];
      if (Game->side == winning_side) {
        char fen[256];
        CL_GetPosition(fen);
        CL_CreateMoveStrings(mv, 0);
        UI_Print("%s bm %s;", fen, mvstr6);
      }
      if (CL_PerformMove(mv) != 0) break;
      CL_GenerateMoveList(Game->side);
    }
  }
}

static void CmdMakeBook() {
  MakeBookKeepingGame();
  UI_NewPosition(0);
}

void OpenBook() {
  BookProc(BOOK_OPEN);
  if (const char* why = BookStatusReason(book_status)) UI_Print("Book file %s not used: %s", PB->book_file, why);
}

static void CmdBookMoves() {
  BookCandidates();
  std::string out = "book_moves ";
  char item[32];
  for (int i = 0; i < Game->legal_count; ++i) {
    if (Game->book_weights[i] == 0) continue;
    CL_CreateMoveStrings(Game->legal_moves[i], 0);
    snprintf(item, sizeof item, "%s(%d) ", mvstr6, Game->book_weights[i]);
    out += item;
  }
  UI_ShowMessage(out.c_str());
}

// Move entry: the text is matched against the legal moves of the game
// position and played for the side to move.
static void EnterMove(const char* word, bool explicit_move) {
  char text[WORD_CHARS + 1];
  snprintf(text, sizeof text, "%s", word);
  for (size_t i = 0; text[i]; ++i) {
    if (strchr("npqr", text[i])) text[i] = static_cast<char>(toupper(static_cast<unsigned char>(text[i])));
    if (text[i] == 'b' && i > 0 && text[i - 1] == '=') text[i] = 'B';
    // A bishop promotion in coordinates (f2g1b): the letter after the
    // to-rank is a piece, never a file.
    if (text[i] == 'b' && i >= 4 && text[i + 1] == '\0' && (text[i - 1] == '1' || text[i - 1] == '8'))
      text[i] = 'B';
  }
  // A full record takes no move, and a move text cannot even be matched
  // there (matching plays the move to learn its check marks).
  if (Game->ply >= MAX_GAME_PLY - 1 && (explicit_move || CL_LooksLikeMove(word))) {
    GameRecordFull(word);
    return;
  }
  unsigned move = 0;
  int index = 0;
  int n = 0;
  if (text[0]) {
    CL_GenerateMoveList(Game->side);
    n = CL_ParseMove(text, &move, &index);
    if (n != 1 && n <= 0) {
      text[0] = static_cast<char>(toupper(static_cast<unsigned char>(text[0])));
      n = CL_ParseMove(text, &move, &index);
    }
  }
  if (n == 1 && move) {
    DiscardSearch();
    CL_ClearBeyond();
    UI_MakeMove(move);
    return;
  }
  if (!xboard) return;
  if (explicit_move || CL_LooksLikeMove(word)) {
    if (n > 1)
      UI_Print("Illegal move (ambiguous): %s", word);
    else
      UI_Print("Illegal move: %s", word);
  } else {
    UI_Print("Error (unknown command): %s", word);
  }
}

static void CmdUnknown(const char* line, const CommandWords& w) {
  if (xboard && !CL_LooksLikeMove(w.w[0])) {
    UI_Print("Error (unknown command): %s", line);
    return;
  }
  EnterMove(w.w[0], false);
}

// The command words. A word marked for one mode only is, in the other, no
// command (it is then matched as a move or refused as unknown); the first
// entry of a word that fits the mode runs. A null handler accepts the word
// and does nothing.
enum { WORD_ANY = 0, WORD_XBOARD = 1, WORD_CONSOLE = 2 };
using CommandHandler = void (*)(const char* line, const CommandWords& w);
struct tCOMMAND {
  const char* word;
  int mode;  // WORD_*
  CommandHandler run;
};

static void OnQuit(const char*, const CommandWords&) {
  computer = PLAYS_NONE;
  DiscardSearch();
  PB->ui_command = UICMD_QUIT;
}

static void OnProtover(const char*, const CommandWords&) {
  UI_ShowMessage(kFeatureLine);
}

void AnswerHeldPings() {
  for (const std::string& n : held_pings) UI_Print("pong %s", n.c_str());
  held_pings.clear();
}

static void OnPing(const char*, const CommandWords& w) {
  if (MoveOwed()) {
    // A GUI waits for its last ping only: beyond the cap the oldest go.
    if (held_pings.size() == MAX_HELD_PINGS) held_pings.pop_front();
    held_pings.push_back(w.w[1]);
    return;
  }
  AnswerHeldPings();
  UI_Print("pong %s", w.w[1]);
}

static void OnNew(const char*, const CommandWords&) {
  computer = xboard ? PLAYS_BLACK : PLAYS_NONE;
  DiscardSearch();
  // A GUI's new game has no depth limit of "sd"; at the console "sd" is a
  // fixed-depth control, kept until the next "sd" like every other one.
  if (xboard && depth_before_sd >= 0) {
    TimeControl->depth = depth_before_sd;
    depth_before_sd = -1;
  }
  PB->ponder_move = 0;
  PB->ui_command = UICMD_NEWGAME;
}

static void OnForce(const char*, const CommandWords&) {
  computer = PLAYS_NONE;
  DiscardSearch();
  if (PB->ui_command == UICMD_GO || PB->ui_command == UICMD_PONDER) PB->ui_command = 0;
}

static void OnGo(const char*, const CommandWords&) {
  DiscardSearch();
  PB->analysis_search = 0;
  computer = Game->side;
  RequestGo();
}

static void OnMoveNow(const char*, const CommandWords&) {
  // Move now (and end a batch run); to a GUI "." asks for the search state.
  StopSearch(STOP_MOVENOW);
  PB->ui_command = 0;
  analyze_game = 0;
  analyze_epd = 0;
}

static void OnStat01(const char*, const CommandWords&) {
  ShowStat01();
}

static void OnSelf(const char*, const CommandWords&) {
  computer = PLAYS_BOTH;
  PB->analysis_search = 0;
  DiscardSearch();
  RequestGo();
}

static void OnUndo(const char*, const CommandWords&) {
  computer = PLAYS_NONE;
  DiscardSearch();
  PB->ui_command = 0;
  CL_PerformUnmove();
  UI_NewPosition(0);
}

static void OnRemove(const char*, const CommandWords&) {
  // Two plies back; the engine keeps its side (the user is to move again).
  DiscardSearch();
  PB->ui_command = 0;
  if (Game->ply >= 2) {
    CL_PerformUnmove();
    CL_PerformUnmove();
  }
  UI_NewPosition(0);
}

static void OnForward(const char*, const CommandWords&) {
  DiscardSearch();
  unsigned next = Game->ply < MAX_GAME_PLY ? Game->moves[Game->ply] : 0;
  if (next && CL_IsLegalMove(next)) UI_MakeMove(next);
}

// "jump PLY": a ply beyond the game's last move goes to that move.
static void OnJump(const char* line, const CommandWords&) {
  long long ply;
  if (!TakeInteger(line, 1, "ply", 0, INT_MAX, &ply)) return;
  computer = PLAYS_NONE;
  DiscardSearch();
  PB->ui_command = 0;
  CL_JumpToPly(static_cast<int>(ply < MAX_GAME_PLY - 1 ? ply : MAX_GAME_PLY - 1));
  UI_NewPosition(1);
}

static void OnLevel(const char* line, const CommandWords&) {
  if (!tcflag) CmdLevel(line);
}

static void OnSt(const char* line, const CommandWords&) {
  CmdSt(line);
}

static void OnSd(const char* line, const CommandWords&) {
  CmdSd(line);
}

static void OnTime(const char* line, const CommandWords&) {
  if (!tcflag) ClockReport(line, &engine_clock_report);
}

static void OnOtim(const char* line, const CommandWords&) {
  if (!tcflag) ClockReport(line, &opponent_clock_report);
}

static void OnHint(const char*, const CommandWords&) {
  ShowHint();
}

static void OnPost(const char*, const CommandWords&) { prefs.post = 1; }
static void OnNopost(const char*, const CommandWords&) { prefs.post = 0; }

static void OnHard(const char*, const CommandWords&) {
  PB->ponder = 1;
}

static void OnEasy(const char*, const CommandWords&) {
  PB->ponder = 0;
  if (enginestatus == ENGSTAT_PONDERING) DiscardSearch();
  if (PB->ui_command == UICMD_PONDER) PB->ui_command = 0;
}

static void OnAnalyze(const char*, const CommandWords&) {
  DiscardSearch();
  if (!analyze_pos) {
    saved_tc_moves = TimeControl->moves;
    saved_tc_seconds = TimeControl->seconds;
    saved_tc_mode = TimeControl->mode;
  }
  PB->analysis_search = 1;
  analyze_pos = 1;
  computer = PLAYS_NONE;
  TimeControl->moves = 1;
  TimeControl->seconds = ANALYZE_SECONDS;
  RequestGo();
}

static void OnExit(const char*, const CommandWords&) {
  if (analyze_pos) {
    analyze_pos = 0;
    DiscardSearch();
    if (PB->ui_command == UICMD_GO) PB->ui_command = 0;
    PB->analysis_search = analyze_game || analyze_epd ? 1 : 0;
    TimeControl->moves = saved_tc_moves;
    TimeControl->seconds = saved_tc_seconds;
    TimeControl->mode = saved_tc_mode;
  }
}

static void OnFen(const char* line, const CommandWords& w) {
  computer = PLAYS_NONE;
  DiscardSearch();
  // The position is the rest of the line after the command word and a blank.
  size_t skip = strlen(w.w[0]) + 1;
  SetPositionFrom(strlen(line) > skip ? line + skip : "");
}

static void OnEdit(const char*, const CommandWords&) {
  computer = PLAYS_NONE;
  DiscardSearch();
  EditMode();
}

static void OnGet(const char*, const CommandWords& w) {
  computer = PLAYS_NONE;
  DiscardSearch();
  CmdGet(w.w[1]);
}

// A load or a paste that brings in no game changes nothing: the engine
// keeps its side and its search until a game has come in.
static void OnLoad(const char* line, const CommandWords& w) {
  CmdLoad(line, w.w[1]);
}

static void OnPaste(const char*, const CommandWords&) {
  CmdPaste();
}

static void OnSave(const char*, const CommandWords& w) {
  UI_ShowMessage("saving game...\n");
  if (!w.w[1][0]) return;
  std::string why;
  if (CL_SavePGN(w.w[1], 0, why)) return;
  // The file keeps what it held: a game that could not be written whole is
  // taken out again, and a name that is no regular file is not opened.
  ReportGameNotSaved(w.w[1], why.empty() ? "cannot be written" : why.c_str());
}

static void OnAnalyzeGame(const char*, const CommandWords&) {
  analyze_game = 1;
  DiscardSearch();
  PB->analysis_search = 1;
  CL_JumpToPly(0);
  UI_NewPosition(0);
  RequestGo();
}

static void OnMkepd(const char*, const CommandWords& w) {
  computer = PLAYS_NONE;
  DiscardSearch();
  CmdMkepd(w.w[1]);
}

static void OnLoadBook(const char*, const CommandWords& w) {
  if (strlen(w.w[1]) >= sizeof PB->book_file) {
    UI_Print("Book file name too long: %s", w.w[1]);
  } else {
    snprintf(PB->book_file, sizeof PB->book_file, "%s", w.w[1]);
    if (PB->book_file[0])
      OpenBook();
    else
      BookProc(BOOK_CLOSE);
  }
}

static void OnMakeBook(const char*, const CommandWords&) {
  computer = PLAYS_NONE;
  DiscardSearch();
  CmdMakeBook();
}

// A setting of the parameter block's 16 bits from word 1 of the line;
// false (and the refusal said) for a word that is not taken.
static bool TakeBlockValue(const char* line, int16_t* field) {
  long long v;
  if (!TakeInteger(line, 1, "value", INT16_MIN, INT16_MAX, &v)) return false;
  *field = static_cast<int16_t>(v);
  return true;
}

static void OnHash(const char* line, const CommandWords&) {
  TakeBlockValue(line, &PB->transposition_table);
}

static void OnPt(const char* line, const CommandWords&) {
  TakeBlockValue(line, &PB->persistent_ttable);
}

static void OnSs(const char* line, const CommandWords&) {
  if (!TakeBlockValue(line, &PB->search_switches)) return;
  UI_Print("NMP = %d", PB->search_switches & SWITCH_NULLMOVE ? 1 : 0);
  UI_Print("LMR = %d", PB->search_switches & SWITCH_LMR ? 1 : 0);
  UI_Print("Razoring = %d", PB->search_switches & SWITCH_RAZOR ? 1 : 0);
}

static void OnTrace(const char* line, const CommandWords&) {
  TakeBlockValue(line, &PB->trace);
}

static void OnNoise(const char* line, const CommandWords&) {
  double seconds;
  if (TakeDecimal(line, 1, "seconds", 0, COMMAND_SECONDS_MAX, &seconds)) prefs.noise = seconds;
}

static void OnFlip(const char*, const CommandWords&) {
  prefs.flip = !prefs.flip;
  UI_DrawBoard();
}

static void OnBd(const char*, const CommandWords&) {
  UI_DrawBoard();
}

static void OnDebug(const char* line, const CommandWords&) {
  long long v;
  if (TakeInteger(line, 1, "value", INT16_MIN, INT16_MAX, &v)) prefs.debug = static_cast<int>(v);
}

static void OnBookMoves(const char*, const CommandWords&) {
  CmdBookMoves();
}

static void OnPerft(const char*, const CommandWords&) {
  computer = PLAYS_NONE;
  DiscardSearch();
  PB->ui_command = UICMD_PERFT;
}

static void OnTest(const char*, const CommandWords&) {
  computer = PLAYS_NONE;
  DiscardSearch();
  PB->ui_command = UICMD_TEST;
}

static void OnMove(const char*, const CommandWords& w) {
  EnterMove(w.w[1], true);
}

static const tCOMMAND kCommands[] = {
  {"quit", WORD_ANY, OnQuit},
  {"xboard", WORD_ANY, nullptr},
  {"protover", WORD_ANY, OnProtover},
  {"ping", WORD_ANY, OnPing},
  {"new", WORD_ANY, OnNew},
  {"force", WORD_ANY, OnForce},
  {"result", WORD_ANY, OnForce},
  {"mv", WORD_ANY, OnGo},
  {"go", WORD_ANY, OnGo},
  {"?", WORD_ANY, OnMoveNow},
  {".", WORD_CONSOLE, OnMoveNow},
  {".", WORD_XBOARD, OnStat01},
  {"self", WORD_ANY, OnSelf},
  {"undo", WORD_ANY, OnUndo},
  {"[", WORD_ANY, OnUndo},
  {"remove", WORD_ANY, OnRemove},
  {"]", WORD_ANY, OnForward},
  {"jump", WORD_ANY, OnJump},
  {"level", WORD_ANY, OnLevel},
  {"st", WORD_ANY, OnSt},
  {"sd", WORD_ANY, OnSd},
  {"time", WORD_ANY, OnTime},
  {"otim", WORD_ANY, OnOtim},
  {"hint", WORD_ANY, OnHint},
  {"white", WORD_ANY, nullptr},
  {"black", WORD_ANY, nullptr},
  {"draw", WORD_ANY, nullptr},
  {"accepted", WORD_ANY, nullptr},
  {"rejected", WORD_ANY, nullptr},
  {"random", WORD_ANY, nullptr},
  {"computer", WORD_ANY, nullptr},
  {"post", WORD_ANY, OnPost},
  {"nopost", WORD_ANY, OnNopost},
  {"name", WORD_ANY, nullptr},
  {"rating", WORD_ANY, nullptr},
  {"variant", WORD_ANY, nullptr},
  {"ics", WORD_ANY, nullptr},
  {"hard", WORD_ANY, OnHard},
  {"easy", WORD_ANY, OnEasy},
  {"analyze", WORD_ANY, OnAnalyze},
  {"an", WORD_ANY, OnAnalyze},
  {"exit", WORD_ANY, OnExit},
  {"fen", WORD_ANY, OnFen},
  {"setboard", WORD_ANY, OnFen},
  {"edit", WORD_CONSOLE, OnEdit},
  {"get", WORD_ANY, OnGet},
  {"load", WORD_ANY, OnLoad},
  {"paste", WORD_ANY, OnPaste},
  {"save", WORD_ANY, OnSave},
  {"analyze_game", WORD_ANY, OnAnalyzeGame},
  {"ag", WORD_ANY, OnAnalyzeGame},
  {"mkepd", WORD_ANY, OnMkepd},
  {"load_book", WORD_ANY, OnLoadBook},
  {"make_book", WORD_ANY, OnMakeBook},
  {"hash", WORD_ANY, OnHash},
  {"pt", WORD_ANY, OnPt},
  {"ss", WORD_ANY, OnSs},
  {"trace", WORD_ANY, OnTrace},
  {"noise", WORD_ANY, OnNoise},
  {"flip", WORD_ANY, OnFlip},
  {"bd", WORD_ANY, OnBd},
  {"debug", WORD_ANY, OnDebug},
  {"book_moves", WORD_ANY, OnBookMoves},
  {"perft", WORD_ANY, OnPerft},
  {"test", WORD_ANY, OnTest},
  {"move", WORD_ANY, OnMove},
};

void RunCommandLine(const char* line) {
  CommandWords w;
  SplitWords(line, w);
  if (!w.w[0][0]) return;
  for (const tCOMMAND& c : kCommands) {
    if (std::strcmp(c.word, w.w[0]) != 0) continue;
    if ((c.mode == WORD_XBOARD && !xboard) || (c.mode == WORD_CONSOLE && xboard)) continue;
    if (c.run) c.run(line, w);
    return;
  }
  CmdUnknown(line, w);
}
