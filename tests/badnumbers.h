// The bad-number tables of velmorx and velmor-shell: one shape for both
// programs. A table names where a number is typed (a command line, a switch,
// a settings line), the bad values tried there and the line each is refused
// with; each program's test says how it runs such a line and what must stay
// as it was.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace badnumbers {

// Where a number is typed.
enum Kind { COMMAND, XBOARD_COMMAND, SWITCH, SETTING };

struct Target {
  Kind kind;
  const char* form;     // the command line, the switch or the settings line, %s for the value
  const char* refusal;  // the line said, %s for the value
  std::vector<const char*> values;
};

// A form with the value put in. An empty value is a number left out: the
// line loses the blank it leaves at its end, and a refusal that would end
// in ", not " says ", none given".
inline std::string Format(const char* form, const char* value) {
  char buf[512];
  snprintf(buf, sizeof buf, form, value);
  std::string s = buf;
  const size_t none = s.rfind(", not ");
  if (!*value && none != std::string::npos && none + 6 == s.size()) s.replace(none, 6, ", none given");
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// How a program runs one try: text (a command line, a switch and its value
// with a blank between them, or a settings line) of the kind given, and the
// checks that it said refusal and changed nothing.
using Try = std::function<void(Kind kind, const std::string& text, const std::string& refusal)>;

// Every value of every target, one try each.
inline void CheckTargets(const std::vector<Target>& targets, const Try& run) {
  for (const Target& t : targets) {
    for (const char* value : t.values) {
      const std::string text = Format(t.form, value);
      SCOPED_TRACE(text);
      run(t.kind, text, Format(t.refusal, value));
    }
  }
}

// The numbers that both programs refuse in the same words: among them a
// number left out, and a number in range in a form the command does not take.
inline const std::vector<Target>& BothPrograms() {
  static const std::vector<Target> targets = {
      {COMMAND, "st %s", "st: the seconds must be 0.01 to 1000000000, not %s", {""}},
      {COMMAND, "st %s", "st: the seconds must be 0.01 to 1000000000 written out in digits; the exponent form %s is not taken",
       {"1e9", "2.5e1"}},
      {XBOARD_COMMAND, "st %s",
       "# st: the seconds must be 0.01 to 1000000000 written out in digits; the exponent form %s is not taken", {"1E3"}},
      {COMMAND, "sd %s", "sd: the depth must be 1 to 32768, not %s", {""}},
      {COMMAND, "sd %s", "sd: the depth must be 1 to 32768; the fraction %s is not taken", {"1.5", "7.0"}},
      {COMMAND, "level %s", "level: the moves must be 0 to 32767, not %s", {""}},
      {COMMAND, "jump %s", "jump: the ply must be 0 to 2147483647, not %s", {""}},
      {COMMAND, "pt %s", "pt: the value must be -32768 to 32767, not %s", {""}},
      {XBOARD_COMMAND, "time %s", "# time: the centiseconds must be -100000000000 to 100000000000, not %s", {""}},
      {SETTING, "seconds=%s",
       "s.ini: the value of seconds must be 0 to 1000000000, not %s; the setting is left as it was",
       {"-1", "nan", "inf", "1e400", "99999999999", "x", "300x"}},
      {SETTING, "increment=%s",
       "s.ini: the value of increment must be 0 to 1000000000, not %s; the setting is left as it was",
       {"-3", "nan", "inf", "2s"}},
      {SETTING, "moves=%s", "s.ini: the value of moves must be -32767 to 32767, not %s; the setting is left as it was",
       {"99999", "nan", "x", "40x"}},
  };
  return targets;
}

}  // namespace badnumbers
