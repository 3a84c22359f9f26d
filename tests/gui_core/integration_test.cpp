// The GUI core, the real shell and the engine in one process, with the
// recording view and no toolkit. A scripted user runs inside the view's
// pump, as the user's events would: the engine takes Black at a fixed depth,
// the user plays e2e4 on the board, the engine answers, the user exits.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/velmor.h"
#include "gui/core/board.h"
#include "gui/core/client.h"
#include "gui/core/commands.h"
#include "gui/core/dialogs.h"
#include "gui/core/guistate.h"
#include "gui/core/keys.h"
#include "gui/core/menuids.h"
#include "gui/core/menus.h"
#include "gui/core/notify.h"
#include "gui/core/refresh.h"
#include "gui/core/seams.h"
#include "gui/core/view.h"
#include "guitest.h"
#include "platform/clock.h"
#include "realshell.h"
#include "shell/shell.h"
#include "tests/gamelib/pgn_extract.h"
#include "tests/platform/file_size_limit.h"

using namespace guitest;

namespace {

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

// Gives the run up once it is late: the first time, the user's step goes
// to 9 (one no user takes), the run is marked timed out and is closed.
// True from then on, and the user does nothing more.
bool GivenUp(int* user_step, bool late) {
  if (!late) return false;
  if (*user_step < 9) {
    *user_step = 9;
    timed_out = true;
    UI_Close();
  }
  return true;
}

void ScriptedUser() {
  if (step == 0) {
    step = 1;
    UI_Send("set_level fixed_depth 3");
    PlaysBlack();
    EXPECT_TRUE(UI_Post(BoardMove, 12 * 64 + 28, 0));  // e2e4
  } else if (step == 1 && ply == 2 && side_to_move == 'w') {
    step = 2;
    UI_Close();
  } else if (step == 1 && plat::NowMs() > deadline) {
    step = 2;
    timed_out = true;
    UI_Close();
  }
}

class IntegrationTest : public GuiCoreTest {
 protected:
  // One engine run with the real shell: a quiet engine (no analysis for the
  // human, a small table), the real clock, the trace in folder + "trace",
  // and the user acting from the view's pump until the deadline.
  bool RunWithUser(void (*user)(), const std::string& ini = "[Engine]\nttable_size=1024\n[Preferences]\nshow_search=0\n",
                   bool real_clock = true) {
    WriteFile(folder + "velmor.ini", ini);
    Restart();
    if (real_clock) {
      plat::SetClockSource(nullptr);
      plat::SetSleepFunction(nullptr);
    }
    UI_OpenTrace((folder + "trace").c_str());
    timed_out = false;
    deadline = plat::NowMs() + 60000;
    view.pump = user;
    bool ok = RunWithRealShell();
    UI_OpenTrace(nullptr);
    return ok;
  }
};

TEST_F(IntegrationTest, EngineAnswersABoardMoveAndTheRunEnds) {
  step = 0;
  bool ok = RunWithUser(ScriptedUser);

  ASSERT_TRUE(ok) << ShellFailure();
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

// ---- The opening book and the evaluation window against the real shell ----

// Ends the run at its first pump, once the start-up is over.
void CloseAtOnce() {
  if (step == 0) {
    step = 1;
    UI_Close();
  }
}

// A velmor.vbk that holds no move, a folder or a FIFO of that name, gets the
// book window's note as a missing book does (and the FIFO is not waited
// for).
TEST_F(IntegrationTest, TheBookWindowSaysWhenTheProgramsBookCannotBeUsed) {
  struct Case {
    const char* name;
    std::function<void(const std::string& path)> make;
    std::string note;
  };
  const Case cases[] = {
      {"empty", [](const std::string& path) { WriteFile(path, ""); },
       "No opening book: velmor.vbk is not used: it holds no positions."},
      {"a folder", [](const std::string& path) { ASSERT_EQ(mkdir(path.c_str(), 0700), 0); },
       "No opening book: velmor.vbk is not used: not a regular file."},
      {"a FIFO", [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); },
       "No opening book: velmor.vbk is not used: not a regular file."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = folder + "velmor.vbk";
    std::filesystem::remove_all(path);
    c.make(path);
    step = 0;
    ASSERT_TRUE(RunWithUser(CloseAtOnce)) << ShellFailure();
    EXPECT_EQ(view.book_note, c.note);
  }
  std::filesystem::remove_all(folder + "velmor.vbk");
}

// ---- The shell's own files ----

// Ends the run once a message box has been shown, or at the deadline.
void CloseAfterABox() {
  if (step != 0) return;
  if (plat::NowMs() > deadline) timed_out = true;
  else if (ShownBoxes().empty()) return;
  step = 1;
  UI_Close();
}

// The files the shell keeps for the engine, with folders under their names:
// the learn file, which it does not use (and so cannot save the learning
// into), and the quick-save game written at the end of the run. Each is
// told once: the learn file when the engine is idle after the start, the
// game once the run has ended.
TEST_F(IntegrationTest, TheShellsOwnFilesThatCannotBeUsedAreTold) {
  ASSERT_EQ(mkdir((folder + "velmor.lrn").c_str(), 0700), 0);
  ASSERT_EQ(mkdir((folder + "chess.000").c_str(), 0700), 0);
  step = 0;
  ASSERT_TRUE(RunWithUser(CloseAfterABox, "[Engine]\nttable_size=1024\nlearn_table=1\n[Preferences]\nshow_search=0\n"))
      << ShellFailure();
  EXPECT_FALSE(timed_out) << "no box while the program ran";
  EXPECT_EQ(ShownBoxes(),
            (std::vector<std::string>{
                "box Velmor|Learn file velmor.lrn refused: not 131072 bytes, or unreadable; it is left as it is|1",
                "box Velmor|Game not saved in chess.000: cannot open chess.000: it is a folder|1"}));
  EXPECT_TRUE(std::filesystem::is_empty(folder + "velmor.lrn"));
  EXPECT_TRUE(std::filesystem::is_empty(folder + "chess.000"));
}

// Copy Diagram when the shell cannot write the diagram's work file (the
// file-size limit, as a full disk sets one): the shell names no file, and
// the player is told that nothing was copied.
void CopyDiagramAtTheLimit() {
  if (step != 0) return;
  step = 1;
  view.calls.clear();
  {
    FileSizeLimit small(16);
    UI_MenuCommand(IDM_COPY_DIAGRAM);
  }
  UI_Close();
}

TEST_F(IntegrationTest, ADiagramThatCannotBeWrittenIsTold) {
  step = 0;
  ASSERT_TRUE(RunWithUser(CopyDiagramAtTheLimit)) << ShellFailure();
  EXPECT_EQ(ShownBoxes(), (std::vector<std::string>{"box Velmor|The diagram cannot be copied: its work file in the "
                                                    "current folder cannot be written.|1"}));
  for (const std::string& c : view.calls) EXPECT_NE(c.rfind("clipboard ", 0), 0u) << c;
}

// The evaluation window opened on a position already on the board shows
// that position's evaluation, with no move made.
void OpenEvaluation() {
  if (plat::NowMs() > deadline) {
    step = 3;
    timed_out = true;
    UI_Close();
    return;
  }
  if (step == 0) {
    step = 1;
    view.calls.clear();
    UI_MenuCommand(IDM_EVAL_WINDOW);
  } else if (step == 1) {
    for (const std::string& call : view.calls) {
      if (call.rfind("eval ", 0) == 0 && call != "eval " + std::string(14, '|')) {
        step = 2;
        UI_Close();
        break;
      }
    }
  }
}

TEST_F(IntegrationTest, TheEvaluationWindowShowsThePositionWhenItOpens) {
  step = 0;
  ASSERT_TRUE(RunWithUser(OpenEvaluation, "[Preferences]\nshow_search=0\nshow_eval=0\n")) << ShellFailure();
  EXPECT_FALSE(timed_out) << "no evaluation came";
  EXPECT_EQ(step, 2);
  EXPECT_EQ(ply, 0);
}

// ---- The menus, the keys and setup mode against the real shell ----

struct MenuRun {
  int step = 0;
  std::vector<std::string> answers;  // the engine's replies to e2e4, in turn
  std::string setup_epd;             // the position after setup mode
} run;

void TypeKeys(const char* keys) {
  for (const char* k = keys; *k; k++) UI_KeyChar(*k == '\r' ? int(KEY_ENTER) : *k);
}

void TypeAt(int square, char c) {
  int col, row;
  SquareCell(square, prefs.boardrotation != 0, &col, &row);
  const BoardGeometry& g = board_geometry;
  cursx = g.bdx + col * g.sqwidth + g.sqwidth / 2;
  cursy = g.bdy + g.bdextra + row * g.sqheight + g.sqheight / 2;
  UI_KeyChar(c);
}

// The engine has answered e2e4 with a move not seen before.
bool NewAnswer() {
  if (ply != 2 || side_to_move != 'w' || searching == 1 || lastmv == "none") return false;
  for (const std::string& a : run.answers)
    if (a == lastmv) return false;
  return true;
}

void MenuUser() {
  if (GivenUp(&run.step, plat::NowMs() > deadline)) return;
  switch (run.step) {
    case 0:
      run.step = 1;
      UI_Send("set_level fixed_depth 3");
      UI_MenuCommand(IDM_PLAYS_BLACK);
      TypeKeys("e2e4\r");
      break;
    case 1:
    case 2:
    case 3:
      if (!NewAnswer()) break;
      run.answers.push_back(lastmv);
      run.step++;
      // Twice the engine is asked for its next best answer instead.
      if (run.step <= 3) UI_MenuCommand(IDM_PLAY_NEXT_BEST);
      else UI_MenuCommand(IDM_SETUP_POSITION);
      break;
    case 4:
      run.step = 5;
      UI_MenuCommand(IDM_CLEAR_BOARD);
      TypeAt(4, 'k');   // e1
      TypeAt(7, 'r');   // h1
      UI_MenuCommand(IDM_ADD_BLACK);
      TypeAt(60, 'K');  // e8
      UI_MenuCommand(IDM_EXIT_SETUP_WHITE);
      run.setup_epd = epdstr;
      UI_MenuCommand(IDM_EXIT);
      break;
    default:
      break;
  }
}

TEST_F(IntegrationTest, MenusKeysAndSetupModeDriveTheRealShell) {
  run = MenuRun();
  bool ok = RunWithUser(MenuUser);

  ASSERT_TRUE(ok) << ShellFailure();
  ASSERT_FALSE(timed_out) << "step " << run.step;
  // Three different answers: the second and third leave out the ones before.
  ASSERT_EQ(run.answers.size(), 3u);
  EXPECT_NE(run.answers[0], run.answers[1]);
  EXPECT_NE(run.answers[0], run.answers[2]);
  EXPECT_NE(run.answers[1], run.answers[2]);
  const std::string trace = ReadFile(folder + "trace");
  EXPECT_NE(trace.find("> ignore_moves " + run.answers[0] + " " + run.answers[1] + " \n"),
            std::string::npos);
  // The position set up is the shell's position afterwards.
  EXPECT_EQ(run.setup_epd, "4k3/8/8/8/8/8/8/4K2R w K -");
  EXPECT_NE(trace.find("> set_position 4k3/8/8/8/8/8/8/4K2R w K -\n"), std::string::npos);
  EXPECT_EQ(setup, 0);
}

// ---- A player's name through a saved game, and a save that fails ----

// The name holds what a PGN tag carries only escaped, a backslash, and as
// many characters (31) as the game library reads back of a player's tag.
const char NAME[] = "Ann O'Lee \\ Jr. of Kirkcaldy 12";

struct NameRun {
  int step = 0;
  std::vector<std::string> boxes;  // the message boxes shown
  std::string white_loaded;        // White of the game loaded back
} names;

// Answers each dialog as the player would.
void NameDialogs(GuiDialog* d) {
  if (d->id == DLG_PLAYER_NAME) {
    auto* p = static_cast<PlayerNameDlg*>(d);
    p->name = "Ann \"Rook\" Lee";  // refused: the dialog stays
    UI_DialogAct(d, IDOK);
    p->name = NAME;
  }
  UI_DialogAct(d, IDOK);
}

void NameUser() {
  if (GivenUp(&names.step, plat::NowMs() > deadline)) return;
  switch (names.step) {
    case 0:
      names.step = 1;
      view.dialog_script = NameDialogs;
      UI_MenuCommand(IDM_PLAYER_NAME);
      TypeKeys("e2e4\r");
      break;
    case 1:
      if (ply != 1) break;
      names.step = 2;
      view.file_answers.push_back({true, "names.pgn"});
      UI_MenuCommand(IDM_SAVE_GAME);
      // A file the shell cannot make, whoever runs the test.
      view.file_answers.push_back({true, "/proc/velmor-names.pgn"});
      UI_MenuCommand(IDM_SAVE_GAME);
      UI_MenuCommand(IDM_NEW_GAME);
      view.file_answers.push_back({true, "names.pgn"});
      UI_MenuCommand(IDM_LOAD_GAME);
      names.white_loaded = ui_pgn_header.White;
      UI_MenuCommand(IDM_EXIT);
      break;
    default:
      break;
  }
}

TEST_F(IntegrationTest, APlayersNameComesBackFromASavedGameAndAFailedSaveIsTold) {
  names = NameRun();
  bool ok = RunWithUser(NameUser);
  ASSERT_TRUE(ok) << ShellFailure();
  ASSERT_FALSE(timed_out) << "step " << names.step;
  EXPECT_EQ(names.white_loaded, NAME);

  EXPECT_EQ(ShownBoxes(),
            (std::vector<std::string>{
                "box Velmor|A player's name may not hold a double quote or a semicolon.|1",
                "box Velmor|save_game: game not saved in /proc/velmor-names.pgn: No such file or directory|1"}));

  // Another reader finds the same names in the file.
  const std::string pgn_extract = FindPgnExtract();
  ASSERT_FALSE(pgn_extract.empty()) << "pgn-extract is not installed (Debian package pgn-extract)";
  const std::string copy = folder + "names-copy.pgn";
  ASSERT_EQ(RunProgram(pgn_extract, {"-s", "--nocomments", "-o" + copy, folder + "names.pgn"}), 0);
  const std::string out = ReadFile(copy);
  std::string escaped;
  for (const char* c = NAME; *c; c++) escaped += *c == '\\' ? std::string("\\\\") : std::string(1, *c);
  EXPECT_NE(out.find("[White \"" + escaped + "\"]"), std::string::npos) << out;
  EXPECT_NE(out.find("[Black \"" + escaped + "\"]"), std::string::npos) << out;
}

// ---- A game that stops at its first move ----

int load_step;
int load_ply = -1;

void LoadUser() {
  if (GivenUp(&load_step, plat::NowMs() > deadline)) return;
  switch (load_step) {
    case 0:
      load_step = 1;
      TypeKeys("d2d4\r");
      break;
    case 1:
      if (ply != 1) break;
      load_step = 2;
      view.dialog_script = [](GuiDialog* d) { UI_DialogAct(d, IDOK); };
      view.file_answers.push_back({true, "bad.pgn"});
      UI_MenuCommand(IDM_LOAD_GAME);
      load_ply = ply;
      UI_MenuCommand(IDM_EXIT);
      break;
    default:
      break;
  }
}

// The player loads a game whose first move is not legal: the game stands at
// its start in place of the one played, and the player is told so, with
// the shell's words.
TEST_F(IntegrationTest, AGameThatStopsAtItsFirstMoveIsToldWhenItLoads) {
  WriteFile(folder + "bad.pgn", "[Event \"Bad\"]\n[White \"W\"]\n[Black \"B\"]\n\n1. e5 *\n");
  load_step = 0;
  load_ply = -1;
  bool ok = RunWithUser(LoadUser);
  ASSERT_TRUE(ok) << ShellFailure();
  ASSERT_FALSE(timed_out) << "step " << load_step;
  EXPECT_EQ(load_ply, 0);
  EXPECT_EQ(std::string(ui_board, 64).substr(0, 16), "RNBQKBNRPPPPPPPP");
  UI_RunDeferred();
  EXPECT_EQ(ShownBoxes(),
            (std::vector<std::string>{"box Velmor|load_game: game 1 of bad.pgn stops at a move that is not "
                                      "legal: 0 half-moves loaded|1"}));
}

// ---- The clock of the side to move in a timed game ----

// Seconds a clock label shows ("* 00:04:50" or "00:04:50 *").
int LabelSeconds(const std::string& label) {
  int h = 0, m = 0, sec = 0;
  const size_t colon = label.find(':');
  if (colon == std::string::npos || colon < 2 || std::sscanf(label.c_str() + colon - 2, "%d:%d:%d", &h, &m, &sec) != 3)
    return -1;
  return h * 3600 + m * 60 + sec;
}

struct ClockRun {
  int step = 0;
  int after_analysis = -1;  // Black's clock shown after 10 s of analysis for Black
  int after_players = -1;   // ... after 10 s more, with the engine taking White
  int after_switch = -1;    // ... once the engine took Black instead and thinks
  int before_move = -1;     // Black's clock shown last while the engine thought
  int after_move = -1;      // Black's clock once the engine has moved
  size_t first_event = 0;   // the view's calls from the first move on
  std::chrono::steady_clock::time_point deadline;
} clocks;

int BlackShown() {
  UI_RefreshClocks();
  return LabelSeconds(view.black_clock);
}

// A session on a fake clock: the human plays both, e4 is played and the
// engine analyses for Black; the engine then takes White (the analysis for
// Black goes on), and then Black instead, so that it thinks until it moves.
void ClockUser() {
  if (GivenUp(&clocks.step, std::chrono::steady_clock::now() > clocks.deadline)) return;
  switch (clocks.step) {
    case 0:
      clocks.step = 1;
      clocks.first_event = events.size();
      TypeKeys("e2e4\r");
      break;
    case 1:
      if (ply != 1 || searching != 1) break;
      clocks.step = 2;
      Advance(10000);
      clocks.after_analysis = BlackShown();
      UI_MenuCommand(IDM_PLAYS_WHITE);
      break;
    case 2:
      clocks.step = 3;
      Advance(10000);
      clocks.after_players = BlackShown();
      UI_MenuCommand(IDM_PLAYS_BLACK);
      break;
    case 3:
      if (searching != 1 || computer != 'b') break;
      clocks.step = 4;
      clocks.after_switch = BlackShown();
      break;
    case 4:
      if (ply < 2) {
        clocks.before_move = LabelSeconds(view.black_clock);
        Advance(500);
        break;
      }
      clocks.step = 5;
      clocks.after_move = BlackShown();
      UI_Close();
      break;
    default:
      break;
  }
}

// ---- The clocks once nobody is to move, or the game is over ----

struct StandRun {
  int step = 0;
  int waited = 0;                 // pumps of the current step
  int takeback[2] = {-1, -1};     // Black's clock shown after the take-back, and 10 s later
  int adjudicated[2] = {-1, -1};  // ... after the adjudication, and 10 s later
  int adjudicated_ply = -1;       // the ply once the adjudicated search would have moved
  std::chrono::steady_clock::time_point deadline;
} stand;

// On a fake clock the engine takes Black; after 1. e4 and its answer the
// human plays d4 and, while the engine thinks, takes back two plies:
// Black, the engine, is to move and is asked for nothing. Then the engine
// is asked to think (Start Thinking) and the game is adjudicated meanwhile.
void StandUser() {
  if (GivenUp(&stand.step, std::chrono::steady_clock::now() > stand.deadline)) return;
  switch (stand.step) {
    case 0:
      stand.step = 1;
      UI_MenuCommand(IDM_PLAYS_BLACK);
      TypeKeys("e2e4\r");
      break;
    case 1:
      // The engine's answer comes as the fake clock moves on.
      if (ply < 2 || side_to_move != 'w') {
        Advance(500);
        break;
      }
      stand.step = 2;
      TypeKeys("d2d4\r");
      break;
    case 2:
      if (ply != 3 || searching != 1) break;
      stand.step = 3;
      UI_MenuCommand(IDM_UNDO);
      UI_MenuCommand(IDM_UNDO);
      stand.takeback[0] = BlackShown();
      Advance(10000);
      stand.takeback[1] = BlackShown();
      UI_MenuCommand(IDM_START_THINKING);
      break;
    case 3:
      if (searching != 1) break;
      stand.step = 4;
      view.dialog_answers.push_back(1);
      UI_MenuCommand(IDM_ADJUDICATE);
      stand.adjudicated[0] = BlackShown();
      break;
    case 4:
      // Long enough for the engine's move, had its search gone on (its
      // first iterations are never cut by time).
      if (++stand.waited < 200) {
        Advance(500);
        break;
      }
      stand.step = 5;
      stand.adjudicated[1] = BlackShown();
      stand.adjudicated_ply = ply;
      UI_Close();
      break;
    default:
      break;
  }
}

// No clock runs while nobody is to move (the engine's side after a
// take-back, until it is asked to move) nor once the game is adjudicated;
// a search for the engine's move is dropped with the adjudication.
TEST_F(IntegrationTest, TheClocksStandWhileNobodyIsToMoveAndOnceTheGameIsOver) {
  stand = StandRun();
  stand.deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  bool ok = RunWithUser(StandUser,
                        "[Engine]\nttable_size=1024\n[Preferences]\nshow_search=0\n"
                        "[TimeControl]\nmoves=0\nseconds=120\n",
                        false);
  ASSERT_TRUE(ok) << ShellFailure();
  ASSERT_FALSE(timed_out) << "step " << stand.step;
  EXPECT_GT(stand.takeback[0], 60);
  EXPECT_EQ(stand.takeback[1], stand.takeback[0]) << "Black's clock ran after the take-back";
  EXPECT_GT(stand.adjudicated[0], 60);
  EXPECT_LE(stand.adjudicated[0], stand.takeback[0]);
  EXPECT_EQ(stand.adjudicated[1], stand.adjudicated[0]) << "Black's clock ran after the adjudication";
  EXPECT_EQ(stand.adjudicated_ply, 1) << "the engine moved after the adjudication";
}

// ---- The clocks after a take-back, the player's and the engine's ----

int WhiteShown() {
  UI_RefreshClocks();
  return LabelSeconds(view.white_clock);
}

struct TakeBackRun {
  int step = 0;
  int white[2] = {-1, -1};       // White's clock after the take-back of two plies, and 10 s later
  int black[2] = {-1, -1};       // ... Black's
  int charged = -1;              // White's clock once White has moved (Nf3)
  int held_white[2] = {-1, -1};  // White's clock after the take-back of the engine's move, and 10 s later
  int held_black[2] = {-1, -1};  // ... Black's, the engine's, which is asked for nothing
  int asked[2] = {-1, -1};       // Black's clock once the engine thinks (Start Thinking), and 5 s later
  std::chrono::steady_clock::time_point deadline;
} takeback;

// Waits, the fake clock moving on, for the position of ply with White to
// move (the engine has answered).
bool WhiteToMoveAt(int at) {
  if (ply == at && side_to_move == 'w') return true;
  Advance(500);
  return false;
}

// On a fake clock the engine takes Black (Human Plays White) in a game of
// 2 minutes: 1. e4 and 2. d4 with the engine's answers, then two plies are
// taken back, the player thinks 10 s and plays 2. Nf3; once the engine has
// answered, its move is taken back: it is asked for nothing for 10 s, then
// asked to think (Start Thinking).
void TakeBackUser() {
  TakeBackRun& t = takeback;
  if (GivenUp(&t.step, std::chrono::steady_clock::now() > t.deadline)) return;
  switch (t.step) {
    case 0:
      t.step = 1;
      UI_MenuCommand(IDM_PLAYS_BLACK);
      TypeKeys("e2e4\r");
      break;
    case 1:
      if (!WhiteToMoveAt(2)) break;
      t.step = 2;
      TypeKeys("d2d4\r");
      break;
    case 2:
      if (!WhiteToMoveAt(4)) break;
      t.step = 3;
      UI_MenuCommand(IDM_UNDO);
      UI_MenuCommand(IDM_UNDO);
      t.white[0] = WhiteShown();
      t.black[0] = BlackShown();
      Advance(10000);
      t.white[1] = WhiteShown();
      t.black[1] = BlackShown();
      TypeKeys("g1f3\r");
      break;
    case 3:
      if (ply != 3) break;
      t.step = 4;
      t.charged = WhiteShown();
      break;
    case 4:
      if (!WhiteToMoveAt(4)) break;
      t.step = 5;
      UI_MenuCommand(IDM_UNDO);
      t.held_white[0] = WhiteShown();
      t.held_black[0] = BlackShown();
      Advance(10000);
      t.held_white[1] = WhiteShown();
      t.held_black[1] = BlackShown();
      UI_MenuCommand(IDM_START_THINKING);
      break;
    case 5:
      if (searching != ENGINE_SEARCHING) break;
      t.step = 6;
      t.asked[0] = BlackShown();
      Advance(5000);
      t.asked[1] = BlackShown();
      UI_Close();
      break;
    default:
      break;
  }
}

// After a take-back the clock of the side to move runs when a player has
// it, and is charged to the player's next move; the engine's side, asked
// for nothing, waits with its clock held until it is asked to move.
TEST_F(IntegrationTest, AfterATakeBackThePlayersClockRunsAndTheIdleEnginesWaits) {
  takeback = TakeBackRun();
  takeback.deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
  bool ok = RunWithUser(TakeBackUser,
                        "[Engine]\nttable_size=1024\n[Preferences]\nshow_search=0\n"
                        "[TimeControl]\nmoves=0\nseconds=120\n",
                        false);
  ASSERT_TRUE(ok) << ShellFailure();
  ASSERT_FALSE(timed_out) << "step " << takeback.step;
  const TakeBackRun& t = takeback;
  // The player, White, to move after the take-back of two plies: White's
  // clock runs, Black's stands, and Nf3 costs what White's clock showed.
  EXPECT_GT(t.white[0], 60);
  EXPECT_LE(t.white[1], t.white[0] - 9) << "White's clock stood while the player thought";
  EXPECT_GE(t.white[1], t.white[0] - 11);
  EXPECT_EQ(t.black[1], t.black[0]);
  EXPECT_LE(t.charged, t.white[1]);
  EXPECT_GE(t.charged, t.white[1] - 1) << "Nf3 was charged more than White's clock showed";
  // The engine, Black, to move after its move was taken back: both clocks
  // stand until it is asked; then Black's runs.
  EXPECT_GT(t.held_black[0], 60);
  EXPECT_EQ(t.held_black[1], t.held_black[0]) << "the idle engine's clock ran";
  EXPECT_EQ(t.held_white[1], t.held_white[0]);
  EXPECT_LE(t.asked[1], t.asked[0] - 4) << "the engine's clock stood while it thought";
  EXPECT_GE(t.asked[1], t.asked[0] - 6);
}

TEST_F(IntegrationTest, TheClockShownIsTheClockCharged) {
  clocks = ClockRun();
  clocks.deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  bool ok = RunWithUser(ClockUser,
                        "[Engine]\nttable_size=1024\n[Preferences]\nshow_search=1\n"
                        "[TimeControl]\nmoves=0\nseconds=300\n",
                        false);
  ASSERT_TRUE(ok) << ShellFailure();
  ASSERT_FALSE(timed_out) << "step " << clocks.step;
  // Black's clock runs during the analysis for Black, with either players.
  EXPECT_EQ(clocks.after_analysis, 290);
  EXPECT_EQ(clocks.after_players, 280);
  // The engine taking Black does not give the time back.
  EXPECT_LE(clocks.after_switch, 280);
  EXPECT_GE(clocks.after_switch, 270);
  // The move is charged what the clock showed (give or take the last step).
  EXPECT_LE(clocks.after_move, clocks.before_move);
  EXPECT_GE(clocks.after_move, clocks.before_move - 1);
  // Black's clock as shown from the first move on never went up.
  std::vector<int> shown;
  for (size_t i = clocks.first_event; i < events.size(); i++)
    if (events[i].rfind("= clocks ", 0) == 0) shown.push_back(LabelSeconds(events[i].substr(events[i].find('|') + 1)));
  ASSERT_GE(shown.size(), 4u);
  for (size_t i = 1; i < shown.size(); i++) EXPECT_LE(shown[i], shown[i - 1]) << "label " << i;
  EXPECT_EQ(shown.back(), clocks.after_move);
}


// ---- An EPD suite run from the Analysis menu ----

struct SuiteRun {
  int step = 0;
  int pumps_after = 0;      // the view's pumps after the suite ended
  std::string status;       // the status bar's job part at the suite's end
  std::string board;        // the position on the board then
  bool closed_by_user = false;
} suite;

const char* const SUITE_POSITIONS[] = {"6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - -",
                                       "r1bqkbnr/pppp1ppp/2n5/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq -"};

// The suite is chosen as the -s switch chooses it; once it has ended, the
// program is still there: the user looks at it a few turns later and then
// closes it.
void SuiteUser() {
  if (GivenUp(&suite.step, plat::NowMs() > deadline)) return;
  switch (suite.step) {
    case 0:
      suite.step = 1;
      szFileName = "suite.epd";
      UI_Command(IDM_ANALYZE_EPD, CMD_FROM_PROGRAM);
      break;
    case 1:
      if (analyze_epd) break;
      suite.step = 2;
      suite.status = view.status[STATUS_JOB];
      suite.board = epdstr;
      break;
    case 2:
      if (++suite.pumps_after < 20) break;
      suite.step = 3;
      suite.closed_by_user = true;
      UI_Close();
      break;
    default:
      break;
  }
}

// An EPD suite of the GUI's own ends, and the GUI stays: the status bar
// names the file that holds the results, and the last position of the
// suite stays on the board, until the user closes the program.
TEST_F(IntegrationTest, AnEpdSuiteEndsAndTheProgramStays) {
  std::string text;
  for (const char* p : SUITE_POSITIONS) text += std::string(p) + " id \"" + p[0] + "\";\n";
  WriteFile(folder + "suite.epd", text);
  suite = SuiteRun();
  bool ok = RunWithUser(SuiteUser,
                        "[Engine]\nttable_size=1024\n[Preferences]\nshow_search=0\n"
                        "[TimeControl]\nmoves=1\nseconds=1\n");
  ASSERT_TRUE(ok) << ShellFailure();
  ASSERT_FALSE(timed_out) << "step " << suite.step;
  EXPECT_TRUE(suite.closed_by_user) << "the program ended at step " << suite.step;
  const std::string here = folder.substr(0, folder.size() - 1);
  EXPECT_EQ(suite.status, "Done: see analysis.epd (in " + here + ") for the scoring of suite.epd");
  EXPECT_EQ(suite.board, SUITE_POSITIONS[1]);
  EXPECT_EQ(ReadFile("analysis.epd").find(SUITE_POSITIONS[1]) != std::string::npos, true);
}

// ---- Fast Forward in a long game ----

struct LongGameRun {
  int step = 0;
  int rewound_ply = -1;
  int forward_ply = -1;
} long_game;

constexpr int LONG_GAME_PLIES = 560;  // beyond 399, short of the record's 599

// The knights go out and back, each set_history line a quarter of the game.
std::string KnightMoves(int plies) {
  static const char* cycle[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
  std::string line = "set_history";
  for (int i = 0; i < plies; i++) line += std::string(" ") + cycle[i % 4];
  return line;
}

void LongGameUser() {
  if (GivenUp(&long_game.step, plat::NowMs() > deadline)) return;
  if (long_game.step != 0) return;
  long_game.step = 1;
  for (int i = 0; i < 4; i++) UI_Send(KnightMoves(LONG_GAME_PLIES / 4));
  UI_MenuCommand(IDM_REWIND);
  long_game.rewound_ply = ply;
  UI_MenuCommand(IDM_FAST_FORWARD);
  long_game.forward_ply = ply;
  UI_Close();
}

// Fast Forward goes to the end of the stored moves, however long the game.
TEST_F(IntegrationTest, FastForwardGoesToTheEndOfALongGame) {
  long_game = LongGameRun();
  ASSERT_TRUE(RunWithUser(LongGameUser)) << ShellFailure();
  ASSERT_FALSE(timed_out);
  EXPECT_EQ(long_game.rewound_ply, 0);
  EXPECT_EQ(long_game.forward_ply, LONG_GAME_PLIES);
}

}  // namespace
