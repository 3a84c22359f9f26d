/*
 * Keeps the adapter's settings in g_opt and turns option names and values into actions.
 * ReadConfigFile feeds its [OPTIONS] lines through HandleSetOption as "setoption" lines, so the
 * file and the GUI share one path. ApplyOptionValue looks an upper-cased name up in the integer,
 * boolean and action tables, and tries extra options last. Extra options, defined from [EXTRAS]
 * lines, turn a value into an engine command through a template with at most one % conversion.
 * SendOrQueue sends each command to a running engine or keeps it in g_engine_queue.
 * AnnounceOptions reports the options to the GUI, filtered by the Visible lists.
 */
#include "adapter/config.h"

#include <cctype>

#include "adapter/calculator.h"
#include "adapter/engineproc.h"
#include "adapter/log.h"
#include "adapter/text.h"
#include "adapter/uci.h"
#include "adapter/xboard.h"
#include "platform/help.h"
#include "platform/progdir.h"

namespace tolvex {

const char *const kHelpPage = "Tolvex.html";
const char *const kConfigFileName = "Tolvex.eng";

Options g_opt;
std::list<ExtraOption> g_extra_options;
std::list<std::string> g_engine_queue;
std::vector<std::string> g_visible_names;
// While false, every option is visible. Once any Visible line has been read it is true, so a
// Visible line naming nothing hides every option that checks visibility.
bool g_visible_filter = false;

// Longest command built from a template.
static constexpr size_t kMaxCommand = 1024;

void ResetOptions() {
  g_opt = Options();
  g_extra_options.clear();
  g_engine_queue.clear();
  g_visible_names.clear();
  g_visible_filter = false;
}


// "hash" with "%i" becomes "hash %i", while "memory %i MB" stays as it is. An empty template stays
// empty, so SendOrQueue later drops it.
std::string WithConversion(const std::string &tmpl, const char *conversion) {
  if (tmpl.empty() || tmpl.find(conversion) != std::string::npos) return tmpl;
  return tmpl + " " + conversion;
}

// "%%" yields a single '%'. A '%' followed by any other character than conversion, a second
// conversion, or any conversion when conversion is 0 (a button) refuses the template; a '%' at the
// very end is refused too. For example, "cores %i" with 'i' and "4" gives "cores 4". Results
// longer than kMaxCommand are cut.
bool FormatCommand(const std::string &tmpl, char conversion, const std::string &value, std::string *out) {
  std::string result;
  int used = 0;
  for (size_t i = 0; i < tmpl.size(); i++) {
    if (tmpl[i] != '%') {
      result += tmpl[i];
      continue;
    }
    char next = i + 1 < tmpl.size() ? tmpl[i + 1] : 0;
    if (next == '%') {
      result += '%';
      i++;
      continue;
    }
    if (conversion == 0 || next != conversion || used > 0) return false;
    result += value;
    used++;
    i++;
  }
  if (result.size() > kMaxCommand) result.resize(kMaxCommand);
  *out = result;
  return true;
}

bool FormatOrLog(const std::string &tmpl, char conversion, const std::string &value, std::string *out) {
  if (FormatCommand(tmpl, conversion, value, out)) return true;
  // A button (conversion 0) is logged with "%%", since none of its percent signs may stand alone.
  LogLine("Refused command template (only one %" + std::string(1, conversion ? conversion : '%') +
              " is allowed): " + tmpl,
          "--");
  return false;
}

bool FormatHashCommand(std::string *out) {
  std::string error;
  int n = HashFromFormula(g_opt.hash_formula, g_opt.hash, &error);
  // A formula problem is only logged. The command is still built, with 0 when no table row
  // matches.
  if (!error.empty()) LogLine("HashFormula: " + error, "S-");
  return FormatOrLog(g_opt.hash_command, 'i', std::to_string(n), out);
}

// Names from several Visible lines add up in one list.
void ParseVisibleList(const std::string &text) {
  g_visible_filter = true;
  for (const std::string &part : SplitTokens(text, ",")) {
    std::string name = Trim(part);
    if (!name.empty()) g_visible_names.push_back(name);
  }
}

bool IsOptionVisible(const std::string &name) {
  if (!g_visible_filter) return true;
  // Names must match exactly, including case.
  for (const std::string &n : g_visible_names)
    if (n == name) return true;
  return false;
}

// Sends a command to a running engine, or keeps it for the engine's start.
static void SendOrQueue(const std::string &command) {
  if (command.empty()) return;
  if (EngineRuns())
    SendToEngine(command);
  else
    g_engine_queue.push_back(command);
}

// Without a running engine nothing is sent; only the value kept in g_opt has changed.
static void ApplyCpuPower(double percent) {
  if (EngineRuns()) SetEngineCpuPower(percent);
}

// Sets an integer setting; true when that changed it.
static bool SetIfChanged(int &setting, int value) {
  if (value == setting) return false;
  setting = value;
  return true;
}

// The name and the value of a "setoption" line: the words up to "value"
// and the words after it, each joined with one blank.
struct SetOptionLine {
  std::string name, value;
  bool has_value = false;
};

// Tokens are read from the third on, after "setoption name". The first "value" splits name from
// value, and a later "value" becomes part of the value. For example, "setoption name Hash Size
// value 64" gives name "Hash Size" and value "64".
static SetOptionLine SplitSetOption(const std::string &line) {
  SetOptionLine s;
  for (int i = 3;; i++) {
    std::string tok = GetToken(line, i);
    if (tok.empty()) break;
    if (!s.has_value && tok == "value") {
      s.has_value = true;
      continue;
    }
    std::string &target = s.has_value ? s.value : s.name;
    if (!target.empty()) target += ' ';
    target += tok;
  }
  s.name = Trim(s.name);
  s.value = Trim(s.value);
  return s;
}

// A "setoption" without a value: the help page, or an extra button.
static void PressButton(const std::string &name) {
  // "Help" in any case opens the help page, and a failure message is logged. Every other name is
  // looked up as an extra option with an empty value.
  if (ToUpper(name) == "HELP") {
    std::string message;
    if (!plat::OpenDocument(kHelpPage, &message)) LogLine(message, "--");
  } else {
    ApplyExtraOption(name, "");
  }
}

// The first character of a value in upper case; 0 for an empty value.
static char FirstUpper(const std::string &value) {
  return value.empty() ? 0 : static_cast<char>(toupper(static_cast<unsigned char>(value[0])));
}

// Options stored as read: integers, then booleans.
static const struct {
  const char *key;
  int Options::*field;
} kIntOptions[] = {
    {"INITTIME", &Options::init_time},   {"STARTTIME", &Options::start_time}, {"DELAY", &Options::delay},
    {"MATESCORE", &Options::mate_score}, {"LEVELTYPE", &Options::level_type}, {"PROTOCOL", &Options::protocol},
};
static const struct {
  const char *key;
  bool Options::*field;
} kBoolOptions[] = {
    {"ANALYZE", &Options::analyze},
    {"USEUNDO", &Options::use_undo},
    {"RUNIDLE", &Options::run_idle},
    {"TERMINATEHARD", &Options::terminate_hard},
    {"ALWAYSMOVEONSTOP", &Options::always_move_on_stop},
    {"HASHONCOMMANDLINE", &Options::hash_on_commandline},
    {"WHITESCORE", &Options::white_score},
    {"SIMULATEHINT", &Options::simulate_hint},
};

// Options whose setting does more than store the value.
static void SetProgram(const std::string &v) { g_opt.program = v; }
static void SetInitString(const std::string &v) { g_opt.init_string = DecodeEscapes(v); }
// Makes sure the template has %i, so that FormatHashCommand has a place for the number.
static void SetHashCommand(const std::string &v) { g_opt.hash_command = WithConversion(DecodeEscapes(v), "%i"); }
// SendHash and SendPost do nothing while no engine runs.
static void SetHash(const std::string &v) {
  // SetIfChanged keeps an unchanged value from being sent to the engine again.
  if (SetIfChanged(g_opt.hash, ReadInt(v))) SendHash();
}
static void SetNoise(const std::string &v) {
  if (SetIfChanged(g_opt.noise, ReadInt(v))) SendPost();
}
static void SetSlowDown(const std::string &v) {
  if (SetIfChanged(g_opt.slow_down, ReadInt(v))) ApplySlowDown();
}
// Upper-cased, so that a formula written as "hash" finds the HASH variable that HashFromFormula
// assigns; calculator names are case-sensitive.
static void SetHashFormula(const std::string &v) { g_opt.hash_formula = ToUpper(v); }
static void SetEdit(const std::string &v) {
  // "2", "C..." or "edit-castling" gives 2. "1" or "E..." (such as "edit") gives 1. Anything else
  // gives 0, which is announced as setboard.
  char first = FirstUpper(v);
  // "edit-castling" starts like "edit": it is told apart by its whole word.
  if (first == '2' || first == 'C' || ToUpper(v).rfind("EDIT-C", 0) == 0)
    g_opt.edit = 2;
  else if (first == '1' || first == 'E')
    g_opt.edit = 1;
  else
    g_opt.edit = 0;
}
static void SetPriority(const std::string &v) {
  char first = FirstUpper(v);
  // The first letters follow the Priority combo: BelowNormal gives -1, Low gives -15, and Normal
  // or anything else gives 0.
  g_opt.priority = (first == '1' || first == 'B') ? -1 : (first == '2' || first == 'L') ? -15 : 0;
}
static void SetComputer(const std::string &v) {
  g_opt.computer = ParseBool(v);
  // "computer" is sent only when the option is turned on; turning it off sends nothing.
  if (g_opt.computer && EngineRuns()) SendToEngine("computer");
}
static void SetShowThinkingMove(const std::string &v) {
  // The ticker is stopped and the poll state reset before the change, and the ticker restarts with
  // a 1000 period only when the option is on.
  g_ticker.Stop();
  g_opt.show_thinking_move = ParseBool(v);
  g_poll_state = 0;
  if (g_opt.show_thinking_move) g_ticker.Start(1000, 0);
}
static void SetPonder(const std::string &v) {
  g_opt.ponder = ParseBool(v);
  SendHardness();
}
static void SetLevelExtend(const std::string &v) {
  char first = FirstUpper(v);
  // Progressive, Strict and Failsafe map to 0, 1 and 2, and any other value to 3 (None).
  g_opt.level_extend = (first == '0' || first == 'P')   ? 0
                       : (first == '1' || first == 'S') ? 1
                       : (first == '2' || first == 'F') ? 2
                                                        : 3;
}
static void SetOwnBook(const std::string &v) {
  g_opt.own_book = ParseBool(v);
  if (!EngineRuns()) return;
  // The book commands are sent only when they were configured (BookOn/BookOff).
  if (g_opt.own_book && !g_opt.book_on.empty()) SendToEngine(g_opt.book_on);
  if (!g_opt.own_book && !g_opt.book_off.empty()) SendToEngine(g_opt.book_off);
}
static void SetOpponent(const std::string &v) { g_opt.uci_opponent = v; }
static void SetLimitStrength(const std::string &v) {
  Options &o = g_opt;
  o.uci_limit_strength = ParseBool(v);
  // With an Elo set, cpu_power becomes Elo / 10 (Elo 500 gives 50.0), and turning the limit off
  // restores 100.0. The engine gets 100 whenever the limit is off.
  if (o.uci_elo != 0) o.cpu_power = o.uci_limit_strength ? o.uci_elo / 10.0 : 100.0;
  ApplyCpuPower(o.uci_limit_strength ? o.cpu_power : 100.0);
}
static void SetElo(const std::string &v) {
  Options &o = g_opt;
  o.uci_elo = ReadInt(v);
  // Elo changes cpu_power only while strength is limited.
  if (o.uci_limit_strength) o.cpu_power = o.uci_elo / 10.0;
  ApplyCpuPower(o.uci_limit_strength ? o.cpu_power : 100.0);
}
static void SetCpuPowerPercent(const std::string &v) {
  // A value containing '.' is read as a real ("75.5" gives 75.5), and any other value as an
  // integer.
  g_opt.cpu_power = v.find('.') != std::string::npos ? ReadReal(v) : ReadInt(v);
  ApplyCpuPower(g_opt.cpu_power);
}
static void SetLogfile(const std::string &v) { LogSetFile(ParseBool(v)); }

static const struct {
  const char *key;
  void (*apply)(const std::string &value);
} kActionOptions[] = {
    {"PROGRAM", SetProgram},
    {"INITSTRING", SetInitString},
    {"HASHCOMMAND", SetHashCommand},
    {"HASH", SetHash},
    {"NOISE", SetNoise},
    {"SLOWDOWN", SetSlowDown},
    {"HASHFORMULA", SetHashFormula},
    {"EDIT", SetEdit},
    {"PRIORITY", SetPriority},
    {"COMPUTER", SetComputer},
    {"SHOWTHINKINGMOVE", SetShowThinkingMove},
    {"PONDER", SetPonder},
    {"LEVELEXTEND", SetLevelExtend},
    {"OWNBOOK", SetOwnBook},
    {"UCI_OPPONENT", SetOpponent},
    {"UCI_LIMITSTRENGTH", SetLimitStrength},
    {"UCI_ELO", SetElo},
    {"CPUPOWER", SetCpuPowerPercent},
    {"LOGFILE", SetLogfile},
};

// Sets the option of that name (any case) to a value; a name that is no
// option of the table is tried as an extra option.
static void ApplyOptionValue(const std::string &name, const std::string &value) {
  // The key is upper-cased for the tables, but an extra option is looked up by the name as given,
  // with its case.
  std::string key = ToUpper(name);
  for (const auto &o : kIntOptions) {
    if (key == o.key) {
      g_opt.*o.field = ReadInt(value);
      return;
    }
  }
  for (const auto &o : kBoolOptions) {
    if (key == o.key) {
      g_opt.*o.field = ParseBool(value);
      return;
    }
  }
  for (const auto &o : kActionOptions) {
    if (key == o.key) {
      o.apply(value);
      return;
    }
  }
  ApplyExtraOption(name, value);
}

void HandleSetOption(const std::string &line) {
  // A line without a name is ignored.
  if (GetToken(line, 3).empty()) return;
  SetOptionLine s = SplitSetOption(line);
  if (!s.has_value) {
    PressButton(s.name);
    return;
  }
  // An empty value changes nothing; "<empty>" empties a setting.
  if (s.value.empty()) return;
  // "<empty>" passes an empty value on to the setting.
  if (s.value == "<empty>") s.value.clear();
  ApplyOptionValue(s.name, s.value);
}

// A definition has the form "command|type|...". Spin and check need default, low and high fields;
// for check, low and high are the values sent for off and on. Combo choices start at the fourth
// field and are kept '|'-joined in low. For example, "threads %i|spin|1|1|8" makes a spin with
// default 1, minimum 1 and maximum 8. Unknown types are dropped.
void DefineExtraOption(const std::string &name, const std::string &definition) {
  if (name.empty()) return;
  // Fields past the 64th are not read.
  std::vector<std::string> field = SplitTokens(definition, "|");
  if (field.size() > 64) field.resize(64);
  int count = static_cast<int>(field.size());
  if (count < 2) return;
  ExtraOption x;
  x.name = name;
  std::string command = DecodeEscapes(field[0]);
  const std::string &type = field[1];
  if (type == "spin" || type == "check") {
    if (count < 5) return;
    const bool spin = type == "spin";
    x.type = spin ? EXTRA_SPIN : EXTRA_CHECK;
    x.def = field[2];
    x.low = field[3];
    x.high = field[4];
    x.command = WithConversion(command, spin ? "%i" : "%s");
  } else if (type == "button") {
    x.type = EXTRA_BUTTON;
    x.command = command;
  } else if (type == "combo") {
    x.type = EXTRA_COMBO;
    x.def = count > 2 ? field[2] : std::string();
    for (int i = 3; i < count; i++) {
      if (!x.low.empty()) x.low += '|';
      x.low += field[i];
    }
    x.command = WithConversion(command, "%s");
  } else if (type == "string") {
    x.type = EXTRA_STRING;
    x.def = count > 2 ? field[2] : std::string("<empty>");
    x.command = WithConversion(command, "%s");
  } else {
    return;
  }
  g_extra_options.push_back(x);
}

// Whether a pre-setup file name is safe to open: one plain file name in the current folder.
static bool IsPlainFileName(const std::string &name) {
  return !name.empty() && name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
         name.find("..") == std::string::npos;
}

void ApplyExtraOption(const std::string &name, const std::string &value) {
  const ExtraOption *x = nullptr;
  // The first option with exactly that name is used.
  for (const ExtraOption &e : g_extra_options) {
    if (e.name == name) {
      x = &e;
      break;
    }
  }
  if (!x) return;
  std::string command;
  switch (x->type) {
    case EXTRA_SPIN:
      if (value.empty() || !FormatOrLog(x->command, 'i', std::to_string(ReadInt(value)), &command)) return;
      break;
    case EXTRA_BUTTON:
      if (!FormatOrLog(x->command, 0, "", &command)) return;
      break;
    case EXTRA_CHECK: {
      if (value.empty()) return;
      // Only a value starting with t, T or 1 counts as on. "ponder %s|check|false|off|on" set to
      // "true" sends "ponder on".
      bool on = value[0] == 't' || value[0] == 'T' || value[0] == '1';
      if (!FormatOrLog(x->command, 's', on ? x->high : x->low, &command)) return;
      break;
    }
    case EXTRA_COMBO: {
      if (value.empty()) return;
      std::vector<std::string> choices = SplitTokens(x->low, "|");
      std::string v = value;
      bool is_choice = false;
      for (const std::string &c : choices) is_choice = is_choice || c == v;
      // A number that is not itself a choice is taken as a zero-based index: with choices "a|b|c",
      // "1" selects "b", and an index out of range does nothing.
      if (!is_choice && v[0] >= '0' && v[0] <= '9') {
        int index = ReadInt(v);
        if (index < 0 || index >= static_cast<int>(choices.size())) return;
        v = choices[static_cast<size_t>(index)];
        is_choice = true;
      }
      // This exact template reads a pre-setup file instead of sending a command.
      if (x->command == "<readfile> %s") {
        // A pre-setup file is opened only by the name of one of the offered choices.
        if (!is_choice || !IsPlainFileName(v)) {
          LogLine("Refused pre setup file name: " + v, "--");
          return;
        }
        ReadPreSetupFile(v);
        return;
      }
      if (!FormatOrLog(x->command, 's', v, &command)) return;
      break;
    }
    case EXTRA_STRING:
      // "<empty>" sends an empty value.
      if (!FormatOrLog(x->command, 's', value == "<empty>" ? std::string() : value, &command)) return;
      break;
    default:
      return;
  }
  SendOrQueue(command);
}

// Every line of a text file. False when it cannot be opened as a regular
// file or a read fails: such a file counts as missing, not as empty.
static bool ReadTextLines(const std::string &name, std::vector<std::string> *lines) {
  lines->clear();
  TextFile f;
  if (!f.Open(name, TextFile::kRead, false, TextFile::kOpenExisting, false)) return false;
  std::string line;
  while (f.ReadLine(line)) lines->push_back(line);
  return !f.ReadFailed();
}

void ReadPreSetupFile(const std::string &name) {
  // ".txt" is added to the name. Lines starting with ';' are comments, and each other line goes to
  // the engine or its queue.
  std::string file_name = name + ".txt";
  std::vector<std::string> lines;
  if (!ReadTextLines(file_name, &lines)) {
    LogLine("Failed to read pre setup from " + file_name, "--");
    return;
  }
  LogLine("Read pre setup from " + file_name, "--");
  for (const std::string &raw : lines) {
    std::string line = Trim(raw);
    if (line.empty() || line[0] == ';') continue;
    SendOrQueue(line);
  }
}

bool ReadConfigFile(const std::string &file_name, const std::string &invoked_as) {
  std::string name = file_name;
  // The name the program was started by, so that a link named after an
  // engine finds that engine's configuration as a renamed copy would.
  if (name.empty()) name = BaseName(invoked_as.empty() ? plat::ProgramPath() : invoked_as) + ".eng";
  std::vector<std::string> lines;
  // kConfigFileName is tried when the named file cannot be read; if neither can be read, nothing
  // is set.
  if (!ReadTextLines(name, &lines) && !ReadTextLines(kConfigFileName, &lines)) return false;
  enum { NONE, ENGINE, OPTIONS, EXTRAS } section = NONE;
  for (const std::string &raw : lines) {
    std::string line = Trim(raw);
    if (line.empty() || line[0] == ';') continue;
    std::string up = ToUpper(line);
    if (up == "[ENGINE]") {
      section = ENGINE;
      continue;
    }
    if (up == "[OPTIONS]") {
      section = OPTIONS;
      continue;
    }
    if (up == "[EXTRAS]") {
      section = EXTRAS;
      continue;
    }
    size_t eq = line.find('=');
    // Lines before the first section, and lines without '=', are ignored. An unknown "[...]"
    // header has no '=', so it leaves the current section unchanged.
    if (section == NONE || eq == std::string::npos) continue;
    // The split is at the first '=', so a value may itself contain '='.
    std::string key = Trim(line.substr(0, eq));
    std::string value = Trim(line.substr(eq + 1));
    std::string ukey = ToUpper(key);
    switch (section) {
      case ENGINE:
        if (ukey == "NAME")
          g_opt.name = value;
        else if (ukey == "AUTHOR")
          g_opt.author = value;
        else if (ukey == "VISIBLE")
          ParseVisibleList(value);
        break;
      case OPTIONS:
        if (ukey == "VISIBLE")
          ParseVisibleList(value);
        else if (ukey == "BOOKON")
          g_opt.book_on = DecodeEscapes(value);
        else if (ukey == "BOOKOFF")
          g_opt.book_off = DecodeEscapes(value);
        else if (ukey == "SEARCH")
          g_opt.search = WithConversion(DecodeEscapes(value), "%s");
        else if (ukey == "DISCARD")
          g_opt.discard = WithConversion(DecodeEscapes(value), "%s");
        else
          HandleSetOption("setoption name " + key + " value " + value);
        break;
      case EXTRAS:
        DefineExtraOption(key, value);
        break;
      default:
        break;
    }
  }
  return true;
}

static void AnnounceCheck(const char *name, bool value) {
  // Each helper announces its option only when the visible list allows that name.
  if (IsOptionVisible(name))
    SendToGui(std::string("option name ") + name + " type check default " + (value ? "true" : "false"));
}

static void AnnounceLine(const char *name, const std::string &line) {
  if (IsOptionVisible(name)) SendToGui(line);
}

static void AnnounceSpin(const char *name, int value, int lo, int hi) {
  AnnounceLine(name, std::string("option name ") + name + " type spin default " + std::to_string(value) + " min " +
                         std::to_string(lo) + " max " + std::to_string(hi));
}

static void AnnounceString(const char *name, const std::string &value) {
  AnnounceLine(name, std::string("option name ") + name + " type string default " + value);
}

// Options are announced in the order they were defined. They are filtered only as a group, under
// the name "Extras". For a check, the default is the def field as written.
void AnnounceExtraOptions() {
  for (const ExtraOption &x : g_extra_options) {
    std::string line = "option name " + x.name;
    switch (x.type) {
      case EXTRA_SPIN: line += " type spin default " + x.def + " min " + x.low + " max " + x.high; break;
      case EXTRA_BUTTON: line += " type button"; break;
      case EXTRA_CHECK: line += " type check default " + x.def; break;
      case EXTRA_COMBO:
        line += " type combo default " + x.def;
        for (const std::string &c : SplitTokens(x.low, "|")) line += " var " + c;
        break;
      case EXTRA_STRING: line += " type string default " + x.def; break;
      default: continue;
    }
    SendToGui(line);
  }
}

void AnnounceOptions() {
  const Options &o = g_opt;
  if (IsOptionVisible("Extras")) AnnounceExtraOptions();
  AnnounceString("Program", o.program);
  AnnounceString("InitString", o.init_string);
  AnnounceSpin("Hash", o.hash, 0, 1024);
  AnnounceString("HashCommand", o.hash_command);
  AnnounceString("HashFormula", o.hash_formula);
  AnnounceCheck("HashOnCommandline", o.hash_on_commandline);
  AnnounceSpin("InitTime", o.init_time, 0, 30);
  AnnounceSpin("StartTime", o.start_time, 0, 30);
  AnnounceSpin("Delay", o.delay, 0, 1000);
  AnnounceSpin("MateScore", o.mate_score, 0, 100000);
  AnnounceSpin("LevelType", o.level_type, 1, 2);
  AnnounceSpin("SlowDown", o.slow_down, 1, 100);
  static const char *const kEdit[3] = {"setboard", "edit", "edit-castling"};
  // An Edit value outside 0..2 is shown as setboard, and likewise a LevelExtend outside 0..3 is
  // shown as None below.
  AnnounceLine("Edit", std::string("option name Edit type combo default ") + kEdit[o.edit >= 0 && o.edit <= 2 ? o.edit : 0] +
                           " var setboard var edit var edit-castling");
  AnnounceCheck("Ponder", o.ponder);
  AnnounceCheck("AlwaysMoveOnStop", o.always_move_on_stop);
  AnnounceCheck("OwnBook", o.own_book);
  AnnounceCheck("ShowThinkingMove", o.show_thinking_move);
  AnnounceCheck("Analyze", o.analyze);
  AnnounceCheck("UseUndo", o.use_undo);
  AnnounceCheck("WhiteScore", o.white_score);
  // The Logfile default shows whether the log file is open now.
  AnnounceCheck("Logfile", LogFileIsOpen());
  const char *prio = o.priority == -1 ? "BelowNormal" : o.priority == -15 ? "Low" : "Normal";
  AnnounceLine("Priority",
               std::string("option name Priority type combo default ") + prio + " var Normal var BelowNormal var Low");
  AnnounceCheck("RunIdle", o.run_idle);
  AnnounceCheck("Computer", o.computer);
  AnnounceCheck("SimulateHint", o.simulate_hint);
  static const char *const kExtend[4] = {"Progressive", "Strict", "Failsafe", "None"};
  AnnounceLine("LevelExtend", std::string("option name LevelExtend type combo default ") +
                                  kExtend[o.level_extend >= 0 && o.level_extend <= 3 ? o.level_extend : 3] +
                                  " var Progressive var Strict var Failsafe var None");
  AnnounceSpin("Protocol", o.protocol, 1, 2);
  AnnounceSpin("Noise", o.noise, -1, 99);
  AnnounceLine("Help", "option name Help type button");
  AnnounceString("UCI_Opponent", o.uci_opponent);
  // Both lines are sent together when either name is visible, and their defaults are fixed rather
  // than taken from g_opt. CpuPower below is likewise announced with a fixed default.
  if (IsOptionVisible("UCI_LimitStrength") || IsOptionVisible("UCI_Elo")) {
    SendToGui("option name UCI_LimitStrength type check default false");
    SendToGui("option name UCI_Elo type spin default 1000 min 1 max 1000");
  }
  AnnounceLine("CpuPower", "option name CpuPower type string default 100.0");
}

}  // namespace tolvex
