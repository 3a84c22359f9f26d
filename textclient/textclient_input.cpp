// velmor-shell input: the poll hook UI_Yield and the command interpreter
// UI_ProcessCommand, which turns lines typed at the console or sent by an
// xboard GUI into shell command lines; the two position editors, the
// position store "test.epd" and the pasted game.
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/chesslib.h"
#include "engine/position.h"
#include "engine/velmor.h"
#include "platform/clipboard.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/signals.h"
#include "textclient/textclient.h"
#include "textclient/textclient_int.h"

namespace textclient {

int search_pending = 0;
int search_running = 0;
int game_search = 0;
int64_t search_start_ms = 0;
int64_t search_request_ms = 0;
int search_reports = 0;
int quiet = 0;
int batch_job = 0;
int job_start_idles = -1;
int analysis_mode_sent = ANALYSIS_PLAY;
int sd_limit = 0;
int64_t st_limit_ms = 0;
int64_t clock_limit_ms = 0;
int stop_sent = 0;
char last_move[INPUT_LINE_CHARS + 1];

// Edit mode of the xboard protocol: the board being set up, index file +
// 8 * rank, ' ' for an empty square, and the colour of the pieces placed.
static int xboard_edit = 0;
static char brd[64];
static int stm = SIDE_WHITE;
// "exit" has been sent: the shell is ending, no further input is taken.
static int quit_sent = 0;
// A line has started a batch job or the benchmark: the rest of the input
// waits for the next poll, which the shell makes only once it has handed the
// request over (so that the end of input can tell a running job, and the
// benchmark reads its own depth).
static int yield_done = 0;

// Before the engine is ready the GUI is asked to wait ("done=0"); the
// feature line follows at the first poll, once the engine has its tables.
static int early_input = 0;
static int feature_owed = 0;

// A line read at the start that needs the engine, run at the first poll.
static std::string held_line;
static bool line_held = false;

// "?" or "." came before the game search asked for had begun: the search
// ends as soon as it has a move.
static int move_now = 0;

// Pongs held back while the engine owes its move: a ping is answered only
// once the commands before it are done, and a move owed is one of them (a
// GUI takes a move that comes after the pong for one of the next game).
static std::vector<std::string> held_pongs;

static void StartBatch() {
  batch_job = 1;
  yield_done = 1;
}

// Sends the command that starts a suite or an autoplay run: the engine
// plays no side while the job runs, and the client's word for the new job
// is kept through the end of the old one. True when the shell took it; a
// command the shell refuses changes nothing, and the engine's side and the
// client's word for a job stay as they were.
static bool SendJobStart(const char* line) {
  const int old_computer = computer, old_batch = batch_job;
  computer = SIDE_NONE;
  batch_job = 1;
  job_start_idles = idle_replies;
  const bool taken = SendAccepted(line);
  job_start_idles = -1;
  if (!taken) {
    computer = old_computer;
    batch_job = old_batch;
  }
  return taken;
}

// A game search asked for and not yet handed over, or one running (not a
// ponder search or an analysis): its move is owed.
static bool MoveOwed() {
  return (search_pending && analysis_mode_sent == ANALYSIS_PLAY) || (search_running && game_search);
}

static void ReleasePongs() {
  if (held_pongs.empty() || MoveOwed()) return;
  for (const std::string& pong : held_pongs) Protocol(pong.c_str());
  held_pongs.clear();
}

static const char kFeatureLine[] =
    "feature ping=1 setboard=1 playother=0 san=1 usermove=0 time=1 "
    "draw=0 sigint=0 sigterm=0 reuse=1 analyze=1 colors=0 ics=0 name=0 pause=0 done=1";
static const char kStoreName[] = "test.epd";
constexpr int EDIT_LINE_CHARS = 77;
constexpr int EDIT_POLL_MS = 200;        // the console editor's wait for a line
constexpr int MAX_LINES_PER_YIELD = 32;  // input lines taken in one poll
constexpr int READ_CHARS = 8192;         // the reader's line buffer

void ResetInput() {
  search_pending = search_running = game_search = 0;
  search_start_ms = search_request_ms = 0;
  search_reports = quiet = batch_job = 0;
  job_start_idles = -1;
  analysis_mode_sent = ANALYSIS_PLAY;
  sd_limit = 0;
  st_limit_ms = clock_limit_ms = 0;
  stop_sent = 0;
  last_move[0] = '\0';
  xboard_edit = 0;
  memset(brd, ' ', sizeof brd);
  stm = SIDE_WHITE;
  quit_sent = 0;
  yield_done = 0;
  held_line.clear();
  line_held = false;
  held_pongs.clear();
  move_now = 0;
  early_input = feature_owed = 0;
}

// --- Words of a line ---------------------------------------------------------------

// A word that goes on as text (a move, a ping's token, a position id, a
// value passed to the shell) is taken whole (WholeWord, text/textutil.h):
// the command words keep WORD_CHARS characters of each.

// The text after the first word and one blank ("" when there is none).
static const char* RestOfLine(const char* line) {
  const char* p = strchr(line, ' ');
  return p ? p + 1 : "";
}

// The text after the first word and the blanks that follow it.
static const char* Arguments(const char* line) {
  const char* p = line;
  while (*p && !IsBlank(*p)) ++p;
  while (IsBlank(*p)) ++p;
  return p;
}

// Case changes of input bytes; bytes above 0x7F are left as they are.
static char Upper(char c) { return static_cast<char>(toupper(static_cast<unsigned char>(c))); }
static char Lower(char c) { return static_cast<char>(tolower(static_cast<unsigned char>(c))); }

// --- File names --------------------------------------------------------------------

// The line being carried out was cut to INPUT_LINE_CHARS: a file name in it
// may have lost its end, so it is refused rather than taken.
static bool line_cut = false;

// A file name as the user gives it: a name in double quotes (blanks and
// all), then what follows it in rest; or, without quotes, the rest of the
// line without the blanks at its ends (rest empty). False, with the reason
// in why, for a quote without its end, a name with a quote inside, or a
// line that was cut.
static bool TakeFileArgument(const char* text, std::string& name, std::string& rest, std::string& why) {
  name.clear();
  rest.clear();
  if (line_cut) {
    why = "the line is longer than " + std::to_string(INPUT_LINE_CHARS) + " characters: file name refused";
    return false;
  }
  while (IsBlank(*text)) ++text;
  if (*text == '"') {
    const char* end = strchr(text + 1, '"');
    if (!end) {
      why = "the quoted file name has no closing quote";
      return false;
    }
    // Inside the quotes every blank is part of the name, as the user put it.
    name.assign(text + 1, static_cast<size_t>(end - text - 1));
    const char* r = end + 1;
    while (IsBlank(*r)) ++r;
    rest = r;
  } else {
    name = text;
    while (!name.empty() && IsBlank(name.back())) name.pop_back();
  }
  while (!rest.empty() && IsBlank(rest.back())) rest.pop_back();
  if (const char* bad = BadFileName(name.c_str())) {
    why = bad;
    return false;
  }
  if (name.empty()) {
    why = "no file name given";
    return false;
  }
  return true;
}

// A file command's one argument, the file name; false (and the reason
// shown) when it is not one.
static bool OneFileArgument(const char* word, const char* text, std::string& name) {
  std::string rest, why;
  if (!TakeFileArgument(text, name, rest, why)) {
    Notef("%s: %s", word, why.c_str());
    return false;
  }
  if (!rest.empty()) {
    Notef("%s: unexpected text after the file name: %s", word, rest.c_str());
    return false;
  }
  return true;
}

static bool AllDigits(const std::string& text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// A file that the shell is to read: false, and the reason shown, when it
// is no regular file (a folder, a device or a pipe, which the shell would
// refuse) or cannot be opened for reading.
static bool Readable(const char* word, const std::string& name) {
  if (plat::PathExists(name) && !plat::FileExists(name)) {
    Notef("%s: %s is not a regular file", word, name.c_str());
    return false;
  }
  std::string why;
  FILE* f = plat::OpenTextFile(name.c_str(), why);
  if (!f) {
    Notef("%s: %s", word, why.c_str());
    return false;
  }
  fclose(f);
  return true;
}

// The arguments of "load": a file name, quoted or the rest of the line, and
// an optional game number after it. Without quotes a last word of digits is
// the game number, unless the whole text names a file.
static bool LoadArguments(const char* text, std::string& name, std::string& number) {
  std::string rest, why;
  if (!TakeFileArgument(text, name, rest, why)) {
    Notef("load: %s", why.c_str());
    return false;
  }
  while (IsBlank(*text)) ++text;
  if (*text != '"' && !plat::PathExists(name)) {
    size_t blank = name.find_last_of(" \t");
    if (blank != std::string::npos && AllDigits(name.substr(blank + 1))) {
      rest = name.substr(blank + 1);
      name.resize(blank);
      while (!name.empty() && IsBlank(name.back())) name.pop_back();
    }
  }
  if (!rest.empty() && !AllDigits(rest)) {
    Notef("load: a game number (1, 2, ...) or nothing may follow the file name, not: %s", rest.c_str());
    return false;
  }
  number = rest;
  return true;
}

// --- Shell requests that several commands share ----------------------------------------

void SetAnalysisMode(int mode) {
  analysis_mode_sent = mode;
  Sendf("set_options analysis_mode %d", mode);
}

void BeginSearch() {
  // The GUI's clock runs from the move or "go" that asked for the search.
  if (!search_pending) search_request_ms = plat::NowMs();
  search_pending = 1;
  Send("begin_search");
}

// Ends a running or requested search without its result. "abort_search"
// would let a game search play the move it has found; a position change
// drops the search and any request still waiting, so the position is set to
// itself (the replies it causes start no search and claim nothing).
void DiscardSearch() {
  if (!search_running && !search_pending) return;
  ++quiet;
  Sendf("set_ply %d", ply);
  --quiet;
  search_pending = 0;
}

static bool IsPromotionLetter(char c) { return c == 'q' || c == 'r' || c == 'b' || c == 'n'; }

// Sends a move. A promotion piece written in lower case after the last rank
// or "=" ("e7e8q", "e8q", "exd8=q"), as users and GUIs write it, is sent in
// upper case, which the shell takes; "axb" and the like stay as they are.
static void SendMove(const char* text) {
  if (RecordFull()) {
    Printf("Error (game too long): %s", text);
    ResignFullRecord();
    return;
  }
  // The game library finds no legal move in a full record, and the shell
  // would answer "illegal_move": the user hears why instead.
  if (RecordAtEnd()) {
    Notef("The game record is full (%d moves): no further move can be played", MAX_GAME_PLY - 1);
    return;
  }
  snprintf(last_move, sizeof last_move, "%s", text);
  std::string move(text);
  size_t n = move.size();
  if (n >= 2 && IsPromotionLetter(move[n - 1]) && (move[n - 2] == '1' || move[n - 2] == '8' || move[n - 2] == '='))
    move[n - 1] = Upper(move[n - 1]);
  Sendf("make_move %s", move.c_str());
}

static void SendLevel() {
  char level[128];
  LevelCommand(level, sizeof level);
  Send(level);
}

// Number word n of a line, taken whole within lo..hi; false (and the
// refusal shown with the range) for any other word.
static bool TakeDecimal(const char* line, int n, const char* what, double lo, double hi, double* value) {
  const std::string word = WholeWord(line, n);
  if (WordDecimal(word.c_str(), lo, hi, value)) return true;
  Note(RangeRefusal(WholeWord(line, 0).c_str(), what, lo, hi, word).c_str());
  return false;
}

static bool TakeInteger(const char* line, int n, const char* what, long long lo, long long hi, long long* value) {
  const std::string word = WholeWord(line, n);
  if (WordInteger(word.c_str(), lo, hi, value)) return true;
  Note(RangeRefusal(WholeWord(line, 0).c_str(), what, static_cast<double>(lo), static_cast<double>(hi), word).c_str());
  return false;
}

// The analysis commands "an" and "ag": an optional time and count of best
// moves; false (the command refused, nothing sent) when either is not taken.
// The count lies within the shell's range: a count the shell refused would
// be refused only after the search under way had ended.
static bool TakeAnalysisArgs(const char* line, const CommandWords& w) {
  long long moves = analysis_moves;
  double seconds = analysis_time;
  if (w.w[1][0] && !TakeDecimal(line, 1, "seconds", MOVE_SECONDS_MIN, COMMAND_SECONDS_MAX, &seconds)) return false;
  if (w.w[2][0] && !TakeInteger(line, 2, "moves", 0, SHELL_ANALYSIS_MOVES_MAX, &moves)) return false;
  computer = SIDE_NONE;
  analysis_time = seconds;
  analysis_moves = static_cast<int>(moves);
  return true;
}

// --- Position text of the two editors ------------------------------------------------------

// FEN board and side of a 64-square board, then (in castling, when given)
// the castling text followed by " -".
static std::string BoardText(const char* b, int side, std::string* castling) {
  std::string out = BoardPlacement(b) + ' ';
  if (side) out += static_cast<char>(side);
  if (castling) *castling = HomeCastling(b) + " -";
  return out;
}

// A placement word "Pe4" of an editor (length characters): the square
// index, or -1.
static int PlacementSquare(const char* word, size_t length) {
  if (length < 3) return -1;
  if (word[1] < 'a' || word[1] > 'h' || word[2] < '1' || word[2] > '8') return -1;
  return (word[1] - 'a') + 8 * (word[2] - '1');
}

static void XboardEditLine(const char* line) {
  if (line[0] == '.') {
    std::string castling;
    std::string text = BoardText(brd, player ? player : SIDE_WHITE, &castling);
    char cmd[256];
    snprintf(cmd, sizeof cmd, "set_position %s %s", text.c_str(), castling.c_str());
    LogOnly("Edit: %s\n", cmd);
    xboard_edit = 0;
    Send(cmd);
    return;
  }
  if (line[0] == '#') {
    memset(brd, ' ', sizeof brd);
    stm = SIDE_WHITE;
    return;
  }
  if (line[0] == 'c' && line[1] == '\0') {
    stm = SIDE_BLACK;
    return;
  }
  int sq = PlacementSquare(line, strlen(line));
  if (sq < 0) return;
  char letter = stm == SIDE_WHITE ? Upper(line[0]) : Lower(line[0]);
  brd[sq] = line[0] == '-' ? ' ' : letter;
}

// One line for the console editor; false at the end of input or when a
// quit signal came, which give the edit up.
static bool EditorLine(char* buf, size_t size) {
  for (;;) {
    if (plat::QuitSignalled()) return false;
    int rc = plat::ConsolePollLine(buf, size);
    if (rc == plat::CONSOLE_LINE) return true;
    if (rc == plat::CONSOLE_EOF) return false;
    plat::ConsoleWaitForLine(EDIT_POLL_MS);
  }
}

// The console editor: reads its own lines until ".", then sets the position.
static void ConsoleEditor() {
  computer = SIDE_NONE;
  Print("\n\n");
  Print(".                    end edit");
  Print("#                    clear board");
  Print("w  Pa2 Pb2 Kc2       white, pieces");
  Print("b  Pa7 Pb7 Kc7       black, pieces");
  char b[64];
  for (int i = 0; i < 64; ++i) b[i] = static_cast<char>(board[i] ? board[i] : ' ');
  int side = 0;
  char buf[READ_CHARS];
  for (;;) {
    // The end of input gives the edit up: nothing is set.
    if (!EditorLine(buf, sizeof buf)) return;
    buf[EDIT_LINE_CHARS] = '\0';
    size_t len = 0;
    const char* word = FindWord(buf, &len);
    if (!word) continue;
    if (buf[0] == '.') break;
    if (buf[0] == '#') memset(b, ' ', sizeof b);
    int letter = static_cast<unsigned char>(word[0]);
    if (letter != SIDE_WHITE && letter != SIDE_BLACK) continue;
    side = letter;
    // Every further word of the line is a placement, however many there are.
    while ((word = FindWord(word + len, &len)) != nullptr) {
      int sq = PlacementSquare(word, len);
      if (sq < 0) continue;
      char c = word[0];
      b[sq] = c == '-' ? ' ' : side == SIDE_WHITE ? Upper(c) : Lower(c);
    }
  }
  std::string castling;
  std::string text = BoardText(b, side, &castling) + " " + castling;
  Print(text.c_str());
  Sendf("set_position %s", text.c_str());
}

// --- Position store, pasted game ----------------------------------------------------------------

// Sets the position stored under the id. Without the store, or without the
// id in it, nothing names a position: the game stays as it is.
static void GetPosition(const char* id) {
  std::string record, error;
  const int found = CL_FindEpdRecord(kStoreName, id, record, error);
  if (found < 0) {
    Notef("No position set: %s", error.c_str());
    return;
  }
  if (!found) {
    Notef("No position with id \"%s\" in %s", id, kStoreName);
    return;
  }
  snprintf(epdstr, sizeof epdstr, "%s", record.c_str());
  Note(epdstr);
  computer = SIDE_NONE;
  Sendf("set_position %s", epdstr);
}

// Appends the game position to the store; says so when it could not. A
// store that is not a regular file is refused before anything waits on it,
// and a line that could not be written whole is taken out again.
static void PutPosition() {
  Send("get_position");
  plat::AppendFile store;
  std::string error;
  if (!plat::OpenForAppend(kStoreName, store, error)) {
    Notef("Position not stored: %s", error.c_str());
    return;
  }
  fprintf(store.f, "%s\n", epdstr);
  errno = 0;
  if (!plat::CloseAppend(store))
    Notef("Position not stored: cannot write %s: %s", kStoreName, strerror(errno ? errno : EIO));
}

static void Paste() {
  std::string text, error;
  if (!plat::ClipboardGetText(text, error)) {
    Notef("Nothing pasted: %s", error.c_str());
    return;
  }
  std::string name;
  const int fd = plat::CreateTempFile("tmp", name, error);
  if (fd < 0) {
    Note("Nothing pasted: cannot create a temporary file");
    return;
  }
  const std::string body = PastedTextFile(text);
  if (plat::WriteAndClose(fd, name, body.data(), body.size(), error)) {
    Sendf("load_game \"%s\"", name.c_str());
    Send("set_ply 0");
  } else {
    Note("Nothing pasted: cannot write the temporary file");
  }
  unlink(name.c_str());
}

static void Help() {
  static const char* const kHelp[] = {
      "Commands:",
      "  e4, Nf3, o-o, Ree8, ef ...    -- Make a move",
      "  mv                            -- Velmor takes side to move",
      "  force                         -- Set player-player mode",
      "  self                          -- Set self-play mode",
      "  [,]                           -- Undo,forward a half-move",
      "  an [time] [moves]             -- Analyze current position",
      "  ag [time] [moves]             -- Analyze current game",
      "  jump ply                      -- Jump to ply#",
      "  level moves seconds inc       -- Set level",
      "  clock wclock bclock           -- Set clocks",
      "  hint                          -- Get a hint",
      "  new                           -- Start a new game",
      "  edit                          -- Setup a board position",
      "  save fname                    -- Export game",
      "  load fname                    -- Import game",
      "  get position_id               -- Import position",
      "  ponder 0/1                    -- Turn pondering off/on",
      "  hash   0/1                    -- Turn hash table off/on",
      "  learn  0/1                    -- Turn learn table off/on",
      "  bd                            -- Redraw board",
      "  flip                          -- Reverse board",
      "  .                             -- Terminate search",
      "  quit                          -- Exit Velmor",
  };
  for (const char* line : kHelp) Print(line);
}

// --- Commands ------------------------------------------------------------------------

// The arguments of one command.
struct Args {
  char* line;             // the whole line
  const CommandWords& w;  // its words
};

static void CmdXboard(const Args&) {
  if (xboard) return;
  XboardSetUp();
  Send("set_options notation 2");
}

static void CmdProtover(const Args&) {
  if (early_input) {
    Protocol("feature done=0");
    feature_owed = 1;
    return;
  }
  Protocol(kFeatureLine);
}

static void CmdNew(const Args&) {
  computer = xboard ? SIDE_BLACK : SIDE_NONE;
  analyze = 0;
  // A GUI's new game has no depth limit of an earlier "sd".
  if (xboard) sd_limit = 0;
  Send("new_game");
}

// The shell ends a running game search with its move before it ends: the
// search is dropped first, so that no move follows "quit".
static void Quit() {
  quit_sent = 1;
  DiscardSearch();
  Send("exit");
}

static void CmdQuit(const Args&) { Quit(); }

// "exit" at the console ends the program; to a GUI it leaves analyze mode.
static void CmdExit(const Args& a) {
  if (!xboard) {
    CmdQuit(a);
    return;
  }
  if (!analyze) return;
  analyze = 0;
  // The analysis ends without a result, also one asked for and not yet begun.
  DiscardSearch();
}

static void CmdForce(const Args&) {
  computer = SIDE_NONE;
  DiscardSearch();
  Send("abort_search");
}

static void CmdGo(const Args&) {
  computer = player;
  // The shell starts no search in a finished game, and a GUI waits for a
  // move or a result: it hears the result again.
  if (game_result[0]) {
    Print(game_result);
    return;
  }
  if (RecordFull()) {
    ResignFullRecord();
    return;
  }
  Send("end_search");
  SetAnalysisMode(ANALYSIS_PLAY);
  BeginSearch();
}

static void CmdWhite(const Args& a) {
  bool white = strcmp(a.w.w[0], "white") == 0;
  player = white ? SIDE_WHITE : SIDE_BLACK;
  computer = white ? SIDE_BLACK : SIDE_WHITE;
  Send("abort_search");
  SetAnalysisMode(ANALYSIS_PLAY);
}

// Sends the level line of tc; when the shell refuses it (its error has been
// shown), tc and the "st" limit go back to what they were.
static bool SendLevelOrUndo(const tCLIENTTC& old_tc, int64_t old_st_limit_ms) {
  char level[128];
  LevelCommand(level, sizeof level);
  if (SendAccepted(level)) return true;
  tc = old_tc;
  st_limit_ms = old_st_limit_ms;
  return false;
}

// "level moves base increment": a GUI gives the base in minutes (or
// minutes:seconds), the console in seconds.
static void CmdLevel(const Args& a) {
  long long moves;
  double base, increment;
  if (!TakeInteger(a.line, 1, "moves", 0, LEVEL_MOVES_MAX, &moves)) return;
  if (xboard) {
    const std::string word = WholeWord(a.line, 2);
    if (!WordLevelBase(word.c_str(), 0, LEVEL_MINUTES_MAX, &base)) {
      Note(RangeRefusal("level", "minutes", 0, LEVEL_MINUTES_MAX, word).c_str());
      return;
    }
    base *= 60.0;
  } else if (!TakeDecimal(a.line, 2, "seconds", 0, COMMAND_SECONDS_MAX, &base)) {
    return;
  }
  if (!TakeDecimal(a.line, 3, "increment in seconds", 0, COMMAND_SECONDS_MAX, &increment)) return;
  const tCLIENTTC old_tc = tc;
  const int64_t old_st = st_limit_ms;
  tc.moves = static_cast<int>(moves);
  tc.seconds = base;
  tc.increment = increment;
  tc.kind = tc.moves == 0 ? TCK_GAME : tc.moves <= 1 ? TCK_AVERAGE : TCK_TOURNAMENT;
  st_limit_ms = 0;
  if (!SendLevelOrUndo(old_tc, old_st)) return;
  Notef("Set level to %d moves in %0.1f seconds + %0.1f\n", tc.moves, tc.seconds, tc.increment);
}

// The shell's depth d searches what "sd d+1" asks for; its least depth, 1,
// serves "sd 1" too. Its greatest is the block's 16-bit depth, so "sd"
// takes one more (SEARCH_DEPTH_MAX).
static void CmdSd(const Args& a) {
  // The depth the shell is sent is one less than typed: a refusal is the
  // client's, with the number the user typed.
  long long n;
  if (!TakeInteger(a.line, 1, "depth", 1, SEARCH_DEPTH_MAX, &n)) return;
  if (xboard) {
    // To a GUI "sd" limits the depth on top of the clock: the client ends
    // a game search once it has completed n iterations.
    sd_limit = static_cast<int>(n);
    return;
  }
  const tCLIENTTC old_tc = tc;
  tc.kind = TCK_FIXED_DEPTH;
  tc.depth = static_cast<int>(n > 1 ? n - 1 : 1);
  SendLevelOrUndo(old_tc, st_limit_ms);
}

// "st": a fixed time per move that is never exceeded. The engine aims at the
// time less a margin, and the client stops it at that mark.
static void CmdSt(const Args& a) {
  double secs;
  if (!TakeDecimal(a.line, 1, "seconds", MOVE_SECONDS_MIN, COMMAND_SECONDS_MAX, &secs)) return;
  int64_t ms = static_cast<int64_t>(secs * 1000.0);
  st_limit_ms = ms;
  tc.kind = TCK_FIXED_TIME;
  tc.moves = 1;
  tc.seconds = static_cast<double>(ms - LimitMargin(ms, LIMIT_STOP_THROUGH_SHELL)) / 1000.0;
  if (tc.seconds < 0.01) tc.seconds = 0.01;
  SendLevel();
}

// A GUI's clock in centiseconds; below zero its flag has fallen, and the
// move is due at once.
static void CmdTime(const Args& a) {
  if (!xboard) return;
  long long t;
  if (!TakeInteger(a.line, 1, "centiseconds", -CLOCK_CENTISECONDS_MAX, CLOCK_CENTISECONDS_MAX, &t)) return;
  clock_limit_ms = t > 0 ? t * 10 : 1;
  Sendf("set_clock %lld %lld", t / 100, t / 100);
}

static void CmdClock(const Args& a) {
  double white, black;
  if (!TakeDecimal(a.line, 1, "seconds", 0, COMMAND_SECONDS_MAX, &white) ||
      !TakeDecimal(a.line, 2, "seconds", 0, COMMAND_SECONDS_MAX, &black))
    return;
  Sendf("set_clock %s %s", WholeWord(a.line, 1).c_str(), WholeWord(a.line, 2).c_str());
}

static void CmdMove(const Args& a) { SendMove(WholeWord(a.line, 1).c_str()); }

static void CmdEndSearch(const Args&) {
  // A game search asked for and not yet begun would not hear the stop: it
  // is ended as soon as it has a move.
  if (search_pending && analysis_mode_sent == ANALYSIS_PLAY) move_now = 1;
  Send("end_search");
}

static void CmdPing(const Args& a) {
  std::string pong = "pong " + WholeWord(a.line, 1);
  if (MoveOwed())
    held_pongs.push_back(pong);
  else
    Protocol(pong.c_str());
}

static void CmdResult(const Args&) {
  computer = SIDE_NONE;
  DiscardSearch();
}

static void CmdSetboard(const Args& a) {
  const char* fen = RestOfLine(a.line);
  // A position text the shell would refuse is answered here, before
  // anything changes: the old position, the search and the job under way
  // stay. One without any text is refused the same way.
  const char* bad = fen[0] ? CheckPositionText(fen) : "no position given";
  if (bad) {
    if (xboard)
      Protocol("tellusererror Illegal position");
    else
      Printf("Illegal position: %s", bad);
    return;
  }
  computer = SIDE_NONE;
  DiscardSearch();
  Sendf("set_position %s", fen);
}

static void CmdEdit(const Args&) {
  if (xboard) {
    DiscardSearch();
    for (int i = 0; i < 64; ++i) brd[i] = static_cast<char>(board[i] ? board[i] : ' ');
    stm = SIDE_WHITE;
    xboard_edit = 1;
    return;
  }
  ConsoleEditor();
}

static void CmdHint(const Args&) {
  if (!xboard)
    Printf("hint %s", hint);
  else if (hint[0])
    Printf("Hint: %s", hint);
}

static void CmdUndo(const Args&) {
  computer = SIDE_NONE;
  Send("back");
}

static void CmdForward(const Args&) {
  computer = SIDE_NONE;
  Send("forward");
}

// To a GUI the engine keeps its side: "remove" takes back a move of each
// side while the user is to move.
static void CmdRemove(const Args&) {
  if (!xboard) computer = SIDE_NONE;
  Send("back");
  Send("back");
}

static void CmdPost(const Args&) { post = 1; }
static void CmdNopost(const Args&) { post = 0; }

static void CmdHard(const Args&) { Send("set_options ponder 1"); }
static void CmdEasy(const Args&) { Send("set_options ponder 0"); }
static void CmdIgnore(const Args&) {}

static void CmdAnalyze(const Args&) {
  computer = SIDE_NONE;
  DiscardSearch();
  analyze = 1;
  Send("end_search");
  Sendf("set_options analysis_time %d", SHELL_ENDLESS_ANALYSIS_SECONDS);
  Send("set_options analysis_moves 1");
  SetAnalysisMode(ANALYSIS_TIMED);
  BeginSearch();
}

static void CmdCompat(const Args&) { Send("set_options compat_mode 1"); }

static void CmdAutoplay(const Args&) {
  if (SendJobStart(("autoplay " + std::string(prefs.name)).c_str())) yield_done = 1;
}

static void CmdWholeLineOption(const Args& a) { Sendf("set_options %s", a.line); }

// A number that the client passes on to the shell, which refuses one out of
// its range: a number left out is answered here with that range.
static bool NumberGiven(const Args& a, const char* what, long long lo, long long hi) {
  if (a.w.w[1][0]) return true;
  Note(RangeRefusal(a.w.w[0], what, static_cast<double>(lo), static_cast<double>(hi), "").c_str());
  return false;
}

static void CmdHash(const Args& a) {
  if (NumberGiven(a, "value", SHELL_BLOCK_VALUE_MIN, SHELL_BLOCK_VALUE_MAX)) CmdWholeLineOption(a);
}

static void CmdTrace(const Args& a) {
  if (NumberGiven(a, "value", INT_MIN, SHELL_TRACE_MAX)) CmdWholeLineOption(a);
}

static void CmdPonder(const Args& a) {
  if (NumberGiven(a, "value", INT_MIN, INT_MAX)) CmdWholeLineOption(a);
}

// A game that does not load (no file, no such game) leaves the shell's game
// as it was, and the client's side with it.
static void CmdLoad(const Args& a) {
  std::string name, number;
  if (!LoadArguments(Arguments(a.line), name, number) || !Readable("load", name)) return;
  std::string cmd = "load_game " + QuoteName(name.c_str());
  if (!number.empty()) cmd += " " + number;
  const int old_computer = computer;
  computer = SIDE_NONE;
  if (!SendAccepted(cmd.c_str())) computer = old_computer;
}

static void CmdSave(const Args& a) {
  std::string name;
  if (OneFileArgument("save", Arguments(a.line), name)) Sendf("save_game %s", QuoteName(name.c_str()).c_str());
}

static void CmdPaste(const Args&) { Paste(); }

static void CmdJump(const Args& a) {
  if (!NumberGiven(a, "ply", 0, SHELL_PLY_MAX)) return;
  computer = SIDE_NONE;
  Sendf("set_ply %s", WholeWord(a.line, 1).c_str());
}

static void CmdAn(const Args& a) {
  if (!TakeAnalysisArgs(a.line, a.w)) return;
  DiscardSearch();
  Send("end_search");
  Sendf("set_options analysis_time %0.2f", analysis_time);
  Sendf("set_options analysis_moves %d", analysis_moves);
  SetAnalysisMode(ANALYSIS_TIMED);
  BeginSearch();
}

static void CmdGet(const Args& a) { GetPosition(WholeWord(a.line, 1).c_str()); }
static void CmdPut(const Args&) { PutPosition(); }

static void CmdNoise(const Args& a) { ReadNoise("noise", WholeWord(a.line, 1).c_str()); }

static void CmdSs(const Args& a) {
  int selectivity = 0;
  if (!ReadFittingInt("ss", WholeWord(a.line, 1).c_str(), &selectivity)) return;
  prefs.selectivity = selectivity;
  Sendf("set_options selectivity %d", prefs.selectivity);
}

// Any whole number but 0 turns learning on.
static void CmdLearn(const Args& a) {
  int learn;
  if (!ReadFittingInt("learn", WholeWord(a.line, 1).c_str(), &learn)) return;
  prefs.learn_table = learn;
  Send(prefs.learn_table ? "set_options learn 1" : "set_options learn 0");
}

static void CmdPt(const Args& a) {
  if (NumberGiven(a, "value", SHELL_BLOCK_VALUE_MIN, SHELL_BLOCK_VALUE_MAX))
    Sendf("set_options persistent_ttable %s", WholeWord(a.line, 1).c_str());
}

static void CmdBookVariety(const Args& a) {
  int variety;
  if (!ReadFittingInt("book_variety", WholeWord(a.line, 1).c_str(), &variety)) return;
  prefs.book_variety = variety;
  Sendf("set_options book_variety %d", prefs.book_variety);
}

static void CmdAg(const Args& a) {
  if (!TakeAnalysisArgs(a.line, a.w)) return;
  Send("end_search");
  Sendf("set_options analysis_time %0.2f", analysis_time);
  Sendf("set_options analysis_moves %d", analysis_moves);
  Sendf("set_level average_time %0.2f", analysis_time);
  StartBatch();
  Send("analyze_game");
}

static void CmdBatch(const Args& a) {
  std::string name;
  if (!OneFileArgument("batch", Arguments(a.line), name) || !Readable("batch", name)) return;
  if (SendJobStart(("analyze_epd " + QuoteName(name.c_str())).c_str())) yield_done = 1;
}

static void CmdSelf(const Args&) {
  computer = SIDE_NONE;
  SetAnalysisMode(ANALYSIS_PLAY);
  StartBatch();
  Send("self_play");
}

static void CmdHelp(const Args&) { Help(); }

static void CmdFlip(const Args&) {
  prefs.flip = !prefs.flip;
  UI_DrawBoard(0);
}

static void CmdBd(const Args&) { UI_DrawBoard(0); }

static void CmdList(const Args&) {
  Send("get_history");
  Note(move_history.c_str());
}

static void CmdSendLine(const Args& a) { Send(a.line); }
// The book is always built from "book.pgn" in the current folder: another
// name is refused rather than passed over, and a missing file is said.
static void CmdMakebook(const Args& a) {
  static const char kBookGames[] = "book.pgn";
  if (a.w.w[1][0]) {
    std::string name;
    if (!OneFileArgument("makebook", Arguments(a.line), name)) return;
    if (name != kBookGames) {
      Notef("makebook: the book is built from %s in the current folder, not from %s", kBookGames, name.c_str());
      return;
    }
  }
  if (!Readable("makebook", kBookGames)) return;
  Sendf("make_book %s", kBookGames);
}
static void CmdTest(const Args&) { Send("test"); }
// The benchmark asks for its depth and reads it from the same input: the
// lines after "perft" wait until it has run.
static void CmdPerft(const Args&) {
  Send("perft");
  yield_done = 1;
}

static void CmdEval(const Args& a) {
  Send(WholeWord(a.line, 1).find('1') != std::string::npos ? "set_options eval_info 1" : "set_options eval_info 0");
}

static void CmdBogus(const Args&) { Note("bogus?"); }

// What the user asks for with "info": the report of the running or last search.
static void CmdInfo(const Args&) { Send("get_report"); }

// Where a word applies.
enum {
  ANY_MODE = 0,
  XBOARD_ONLY = 1,
  CONSOLE_ONLY = 2,
};

struct Command {
  const char* word;
  int args;   // arguments the command needs (a command that takes a number
              // checks it itself: a number left out is refused with its range)
  int mode;   // ANY_MODE, XBOARD_ONLY, CONSOLE_ONLY
  void (*run)(const Args&);
};

// The command words, matched whole and with case.
static const Command kCommands[] = {
    {"xboard", 0, ANY_MODE, CmdXboard},
    {"protover", 1, ANY_MODE, CmdProtover},
    {"new", 0, ANY_MODE, CmdNew},
    {"quit", 0, ANY_MODE, CmdQuit},
    {"exit", 0, ANY_MODE, CmdExit},
    {"force", 0, ANY_MODE, CmdForce},
    {"mv", 0, ANY_MODE, CmdGo},
    {"go", 0, ANY_MODE, CmdGo},
    {"first", 0, ANY_MODE, CmdGo},
    {"white", 0, ANY_MODE, CmdWhite},
    {"black", 0, ANY_MODE, CmdWhite},
    {"level", 0, ANY_MODE, CmdLevel},
    {"sd", 0, ANY_MODE, CmdSd},
    {"st", 0, ANY_MODE, CmdSt},
    {"time", 0, ANY_MODE, CmdTime},
    {"clock", 0, ANY_MODE, CmdClock},
    {"otim", 0, ANY_MODE, CmdIgnore},
    {"move", 1, ANY_MODE, CmdMove},
    {"usermove", 1, ANY_MODE, CmdMove},
    {"?", 0, ANY_MODE, CmdEndSearch},
    {".", 0, ANY_MODE, CmdEndSearch},
    {"ping", 1, ANY_MODE, CmdPing},
    {"draw", 0, ANY_MODE, CmdIgnore},
    {"result", 0, ANY_MODE, CmdResult},
    {"fen", 0, ANY_MODE, CmdSetboard},
    {"setboard", 0, ANY_MODE, CmdSetboard},
    {"edit", 0, ANY_MODE, CmdEdit},
    {"hint", 0, ANY_MODE, CmdHint},
    {"undo", 0, ANY_MODE, CmdUndo},
    {"forward", 0, ANY_MODE, CmdForward},
    {"remove", 0, ANY_MODE, CmdRemove},
    {"hard", 0, ANY_MODE, CmdHard},
    {"easy", 0, ANY_MODE, CmdEasy},
    {"post", 0, ANY_MODE, CmdPost},
    {"nopost", 0, ANY_MODE, CmdNopost},
    {"accepted", 0, ANY_MODE, CmdIgnore},
    {"rejected", 0, ANY_MODE, CmdIgnore},
    {"random", 0, ANY_MODE, CmdIgnore},
    {"computer", 0, ANY_MODE, CmdIgnore},
    {"show_pv", 0, ANY_MODE, CmdIgnore},
    {"name", 0, ANY_MODE, CmdIgnore},
    {"rating", 0, ANY_MODE, CmdIgnore},
    {"ics", 0, ANY_MODE, CmdIgnore},
    {"variant", 0, ANY_MODE, CmdIgnore},
    {"analyze", 0, ANY_MODE, CmdAnalyze},
    {"compat", 0, ANY_MODE, CmdCompat},
    {"autoplay", 0, ANY_MODE, CmdAutoplay},
    {"ponder", 0, CONSOLE_ONLY, CmdPonder},
    {"load", 1, ANY_MODE, CmdLoad},
    {"save", 1, ANY_MODE, CmdSave},
    {"paste", 0, ANY_MODE, CmdPaste},
    {"jump", 0, ANY_MODE, CmdJump},
    {"an", 0, ANY_MODE, CmdAn},
    {"get", 1, ANY_MODE, CmdGet},
    {"put", 0, ANY_MODE, CmdPut},
    {"noise", 0, ANY_MODE, CmdNoise},
    {"ss", 0, ANY_MODE, CmdSs},
    {"hash", 0, ANY_MODE, CmdHash},
    {"learn", 0, ANY_MODE, CmdLearn},
    {"pt", 0, ANY_MODE, CmdPt},
    {"book_variety", 0, ANY_MODE, CmdBookVariety},
    {"ag", 0, ANY_MODE, CmdAg},
    {"batch", 1, ANY_MODE, CmdBatch},
    {"self", 0, ANY_MODE, CmdSelf},
    {"help", 0, CONSOLE_ONLY, CmdHelp},
    {"flip", 0, ANY_MODE, CmdFlip},
    {"bd", 0, ANY_MODE, CmdBd},
    {"list", 0, ANY_MODE, CmdList},
    {"ignore_moves", 0, ANY_MODE, CmdSendLine},
    {"trace", 0, ANY_MODE, CmdTrace},
    {"makebook", 0, ANY_MODE, CmdMakebook},
    {"test", 0, ANY_MODE, CmdTest},
    {"perft", 0, ANY_MODE, CmdPerft},
    {"eval", 1, ANY_MODE, CmdEval},
    {"bogus", 0, ANY_MODE, CmdBogus},
    {"info", 0, ANY_MODE, CmdInfo},
};

void UI_ProcessCommand(char* line) {
  if (!line[0]) return;
  line_cut = strlen(line) > static_cast<size_t>(INPUT_LINE_CHARS);
  if (line_cut) line[INPUT_LINE_CHARS] = '\0';
  if (xboard_edit) {
    XboardEditLine(line);
    return;
  }
  char replaced[8];
  if (line[0] == '[' || line[0] == ']') {
    snprintf(replaced, sizeof replaced, "%s", line[0] == '[' ? "undo" : "forward");
    line = replaced;
  }
  CommandWords w;
  SplitWords(line, w);
  if (!w.w[0][0]) return;
  for (const Command& c : kCommands) {
    if (strcmp(w.w[0], c.word) != 0) continue;
    if ((c.mode == XBOARD_ONLY && !xboard) || (c.mode == CONSOLE_ONLY && xboard)) return;
    if (c.args > 0 && !w.w[c.args][0]) return;
    c.run(Args{line, w});
    return;
  }
  if (line[0] == '(') {
    Sendf("set_comment %s", strlen(line) > 4 ? line + 4 : "");
    return;
  }
  // To a GUI a word that is no move is an unknown command, said as such; at
  // the console every other line goes to the shell as a move.
  if (xboard && !CL_LooksLikeMove(WholeWord(line, 0).c_str())) {
    Printf("Error (unknown command): %s", line);
    return;
  }
  SendMove(line);
}

// --- Polling -----------------------------------------------------------------------------

// The client's own stops of a game search: "st", the clock a GUI reported
// with "time", and the depth limit of an xboard "sd" (checked on reports).
static void EnforceLimits() {
  if (!search_running || !game_search || stop_sent || search_reports == 0) return;
  if (move_now) {
    move_now = 0;
    stop_sent = 1;
    Send("end_search");
    return;
  }
  int64_t limit = 0;
  if (st_limit_ms > 0) limit = st_limit_ms;
  if (clock_limit_ms > 0 && (limit == 0 || clock_limit_ms < limit)) limit = clock_limit_ms;
  if (limit <= 0) return;
  // The stop goes through the shell, and the move comes back as its reply.
  if (!LimitStopDue(search_start_ms, limit, LIMIT_STOP_THROUGH_SHELL)) return;
  stop_sent = 1;
  Send("end_search");
}

// The end of input is "quit", once a batch job that still runs has ended.
static void EndOfInput() {
  if (quit_sent) return;
  if (batch_job && search_running) return;
  Quit();
}

// One line of input as read: a zero byte ends a line as a line end does,
// carriage returns are dropped, and a line keeps its first 255 characters
// (one more is passed on, so that the command can tell a line that was cut).
static void TakeInputLine(const char* buf, size_t len) {
  size_t start = 0;
  while (start <= len && !quit_sent && !yield_done) {
    const char* nul = static_cast<const char*>(memchr(buf + start, '\0', len - start));
    size_t end = nul ? static_cast<size_t>(nul - buf) : len;
    char line[INPUT_LINE_CHARS + 2];
    size_t n = 0;
    for (size_t i = start; i < end; ++i)
      if (buf[i] != '\r' && n <= static_cast<size_t>(INPUT_LINE_CHARS)) line[n++] = buf[i];
    line[n] = '\0';
    if (xpipe) LogOnly("WB: %.*s\n", INPUT_LINE_CHARS, line);
    // To a GUI's pipe a "." line is a status request, which is not answered;
    // in the edit mode it is the line that ends the edit.
    if (!(xboard && xpipe && line[0] == '.' && !xboard_edit)) UI_ProcessCommand(line);
    ReleasePongs();
    if (!nul) break;
    start = end + 1;
  }
}

void TakeEarlyInput() {
  char buf[READ_CHARS];
  early_input = 1;
  while (!line_held && !quit_sent) {
    size_t len = 0;
    if (plat::ConsolePollLine(buf, sizeof buf, &len) != plat::CONSOLE_LINE) return;
    if (len >= sizeof buf) len = sizeof buf - 1;
    size_t word = 0;
    while (word < len && buf[word] != ' ' && buf[word] != '\0' && buf[word] != '\r') ++word;
    std::string first(buf, word);
    if (first == "xboard" || first == "protover" || first == "accepted" || first == "rejected") {
      TakeInputLine(buf, len);
    } else {
      held_line.assign(buf, len);
      line_held = true;
    }
  }
  early_input = 0;
}

// The game analysis of the switch "-ag". A file that cannot be read, or a
// game the shell cannot load from it, is refused: nothing is analysed and
// the game stays as it was.
static void StartGameAnalysis(const std::string& name) {
  if (!Readable("-ag", name)) return;
  const int old_computer = computer;
  computer = SIDE_NONE;
  if (!SendAccepted(("load_game " + QuoteName(name.c_str())).c_str())) {
    computer = old_computer;
    Notef("-ag: %s not analysed", name.c_str());
    return;
  }
  Sendf("set_options analysis_time %0.2f", analysis_time);
  Sendf("set_options analysis_moves %d", analysis_moves);
  batch_job = 1;
  Send("analyze_game");
}

void UI_Yield() {
  // A quit signal (platform/signals.h) ends the program as "quit" does.
  if (plat::QuitSignalled()) {
    if (!quit_sent) Quit();
    return;
  }
  if (feature_owed) {
    feature_owed = 0;
    Protocol(kFeatureLine);
  }
  // The shell polls only once no request waits: a search asked for has been
  // handed over (and announced with "searching") or was not started.
  if (search_pending) move_now = 0;
  search_pending = 0;
  ReleasePongs();
  // 1-3. Jobs that the switches asked for, one per poll. The engine plays
  // no side while they run, so that no game search ends them.
  if (autoplay == AUTOPLAY_ASKED) {
    SendJobStart(("autoplay " + std::string(prefs.name)).c_str());
    autoplay = AUTOPLAY_STARTED;
    return;
  }
  if (game[0]) {
    std::string name = game;
    game[0] = '\0';
    StartGameAnalysis(name);
    return;
  }
  if (epdfile[0]) {
    std::string name = epdfile;
    epdfile[0] = '\0';
    if (!Readable("-s", name)) return;
    if (SendJobStart(("analyze_epd " + QuoteName(name.c_str())).c_str())) prefs.epd_batch = 1;
    return;
  }
  EnforceLimits();
  // 4, 5. A line held back at the start, then every complete line waiting.
  if (line_held) {
    line_held = false;
    TakeInputLine(held_line.data(), held_line.size());
    if (yield_done) {
      yield_done = 0;
      return;
    }
  }
  char buf[READ_CHARS];
  for (int n = 0; n < MAX_LINES_PER_YIELD && !quit_sent; ++n) {
    size_t len = 0;
    int rc = plat::ConsolePollLine(buf, sizeof buf, &len);
    if (rc == plat::CONSOLE_EOF) {
      EndOfInput();
      return;
    }
    if (rc != plat::CONSOLE_LINE) return;
    if (len >= sizeof buf) len = sizeof buf - 1;
    TakeInputLine(buf, len);
    if (yield_done) {
      yield_done = 0;
      return;
    }
  }
}

}  // namespace textclient
