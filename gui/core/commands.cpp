#include "gui/core/commands.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "gui/core/board.h"
#include "gui/core/client.h"
#include "gui/core/cliptext.h"
#include "gui/core/dialogs.h"
#include "gui/core/engineparams.h"
#include "gui/core/gamefiles.h"
#include "gui/core/guistate.h"
#include "gui/core/menuids.h"
#include "gui/core/notify.h"
#include "gui/core/places.h"
#include "gui/core/rating.h"
#include "gui/core/refresh.h"
#include "gui/core/seams.h"
#include "gui/core/setup.h"
#include "gui/core/view.h"
#include "engine/chesslib.h"
#include "engine/velmor.h"
#include "shell/commandwords.h"
#include "shell/shell.h"

static const char TITLE[] = "Velmor";

// Milliseconds between two moves of a replay.
constexpr int ANIMATE_MS = 1000;
// "Fast Forward" asks for the last ply a game record can reach: the shell
// stops at the last stored move, however many the game holds.
static const std::string FAST_FORWARD = "set_ply " + std::to_string(MAX_RECORD_PLY);
// Room a file command needs on its line besides the file's name: the
// command word, the quotes and a number.
constexpr size_t FILE_COMMAND_ROOM = 32;

static bool Analysing() { return analyze_game || analyze_pgn || analyze_epd; }

bool UI_MayChangeGame() { return !setup && !Analysing(); }

// ---- The analyses in the status bar ----

// The analysis the status bar names as running.
enum {
  JOB_NONE,
  JOB_GAME,
  JOB_PGN,
  JOB_EPD,
};
static int job_shown = JOB_NONE;
static std::string job_name;    // such as "the analysis of games.pgn"
static std::string job_output;  // the file that gets its work, with its folder
static std::string job_error;   // the first error the shell gave during it
// The part tells of a job that has ended (where its work went).
static bool job_end_shown = false;

void UI_ResetJobs() {
  job_shown = JOB_NONE;
  job_name.clear();
  job_output.clear();
  job_error.clear();
  job_end_shown = false;
}

// The shell writes the analyses into the current folder.
static std::string InCurrentFolder(const char* file) {
  std::error_code ec;
  const std::filesystem::path here = std::filesystem::current_path(ec);
  return ec ? std::string(file) : std::string(file) + " (in " + here.string() + ")";
}

static std::string BaseName(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

static void JobRuns(int job, const std::string& name, const std::string& doing, const char* output) {
  job_shown = job;
  job_name = name;
  job_output = InCurrentFolder(output);
  job_error.clear();
  job_end_shown = false;
  const std::string text = doing + " into " + job_output;
  gui_view.set_status(STATUS_JOB, text.c_str());
}

// A running analysis has ended: by itself, or stopped by the player; also
// one that ended while it started. The analyses of the game and of a PGN
// file turn the analysis log on; once they end, the searches that follow
// write no more into it. For the one shown as running, where its work went
// goes into the search log, and stays in the status bar until something
// else begins (UI_EndedJobGivesWay).
static void JobEnds(int job, bool stopped) {
  if (job == JOB_GAME || job == JOB_PGN) UI_Send("log_analysis 0");
  if (job == JOB_NONE || job != job_shown) return;
  job_shown = JOB_NONE;
  // The file comes first, where the status bar shows it whole.
  std::string text = std::string(stopped ? "Stopped" : "Done") + ": see " + job_output + " for " + job_name;
  if (!job_error.empty()) text += "; " + job_error;
  gui_view.set_status(STATUS_JOB, text.c_str());
  job_end_shown = true;
  UI_Log(text);
}

void UI_EndedJobGivesWay() {
  if (!job_end_shown) return;
  job_end_shown = false;
  gui_view.set_status(STATUS_JOB, "");
}

void UI_AnalysesEnded() {
  analyze_game = analyze_pgn = analyze_epd = 0;
  JobEnds(job_shown, true);
}

void UI_BatchEnded(const std::string& job) {
  // Each job clears its own flag: the end of one that a command stopped may
  // be told while that command starts another. Only a job still running
  // ends here.
  const struct {
    const char* word;
    int* flag;
    int job;
  } JOBS[] = {{"game", &analyze_game, JOB_GAME}, {"pgn", &analyze_pgn, JOB_PGN}, {"epd", &analyze_epd, JOB_EPD}};
  for (const auto& j : JOBS)
    if (job == j.word && *j.flag) {
      *j.flag = 0;
      JobEnds(j.job, false);
    }
  // Self-play stopped: the engine waits to be asked again.
  if (job == "self_play") clock_hold.self_playing = 0;
}

void UI_JobError(const std::string& error) {
  if (job_shown == JOB_NONE || !job_error.empty()) return;
  // The analyses' own lines, and the analysis log's.
  for (const char* word : {"analyze_", "log_analysis:"})
    if (error.compare(0, std::strlen(word), word) == 0) job_error = error;
}

// ---- Small shared steps ----

static int CountWords(const std::string& text) {
  int n = 0;
  size_t p = 0;
  while ((p = text.find_first_not_of(' ', p)) != std::string::npos) {
    n++;
    p = text.find(' ', p);
  }
  return n;
}

static std::string FirstWord(const std::string& text) {
  size_t b = text.find_first_not_of(' ');
  if (b == std::string::npos) return std::string();
  size_t e = text.find(' ', b);
  return text.substr(b, e == std::string::npos ? std::string::npos : e - b);
}

// A replay has a move left: the game holds stored moves beyond the ply.
static bool ReplayLeft() { return CountWords(move_history) > ply; }

void UI_StopReplay() {
  if (!animate) return;
  animate = 0;
  UI_Send("animate 0");
}

void UI_ReplayPosition() {
  if (animate && !ReplayLeft()) animate = 0;
}

static void Box(const std::string& text) { gui_view.message_box(text.c_str(), TITLE, BOX_EXCLAMATION); }

// Longest file name the other file commands take: their line must hold it.
constexpr size_t FILE_NAME_MAX = SHELL_LINE_MAX - FILE_COMMAND_ROOM;

// A file name goes to the shell inside double quotes on one command line:
// one that holds a quote or a line end cannot, nor one longer than where
// the shell keeps it (max characters).
static bool UsableFileName(const std::string& name, size_t max = FILE_NAME_MAX) {
  if (name.empty()) return false;
  if (name.size() > max) {
    Box("This file name is too long (at most " + std::to_string(max) + " characters):\n" + name);
    return false;
  }
  bool usable = true;
  for (char c : name)
    if (c == '"' || c == '\n' || c == '\r') usable = false;
  if (!usable) Box("This file name cannot be used:\n" + name);
  return usable;
}

// Asks the view for a file; true with a usable name in *path.
static bool ChooseFile(int save, const char* filter_name, const char* pattern, const char* title,
                       const std::string& folder, std::string* path, size_t max = FILE_NAME_MAX) {
  GuiFileRequest r{save, filter_name, pattern, title, folder.c_str()};
  std::string chosen;
  if (!gui_view.choose_file(&r, &chosen)) return false;
  if (!UsableFileName(chosen, max)) return false;
  *path = chosen;
  return true;
}

static const char PGN_FILTER[] = "PGN Files (*.pgn)";
static const char EPD_FILTER[] = "EPD Files (*.epd)";

// ---- File ----

static void LoadGame(int lparam) {
  UI_StopReplay();
  // From the program the file is already named; from the menu it is asked.
  std::string file = szFileName;
  bool chosen = lparam == CMD_FROM_PROGRAM
                    ? UsableFileName(file)
                    : ChooseFile(0, PGN_FILTER, "*.pgn", "Load Game", pgn_path, &file);
  curr_open = 1;
  if (!chosen) return;
  pgnfile = file;
  UI_LoadGameDialog();
}

static void SaveGame() {
  if (!ChooseFile(1, PGN_FILTER, "*.pgn", "Save Game", pgn_path, &pgnfile)) return;
  UI_SaveGameDialog();
}

static void LoadPositionFile() {
  UI_StopReplay();
  std::string file;
  bool chosen = ChooseFile(0, EPD_FILTER, "*.epd", "Load Position", epd_path, &file);
  curr_open = 2;
  if (!chosen) return;
  epdfile = file;
  UI_LoadPositionDialog();
}

static void SavePositionFile() {
  if (!ChooseFile(1, EPD_FILTER, "*.epd", "Save Position", epd_path, &epdfile)) return;
  UI_SavePositionDialog();
}

// Load Previous (step -1) and Load Next (+1): the neighbouring game or
// record of the open file; at either end the end's own is loaded again.
static void LoadNeighbour(int step) {
  UI_StopReplay();
  computer = HUMAN_PLAYS_BOTH;
  if (curr_open == 1) {
    if (pgnfile.empty()) return;
    pgn_cnt += step;
    if (pgn_cnt > pgn_max) pgn_cnt = pgn_max;
    if (pgn_cnt < 1) pgn_cnt = 1;
    if (pgn_cnt > pgn_max) return;  // the file lists no game
    if (!UI_SendForPlayer("load_game " + UI_Quoted(pgnfile) + " " + std::to_string(pgn_cnt))) return;
    UI_Send("set_ply 0");
    UI_GameReplaced();
  } else if (curr_open == 2) {
    if (epdfile.empty()) return;
    epd_cnt += step;
    if (epd_cnt > epd_max - 1) epd_cnt = epd_max - 1;
    if (epd_cnt < 0) epd_cnt = 0;
    if (epd_cnt > epd_max - 1) return;  // the file lists no record
    UI_LoadPosition("");
  }
}

static void CloseProgram(int, int) { UI_Close(); }

// ---- Play ----

static void NewGame() {
  animate = 0;
  UI_AnalysesEnded();
  UI_Send("new_game");
  UI_Set_PGN_Header(1);
  UI_GameReplaced();
}

static void SetPlayers(int who) {
  oktomove = 1;
  computer = who;
  UI_Set_PGN_Header(1);
  UI_StartSearchIfDue();
  UI_HoldClocks();
}

static void HumanPlaysBoth() {
  computer = HUMAN_PLAYS_BOTH;
  UI_Send("abort_search");
  // The abort ends an analysis of the game or of a file too.
  UI_AnalysesEnded();
  UI_Set_PGN_Header(1);
  UI_StartSearchIfDue();
  UI_HoldClocks();
}

static void PlaysBoth() {
  computer = ENGINE_PLAYS_BOTH;
  oktomove = 1;
  UI_Set_PGN_Header(1);
  UI_SendF("set_options analysis_mode %d", ANALYSIS_PLAY);
  // The shell plays on by itself from here; the option above ended a
  // self-play under way, which told its end before this one starts. A clock
  // held for the engine runs again before its first search.
  clock_hold.self_playing = 1;
  UI_HoldClocks();
  UI_Send("self_play");
}

static void SwitchSides() {
  UI_Send("end_search");
  if (computer == ENGINE_PLAYS_WHITE) computer = ENGINE_PLAYS_BLACK;
  else if (computer == ENGINE_PLAYS_BLACK) computer = ENGINE_PLAYS_WHITE;
  oktomove = 1;
  UI_Set_PGN_Header(1);
  UI_StartSearchIfDue();
  UI_HoldClocks();
}

static void StartThinking() {
  computer = side_to_move;
  oktomove = 1;
  if (Analysing()) return;
  UI_AskEngineToMove();
}

// The game is walked through by hand: the engine waits.
static void Walk(const char* command) {
  oktomove = 0;
  UI_Send(command);
}

static void Animate() {
  if (animate) {
    animate = 0;
    UI_Send("abort_search");
    UI_Send("animate 0");
    return;
  }
  // At the game's last stored move there is nothing to replay: the shell
  // would stop at once, without a word.
  if (!ReplayLeft()) return;
  animate = 1;
  oktomove = 0;
  UI_Send("abort_search");
  // The engine, stopped, waits for the replay.
  clock_hold.engine_asked = 0;
  UI_HoldClocks();
  UI_SendF("animate %d", ANIMATE_MS);
}

// The list of moves Play Next Best Move excludes at the ply `at`, with
// `move` added; false (and a message) when the list is full.
static bool IgnoreListWith(int at, const std::string& move, std::string* list) {
  *list = ignore.ply == at ? ignore.moves : std::string();
  if (CountWords(*list) >= IGNORE_MOVES_COUNT_MAX ||
      list->size() + move.size() + 1 > static_cast<size_t>(IGNORE_MOVES_MAX)) {
    Box("No more moves can be excluded in this position.");
    return false;
  }
  *list += move + " ";
  return true;
}

static void PlayNextBestMove() {
  std::string list;
  if (computer == HUMAN_PLAYS_BOTH) {
    const std::string move = FirstWord(pvstr);
    if (move.empty()) return;
    if (!IgnoreListWith(ply, move, &list)) return;
    ignore.moves = list;
    UI_Send("ignore_moves " + ignore.moves);
    ignore.ply = ply;
    if (!Analysing() && prefs.show_search) {
      UI_SendF("set_options analysis_mode %d", ANALYSIS_TIMED);
      UI_SendF("set_options analysis_time %d", SHELL_ENDLESS_ANALYSIS_SECONDS);
      UI_Send("begin_search");
    }
    return;
  }
  UI_Send("get_prev_move");
  if (lastmv == "none") return;
  std::string move = FirstWord(lastmv);
  // An en-passant capture's text carries "ep" behind its squares, which the
  // shell's move reader does not take.
  if (move.size() == 6 && move.compare(4, 2, "ep") == 0) move.resize(4);
  // The move is taken back to the ply before it; a full list refuses first.
  if (!IgnoreListWith(ply - 1, move, &list)) return;
  // The engine must not start on the position taken back before it knows
  // which moves to leave out.
  oktomove = 0;
  UI_Send("back");
  if (!IgnoreListWith(ply, move, &list)) return;
  ignore.moves = list;
  UI_Send("ignore_moves " + ignore.moves);
  ignore.ply = ply;
  oktomove = 1;
  if (!Analysing() && computer == side_to_move) UI_AskEngineToMove();
}

static void Adjudicate() {
  if (computer == ENGINE_PLAYS_BOTH) return;
  UI_AdjudicateDialog();
}

// ---- Analysis ----

static void ShowAnalysis() {
  prefs.show_search = !prefs.show_search;
  // An analysis of the game or of a file goes on: only its display changes.
  if (Analysing()) return;
  if (!prefs.show_search) {
    if (computer == HUMAN_PLAYS_BOTH) UI_Send("abort_search");
    UI_SendF("set_options analysis_mode %d", ANALYSIS_PLAY);
  } else if (computer == HUMAN_PLAYS_BOTH) {
    UI_SendF("set_options analysis_mode %d", ANALYSIS_TIMED);
    UI_SendF("set_options analysis_time %d", SHELL_ENDLESS_ANALYSIS_SECONDS);
    UI_Send("begin_search");
  }
}

// One analysis at a time: a new one ends any other, and a replay. True
// when it ended an analysis.
static bool BeginAnalysis() {
  UI_StopReplay();
  const bool ended = Analysing();
  UI_AnalysesEnded();
  return ended;
}

// The shell refused the analysis of a file (it cannot be opened, or holds
// no game) and changed nothing: no job of the kind runs, and an analysis
// that the player's choice ended here ends in the shell too, as the GUI
// shows it.
static void AnalysisRefused(int* flag, int job, bool ended_one) {
  *flag = 0;
  JobEnds(job, false);
  if (ended_one) UI_Send("abort_search");
}

static void AnalyzeGame() {
  if (analyze_game) {
    analyze_game = 0;
    JobEnds(JOB_GAME, true);
    UI_Send("abort_search");
    return;
  }
  BeginAnalysis();
  analyze_game = 1;
  UI_SendF("set_options analysis_moves %d", prefs.analysis_variations);
  UI_Send("analyze_game");
  if (analyze_game) JobRuns(JOB_GAME, "the game analysis", "Analysing the game", "analysis.pgn");
}

static void AnalyzePgn() {
  if (analyze_pgn) {
    analyze_pgn = 0;
    JobEnds(JOB_PGN, true);
    UI_Send("abort_search");
    return;
  }
  std::string file;
  if (!ChooseFile(0, PGN_FILTER, "*.pgn", "Analyze Games", pgn_path, &file)) return;
  const bool ended_one = BeginAnalysis();
  pgnfile = file;
  analyze_pgn = 1;
  // Each search's line goes into the analysis log, as with Analyze Game;
  // without it the log would hold only the games' tags.
  UI_Send("log_analysis 1");
  if (!UI_SendForPlayer("analyze_pgn " + UI_Quoted(pgnfile))) {
    AnalysisRefused(&analyze_pgn, JOB_PGN, ended_one);
    return;
  }
  if (analyze_pgn)
    JobRuns(JOB_PGN, "the analysis of " + BaseName(pgnfile), "Analysing the games of " + BaseName(pgnfile),
            "analysis.pgn");
}

static void AnalyzeEpd(int lparam) {
  if (analyze_epd) {
    analyze_epd = 0;
    JobEnds(JOB_EPD, true);
    UI_Send("abort_search");
    return;
  }
  std::string file;
  if (lparam == CMD_FROM_PROGRAM) {
    if (!UsableFileName(szFileName)) return;
    file = szFileName;
  } else if (!ChooseFile(0, EPD_FILTER, "*.epd", "Score Positions", epd_path, &file)) {
    return;
  }
  const bool ended_one = BeginAnalysis();
  epdfile = file;
  analyze_epd = 1;
  if (!UI_SendForPlayer("analyze_epd " + UI_Quoted(epdfile) + " 2")) {
    AnalysisRefused(&analyze_epd, JOB_EPD, ended_one);
    return;
  }
  // Once it has run through the file the shell ends the job and stays idle:
  // the status bar then names the file with the results, and the last
  // position of the suite stays on the board.
  if (analyze_epd)
    JobRuns(JOB_EPD, "the scoring of " + BaseName(epdfile), "Scoring " + BaseName(epdfile), "analysis.epd");
}

// ---- Settings ----

static void SelectBook() {
  std::string file;
  if (!ChooseFile(0, "VBK Files (*.vbk)", "*.vbk", "Load Opening Book", prog_path, &file, SHELL_BOOK_NAME_MAX)) return;
  UI_LoadBook(file, true);
  UI_RefreshBook();
}

static void BookStyle(int style, const char* word) {
  prefs.book_style = style;
  UI_Send(std::string("set_options book_style ") + word);
  UI_RefreshBook();
}

// ---- View ----

static void BoardSize(int style) {
  prefs.piece_style = style;
  UI_LoadPieceBitmaps();
  UI_BoardLayout();
  UI_UpdateBoard(1);
  UI_ReportUnreadImages();
}

// Gap between the two tool windows: room for a window manager's frame and
// title bar (and for the 20 pixels that FLTK keeps free above a window at
// the top of the screen, which push the book window down). The place beside
// the main window is UI_BesideMain's.
constexpr int TOOL_GAP_Y = 54;

// Shows or hides a tool window. One shown for the first time without a
// place of its own opens beside the main window, right of it: the book
// window level with its top, the evaluation window below the book window's
// place; that place is the window's from then on.
static void ShowToolWindow(int which, bool show) {
  const bool book = which == WIN_BOOK;
  int& x = book ? prefs.BookWindowX : prefs.EvalWindowX;
  int& y = book ? prefs.BookWindowY : prefs.EvalWindowY;
  int& placed = book ? prefs.book_placed : prefs.eval_placed;
  int mx, my, mw, mh;
  if (show && !placed && gui_view.window_rect(WIN_MAIN, &mx, &my, &mw, &mh)) {
    UI_BesideMain({mx, my, mw, mh}, book ? 0 : BookWndHeight + TOOL_GAP_Y, &x, &y);
    placed = 1;
  }
  gui_view.show_tool_window(which, show ? 1 : 0, x, y);
}

static void BookWindow(int lparam) {
  if (lparam != CMD_FROM_PROGRAM) prefs.show_book = !prefs.show_book;
  ShowToolWindow(WIN_BOOK, prefs.show_book != 0);
}

static void EvalWindow(int lparam) {
  if (lparam != CMD_FROM_PROGRAM) prefs.show_eval = !prefs.show_eval;
  UI_SendF("set_options eval_info %d", prefs.show_eval ? 1 : 0);
  ShowToolWindow(WIN_EVAL, prefs.show_eval != 0);
}

void UI_EvalWindowClosed() {
  if (prefs.show_eval)
    EvalWindow(0);
  else
    ShowToolWindow(WIN_EVAL, false);
}

// ---- The commands by id ----

void UI_Command(int id, int lparam) {
  switch (id) {
    // File
    case IDM_LOAD_GAME: LoadGame(lparam); break;
    case IDM_SAVE_GAME: SaveGame(); break;
    case IDM_LOAD_POSITION: LoadPositionFile(); break;
    case IDM_SAVE_POSITION: SavePositionFile(); break;
    case IDM_LOAD_PREVIOUS: LoadNeighbour(-1); break;
    case IDM_LOAD_NEXT: LoadNeighbour(1); break;
    case IDM_EXIT: UI_PostOrRun(CloseProgram, 0, 0); break;
    // Clipboard
    case IDM_COPY_GAME: UI_CopyGame(); break;
    case IDM_PASTE_GAME: UI_RequestPaste(PASTE_GAME); break;
    case IDM_COPY_POSITION: UI_CopyPosition(); break;
    case IDM_PASTE_POSITION: UI_RequestPaste(PASTE_POSITION); break;
    case IDM_COPY_DIAGRAM: UI_CopyDiagram(); break;
    // Play
    case IDM_NEW_GAME: NewGame(); break;
    case IDM_SETUP_POSITION:
      if (setup) UI_CancelSetup();
      else UI_EnterSetup();
      break;
    case IDM_PLAYS_WHITE: SetPlayers(ENGINE_PLAYS_WHITE); break;
    case IDM_PLAYS_BLACK: SetPlayers(ENGINE_PLAYS_BLACK); break;
    case IDM_HUMAN_PLAYS_BOTH: HumanPlaysBoth(); break;
    case IDM_PLAYS_BOTH: PlaysBoth(); break;
    case IDM_SWITCH_SIDES: SwitchSides(); break;
    case IDM_START_THINKING: StartThinking(); break;
    case IDM_MOVE_NOW: UI_Send("end_search"); break;
    case IDM_PLAY_NEXT_BEST: PlayNextBestMove(); break;
    case IDM_REWIND: Walk("set_ply 0"); break;
    case IDM_UNDO: Walk("back"); break;
    case IDM_FORWARD: Walk("forward"); break;
    case IDM_FAST_FORWARD: Walk(FAST_FORWARD.c_str()); break;
    case IDM_ANIMATE: Animate(); break;
    case IDM_ADJUDICATE: Adjudicate(); break;
    case IDM_SHOW_RATING: UI_ShowRating(); break;
    // Analysis
    case IDM_GET_HINT: UI_Send("get_hint"); break;
    case IDM_SHOW_ANALYSIS: ShowAnalysis(); break;
    case IDM_RECORD_PV: UI_RecordPV(); break;
    case IDM_START_VARIATION:
      // The shell saves the game first; a variation starts only once it has.
      variation = UI_SendForPlayer("start_variation") ? 1 : 0;
      break;
    case IDM_END_VARIATION:
      variation = 0;
      UI_SendForPlayer("end_variation");
      break;
    case IDM_LOG_SEARCH: prefs.log_search = !prefs.log_search; break;
    case IDM_ANALYZE_GAME: AnalyzeGame(); break;
    case IDM_ANALYZE_PGN: AnalyzePgn(); break;
    case IDM_ANALYZE_EPD: AnalyzeEpd(lparam); break;
    // Settings
    case IDM_TIME_CONTROL: UI_TimeControlDialog(); break;
    case IDM_ADJUST_CLOCKS: UI_AdjustClocksDialog(); break;
    case IDM_SELECT_BOOK: SelectBook(); break;
    case IDM_BOOK_STANDARD: BookStyle(0, "standard"); break;
    case IDM_BOOK_CLASSICAL: BookStyle(1, "classical"); break;
    case IDM_BOOK_MODERN: BookStyle(2, "modern"); break;
    case IDM_BOOK_GAMBIT: BookStyle(4, "gambit"); break;
    case IDM_BOOK_UNORTHODOX: BookStyle(8, "unorthodox"); break;
    case IDM_VARIETY_NONE: prefs.book_variety = 0; break;
    case IDM_VARIETY_LOW: prefs.book_variety = 1; break;
    case IDM_VARIETY_MEDIUM: prefs.book_variety = 2; break;
    case IDM_VARIETY_HIGH: prefs.book_variety = 3; break;
    case IDM_VARIETY_MAXIMUM: prefs.book_variety = 4; break;
    case IDM_ENGINE_PARAMETERS: UI_EngineParamsDialog(); break;
    case IDM_PLAYER_NAME: UI_PlayerNameDialog(); break;
    case IDM_SOUND: prefs.sound = !prefs.sound; break;
    // View
    case IDM_BOARD_SMALL: BoardSize(0); break;
    case IDM_BOARD_MEDIUM: BoardSize(1); break;
    case IDM_BOARD_LARGE: BoardSize(2); break;
    case IDM_ROTATE_BOARD:
      prefs.boardrotation = !prefs.boardrotation;
      UI_UpdateBoard(1);
      break;
    case IDM_BOOK_WINDOW: BookWindow(lparam); break;
    case IDM_EVAL_WINDOW: EvalWindow(lparam); break;
    // Help
    case IDM_HELP_CONTENTS: gui_view.open_help((prog_path + "velmor.html").c_str()); break;
    case IDM_ABOUT: UI_AboutDialog(); break;
    // Setup menu
    case IDM_CLEAR_BOARD: UI_ClearBoard(); break;
    case IDM_ADD_WHITE: UI_SetupColour(1); break;
    case IDM_ADD_BLACK: UI_SetupColour(2); break;
    case IDM_EXIT_SETUP_WHITE: UI_LeaveSetup('w'); break;
    case IDM_EXIT_SETUP_BLACK: UI_LeaveSetup('b'); break;
    default: break;
  }
}
