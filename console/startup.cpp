// velmorx start-up: parameter block, defaults, the settings file
// "velmorx.ini", switches, log and banner, the hand-over to the engine loop,
// and the quick-save game "chess.000" written at the end.
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/text.h"
#include "console/velmorx.h"
#include "engine/book.h"
#include "engine/chesslib.h"
#include "engine/engine.h"
#include "engine/velmor.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/progdir.h"
#include "platform/signals.h"

tCONSOLEPREFS prefs;
int computer = PLAYS_NONE;
int xboard = 0;
int autoplay = 0;
int tcflag = 0;
char analyze_epd = 0;
int analyze_game = 0;
int analyze_pos = 0;
char epdfile[PATH_CHARS];
char prog_path[PATH_CHARS];
char ini_file[PATH_CHARS];
plat::LogFile fdlog;

static const char kLogName[] = "log";
constexpr int SETTINGS_LINE_CHARS = 126;
constexpr int64_t DEFAULT_TTABLE_BYTES = 4096000;

// --- The printing rule ---------------------------------------------------

// Standard output goes through the console writer, which a quit signal lets
// go of a reader that takes nothing.
static void WriteConsoleLine(const char* text) {
  std::string line = text;
  line += '\n';
  plat::ConsoleWrite(line.c_str());
}

// Text into the log, followed by a line end when line_end is set. Text that
// cannot be written whole is left out, and the log takes no more; that is
// said once, at the console (a comment line for a GUI).
static void WriteLog(const char* text, bool line_end) {
  if (!prefs.log) return;
  std::string why;
  if (plat::WriteLog(fdlog, text, line_end, why) || why.empty()) return;
  WriteConsoleLine((std::string(xboard ? "# " : "") + plat::LogLossWarning(why)).c_str());
}

void UI_ShowMessage(const char* text) {
  WriteConsoleLine(text);
  WriteLog(text, true);
}

void UI_Print(const char* fmt, ...) {
  char buf[PATH_CHARS + 1024];
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  UI_ShowMessage(buf);
}

void UI_LogOnly(const char* fmt, ...) {
  if (!prefs.log || fdlog.fd < 0) return;
  char buf[PATH_CHARS + 1024];
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  WriteLog(buf, true);
}

// Text of the game library itself (the "?" of an ambiguous move text, the
// book builder's progress): shown at the console, kept from a GUI, which
// could take a bare "?" for a command.
static void LibraryOutput(const char* text) {
  if (!xboard) plat::ConsoleWrite(text);
  WriteLog(text, false);
}

// --- Defaults --------------------------------------------------------------

// Copies text into a fixed field; false (and nothing copied) when it does
// not fit, so that a file name is never cut into another name.
static bool CopyName(char* dst, size_t size, const char* a, const char* b) {
  size_t la = strlen(a), lb = strlen(b);
  if (la + lb + 1 > size) return false;
  memcpy(dst, a, la);
  memcpy(dst + la, b, lb + 1);
  return true;
}

bool SetDefaults() {
  memset(&prefs, 0, sizeof prefs);
  prefs.notation = NOTATION_SAN;
  prefs.log = 1;
  prefs.noise = 0.2;
  prefs.post = 1;
  snprintf(prefs.name, sizeof prefs.name, "%s", "Velmor");
  computer = PLAYS_NONE;
  xboard = autoplay = tcflag = 0;
  analyze_epd = 0;
  analyze_game = analyze_pos = 0;
  epdfile[0] = '\0';

  PB->start_side = PB->side = 0;
  PB->analysis_search = 0;
  bool book_fits = CopyName(PB->book_file, sizeof PB->book_file, prog_path, "velmor.vbk");
  bool learn_fits = CopyName(PB->learn_file, sizeof PB->learn_file, prog_path, "ltable.epd");
  PB->ttable_bytes = DEFAULT_TTABLE_BYTES;
  PB->book_variety = 2;
  PB->book_style = 0;
  PB->transposition_table = 1;
  PB->learn_table = LEARN_OFF;
  PB->persistent_ttable = 1;
  PB->ponder = 1;
  PB->search_switches = 0;
  PB->check_extension = 100;
  PB->pawn7th_extension = 50;
  PB->capture_extension = 25;
  PB->one_reply_extension = 50;
  static const int16_t kPieceValues[5] = {100, 340, 340, 540, 1060};
  memcpy(PB->piece_value, kPieceValues, sizeof kPieceValues);
  PB->draw_score = 0;
  PB->attention = 100;
  PB->stop = STOP_NONE;
  PB->mobility_weight = PB->king_safety_weight = PB->passed_pawn_weight = 0;

  TimeControl->moves = 1;
  TimeControl->seconds = 1.0;
  TimeControl->mode = TC_AVERAGE;
  TimeControl->depth = 100;
  TimeControl->nodes = 0;
  TimeControl->increment = 0.0;
  TimeControl->operator_time = 0.0;
  return book_fits && learn_fits;
}

int ModeFromMoves(long moves) {
  if (moves == 0) return TC_GAME;
  if (moves >= 2) return TC_TOURNAMENT;
  return TC_AVERAGE;
}

// --- Settings file -----------------------------------------------------------

// A table size in bytes from a count of units, as text taken whole; false
// when it is no whole number that fits the parameter block (then the size
// is left as it was, with a warning that quotes the text).
static bool SetTableSize(const char* text, long long unit, const char* what) {
  long long count;
  if (!WordInteger(text, 1, INT32_MAX / unit, &count)) {
    UI_Print("Warning: %s value %s is out of range (1 to %lld); the table stays at %ld Kbytes",
             what, text, static_cast<long long>(INT32_MAX / unit),
             static_cast<long>(PB->ttable_bytes / 1000));
    return false;
  }
  PB->ttable_bytes = static_cast<int32_t>(count * unit);
  return true;
}

// A number of the settings file taken whole within lo..hi; any other value
// leaves its setting as it was, and the note names the key and the range.
static bool SettingInteger(const char* file, const char* key, const char* value, long long lo, long long hi,
                           long long* v) {
  if (WordInteger(value, lo, hi, v)) return true;
  UI_Print("%s", SettingRefusal(file, key, static_cast<double>(lo), static_cast<double>(hi), value).c_str());
  return false;
}

static bool SettingDecimal(const char* file, const char* key, const char* value, double lo, double hi, double* v) {
  if (WordDecimal(value, lo, hi, v)) return true;
  UI_Print("%s", SettingRefusal(file, key, lo, hi, value).c_str());
  return false;
}

void ApplySettingLine(const char* line, const char* file) {
  if (line[0] == '#' || strlen(line) < 5) return;
  const char* eq = strchr(line, '=');
  if (!eq) return;
  char key[SETTINGS_LINE_CHARS + 1];
  size_t klen = static_cast<size_t>(eq - line);
  if (klen >= sizeof key) klen = sizeof key - 1;
  memcpy(key, line, klen);
  key[klen] = '\0';
  const char* v = eq + 1;
  while (*v == ' ' || *v == '\t') ++v;
  char value[SETTINGS_LINE_CHARS + 1];
  size_t vlen = 0;
  while (v[vlen] && v[vlen] != ' ' && v[vlen] != '\t' && vlen < sizeof value - 1) ++vlen;
  memcpy(value, v, vlen);
  value[vlen] = '\0';

  // An empty value leaves the setting as it is.
  if (vlen > 0) {
    struct I16Key {
      const char* name;
      int16_t* field;
    };
    const I16Key i16keys[] = {
        {"book_variety", &PB->book_variety},
        {"book_style", &PB->book_style},
        {"ponder", &PB->ponder},
        {"transposition_table", &PB->transposition_table},
        {"persistent_ttable", &PB->persistent_ttable},
        {"learn_table", &PB->learn_table},
        {"check_extension", &PB->check_extension},
        {"pawn7th_extension", &PB->pawn7th_extension},
        {"capture_extension", &PB->capture_extension},
        {"one_reply_extension", &PB->one_reply_extension},
        {"pawn_value", &PB->piece_value[0]},
        {"knight_value", &PB->piece_value[1]},
        {"bishop_value", &PB->piece_value[2]},
        {"rook_value", &PB->piece_value[3]},
        {"queen_value", &PB->piece_value[4]},
        {"draw_score", &PB->draw_score},
        {"Mobility", &PB->mobility_weight},
        {"KingSafety", &PB->king_safety_weight},
        {"PassedPawns", &PB->passed_pawn_weight},
    };
    // The search switches: a value above 0 turns the switch on.
    struct SwitchKey {
      const char* name;
      int bit;
    };
    const SwitchKey switch_keys[] = {
        {"useNullMove", SWITCH_NULLMOVE},
        {"useLMR", SWITCH_LMR},
        {"useRazor", SWITCH_RAZOR},
    };
    // The time control: a number of moves per period (0 a whole game, 1 or
    // below 0 an average time per move), and seconds.
    struct SecondsKey {
      const char* name;
      double* field;
    };
    const SecondsKey seconds_keys[] = {
        {"seconds", &TimeControl->seconds},
        {"increment", &TimeControl->increment},
        {"operator_time", &TimeControl->operator_time},
    };
    long long i;
    double d;
    for (const I16Key& k : i16keys)
      if (!strcmp(key, k.name) && SettingInteger(file, key, value, INT16_MIN, INT16_MAX, &i))
        *k.field = static_cast<int16_t>(i);
    for (const SwitchKey& k : switch_keys)
      if (!strcmp(key, k.name) && SettingInteger(file, key, value, INT32_MIN, INT32_MAX, &i) && i > 0)
        PB->search_switches = static_cast<int16_t>(PB->search_switches | k.bit);
    for (const SecondsKey& k : seconds_keys)
      if (!strcmp(key, k.name) && SettingDecimal(file, key, value, 0, COMMAND_SECONDS_MAX, &d)) *k.field = d;
    if (!strcmp(key, "moves")) {
      if (SettingInteger(file, key, value, -LEVEL_MOVES_MAX, LEVEL_MOVES_MAX, &i)) TimeControl->moves = static_cast<int>(i);
    } else if (!strcmp(key, "ttable_size")) {
      SetTableSize(value, 1000, "ttable_size");
    } else if (!strcmp(key, "name")) {
      // A longer name is cut to the field.
      size_t n = strlen(value);
      if (n >= sizeof prefs.name) n = sizeof prefs.name - 1;
      memcpy(prefs.name, value, n);
      prefs.name[n] = '\0';
    } else if (!strcmp(key, "log")) {
      if (SettingInteger(file, key, value, INT32_MIN, INT32_MAX, &i)) prefs.log = static_cast<int>(i);
    }
  }
  TimeControl->mode = ModeFromMoves(TimeControl->moves);
}

// Only a regular file that reads to its end is taken: a folder, a device or
// a pipe of that name, or a read error, is refused as a missing file is,
// with the reason (a folder would open and read as an empty file, leaving
// the built-in settings in force). Nothing waits, so a pipe cannot hold the
// start-up.
bool ReadSettingsFile(const char* path, std::string& said) {
  said.clear();
  std::string error;
  FILE* f = plat::OpenReadFile(path, error);
  if (!f) {
    said = plat::CantLoadText(path, error, errno == ENOENT);
    return false;
  }
  PB->search_switches = 0;
  char line[SETTINGS_LINE_CHARS + 1];
  errno = 0;
  while (fgets(line, sizeof line, f)) {
    TrimLineEnd(line);
    ApplySettingLine(line, path);
  }
  const bool read = !ferror(f);
  if (!read) {
    const int err = errno != 0 ? errno : EIO;
    said = plat::CantLoadText(path, std::string("cannot read ") + path + ": " + strerror(err), false);
  }
  fclose(f);
  return read;
}

// --- Switches ------------------------------------------------------------------

// A switch whose number is not taken is ignored, with a warning that names
// the range.
static void IgnoreSwitch(const char* sw, const char* what, double lo, double hi, const char* value) {
  UI_Print("Warning: %s; the switch is ignored", RangeRefusal(sw, what, lo, hi, value).c_str());
}

void ReadSwitches(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const char* s = argv[i];
    bool has_value = i + 1 < argc;
    const char* value = has_value ? argv[i + 1] : "";
    if (!strcmp(s, "-a")) {
      autoplay = 1;
      PB->book_file[0] = '\0';
      prefs.log = 0;
      PB->ponder = 0;
    } else if (!strcmp(s, "-x")) {
      xboard = 1;
    } else if (!has_value) {
      // A value switch as the last word has no value: it is skipped.
    } else if (!strcmp(s, "-t")) {
      double seconds;
      if (WordDecimal(value, MOVE_SECONDS_MIN, COMMAND_SECONDS_MAX, &seconds)) {
        TimeControl->moves = 1;
        TimeControl->seconds = seconds;
        TimeControl->mode = TC_AVERAGE;
        tcflag = 1;
      } else {
        IgnoreSwitch(s, "seconds", MOVE_SECONDS_MIN, COMMAND_SECONDS_MAX, value);
      }
      ++i;
    } else if (!strcmp(s, "-d")) {
      long long depth;
      if (WordInteger(value, 1, SEARCH_DEPTH_MAX, &depth)) {
        TimeControl->moves = 1;
        TimeControl->seconds = 9999.0;
        // A depth above the search's own limit limits nothing.
        TimeControl->depth = static_cast<int>(depth < DEPTH_LIMIT_MAX ? depth : DEPTH_LIMIT_MAX);
        TimeControl->mode = TC_FIXED_DEPTH;
      } else {
        IgnoreSwitch(s, "depth", 1, static_cast<double>(SEARCH_DEPTH_MAX), value);
      }
      ++i;
    } else if (!strcmp(s, "-s")) {
      if (strlen(value) >= sizeof epdfile)
        UI_Print("Warning: EPD file name too long, ignored");
      else
        snprintf(epdfile, sizeof epdfile, "%s", value);
      ++i;
    } else if (!strcmp(s, "-h")) {
      SetTableSize(value, 1024, "-h");
      ++i;
    } else if (!strcmp(s, "-noise")) {
      double seconds;
      if (WordDecimal(value, 0, COMMAND_SECONDS_MAX, &seconds))
        prefs.noise = seconds;
      else
        IgnoreSwitch(s, "seconds", 0, COMMAND_SECONDS_MAX, value);
      ++i;
    }
  }
}

// --- Quick-save ------------------------------------------------------------------

void ReportGameNotSaved(const char* file, const char* why) {
  // Under xboard a comment line, which the GUI does not read as a reply.
  UI_Print("%sGame not saved in %s: %s", xboard ? "# " : "", file, why);
}

// The game at the end of the run; a failed save is said (the old file is kept).
static void SaveQuickSave() {
  std::string error;
  if (CL_WriteQuickSave(CL_QUICKSAVE_NAME, nullptr, error)) return;
  ReportGameNotSaved(CL_QUICKSAVE_NAME, error.c_str());
}

// --- Start-up ------------------------------------------------------------------

// The program folder: the folder of the running executable, so that the
// settings file is found however the program was started; the first argument
// word's folder when the executable's path cannot be read.
static void SetProgramPath(const char* argv0) {
  prog_path[0] = '\0';
  std::string exe = plat::ProgramPath();
  const char* src = !exe.empty() ? exe.c_str() : argv0 ? argv0 : "";
  const char* slash = strrchr(src, '/');
  if (!slash) return;
  size_t len = static_cast<size_t>(slash - src) + 1;
  if (len >= sizeof prog_path) return;
  memcpy(prog_path, src, len);
  prog_path[len] = '\0';
}

int VelmorxMain(int argc, char** argv) {
  // 1. Program folder; no pending error.
  SetProgramPath(argc > 0 ? argv[0] : nullptr);
  xerror[0] = '\0';

  // 2. The parameter block.
  PB = static_cast<ParamBlock*>(calloc(1, sizeof(ParamBlock)));
  if (!PB) {
    puts("Not enough memory!");
    return -1;
  }
  // 3. The game record.
  CL_Init();
  if (!Game) {
    UI_ShowMessage(xerror[0] ? xerror : "Not enough memory");
    return -1;
  }
  CL_Output = LibraryOutput;
  // 4. Ctrl-C, a kill or a closed terminal ends the program as "quit" does,
  // at the next poll, with the game quick-saved (a second one does the
  // same). A GUI that goes away ends it through the end of its input, not
  // through SIGPIPE, and a write beyond the file-size limit fails with an
  // error line instead of ending the program.
  plat::InstallQuitSignals();

  // 5. Defaults.
  if (!SetDefaults()) {
    UI_Print("The program folder name is too long: %s", prog_path);
    return -1;
  }

  // 6. The settings file.
  CopyName(ini_file, sizeof ini_file, prog_path, "velmorx.ini");
  std::string ini_failure;
  const bool ini_missing = !ReadSettingsFile(ini_file, ini_failure);
  if (ini_missing) CopyName(xerror, sizeof xerror, "Can't load file ", "velmorx.ini");

  // 7. The opening book.
  if (!xerror[0]) OpenBook();

  // 8. A pending error ends the start-up.
  if (xerror[0]) {
    // The message names the full path and the reason, which may not fit
    // the error field.
    if (ini_missing)
      UI_Print("%s", ini_failure.c_str());
    else
      UI_ShowMessage(xerror);
    CL_Close();
    return -1;
  }

  // 9. Switches.
  ReadSwitches(argc, argv);

  // 10. Xboard mode.
  if (xboard) {
    prefs.noise = 0.1;
    prefs.notation = NOTATION_XBOARD;
    setvbuf(stdout, nullptr, _IONBF, 0);
  }

  // 11. The log.
  if (prefs.log) {
    std::string error;
    if (!plat::OpenLogFile(kLogName, false, fdlog, error)) {
      prefs.log = 0;
      UI_Print("Warning: cannot create the log file \"%s\" (%s); going on without a log", kLogName,
               error.c_str());
    }
  }

  // 12. Banner.
  UI_ShowMessage("Velmor, version 1.0");
  UI_ShowMessage("Console chess engine: its own commands, or the xboard protocol (switch -x)");
  UI_Print("Transposition table size is %ld Kbytes\n", static_cast<long>(PB->ttable_bytes / 1000));

  // 13. EPD suite.
  if (epdfile[0]) {
    analyze_epd = 1;
    PB->analysis_search = 1;
  }

  // 14. Initialise and start a new game, then run the engine loop.
  engine_hooks.notify = UI_Notify;
  engine_hooks.finish = UI_FinishSearch;
  RestartSearchClock();
  PB->engine_command = ENGCMD_INIT;
  PB->ui_command = UICMD_NEWGAME;
  EngineProc();

  // End.
  UI_LogOnly("exit");
  int code = 0;
  if (enginestatus != ENGSTAT_FAILED) {
    ReportEngineError();
    SaveQuickSave();
  } else {
    // The initialise request could not allocate the transposition table:
    // say so, and do not report success.
    UI_ShowMessage(xerror);
    code = -1;
  }
  CL_Close();
  plat::CloseLogFile(fdlog);
  return code;
}
