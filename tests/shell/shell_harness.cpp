/*
 * Drives the shell through scripted clients. Run installs hook callbacks and runs ShellMain. The
 * init hook sends the handshake, the yield hook advances a fake clock and sends each script step
 * once it is due, and the notify hook appends every shell line to the transcript. The global
 * current lets these static hooks reach the running client. The query helpers then filter that
 * transcript by prefix or first word, while SetUp and TearDown swap a fresh temporary directory
 * and the fake clock and sleep in and out around each test.
 */
#include "tests/shell/shell_harness.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <memory>

#include "engine/velmor.h"
#include "platform/clock.h"

namespace shelltest {

// Set only for the length of Run; the hooks, Send and AnswerOnce dereference it unchecked, so they
// may only be called during a run.
ScriptClient* current = nullptr;
// Also installed as the sleep function through AdvanceClock, so a sleep of zero or less passes no
// time.
static int64_t fake_ms = 1000000;

int64_t FakeNow() { return fake_ms; }
void AdvanceClock(int ms) {
  if (ms > 0) fake_ms += ms;
}

// True only once PB exists and no engine command is pending.
bool EngineIdle() { return PB && PB->engine_command == ENGCMD_NONE; }

// Fields in order: kind, line, wait, ms.
Step Now(const std::string& line) { return {Step::NOW, line, "", 0}; }
Step Idle(const std::string& line) { return {Step::IDLE, line, "", 0}; }
Step After(const std::string& wait, const std::string& line) { return {Step::AFTER, line, wait, 0}; }
Step Clock(int ms) { return {Step::CLOCK, "", "", ms}; }

static bool StartsWith(const std::string& s, const std::string& prefix) {
  return s.compare(0, prefix.size(), prefix) == 0;
}

std::string Keyword(const std::string& line) { return line.substr(0, line.find(' ')); }

std::vector<std::string> Keywords(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  for (const std::string& l : lines) out.push_back(Keyword(l));
  return out;
}

std::vector<std::string> ScriptClient::Lines(const std::vector<std::string>& words) const {
  return LinesFrom("", words);
}

// Collection starts at the first line beginning with from, that line included, and never switches
// off; an empty from means the whole transcript. Matching is by first word, so "move" takes "move
// 1. e4" but not "moves 3".
std::vector<std::string> ScriptClient::LinesFrom(const std::string& from,
                                                 const std::vector<std::string>& words) const {
  std::vector<std::string> out;
  bool on = from.empty();
  for (const std::string& l : transcript) {
    if (!on && StartsWith(l, from)) on = true;
    if (!on) continue;
    for (const std::string& w : words)
      if (Keyword(l) == w) out.push_back(l);
  }
  return out;
}

// Prefix match, not first word: "move " counts "move 1. e4".
int ScriptClient::Count(const std::string& prefix) const {
  int n = 0;
  for (const std::string& l : transcript)
    if (StartsWith(l, prefix)) n++;
  return n;
}

static void SendLines(ScriptClient& c, const std::string& lines);

std::string ScriptClient::Dump() const {
  std::string s;
  for (const std::string& l : transcript) s += "  < " + l + "\n";
  return s;
}

// Acts on the running client through current, not on any particular client.
void ScriptClient::Send(const std::string& line) { SendLines(*current, line); }

// Sends each line of a step (lines separated by line ends) and writes it
// into the transcript as "> line".
static void SendLines(ScriptClient& c, const std::string& lines) {
  // The loop runs while start <= size, so "a\nb" sends "a" and "b", "a\n" sends "a" and then an
  // empty line, and "" sends one empty line.
  size_t start = 0;
  while (start <= lines.size()) {
    size_t end = lines.find('\n', start);
    if (end == std::string::npos) end = lines.size();
    const std::string line = lines.substr(start, end - start);
    c.transcript.push_back("> " + line);
    ShellProcessCommand(line.c_str());
    start = end + 1;
  }
}

// Records what each idle turn left for the engine to take.
static void (*shell_notify)(int) = nullptr;
// The shell's own notify runs first, so the recorded command is the one left pending after that
// turn.
static void RecordingNotify(int code) {
  shell_notify(code);
  if (code == NOTIFY_IDLE && current) current->handed.push_back(PB->engine_command);
}

static void HookInit() {
  ScriptClient& c = *current;
  c.inits++;
  // Without this check a second init would wrap the wrapper, leaving shell_notify pointing at
  // RecordingNotify and recursing forever.
  if (c.record_handovers && engine_hooks.notify != RecordingNotify) {
    shell_notify = engine_hooks.notify;
    engine_hooks.notify = RecordingNotify;
  }
  for (const std::string& l : c.handshake) SendLines(c, l);
}

static void HookNotify(const char* line) {
  ScriptClient& c = *current;
  c.transcript.emplace_back(line);
  if (c.on_reply) c.on_reply(c.transcript.back());
}

static bool StepDue(ScriptClient& c, const Step& s) {
  switch (s.kind) {
    case Step::NOW:
    case Step::CLOCK:
      return true;
    case Step::IDLE:
      return EngineIdle();
    case Step::AFTER:
      // Only lines written since the previous step was sent count, so an earlier match cannot
      // release this step.
      for (size_t i = c.step_mark_; i < c.transcript.size(); i++)
        if (StartsWith(c.transcript[i], s.wait)) return true;
      return false;
  }
  return false;
}

static void HookYield() {
  ScriptClient& c = *current;
  c.yields++;
  // Time passes only while the engine is busy; idle turns cost nothing.
  if (!EngineIdle()) AdvanceClock(c.ms_per_poll);
  // Reaching the limit sends exit once and marks the run as given up; if the shell still runs
  // 10000 yields later, the process aborts with the transcript.
  if (c.yields == c.max_yields) {
    c.gave_up = true;
    SendLines(c, "exit");
    return;
  }
  if (c.yields > c.max_yields + 10000) {
    std::fprintf(stderr, "shell run hung; transcript:\n%s", c.Dump().c_str());
    std::abort();
  }
  if (c.on_yield) c.on_yield();
  // At most one step is sent per yield; a CLOCK step only moves time.
  while (c.step_ < c.script.size()) {
    const Step s = c.script[c.step_];
    if (!StepDue(c, s)) return;
    c.step_++;
    c.step_mark_ = c.transcript.size();
    if (s.kind == Step::CLOCK) {
      AdvanceClock(s.ms);
      return;
    }
    SendLines(c, s.line);
    return;
  }
  if (c.exit_at_end && EngineIdle() && c.step_ == c.script.size()) {
    // Pushing step_ past the end keeps the final exit from being sent twice.
    c.step_++;
    SendLines(c, "exit");
  }
}

void ScriptClient::Run(const char* dir) {
  current = this;
  ShellClient hooks{HookInit, HookYield, HookNotify, nullptr, owns_console, nullptr};
  ShellSetClient(hooks);
  ok = ShellMain(dir);
  error = ShellFailure();
  current = nullptr;
}

void AnswerOnce(ScriptClient& c, const std::string& prefix, const std::string& command) {
  // Shared, so every copy of the callback sees the same flag and the command is sent only for the
  // first matching line.
  auto answered = std::make_shared<bool>(false);
  c.on_reply = [answered, prefix, command](const std::string& line) {
    if (*answered || !StartsWith(line, prefix)) return;
    *answered = true;
    ScriptClient::Send(command);
  };
}

std::vector<std::string> RepliesAfter(const ScriptClient& c, const std::string& command) {
  // The command's lines, sent one after the other.
  std::vector<std::string> sent;
  // Splits the command the same way SendLines does, so the "> " lines match those in the
  // transcript.
  for (size_t start = 0; start <= command.size();) {
    size_t end = command.find('\n', start);
    if (end == std::string::npos) end = command.size();
    sent.push_back("> " + command.substr(start, end - start));
    start = end + 1;
  }
  std::vector<std::string> out;
  size_t next = 0;
  for (const std::string& l : c.transcript) {
    if (next < sent.size() && l == sent[next]) {
      next++;
      continue;
    }
    if (next == 0) continue;
    // Replies end at the next sent line that is not part of the command.
    if (StartsWith(l, "> ")) break;
    out.push_back(l);
  }
  return out;
}

std::vector<std::string> RepliesTo(const std::vector<std::string>& handshake, const std::string& command) {
  ScriptClient c;
  c.handshake = {"set_options ponder 0", "new_game"};
  c.handshake.insert(c.handshake.end(), handshake.begin(), handshake.end());
  c.script = {Idle(command)};
  c.Run();
  EXPECT_TRUE(c.ok) << c.error;
  return RepliesAfter(c, command);
}

void ShellTest::SetUp() {
  // mkdtemp replaces the XXXXXX in place and creates the directory.
  char tmpl[] = "/tmp/velmor-shell-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  dir_ = tmpl;
  old_dir_ = std::filesystem::current_path();
  std::filesystem::current_path(dir_);
  plat::SetClockSource(FakeNow);
  plat::SetSleepFunction(AdvanceClock);
  ResetEngineState();
}

void ShellTest::TearDown() {
  ResetEngineState();
  plat::SetClockSource(nullptr);
  plat::SetSleepFunction(nullptr);
  std::filesystem::current_path(old_dir_);
  std::filesystem::remove_all(dir_);
}

unsigned MoveWord(const char* t) {
  // Each square is rank*16+file, with the from-square in the high byte: "e2e4" gives (16+4)<<8 |
  // (48+4) = 5172. A fifth letter ORs in promotion bits.
  unsigned m = static_cast<unsigned>(((t[1] - '1') * 16 + (t[0] - 'a')) << 8 | ((t[3] - '1') * 16 + (t[2] - 'a')));
  switch (t[4]) {
    case 'q': m |= 0x0800; break;
    case 'n': m |= 0x08; break;
    case 'b': m |= 0x80; break;
    case 'r': m |= 0x88; break;
    default: break;
  }
  return m;
}


// After SetUp this is the test's temporary directory.
std::vector<std::string> FolderFiles() {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(".")) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace shelltest
