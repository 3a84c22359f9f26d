// Test kit of the GUI core: a scripted shell behind the send seam, a view
// that records every call, and a fake clock. Reset() installs all three and
// starts the core afresh in a folder of the test's own.
//
// Every command sent and every view call also goes into one event list, in
// order: "> line" for a command, "= call" for a view call. Tests read the
// order of things from there.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tests/testfiles.h"

struct GuiDialog;

namespace guitest {

// Standard start position, as the shell announces it.
extern const char* const START_EPD;

// The game the scripted shell answers queries from.
struct FakeGame {
  std::string epd;        // "position" answer
  int ply = 0;
  std::string prev_move = "none";
  std::string history;
  std::string comment;
  std::string book;       // "book_moves" answer text
  std::string legal;      // "legal_moves" answer text
  std::string pgnheader = "Title \"?\"; Event \"?\"; Site \"?\"; Date \"?\"; Round \"?\"; "
                          "White \"\"; Black \"\"; Result \"*\";";
  double wclock = 0.0, bclock = 0.0;
};

struct FakeShell {
  std::vector<std::string> sent;  // every command line, in order
  FakeGame game;
  // Called first with each line; answers (through Reply) and returns true
  // to take the place of the default answer.
  std::function<bool(const std::string&)> handler;
};

struct RecordingView {
  std::vector<std::string> calls;  // every call, as "name arguments"
  std::string annotation;          // the annotation pane's text
  std::vector<std::string> game_lines;
  int game_selected = -1;
  std::vector<std::string> book_lines;
  std::string title, score, pv, status[4], white_clock, black_clock, opening, book_note;
  // A dialog record (gui/core/dialogs.h) is driven by the script when there
  // is one, else by the next answer: 1 presses OK, 0 (the default) Cancel.
  // A dialog still open afterwards is cancelled.
  std::function<void(GuiDialog*)> dialog_script;
  std::deque<int> dialog_answers;                       // run_dialog results (default 0)
  std::deque<std::pair<bool, std::string>> file_answers;  // choose_file answers (default cancel)
  // Each file request whole: "title|filter name|pattern|folder|save".
  std::vector<std::string> file_requests;
  std::map<int, std::vector<int>> rects;                // window_rect answers: x, y, w, h
  std::function<void()> pump;                           // runs inside the view's pump
};

extern FakeShell shell;
extern RecordingView view;
extern std::vector<std::string> events;

// Starts the core afresh: UI_StartUp in folder with the arguments (argv[0]
// is supplied), the scripted shell, the recording view and the fake clock at
// 100000 ms. Clears every record. The trace stays closed unless
// VELMOR_TRACE is set.
void Reset(const std::string& folder, const std::vector<std::string>& args = {});

// Hands one reply line to the core, as the shell would.
void Reply(const std::string& line);

// The fake clock.
void SetNow(int64_t ms);
void Advance(int64_t ms);

// Commands sent from index `from` of shell.sent on.
std::vector<std::string> SentFrom(size_t from);
// Events from index `from` of events on.
std::vector<std::string> EventsFrom(size_t from);
// True when `line` was sent at least once.
bool WasSent(const std::string& line);
// The message boxes the view was asked for, as it records them:
// "box TITLE|TEXT|ICON".
std::vector<std::string> ShownBoxes();

// Fills the deferred-call queue with calls that do nothing, until it takes
// no more.
void FillDeferredQueue();

// UI_ReadINI and UI_WriteINI for tests that expect them to work: "" when
// the file was read (or written), else why not.
std::string ReadSettings();
std::string WriteSettings();

// A fresh empty folder under the system's temporary folder, with '/'.
std::string TempFolder();
// Whole files (tests/testfiles.h).
using ::ReadFile;
using ::WriteFile;

// A test in a fresh temporary folder (also the current folder), with the
// core started afresh there; the folder is removed afterwards.
class GuiCoreTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Starts the core again in the same folder with these arguments.
  void Restart(const std::vector<std::string>& args = {});
  std::string folder;
};

}  // namespace guitest
