/*
 * Runs the scripted shell and the recording view behind the core's seams, using shared globals
 * that every test reads. Each command goes through FakeSend: it is recorded in shell.sent and
 * events, the test's handler may answer it, and otherwise DefaultAnswer does. Replies go through
 * Reply into UI_Notify at once, so the core has every answer before the send returns. MakeView's
 * callbacks write into the global view and log each call through Record. Reset must run before
 * anything else, since it replaces these globals and installs the seams; GuiCoreTest runs it in
 * SetUp.
 */
#include "guitest.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "gui/core/client.h"
#include "gui/core/dialogs.h"
#include "gui/core/guistate.h"
#include "gui/core/notify.h"
#include "gui/core/seams.h"
#include "gui/core/settings.h"
#include "gui/core/view.h"
#include "platform/clock.h"
#include "tests/shellwords.h"

namespace guitest {

const char* const START_EPD = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";

FakeShell shell;
RecordingView view;
std::vector<std::string> events;

// The fake clock starts at 100000 ms, and FakeSleep only moves it forward, so a sleep in the core
// costs no real time.
static int64_t now_ms = 100000;
static int64_t FakeNow() { return now_ms; }
static void FakeSleep(int ms) { now_ms += ms; }

void SetNow(int64_t ms) { now_ms = ms; }
void Advance(int64_t ms) { now_ms += ms; }

// The commands the scripted shell is carrying out: an "error" line refuses
// the innermost one, as the shell's does.
static RefusalMarks refusals;

// The refusal marks see the line before the core does, so an "error" reply is counted against the
// command still open when UI_Notify handles it.
void Reply(const std::string& line) {
  refusals.Reply(line);
  UI_Notify(line.c_str());
}

static void Record(const std::string& call) {
  view.calls.push_back(call);
  events.push_back("= " + call);
}

// ---- The scripted shell ----

static void DefaultAnswer(const std::string& line) {
  FakeGame& g = shell.game;
  char buf[128];
  if (line == "init Vclient") {
    Reply("position " + g.epd);
    Reply("ply " + std::to_string(g.ply));
  } else if (line == "get_position") {
    Reply("position " + g.epd);
    Reply("ply " + std::to_string(g.ply));
  } else if (line == "get_prev_move") {
    Reply("prev_move " + g.prev_move);
  } else if (line == "get_clock") {
    // With %f each clock goes out with six decimals, so 59.99 is sent as "59.990000"; snprintf
    // cuts any reply longer than 127 characters instead of overrunning buf.
    std::snprintf(buf, sizeof buf, "clock %f %f", g.wclock, g.bclock);
    Reply(buf);
  } else if (line == "get_ply") {
    Reply("ply " + std::to_string(g.ply));
  } else if (line == "get_comment") {
    Reply("comment " + g.comment);
  } else if (line == "get_pgnheader") {
    Reply("pgnheader " + g.pgnheader);
  } else if (line == "get_history") {
    Reply("history " + g.history);
  } else if (line == "get_book_moves") {
    Reply("book_moves " + g.book);
  } else if (line == "get_legal_moves") {
    // A line matched by no branch gets no reply at all.
    Reply("legal_moves " + g.legal);
  }
}

// The refusal marks are opened before the answer and closed after it, so replies that make the
// core send more commands nest inside this one; the result is whatever End reports for this
// command.
static bool FakeSend(const char* line) {
  std::string l = line;
  ExpectShellWords(l);
  shell.sent.push_back(l);
  events.push_back("> " + l);
  refusals.Begin();
  // A handler that returns false hands the line on to the default answers.
  if (!shell.handler || !shell.handler(l)) DefaultAnswer(l);
  return refusals.End();
}

// ---- The recording view ----

static std::string Joined(const char* const* lines, int count) {
  std::string s;
  // For example {"a", "b", "c"} joins to "a|b|c", and a count of 0 gives "".
  for (int i = 0; i < count; i++) s += (i ? "|" : "") + std::string(lines[i]);
  return s;
}

static GuiView MakeView() {
  GuiView v{};
  v.board_changed = [] { Record("board"); };
  v.board_flush_sleep = [](int ms) { Record("flush " + std::to_string(ms)); };
  v.set_title = [](const char* t) {
    view.title = t;
    Record(std::string("title ") + t);
  };
  v.set_status = [](int part, const char* t) {
    view.status[part] = t;
    Record("status " + std::to_string(part) + " " + t);
  };
  v.set_search_pane = [](const char* score, const char* pv) {
    view.score = score;
    view.pv = pv;
    Record(std::string("pane ") + score + "|" + pv);
  };
  v.set_game_list = [](const char* const* lines, int count, int selected) {
    view.game_lines.assign(lines, lines + count);
    view.game_selected = selected;
    Record("game " + std::to_string(count) + " " + std::to_string(selected));
  };
  v.set_clocks = [](const char* w, const char* b) {
    view.white_clock = w;
    view.black_clock = b;
    Record(std::string("clocks ") + w + "|" + b);
  };
  v.set_book_list = [](const char* const* lines, int count) {
    view.book_lines.assign(lines, lines + count);
    Record("book " + Joined(lines, count));
  };
  // Exactly 15 values are always joined, so a window with every field empty is recorded as "eval "
  // followed by 14 '|'.
  v.set_eval_fields = [](const char* const* values) { Record("eval " + Joined(values, 15)); };
  v.set_opening = [](const char* name) {
    view.opening = name;
    Record(std::string("opening ") + name);
  };
  v.annotation_get = [](std::string* text) { *text = view.annotation; };
  v.annotation_set = [](const char* text) {
    view.annotation = text;
    Record(std::string("annotation ") + text);
  };
  v.message_box = [](const char* text, const char* title, int icon) {
    Record(std::string("box ") + title + "|" + text + "|" + std::to_string(icon));
  };
  // An answer is taken from the queue on every call, even when no dialog record is driven by it.
  v.run_dialog = [](int dialog, void* record) {
    Record("dialog " + std::to_string(dialog));
    int a = 0;
    if (!view.dialog_answers.empty()) {
      a = view.dialog_answers.front();
      view.dialog_answers.pop_front();
    }
    GuiDialog* d = UI_CurrentDialog();
    // When the core's current dialog is not this record, the queued answer is returned as the
    // result and nothing is acted on.
    if (!d || d != record) return a;
    if (view.dialog_script) view.dialog_script(d);
    else UI_DialogAct(d, a ? IDOK : IDCANCEL);
    // If the script left the dialog open, it is cancelled here so that d->result is final.
    if (!d->closed) UI_DialogAct(d, IDCANCEL);
    return d->result;
  };
  v.choose_file = [](const GuiFileRequest* r, std::string* path) {
    Record(std::string("file ") + r->title);
    view.file_requests.push_back(std::string(r->title) + "|" + r->filter_name + "|" + r->pattern + "|" +
                                 r->folder + "|" + std::to_string(r->save));
    // With no queued answer the request is treated as cancelled and path is left untouched.
    if (view.file_answers.empty()) return false;
    auto a = view.file_answers.front();
    view.file_answers.pop_front();
    *path = a.second;
    return a.first;
  };
  v.clipboard_put = [](const char* text) { Record(std::string("clipboard ") + text); };
  v.clipboard_paste = [](int kind) { Record("paste " + std::to_string(kind)); };
  v.play_sound = [](const char* path) { Record(std::string("sound ") + path); };
  v.open_help = [](const char* path) { Record(std::string("help ") + path); };
  v.show_tool_window = [](int which, int show, int x, int y) {
    Record("tool " + std::to_string(which) + " " + std::to_string(show) + " " +
           std::to_string(x) + " " + std::to_string(y));
  };
  // A rect is read as four ints, x, y, w and h; a window with no entry reports that it has no
  // rect.
  v.window_rect = [](int which, int* x, int* y, int* w, int* h) {
    auto it = view.rects.find(which);
    if (it == view.rects.end()) return false;
    *x = it->second[0];
    *y = it->second[1];
    *w = it->second[2];
    *h = it->second[3];
    return true;
  };
  v.menu_changed = [] { Record("menu"); };
  v.pump = [] {
    if (view.pump) view.pump();
  };
  v.set_book_note = [](const char* text) {
    // Recorded when it changes: every refresh of the book list passes it.
    if (view.book_note == text) return;
    view.book_note = text;
    Record(std::string("book note ") + text);
  };
  return v;
}

void Reset(const std::string& folder, const std::vector<std::string>& args) {
  // The shell, the view and the clock are reset before UI_StartUp runs, so nothing left over from
  // an earlier run is seen during start-up.
  shell = FakeShell();
  shell.game.epd = START_EPD;
  view = RecordingView();
  events.clear();
  now_ms = 100000;
  plat::SetClockSource(FakeNow);
  plat::SetSleepFunction(FakeSleep);
  // An empty folder leaves the current folder as it is, and a folder that cannot be entered stops
  // the run.
  if (!folder.empty() && chdir(folder.c_str()) != 0) std::abort();

  // The argv pointers point into args, so they stay valid only for the UI_StartUp call.
  std::vector<const char*> argv = {"velmor"};
  for (const std::string& a : args) argv.push_back(a.c_str());
  UI_StartUp(folder, static_cast<int>(argv.size()), argv.data());
  GuiView v = MakeView();
  UI_SetView(&v);
  UI_SetSend(FakeSend);
}

std::vector<std::string> SentFrom(size_t from) {
  // A start at or past the end gives an empty list instead of an iterator beyond the end.
  if (from >= shell.sent.size()) return {};
  return std::vector<std::string>(shell.sent.begin() + static_cast<long>(from), shell.sent.end());
}

std::vector<std::string> EventsFrom(size_t from) {
  if (from >= events.size()) return {};
  return std::vector<std::string>(events.begin() + static_cast<long>(from), events.end());
}

bool WasSent(const std::string& line) {
  for (const std::string& s : shell.sent)
    if (s == line) return true;
  return false;
}

std::vector<std::string> ShownBoxes() {
  std::vector<std::string> boxes;
  for (const std::string& c : view.calls)
    if (c.rfind("box ", 0) == 0) boxes.push_back(c);
  return boxes;
}

std::string TempFolder() {
  const char* base = std::getenv("TMPDIR");
  // TMPDIR is used only when it is set and not empty; otherwise /tmp is used, and mkdtemp fills in
  // the XXXXXX in place.
  std::string templ = std::string(base && *base ? base : "/tmp") + "/guicore.XXXXXX";
  if (!mkdtemp(templ.data())) std::abort();
  return templ + "/";
}

static void DoNothing(int, int) {}

void FillDeferredQueue() {
  // UI_Post is called until it returns false, which leaves the queue at its limit.
  while (UI_Post(DoNothing, 0, 0)) {
  }
}

std::string ReadSettings() {
  std::string why;
  // An empty string means success, so tests can write EXPECT_EQ(ReadSettings(), "").
  return UI_ReadINI(&why) ? std::string() : "not read: " + why;
}

std::string WriteSettings() {
  std::string why;
  return UI_WriteINI(&why) == INI_WRITTEN ? std::string() : "not written: " + why;
}

void GuiCoreTest::SetUp() {
  folder = TempFolder();
  Reset(folder);
}

void GuiCoreTest::TearDown() {
  UI_OpenTrace(nullptr);
  // The current folder is moved to "/" first so the folder is not in use when it is removed; if
  // that chdir fails, the folder is left in place.
  if (chdir("/") == 0) std::filesystem::remove_all(folder);
}

void GuiCoreTest::Restart(const std::vector<std::string>& args) { Reset(folder, args); }

}  // namespace guitest
