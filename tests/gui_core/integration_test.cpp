// The GUI core, the real shell and the engine in one process, with the
// recording view and no toolkit. A scripted user runs inside the view's
// pump, as the user's events would: the engine takes Black at a fixed depth,
// the user plays e2e4 on the board, the engine answers, the user exits.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine/velmor.h"
#include "gui/core/client.h"
#include "gui/core/guistate.h"
#include "gui/core/notify.h"
#include "gui/core/refresh.h"
#include "gui/core/seams.h"
#include "guitest.h"
#include "platform/clock.h"
#include "shell/shell.h"

using namespace guitest;

namespace {

class IntegrationTest : public GuiCoreTest {};

void SendToShell(const char* line) { ShellProcessCommand(line); }

bool RunShell(const char* dir, std::string* error) {
  bool ok = ShellMain(dir);
  *error = xerror;
  return ok;
}

// The board's move request, as the board module posts it: from * 64 + to.
void BoardMove(int move, int) {
  int from = (move & 0xFFF) / 64, to = move & 63;
  std::string text = {static_cast<char>('a' + from % 8), static_cast<char>('1' + from / 8),
                      static_cast<char>('a' + to % 8), static_cast<char>('1' + to / 8)};
  UI_DoOnBoardMakeMove();
  slide_it = -1;
  oktomove = 1;
  UI_Send("make_move " + text);
}

// Velmor Plays Black: the engine takes Black and may move on its turn.
void PlaysBlack() {
  oktomove = 1;
  computer = 'b';
  UI_Set_PGN_Header(1);
  UI_StartSearchIfDue();
}

int step;
int64_t deadline;
bool timed_out;

void ScriptedUser() {
  if (step == 0) {
    step = 1;
    UI_Send("set_level fixed_depth 3");
    PlaysBlack();
    UI_Post(BoardMove, 12 * 64 + 28, 0);  // e2e4
  } else if (step == 1 && ply == 2 && side_to_move == 'w') {
    step = 2;
    UI_Close();
  } else if (step == 1 && plat::NowMs() > deadline) {
    step = 2;
    timed_out = true;
    UI_Close();
  }
}

TEST_F(IntegrationTest, EngineAnswersABoardMoveAndTheRunEnds) {
  // A quiet engine: no analysis for the human, a small table.
  WriteFile(folder + "velmor.ini", "[Engine]\nttable_size=1024\n[Preferences]\nshow_search=0\n");
  Restart();
  plat::SetClockSource(nullptr);
  plat::SetSleepFunction(nullptr);
  UI_OpenTrace((folder + "trace").c_str());
  step = 0;
  timed_out = false;
  deadline = plat::NowMs() + 60000;
  view.pump = ScriptedUser;

  UI_SetSend(SendToShell);
  ShellSetClient(UI_ShellClient());
  UI_SetRun(RunShell);
  bool ok = UI_RunEngine();
  UI_SetRun(nullptr);
  UI_OpenTrace(nullptr);

  ASSERT_TRUE(ok) << xerror;
  ASSERT_FALSE(timed_out);
  EXPECT_EQ(step, 2);
  // Both moves on the board: e2e4, and one black man off its start square.
  std::string board(ui_board, 64);
  EXPECT_EQ(board[12], ' ');
  EXPECT_EQ(board[28], 'P');
  EXPECT_NE(board.substr(48), "pppppppprnbqkbnr");
  EXPECT_EQ(side_to_move, 'w');

  std::vector<std::string> trace;
  std::istringstream in(ReadFile(folder + "trace"));
  for (std::string line; std::getline(in, line);) trace.push_back(line);
  ASSERT_GE(trace.size(), 6u);
  EXPECT_EQ(std::vector<std::string>(trace.begin(), trace.begin() + 6),
            (std::vector<std::string>{
                "> init Vclient",
                "< position rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
                "> pause_clock 1",
                "> get_prev_move",
                "< prev_move none",
                "> get_pgnheader",
            }));
  // The board move, the shell's answer, the engine's search and move.
  std::vector<std::string> wanted = {"> make_move e2e4", "< move 1. e4", "> begin_search",
                                     "< searching", "< move 1... ", "> exit"};
  size_t w = 0;
  for (const std::string& line : trace)
    if (w < wanted.size() && line.compare(0, wanted[w].size(), wanted[w]) == 0) w++;
  EXPECT_EQ(w, wanted.size()) << "missing: " << (w < wanted.size() ? wanted[w] : "");

  // The shell's quick-save game and the settings file at the end.
  EXPECT_NE(ReadFile("chess.000").find("e2e4"), std::string::npos);
  EXPECT_NE(ReadFile(folder + "velmor.ini").find("show_search=0"), std::string::npos);
}

}  // namespace
