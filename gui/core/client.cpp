#include "gui/core/client.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "gui/core/board.h"
#include "gui/core/commands.h"
#include "gui/core/dialogs.h"
#include "gui/core/engineparams.h"
#include "gui/core/guistate.h"
#include "gui/core/keys.h"
#include "gui/core/menuids.h"
#include "gui/core/notify.h"
#include "gui/core/refresh.h"
#include "gui/core/seams.h"
#include "gui/core/settings.h"
#include "gui/core/view.h"
#include "platform/clock.h"
#include "shell/commandwords.h"

// The clocks are refreshed from the yield at most this often.
constexpr int64_t CLOCK_REFRESH_MS = 1000;

static std::vector<std::string> startup_args;  // argv[1] on
static int64_t last_clock_refresh = 0;
// begin_search sent from UI_Init queues nothing in the shell, so the search
// rule runs once more from the first yield after it.
static bool rule_after_init = false;
static bool closing = false;
static bool settings_written = false;
// The settings file found at start-up is left as it is: what the player is
// to be told of it, and the file whose fate the player knows.
static std::string settings_notice;
static std::string notice_file;
static std::string told_left_alone;

// Reads the settings file at start-up. A file that Velmor leaves as it is
// (UI_SettingsFileKind) is worth a word to the player: the settings of the
// session will not go into it.
static void ReadSettingsFile() {
  settings_notice.clear();
  notice_file = ini_file;
  told_left_alone.clear();
  std::string why;
  if (!UI_ReadINI(&why)) {
    settings_notice = "The settings file could not be read:\n" + why +
                      "\n\nVelmor starts with its default settings and leaves the file as it is.";
  } else if (UI_SettingsFileKind(ini_file, &why) == SETTINGS_FOREIGN) {
    settings_notice = why + ".\n\nVelmor leaves it as it is and saves no settings into it.";
  }
}

bool UI_ReportSettingsFile() {
  if (settings_notice.empty()) return false;
  gui_view.message_box(settings_notice.c_str(), "Velmor", BOX_EXCLAMATION);
  settings_notice.clear();
  told_left_alone = notice_file;
  return true;
}

bool UI_SaveSettings(bool tell) {
  std::string why;
  std::string text;
  switch (UI_WriteINI(&why)) {
    case INI_WRITTEN:
      return true;
    case INI_LEFT_ALONE:
      if (told_left_alone != ini_file) {
        told_left_alone = ini_file;
        text = "The settings were not saved: Velmor leaves " + ini_file + " as it is.\n" + why;
        gui_view.message_box(text.c_str(), "Velmor", BOX_EXCLAMATION);
      }
      return true;
    default:
      if (tell) {
        text = "The settings could not be saved to " + ini_file + ":\n" + why;
        gui_view.message_box(text.c_str(), "Velmor", BOX_EXCLAMATION);
      }
      return false;
  }
}

void UI_StartUp(const std::string& folder, int argc, const char* const* argv) {
  UI_ResetState();
  UI_SetProgramFolder(folder);
  startup_args.clear();
  for (int i = 1; i < argc; i++) startup_args.push_back(argv[i] ? argv[i] : "");
  last_clock_refresh = 0;
  rule_after_init = false;
  closing = false;
  settings_written = false;
  UI_ClearDeferred();
  UI_ResetSearchPane();
  UI_ResetNotify();
  UI_ResetJobs();
  UI_ResetPanes();
  UI_ResetEngineParams();
  UI_ClearKeys();
  UI_OpenTrace(std::getenv("VELMOR_TRACE"));
  ReadSettingsFile();
  UI_BoardReset();
  UI_LoadPieceBitmaps();
}

bool UI_RunEngine() {
  if (prog_path.size() > static_cast<size_t>(SHELL_PATH_MAX) ||
      (prog_path + "velmor.vbk").size() > static_cast<size_t>(SHELL_BOOK_NAME_MAX)) {
    std::string text = "The program folder's name is too long (at most " + std::to_string(SHELL_PATH_MAX) +
                       " characters):\n" + prog_path;
    gui_view.message_box(text.c_str(), "Velmor", BOX_EXCLAMATION);
    return false;
  }
  std::string error;
  bool ok = UI_GetRun()(prog_path.c_str(), &error);
  if (!ok && !error.empty()) gui_view.message_box(error.c_str(), "Velmor", BOX_EXCLAMATION);
  UI_TellUntold();
  // A write at the close that failed is tried once more; the player hears
  // of it when that fails too.
  if ((ok || closing) && !settings_written) settings_written = UI_SaveSettings(true);
  return ok;
}

void UI_Close() {
  if (closing) return;
  closing = true;
  UI_Send("exit");
  settings_written = UI_SaveSettings(false);
}

void UI_SendTimeControl() {
  switch (tc.kind) {
    case TCK_TOURNAMENT: UI_SendF("set_level tournament %d %d", tc.moves, tc.seconds); break;
    case TCK_GAME: UI_SendF("set_level game %d %d", tc.seconds, tc.increment); break;
    default: UI_SendF("set_level average_time %d", tc.seconds); break;
  }
  UI_SendF("set_options operator_time %d", tc.operator_time);
  // In a timed game the clock of the side to move runs from the position
  // on, whatever searches start and stop meanwhile (a change of players, a
  // search started by hand): the time shown is the time charged at the
  // move, and the shown clock never goes back up. The untimed levels count
  // each search's own time, as they always did.
  UI_SendF("set_options autoclock %d", tc.kind == TCK_TOURNAMENT || tc.kind == TCK_GAME ? 1 : 0);
}

std::string UI_Quoted(const std::string& name) { return "\"" + name + "\""; }

static bool EndsWithPgn(const std::string& word) {
  if (word.size() < 4) return false;
  std::string tail = word.substr(word.size() - 4);
  for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return tail == ".pgn";
}

// A whole number of seconds; false for anything else.
static bool ParseSeconds(const std::string& word, int* seconds) {
  if (word.empty() || word.size() > 9) return false;
  for (char c : word)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  *seconds = std::atoi(word.c_str());
  return *seconds > 0;
}

// Deferred start-up commands: the file name is put in place when the
// command runs, so that one start-up command cannot change another's file.
static void StartupLoadGame(int arg, int) {
  szFileName = startup_args[static_cast<size_t>(arg)];
  UI_Command(IDM_LOAD_GAME, CMD_FROM_PROGRAM);
}

static void StartupAnalyzeEpd(int arg, int) {
  szFileName = startup_args[static_cast<size_t>(arg)];
  UI_Command(IDM_ANALYZE_EPD, CMD_FROM_PROGRAM);
}

// The command line: a PGN file to load, "-s FILE" an EPD file to analyse,
// "-t SECONDS" an average time per move. A switch without its value, and
// any other word, is ignored.
static void HandleCommandLine() {
  bool load_posted = false;
  for (size_t i = 0; i < startup_args.size(); i++) {
    const std::string& word = startup_args[i];
    bool has_value = i + 1 < startup_args.size();
    if (word == "-s") {
      if (!has_value) continue;
      epdfile = startup_args[++i];
      if (!epdfile.empty()) UI_PostOrRun(StartupAnalyzeEpd, static_cast<int>(i), 0);
    } else if (word == "-t") {
      if (!has_value) continue;
      int seconds;
      if (!ParseSeconds(startup_args[++i], &seconds)) continue;
      tc = {TCK_AVERAGE, 1, seconds, 0, tc.operator_time};
      UI_SendTimeControl();
      UI_RefreshClocks();
    } else if (EndsWithPgn(word) && !load_posted) {
      load_posted = true;
      UI_PostOrRun(StartupLoadGame, static_cast<int>(i), 0);
    }
  }
}

static void PostedCommand(int id, int lparam) { UI_Command(id, lparam); }

void UI_Init() {
  UI_Send("init Vclient");
  UI_Send("get_version");
  UI_Send("set_options verbose 1");
  UI_Send("set_options ponder 1");
  UI_Send("set_options notation 1");
  UI_ApplyParams();
  UI_SendTimeControl();
  UI_RefreshClocks();
  UI_LoadBook(book_file, false);
  UI_RefreshBook();
  UI_Send("get_position");
  UI_PostOrRun(PostedCommand, IDM_EVAL_WINDOW, CMD_FROM_PROGRAM);
  UI_PostOrRun(PostedCommand, IDM_BOOK_WINDOW, CMD_FROM_PROGRAM);
  HandleCommandLine();
  last_clock_refresh = plat::NowMs();
  rule_after_init = true;
}

void UI_Yield() {
  int64_t now = plat::NowMs();
  if (now - last_clock_refresh > CLOCK_REFRESH_MS) {
    last_clock_refresh = now;
    UI_RefreshClocks();
  }
  UI_RunDeferred();
  if (rule_after_init) {
    rule_after_init = false;
    UI_StartSearchIfDue();
  }
  gui_view.pump();
}

void UI_Pump() { gui_view.pump(); }

static void NotifyHook(const char* line) { UI_Notify(line); }

ShellClient UI_ShellClient() {
  ShellClient c{};
  c.init = UI_Init;
  c.yield = UI_Yield;
  c.notify = NotifyHook;
  c.pump = UI_Pump;
  c.owns_console = false;
  return c;
}

void UI_StartSearchIfDue() {
  // A replay's positions are not to be played from: a search in the game
  // would drop the moves still to be replayed.
  if (animate) {
    UI_ReplayPosition();
    return;
  }
  if (analyze_game || analyze_pgn || analyze_epd) return;
  if (setup || loading_game) return;
  if (computer == side_to_move && oktomove == 1) {
    UI_AskEngineToMove();
  } else if (computer == HUMAN_PLAYS_BOTH && prefs.show_search) {
    UI_SendF("set_options analysis_mode %d", ANALYSIS_TIMED);
    UI_SendF("set_options analysis_time %d", SHELL_ENDLESS_ANALYSIS_SECONDS);
    UI_Send("begin_search");
  }
}

void UI_AskEngineToMove() {
  clock_hold.engine_asked = 1;
  UI_HoldClocks();
  UI_SendF("set_options analysis_mode %d", ANALYSIS_PLAY);
  UI_Send("begin_search");
}

static void SendClockPause(int on) {
  clock_hold.paused = on;
  UI_SendF("pause_clock %d", on);
}

void UI_HoldClocksForNewPosition() {
  clock_hold.engine_asked = 0;
  clock_hold.adjudicated = 0;
  SendClockPause(1);
}

void UI_HoldClocks() {
  const bool engine_to_move = computer == side_to_move || computer == ENGINE_PLAYS_BOTH;
  // In Velmor Plays Both the shell asks the engine itself while self-play runs.
  const int asked = computer == ENGINE_PLAYS_BOTH ? clock_hold.self_playing : clock_hold.engine_asked;
  const int hold = clock_hold.adjudicated || (engine_to_move && !asked) ? 1 : 0;
  if (hold != clock_hold.paused) SendClockPause(hold);
}

bool UI_SendForHumanPlayers(const std::string& line, const GuiExplainFn& explain) {
  const int players = computer;
  computer = HUMAN_PLAYS_BOTH;
  if (UI_SendForPlayer(line, explain)) return true;
  computer = players;
  UI_HoldClocks();
  return false;
}

// A player's name as a tag's value: without the characters that would end
// the value early (a settings file may hold them).
static std::string TagName(const char* name) {
  std::string out;
  for (const char* p = name; *p; p++)
    if (!std::strchr(TAG_UNFIT_CHARS, *p)) out += *p;
  return out;
}

void UI_Set_PGN_Header(int reset) {
  if (reset == 1) {
    ui_pgn_header.White = ui_pgn_header.Black = TagName(prefs.human);
    if (computer == ENGINE_PLAYS_WHITE || computer == ENGINE_PLAYS_BOTH) ui_pgn_header.White = prefs.name;
    if (computer == ENGINE_PLAYS_BLACK || computer == ENGINE_PLAYS_BOTH) ui_pgn_header.Black = prefs.name;
    ui_pgn_header.Event = ui_pgn_header.Site = ui_pgn_header.Round = "?";
    ui_pgn_header.Date = "??.??.??";
    ui_pgn_header.Result = "*";
  }
  const tGUIPGNHEADER& h = ui_pgn_header;
  UI_SendF(
      "set_pgnheader Event \"%s\"; Site \"%s\"; Date \"%s\"; Round \"%s\"; White \"%s\"; "
      "Black \"%s\"; Result \"%s\";",
      h.Event.c_str(), h.Site.c_str(), h.Date.c_str(), h.Round.c_str(), h.White.c_str(),
      h.Black.c_str(), h.Result.c_str());
  UI_RefreshGame();
}

void UI_DoOnBoardMakeMove() { UI_StoreComment(); }
