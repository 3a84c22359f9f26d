// The option table: defaults, the configuration file "Tolvex.eng", the
// "setoption" handler shared by both, extra options defined by the
// configuration, and the option lines announced on "uci".
#pragma once
#include <list>
#include <string>
#include <vector>

namespace tolvex {

// Every setting of the adapter. Written by the GUI-input thread (and the
// configuration at start-up), under the state lock.
struct Options {
  std::string program = "<empty>";
  std::string init_string = "<empty>";
  int hash = 2;
  std::string hash_command = "<empty>";
  std::string hash_formula;
  bool hash_on_commandline = false;
  int init_time = 2;    // seconds
  int start_time = 1;   // seconds
  int delay = 0;        // milliseconds
  int mate_score = 0;
  int level_type = 1;   // 1 standard time commands, 2 "setlevel"
  int slow_down = 1;
  int edit = 0;         // 0 setboard, 1 edit, 2 edit with castling lines
  bool ponder = true;
  bool always_move_on_stop = false;
  bool own_book = false;
  bool show_thinking_move = false;
  bool analyze = true;
  bool use_undo = true;
  bool white_score = false;
  int priority = 0;     // engine thread priority
  bool run_idle = false;
  bool computer = false;
  bool simulate_hint = false;
  int level_extend = 3;  // 0 Progressive, 1 Strict, 2 Failsafe, 3 None
  int protocol = 2;
  int noise = 0;
  std::string uci_opponent = "<empty>";
  bool uci_limit_strength = false;
  int uci_elo = 0;
  double cpu_power = 100.0;
  bool terminate_hard = false;
  // Settings of the configuration file alone.
  std::string name = "<empty>";
  std::string author = "<empty>";
  std::string book_on;
  std::string book_off;
  std::string search;   // template with %s
  std::string discard;  // template with %s
};

extern Options g_opt;

// Whether a text setting is unset: empty, or the "<empty>" of the defaults.
inline bool IsEmptySetting(const std::string &s) { return s.empty() || s == "<empty>"; }

// Types of extra options.
enum ExtraType { EXTRA_SPIN = 1, EXTRA_BUTTON = 2, EXTRA_CHECK = 3, EXTRA_COMBO = 4, EXTRA_STRING = 5 };

struct ExtraOption {
  std::string name;
  std::string command;   // template, escape-decoded
  std::string def;       // announced default
  std::string low;       // spin minimum, check false text, combo choices joined with "|"
  std::string high;      // spin maximum, check true text
  int type = 0;
};

extern std::list<ExtraOption> g_extra_options;
// Lines for the engine produced while none runs; sent after its start sequence.
extern std::list<std::string> g_engine_queue;
extern std::vector<std::string> g_visible_names;
extern bool g_visible_filter;

// Restores every default and empties the lists (start-up and tests).
void ResetOptions();

// Reads the configuration; a file that cannot be opened as a regular file
// or read to its end counts as missing. False when no file could be read.
bool ReadConfigFile(const std::string &file_name, const std::string &invoked_as = "");
void ParseVisibleList(const std::string &text);
bool IsOptionVisible(const std::string &name);
void HandleSetOption(const std::string &line);
void DefineExtraOption(const std::string &name, const std::string &definition);
void ApplyExtraOption(const std::string &name, const std::string &value);
void AnnounceOptions();
void AnnounceExtraOptions();
void ReadPreSetupFile(const std::string &name);

// Fills a command template that takes exactly one value: conversion 'i'
// (an integer, "%i") or 's' (a text, "%s"), or none at all (0). "%%" is a
// percent sign. Any other conversion, or a second one, refuses the template:
// false, and nothing is written. The result is cut at 1024 characters.
bool FormatCommand(const std::string &tmpl, char conversion, const std::string &value, std::string *out);
// Appends " %i" (or " %s") to a non-empty template that lacks it.
std::string WithConversion(const std::string &tmpl, const char *conversion);
// Fills a template; logs and returns false when it is refused.
bool FormatOrLog(const std::string &tmpl, char conversion, const std::string &value, std::string *out);
// The hash command for the Hash setting, its number worked out by the hash
// formula; a formula problem is logged, and a refused template logs and
// returns false.
bool FormatHashCommand(std::string *out);

// Name of the help page.
extern const char *const kHelpPage;
// Name of the configuration file tried when the given one cannot be opened.
extern const char *const kConfigFileName;

}  // namespace tolvex
