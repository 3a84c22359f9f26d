// velmor-shell start-up: program folder, the settings file "velmorx.ini",
// the switches, xboard set-up, the log file "log", the banner, the shell run,
// the printing rule and the start-up handshake sent to the shell.
#include "textclient/textclient.h"
#include "textclient/textclient_int.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/console.h"
#include "platform/files.h"
#include "platform/progdir.h"
#include "platform/signals.h"

namespace textclient {

tCLIENTPREFS prefs;
tCLIENTTC tc;
int xpipe = 0;
int xboard = 0;
char prog_path[PROG_PATH_SIZE];
char ini_file[INI_FILE_SIZE];
char book_file[BOOK_FILE_SIZE];
char epdfile[JOB_FILE_SIZE];
char game[JOB_FILE_SIZE];
double analysis_time = SHELL_ENDLESS_ANALYSIS_SECONDS;
int analysis_nodes = 0;
int analysis_moves = 1;
int autoplay = AUTOPLAY_OFF;
int analyze = 0;
int computer = SIDE_NONE;
int player = 0;
plat::LogFile fdlog;
int init = 0;
int post = 1;
ShellLink shell = {nullptr, nullptr, nullptr, nullptr};

static const char kLogName[] = "log";
static const char kIniName[] = "velmorx.ini";
static const char kBookName[] = "velmor.vbk";
static const char kDiagramMap[] = "--PPNNBBRRQQKKppnnbbrrqqkk$$$$$$$$*";
constexpr int SETTINGS_PIECE_CHARS = 126;  // a settings line is read in pieces of this size
constexpr int PRINT_CHARS = 4096;          // longest printed text; longer ones are cut
constexpr int SEND_CHARS = SHELL_LINE_MAX + 1;
// The largest transposition table the shell can hold, in KB.
constexpr long long MAX_TTABLE_KB = INT32_MAX / 1024;

// --- The printing rule -------------------------------------------------------------

// A line into the log. A line that cannot be written whole is left out, and
// the log takes no more; that is said once, at the console.
static void WriteLog(const char* text) {
  if (!prefs.log) return;
  std::string why;
  if (plat::WriteLog(fdlog, text, true, why) || why.empty()) return;
  Notef("%s", plat::LogLossWarning(why).c_str());
}

void Print(const char* text) {
  std::string line(text);
  line += '\n';
  plat::ConsoleWrite(line.c_str());
  WriteLog(text);
}

// The text of a printf-style call; longer ones are cut to PRINT_CHARS.
static std::string Format(const char* fmt, va_list ap) {
  char buf[PRINT_CHARS];
  vsnprintf(buf, sizeof buf, fmt, ap);
  return buf;
}

void Printf(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  std::string text = Format(fmt, ap);
  va_end(ap);
  Print(text.c_str());
}

void LogOnly(const char* fmt, ...) {
  if (!prefs.log || fdlog.fd < 0) return;
  va_list ap;
  va_start(ap, fmt);
  std::string text = Format(fmt, ap);
  va_end(ap);
  WriteLog(text.c_str());
}

void Note(const char* text) {
  if (!xboard) {
    Print(text);
    return;
  }
  // One comment line per line of the text; empty lines are left out.
  const char* p = text;
  while (*p) {
    const char* end = strchr(p, '\n');
    size_t n = end ? static_cast<size_t>(end - p) : strlen(p);
    if (n > 0) {
      std::string line = "# ";
      line.append(p, n);
      Print(line.c_str());
    }
    p += n;
    if (*p == '\n') ++p;
  }
}

void Notef(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  std::string text = Format(fmt, ap);
  va_end(ap);
  Note(text.c_str());
}

bool ReadFittingInt(const char* what, const char* text, int* value) {
  long long v;
  if (!WordInteger(text, INT_MIN, INT_MAX, &v)) {
    Note(RangeRefusal(what, "value", INT_MIN, INT_MAX, text).c_str());
    return false;
  }
  *value = static_cast<int>(v);
  return true;
}

bool ReadNoise(const char* what, const char* text) {
  long long seconds;
  if (!WordInteger(text, 0, static_cast<long long>(COMMAND_SECONDS_MAX), &seconds)) {
    Note(RangeRefusal(what, "whole seconds", 0, COMMAND_SECONDS_MAX, text).c_str());
    return false;
  }
  prefs.noise = static_cast<int>(seconds);
  return true;
}

// The client's word for a running batch job ends only with the shell's
// "batch_end" (UI_Notify): a command the shell refuses ends no job.
bool SendAccepted(const char* line) { return shell.send ? shell.send(line) : true; }

void Send(const char* line) { SendAccepted(line); }

void Sendf(const char* fmt, ...) {
  char buf[SEND_CHARS];
  va_list ap;
  va_start(ap, fmt);
  int n = vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  // A line that does not fit is not sent cut (it would name another file or
  // position); the shell's own limit is the same.
  if (n < 0 || n >= static_cast<int>(sizeof buf)) {
    Note("Command line too long; not sent");
    return;
  }
  Send(buf);
}

// --- Start values ------------------------------------------------------------------

static void Copy(char* dst, size_t size, const char* src) {
  snprintf(dst, size, "%s", src);
}

// Joins a folder and a file name into a fixed field; false when it does not fit.
static bool JoinName(char* dst, size_t size, const char* folder, const char* file) {
  int n = snprintf(dst, size, "%s%s", folder, file);
  return n >= 0 && static_cast<size_t>(n) < size;
}

void ResetClient() {
  memset(&prefs, 0, sizeof prefs);
  prefs.ttable_size = 1024;
  prefs.book_variety = 2;
  prefs.transposition_table = 1;
  prefs.persistent_ttable = 1;
  prefs.ponder = 1;
  prefs.notation = 1;
  prefs.log_flags = 1;
  prefs.noise = 1;
  Copy(prefs.diagram_map, sizeof prefs.diagram_map, kDiagramMap);
  Copy(prefs.name, sizeof prefs.name, "Velmor");
  prefs.selectivity = 1;
  prefs.capture_search_depth = 13;
  prefs.check_extension = prefs.capture_extension = 1;
  prefs.threat_extension = prefs.checks_in_quiescence = 1;
  prefs.pawn_value = 100;
  prefs.knight_value = 325;
  prefs.bishop_value = 335;
  prefs.rook_value = 530;
  prefs.queen_value = 1020;

  tc = tCLIENTTC{TCK_AVERAGE, 1, 5.0, 0.0, 0};

  xboard = 0;
  JoinName(ini_file, sizeof ini_file, prog_path, kIniName);
  JoinName(book_file, sizeof book_file, prog_path, kBookName);
  epdfile[0] = game[0] = '\0';
  analysis_time = SHELL_ENDLESS_ANALYSIS_SECONDS;
  analysis_nodes = 0;
  analysis_moves = 1;
  autoplay = AUTOPLAY_OFF;
  analyze = 0;
  computer = SIDE_NONE;
  player = 0;
  init = 0;
  post = 1;
  // A quit signal noted already is kept: it came after main set the
  // handlers, and the run must end on it.
  ResetInput();
  ResetOutput();
}

// --- Settings file ---------------------------------------------------------------------

// The kind of time control that a number of moves per period stands for.
static int KindFromMoves(int moves) {
  if (moves == 0) return TCK_GAME;
  if (moves <= 1) return TCK_AVERAGE;
  return TCK_TOURNAMENT;
}

// One settings line, without its line end.
static void ApplySetting(const char* line) {
  if (line[0] == '#' || strlen(line) <= 4) return;
  const char* eq = strchr(line, '=');
  if (!eq) return;
  std::string key(line, static_cast<size_t>(eq - line));
  std::string value(eq + 1);
  size_t blank = value.find(' ');
  if (blank != std::string::npos) value.resize(blank);
  const char* v = value.c_str();
  // An empty value leaves the setting as it is.
  bool has_value = !value.empty();

  // A number is taken whole within the range of its key; any other value
  // leaves its setting as it was, and the note names the key and the range
  // (read from its leading digits, garbage would be 0, and a number cut to
  // an int would reach the shell as one the file does not hold).
  auto set_int = [&](int* field, long long lo, long long hi) {
    long long n;
    if (WordInteger(v, lo, hi, &n))
      *field = static_cast<int>(n);
    else
      Note(SettingRefusal(ini_file, key.c_str(), static_cast<double>(lo), static_cast<double>(hi), v).c_str());
  };
  auto set_seconds = [&](double* field) {
    double d;
    if (WordDecimal(v, 0, COMMAND_SECONDS_MAX, &d))
      *field = d;
    else
      Note(SettingRefusal(ini_file, key.c_str(), 0, COMMAND_SECONDS_MAX, v).c_str());
  };

  // Moves per period: 0 a whole game, 1 or below 0 an average time per move.
  if (key == "moves") {
    if (has_value) set_int(&tc.moves, -LEVEL_MOVES_MAX, LEVEL_MOVES_MAX);
  } else if (key == "seconds") {
    if (has_value) set_seconds(&tc.seconds);
  } else if (key == "increment") {
    if (has_value) set_seconds(&tc.increment);
  } else if (key == "operator_time") {
    // Read and not used: the client charges no operator time.
  } else if (has_value) {
    // Integer settings, by key.
    struct IntKey {
      const char* name;
      int* field;
    };
    const IntKey keys[] = {
        {"book_variety", &prefs.book_variety},
        {"book_style", &prefs.book_style},
        {"ponder", &prefs.ponder},
        {"transposition_table", &prefs.transposition_table},
        {"persistent_ttable", &prefs.persistent_ttable},
        {"learn_table", &prefs.learn_table},
        {"ttable_size", &prefs.ttable_size},
        {"attention", &prefs.attention},
        {"selectivity", &prefs.selectivity},
        {"capture_search_depth", &prefs.capture_search_depth},
        {"check_extension", &prefs.check_extension},
        {"capture_extension", &prefs.capture_extension},
        {"threat_extension", &prefs.threat_extension},
        {"checks_in_quiescence", &prefs.checks_in_quiescence},
        {"pawn_value", &prefs.pawn_value},
        {"knight_value", &prefs.knight_value},
        {"bishop_value", &prefs.bishop_value},
        {"rook_value", &prefs.rook_value},
        {"queen_value", &prefs.queen_value},
        {"draw_score", &prefs.draw_score},
        {"log", &prefs.log},
    };
    for (const IntKey& k : keys)
      if (key == k.name) set_int(k.field, INT_MIN, INT_MAX);
    if (key == "name") Copy(prefs.name, sizeof prefs.name, v);
    // "rating" is accepted and has no effect; unknown keys are ignored.
  }
  tc.kind = KindFromMoves(tc.moves);
}

void UI_ReadINI() {
  // Only a regular file is read: a FIFO, a folder or a device is refused at
  // once, with the reason, instead of holding the start-up (and every quit
  // signal) in the open.
  std::string error;
  FILE* f = plat::OpenReadFile(ini_file, error);
  if (!f) {
    Notef("%s\n", plat::CantLoadText(ini_file, error, errno == ENOENT).c_str());
    return;
  }
  // Pieces of at most 126 characters; only a real line end is dropped, so a
  // last line without one keeps its last character.
  char piece[SETTINGS_PIECE_CHARS + 1];
  while (fgets(piece, sizeof piece, f)) {
    size_t n = strlen(piece);
    if (n > 0 && piece[n - 1] == '\n') piece[--n] = '\0';
    if (n > 0 && piece[n - 1] == '\r') piece[--n] = '\0';
    ApplySetting(piece);
  }
  fclose(f);
}

// --- Handshake -----------------------------------------------------------------------------

void LevelCommand(char* out, size_t size) {
  switch (tc.kind) {
    case TCK_TOURNAMENT:
      snprintf(out, size, "set_level tournament %d %0.2f", tc.moves, tc.seconds);
      break;
    case TCK_GAME:
      snprintf(out, size, "set_level game %0.2f %0.2f", tc.seconds, tc.increment);
      break;
    case TCK_FIXED_TIME:
      snprintf(out, size, "set_level fixed_time %0.2f", tc.seconds);
      break;
    case TCK_FIXED_DEPTH:
      snprintf(out, size, "set_level fixed_depth %d", tc.depth);
      break;
    default:
      snprintf(out, size, "set_level average_time %0.2f", tc.seconds);
      break;
  }
}

// The shell takes the book style as words; the settings file holds it as
// the bits of those words.
static void SendBookStyle() {
  static const char* const kStyles[] = {"classical", "modern", "gambit", "unorthodox"};
  std::string line = "set_options book_style";
  bool any = false;
  for (int bit = 0; bit < 4; ++bit)
    if (prefs.book_style & (1 << bit)) {
      line += ' ';
      line += kStyles[bit];
      any = true;
    }
  if (!any) line += " 0";
  Send(line.c_str());
}

void UI_Init() {
  Send("init Vclient");
  Send("get_version");
  Send("set_options verbose 1");
  Sendf("set_options analysis_time %0.2f", analysis_time);
  Sendf("set_options analysis_nodes %ld", static_cast<long>(analysis_nodes));
  Sendf("set_options ttable_size %d", prefs.ttable_size);
  Sendf("set_options book_variety %d", prefs.book_variety);
  SendBookStyle();
  Sendf("set_options hash %d", prefs.transposition_table);
  Send(prefs.learn_table ? "set_options learn 1" : "set_options learn 0");
  Sendf("set_options persistent_ttable %d", prefs.persistent_ttable);
  Sendf("set_options ponder %d", prefs.ponder);
  Sendf("set_options notation %d", prefs.notation);
  Sendf("set_options diagram_map %s", prefs.diagram_map);
  Sendf("set_options attention %d", prefs.attention);
  Sendf("set_options selectivity %d", prefs.selectivity);
  Sendf("set_options capture_search_depth %d", prefs.capture_search_depth);
  Sendf("set_options check_extension %d", prefs.check_extension);
  Sendf("set_options capture_extension %d", prefs.capture_extension);
  Sendf("set_options threat_extension %d", prefs.threat_extension);
  Sendf("set_options checks_in_quiescence %d", prefs.checks_in_quiescence);
  Sendf("set_options pawn_value %d", prefs.pawn_value);
  Sendf("set_options knight_value %d", prefs.knight_value);
  Sendf("set_options bishop_value %d", prefs.bishop_value);
  Sendf("set_options rook_value %d", prefs.rook_value);
  Sendf("set_options queen_value %d", prefs.queen_value);
  Sendf("set_options draw_score %d", prefs.draw_score);
  char level[128];
  LevelCommand(level, sizeof level);
  Send(level);
  Sendf("load_book %s", QuoteName(book_file).c_str());
  Send("get_book_moves");
  // An autoplay run logs no analysis, whatever "-log" says.
  if ((prefs.log_flags & 2) && autoplay == AUTOPLAY_OFF) Send("log_analysis 1");
  init = 1;
  // A GUI waits only a short time for the feature line.
  TakeEarlyInput();
}

// --- Start-up --------------------------------------------------------------------------------

std::string QuoteName(const char* name) {
  if (!strpbrk(name, " \t")) return name;
  return std::string("\"") + name + "\"";
}

const char* BadFileName(const char* name) {
  return strchr(name, '"') ? "a file name cannot hold a double quote" : nullptr;
}

// The program folder: the folder of the running executable (never the
// first argument word, which names no folder when the program was found on
// the search path). False when it does not fit the shell's limit.
static bool SetProgramPath(const char* given) {
  std::string folder = given ? given : plat::ProgramFolder();
  if (folder.empty()) folder = "./";
  if (folder.size() > static_cast<size_t>(SHELL_PATH_MAX)) {
    Printf("The program folder name is too long (at most %d characters): %s", SHELL_PATH_MAX,
           folder.c_str());
    return false;
  }
  Copy(prog_path, sizeof prog_path, folder.c_str());
  return true;
}

// A file name switch: false (and a message) when the name does not fit.
static bool TakeFileName(const char* sw, const char* value, char* dst, size_t size) {
  if (const char* why = BadFileName(value)) {
    Notef("The file name of %s is refused (%s): %s", sw, why, value);
    return false;
  }
  if (strlen(value) >= size) {
    Notef("The file name of %s is too long (at most %zu characters): %s", sw, size - 1, value);
    return false;
  }
  Copy(dst, size, value);
  return true;
}

// Reads the switches from the second argument word on; false when one is
// refused (the reason has been printed).
static bool ReadSwitches(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const char* s = argv[i];
    bool has_value = i + 1 < argc;
    const char* value = has_value ? argv[i + 1] : "";
    if (!strcmp(s, "-a")) {
      book_file[0] = '\0';
      autoplay = AUTOPLAY_ASKED;
      prefs.log_flags = 0;
    } else if (!strcmp(s, "-learn")) {
      prefs.learn_table = 1;
    } else if (!strcmp(s, "-x")) {
      xboard = 1;
    } else if (!strcmp(s, "-ponder=off")) {
      prefs.ponder = 0;
    } else if (!has_value) {
      // A switch that needs a value has none as the last word: skipped.
    } else if (!strcmp(s, "-s")) {
      if (!TakeFileName(s, value, epdfile, sizeof epdfile)) return false;
      ++i;
    } else if (!strcmp(s, "-i")) {
      if (!TakeFileName(s, value, ini_file, sizeof ini_file)) return false;
      UI_ReadINI();
      ++i;
    } else if (!strcmp(s, "-t")) {
      double seconds;
      if (!WordDecimal(value, MOVE_SECONDS_MIN, COMMAND_SECONDS_MAX, &seconds)) {
        Note(RangeRefusal(s, "seconds", MOVE_SECONDS_MIN, COMMAND_SECONDS_MAX, value).c_str());
        return false;
      }
      tc.kind = TCK_AVERAGE;
      tc.moves = 1;
      tc.seconds = analysis_time = seconds;
      ++i;
    } else if (!strcmp(s, "-n")) {
      // The shell's range, checked here alone: a limit the shell would
      // refuse ends the start-up as every refused switch does.
      long long nodes;
      if (!WordInteger(value, 0, SHELL_ANALYSIS_NODES_MAX, &nodes)) {
        Note(RangeRefusal(s, "nodes", 0, static_cast<double>(SHELL_ANALYSIS_NODES_MAX), value).c_str());
        return false;
      }
      analysis_nodes = static_cast<int>(nodes);
      ++i;
    } else if (!strcmp(s, "-h")) {
      long long kb;
      if (!WordInteger(value, 1, MAX_TTABLE_KB, &kb)) {
        Notef("The transposition table size of -h must be 1 to %lld KB: %s", MAX_TTABLE_KB, value);
        return false;
      }
      prefs.ttable_size = static_cast<int>(kb);
      ++i;
    } else if (!strcmp(s, "-log")) {
      if (!ReadFittingInt(s, value, &prefs.log_flags)) return false;
      ++i;
    } else if (!strcmp(s, "-noise")) {
      if (!ReadNoise(s, value)) return false;
      ++i;
    } else if (!strcmp(s, "-ag")) {
      if (!TakeFileName(s, value, game, sizeof game)) return false;
      ++i;
      // The count of best moves lies within the shell's range: the shell
      // would refuse it only after the game was loaded for the analysis.
      if (i + 1 < argc && argv[i + 1][0] != '-') {
        long long moves;
        if (!WordInteger(argv[++i], 0, SHELL_ANALYSIS_MOVES_MAX, &moves)) {
          Note(RangeRefusal(s, "moves", 0, SHELL_ANALYSIS_MOVES_MAX, argv[i]).c_str());
          return false;
        }
        analysis_moves = static_cast<int>(moves);
      }
    }
  }
  return true;
}

// The xboard set-up: coordinate move announcements, every thinking line,
// the engine plays Black, and a move every two seconds until the GUI sets a
// level.
void XboardSetUp() {
  xboard = 1;
  prefs.notation = 2;
  prefs.noise = 0;
  computer = SIDE_BLACK;
  tc.moves = 1;
  tc.seconds = 2.0;
}

// Start-up steps 2 to 10.
static int TextClientRun(int argc, char** argv, const char* folder) {
  // 2, 3. Program folder and start values.
  prog_path[0] = '\0';
  bool path_ok = SetProgramPath(folder);
  ResetClient();
  if (!path_ok) return 1;

  // 4, 5. Settings file and switches. What is printed before the switch
  // "-x" is read already goes out in the form a GUI takes.
  for (int i = 1; i < argc; ++i)
    if (!strcmp(argv[i], "-x")) xboard = 1;
  UI_ReadINI();
  if (!ReadSwitches(argc, argv)) return 1;

  // 6. Xboard mode.
  if (xboard) XboardSetUp();

  // 7. The log: appended to under a GUI, rewritten at the console. A log
  // that cannot be created costs the log, not the program.
  plat::CloseLogFile(fdlog);
  if (prefs.log) {
    std::string error;
    if (!plat::OpenLogFile(kLogName, xboard != 0, fdlog, error)) {
      prefs.log = 0;
      Notef("Warning: cannot create the log file \"%s\" (%s); going on without a log", kLogName, error.c_str());
    }
  }

  // 8. Banner.
  if (autoplay == AUTOPLAY_OFF) {
    Note("Velmor, version 1.0");
    Note("Text client of the Velmor shell: console commands, or the xboard protocol (switch -x)");
    Notef("Transposition table size is %d Kbytes\n", prefs.ttable_size);
  }

  // 9. The shell run.
  // The idle turns wait on the input: a GUI's move is taken at once.
  ShellClient client{UI_Init, UI_Yield, UI_Notify, nullptr, true, plat::ConsoleWaitForLine};
  if (shell.set_client) shell.set_client(client);
  bool ran = shell.run ? shell.run(prog_path) : false;
  const char* why = !ran && shell.failure ? shell.failure() : nullptr;
  if (why && why[0]) Note(why);

  // 10. End.
  plat::CloseLogFile(fdlog);
  return ran ? 0 : 1;
}

int TextClientMain(int argc, char** argv, const ShellLink& link, const char* folder) {
  shell = link;
  // 1. Standard input: a terminal, or a pipe from a GUI.
  xpipe = isatty(0) ? 0 : 1;
  // A quit signal (Ctrl-C, a closed terminal, a kill) ends the program as
  // "quit" does, at the next poll, so that the game is quick-saved; a second
  // one does the same. A GUI that goes away ends the program through the
  // end of its input, not through a signal at the next write, and a write
  // beyond the file-size limit fails with an error instead of ending the
  // program. The handlers are the program's only while it runs.
  plat::InstallQuitSignals();
  int status = TextClientRun(argc, argv, folder);
  plat::RestoreSignals();
  return status;
}

}  // namespace textclient
