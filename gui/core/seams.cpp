#include "gui/core/seams.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "gui/core/view.h"
#include "platform/files.h"
#include "shell/commandwords.h"

// Without a shell nothing is refused.
static bool NoSend(const char*) { return true; }
static bool NoRun(const char*, std::string* error) {
  *error = "No engine";
  return false;
}

static GuiSendFn send_fn = NoSend;
static GuiRunFn run_fn = NoRun;

// True while the command being carried out is the GUI's own "get_position".
static bool asked_position = false;

void UI_SetSend(GuiSendFn fn) { send_fn = fn ? fn : NoSend; }
void UI_SetRun(GuiRunFn fn) { run_fn = fn ? fn : NoRun; }
GuiRunFn UI_GetRun() { return run_fn; }

bool UI_AskedForPosition() { return asked_position; }

// True while the innermost command being carried out is the player's.
static bool player_command = false;
// The errors the shell gave for the player's command being carried out.
static std::vector<std::string> player_errors;

static const std::string no_command;
static const std::string* command_in_progress = &no_command;

const std::string& UI_CommandInProgress() { return *command_in_progress; }

static bool SendMarked(const std::string& line, bool for_player) {
  UI_Trace('>', line);
  // Commands nest (a reply handler may send more); each keeps its own marks.
  bool outer = asked_position;
  bool outer_player = player_command;
  const std::string* outer_command = command_in_progress;
  asked_position = line == ShellCommandName(COMMAND_GET_POSITION);
  player_command = for_player;
  command_in_progress = &line;
  const bool taken = send_fn(line.c_str());
  asked_position = outer;
  player_command = outer_player;
  command_in_progress = outer_command;
  return taken;
}

bool UI_Send(const std::string& line) { return SendMarked(line, false); }

std::string UI_BoxLines(const std::vector<std::string>& lines, size_t more) {
  const size_t shown = std::min(lines.size(), BOX_LINES_SHOWN);
  std::string text;
  for (size_t i = 0; i < shown; i++) text += (i ? "\n" : "") + lines[i];
  more += lines.size() - shown;
  if (more > 0) text += "\n(and " + std::to_string(more) + " more)";
  return text;
}

// The errors of the player's commands not shown yet, one text a command.
static std::vector<std::string> errors_to_show;

static void ShowPlayerErrors(int, int) {
  std::vector<std::string> texts;
  texts.swap(errors_to_show);
  for (const std::string& text : texts) gui_view.message_box(text.c_str(), "Velmor", BOX_EXCLAMATION);
}

bool UI_SendForPlayer(const std::string& line, const GuiExplainFn& explain) {
  const bool outermost = !player_command && player_errors.empty();
  const size_t before = player_errors.size();
  const bool done = SendMarked(line, true);
  if (explain)
    for (size_t i = before; i < player_errors.size(); i++) player_errors[i] = explain(player_errors[i]);
  if (!outermost || player_errors.empty()) return done;
  const std::string text = UI_BoxLines(player_errors);
  player_errors.clear();
  // The box opens from the next yield: once the dialog that sent the
  // command (Save Game, Load Game) has closed.
  errors_to_show.push_back(text);
  UI_PostOrRun(ShowPlayerErrors, 0, 0);
  return done;
}

void UI_ShellError(const std::string& text) {
  if (player_command) player_errors.push_back(text);
}

void UI_ShellMessage(const std::string& text) {
  if (!player_command) return;
  // The shell names the command a notice is about: "<keyword>: ...".
  const std::string_view word = ShellSplitCommand(*command_in_progress).keyword;
  if (!word.empty() && text.size() > word.size() && text.compare(0, word.size(), word) == 0 &&
      text[word.size()] == ':')
    player_errors.push_back(text);
}

void UI_SendF(const char* fmt, ...) {
  char small[512];
  va_list ap;
  va_start(ap, fmt);
  int n = std::vsnprintf(small, sizeof small, fmt, ap);
  va_end(ap);
  if (n < 0) return;
  if (static_cast<size_t>(n) < sizeof small) {
    UI_Send(std::string(small, static_cast<size_t>(n)));
    return;
  }
  std::string big(static_cast<size_t>(n) + 1, '\0');
  va_start(ap, fmt);
  std::vsnprintf(big.data(), big.size(), fmt, ap);
  va_end(ap);
  big.resize(static_cast<size_t>(n));
  UI_Send(big);
}

// ---- Deferred calls: a ring of fixed records ----

constexpr int DEFERRED_MAX = 256;

struct Deferred {
  GuiDeferredFn fn;
  int a, b;
};

static Deferred deferred[DEFERRED_MAX];
static int deferred_head = 0;  // next to run
static int deferred_count = 0;

bool UI_Post(GuiDeferredFn fn, int a, int b) {
  if (!fn || deferred_count == DEFERRED_MAX) return false;
  deferred[(deferred_head + deferred_count) % DEFERRED_MAX] = {fn, a, b};
  deferred_count++;
  return true;
}

void UI_PostOrRun(GuiDeferredFn fn, int a, int b) {
  if (fn && !UI_Post(fn, a, b)) fn(a, b);
}

int UI_RunDeferred() {
  int ran = 0;
  while (deferred_count > 0) {
    Deferred d = deferred[deferred_head];
    deferred_head = (deferred_head + 1) % DEFERRED_MAX;
    deferred_count--;
    d.fn(d.a, d.b);
    ran++;
  }
  return ran;
}

int UI_DeferredCount() { return deferred_count; }

bool UI_DeferredAt(int i, GuiDeferredFn* fn, int* a, int* b) {
  if (i < 0 || i >= deferred_count) return false;
  const Deferred& d = deferred[(deferred_head + i) % DEFERRED_MAX];
  *fn = d.fn;
  *a = d.a;
  *b = d.b;
  return true;
}

void UI_ClearDeferred() {
  errors_to_show.clear();
  deferred_head = 0;
  deferred_count = 0;
}

// ---- Trace file ----

static FILE* trace_file = nullptr;

void UI_OpenTrace(const char* path) {
  if (trace_file) std::fclose(trace_file);
  trace_file = nullptr;
  std::string error;
  if (path && *path) trace_file = plat::OpenWriteFile(path, true, error);
}

void UI_Trace(char mark, const std::string& line) {
  if (!trace_file) return;
  std::fprintf(trace_file, "%c %s\n", mark, line.c_str());
  std::fflush(trace_file);
}
