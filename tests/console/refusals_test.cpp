// velmorx: numbers of commands, switches and the settings file that are not
// taken, loads that find no game, a book that may not be read, and "go" in
// a game that is over. Each leaves everything as it was and says so.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "console/velmorx.h"
#include "engine/chesslib.h"
#include "engine/velmor.h"
#include "tests/badnumbers.h"
#include "tests/console/console_fixture.h"
#include "tests/consolecatch.h"
#include "tests/testfiles.h"

namespace {

using consoletest::Play;
using consoletest::Switches;

class Refusals : public ::testing::Test {
 protected:
  void SetUp() override {
    Fresh();
    char tmpl[] = "/tmp/velmorx-refusals-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    old_cwd = getcwd(nullptr, 0);
    ASSERT_EQ(chdir(dir.c_str()), 0);
    ASSERT_TRUE(console.Start());
  }
  void TearDown() override {
    console.Stop();
    Fresh();
    if (chdir(old_cwd) != 0) ADD_FAILURE() << "cannot go back to " << old_cwd;
    free(old_cwd);
    std::string cmd = "rm -rf '" + dir + "'";
    if (system(cmd.c_str()) != 0) ADD_FAILURE() << "cannot remove " << dir;
  }
  // The console as it starts, with the game at its start.
  static void Fresh() {
    consoletest::ResetConsole();
    CL_InitGame(1, 15, -1);
    computer = PLAYS_NONE;
    xboard = 0;
    tcflag = 0;
  }
  // What was printed since the last call.
  std::string Out() { return console.Out(); }
  static std::string Fen() {
    char fen[256];
    CL_GetPosition(fen);
    return fen;
  }

  std::string dir;
  char* old_cwd = nullptr;
  ConsoleCatch console;
};

// Everything that a refused number must leave as it was.
struct State {
  double noise, seconds, increment, operator_time;
  int moves, mode, depth, tc, debug, computer, ply, log;
  int16_t hash, pt, ss, trace, pawn;
  int32_t ttable_bytes;
  std::string fen;
  static State Now() {
    char fen[256];
    CL_GetPosition(fen);
    return State{prefs.noise,
                 TimeControl->seconds,
                 TimeControl->increment,
                 TimeControl->operator_time,
                 TimeControl->moves,
                 TimeControl->mode,
                 TimeControl->depth,
                 tcflag,
                 prefs.debug,
                 ::computer,
                 Game->ply,
                 prefs.log,
                 PB->transposition_table,
                 PB->persistent_ttable,
                 PB->search_switches,
                 PB->trace,
                 PB->piece_value[0],
                 PB->ttable_bytes,
                 fen};
  }
  bool operator==(const State& o) const {
    return noise == o.noise && seconds == o.seconds && increment == o.increment && operator_time == o.operator_time &&
           moves == o.moves && mode == o.mode && depth == o.depth && tc == o.tc && debug == o.debug &&
           computer == o.computer && ply == o.ply && log == o.log && hash == o.hash && pt == o.pt && ss == o.ss &&
           trace == o.trace && pawn == o.pawn && ttable_bytes == o.ttable_bytes &&
           fen == o.fen;
  }
};

// Every number of a command, a switch or the settings file that is
// negative (where its range has no room for it), not a number, infinite,
// too large, garbage, followed by garbage or left out is refused with its
// range (a number in range in a form not taken, with the form), and
// nothing changes. A command says it (to a GUI as a comment line), a switch
// is ignored with a warning, a setting keeps its value and the line names
// the file and the key.
TEST_F(Refusals, BadNumbersAreRefusedWithTheirRange) {
  using namespace badnumbers;
  WriteFile("g.pgn", "[Event \"e\"]\n\n1. e4 e5 *\n");
  const std::vector<Target> targets = {
      {COMMAND, "noise %s", "noise: the seconds must be 0 to 1000000000, not %s",
       {"-1", "nan", "inf", "-inf", "1e400", "99999999999", "x", "0.5s", ""}},
      {XBOARD_COMMAND, "noise %s", "# noise: the seconds must be 0 to 1000000000, not %s", {"nan", "2x"}},
      {COMMAND, "hash %s", "hash: the value must be -32768 to 32767, not %s", {"99999", "nan", "inf", "x", "1x", ""}},
      {COMMAND, "pt %s", "pt: the value must be -32768 to 32767, not %s", {"-99999", "1e400", "0x1"}},
      {COMMAND, "trace %s", "trace: the value must be -32768 to 32767, not %s", {"nan", "2x"}},
      {COMMAND, "debug %s", "debug: the value must be -32768 to 32767, not %s", {"inf", "1x"}},
      {COMMAND, "ss %s", "ss: the value must be -32768 to 32767, not %s", {"99999999999", "7x"}},
      {COMMAND, "jump %s", "jump: the ply must be 0 to 2147483647, not %s",
       {"-1", "nan", "inf", "99999999999", "x", "1x"}},
      {COMMAND, "load g.pgn %s", "load: the game number must be 1 to 2147483647, not %s",
       {"0", "-1", "nan", "inf", "1e400", "99999999999", "x", "1x"}},
      {SWITCH, "-t %s", "Warning: -t: the seconds must be 0.01 to 1000000000, not %s; the switch is ignored",
       {"-1", "0", "nan", "inf", "1e400", "99999999999", "x", "10s"}},
      {SWITCH, "-d %s", "Warning: -d: the depth must be 1 to 32768, not %s; the switch is ignored",
       {"-5", "0", "nan", "inf", "99999999999", "x", "7x"}},
      {SWITCH, "-noise %s", "Warning: -noise: the seconds must be 0 to 1000000000, not %s; the switch is ignored",
       {"-1", "nan", "inf", "1e400", "x", "2x"}},
      {SWITCH, "-h %s", "Warning: -h value %s is out of range (1 to 2097151); the table stays at 4096 Kbytes",
       {"nan", "16x", "x"}},
      {SETTING, "operator_time=%s",
       "s.ini: the value of operator_time must be 0 to 1000000000, not %s; the setting is left as it was",
       {"-1", "inf"}},
      {SETTING, "pawn_value=%s",
       "s.ini: the value of pawn_value must be -32768 to 32767, not %s; the setting is left as it was",
       {"99999", "nan", "90x"}},
      {SETTING, "useNullMove=%s",
       "s.ini: the value of useNullMove must be -2147483648 to 2147483647, not %s; the setting is left as it was",
       {"99999999999", "1x"}},
      {SETTING, "log=%s", "s.ini: the value of log must be -2147483648 to 2147483647, not %s; the setting is left as it was",
       {"nan", "1x"}},
      {SETTING, "ttable_size=%s", "Warning: ttable_size value %s is out of range (1 to 2147483); the table stays at 4096 Kbytes",
       {"16000x", "nan"}},
  };
  const Try run = [this](Kind kind, const std::string& text, const std::string& refusal) {
    Fresh();
    // A game under way, the engine's side, and settings of a file read.
    Play({"e2e4", "e7e5"});
    computer = PLAYS_WHITE;
    WriteFile("s.ini", "moves=40\nseconds=300\nincrement=2\noperator_time=1\n");
    std::string said;
    ASSERT_TRUE(ReadSettingsFile("s.ini", said)) << said;
    xboard = kind == XBOARD_COMMAND;
    Out();
    const State before = State::Now();
    if (kind == COMMAND || kind == XBOARD_COMMAND) {
      RunCommandLine(text.c_str());
      EXPECT_EQ(PB->ui_command, 0);
      EXPECT_EQ(PB->stop, 0);
    } else if (kind == SWITCH) {
      const size_t blank = text.find(' ');
      Switches({text.substr(0, blank), text.substr(blank + 1)});
    } else {
      WriteFile("s.ini", text + "\n");
      ASSERT_TRUE(ReadSettingsFile("s.ini", said)) << said;
    }
    EXPECT_EQ(Out(), refusal + "\n");
    EXPECT_TRUE(State::Now() == before) << "something changed";
  };
  CheckTargets(targets, run);
  CheckTargets(BothPrograms(), run);
}

// A load or a paste that brings in no game changes nothing: the game, the
// engine's side and its running search stay, and the line says why. Only a
// game that comes in replaces the game and stops the engine.
TEST_F(Refusals, LoadsThatFindNoGameChangeNothing) {
  WriteFile("nogame.pgn", "no game in here\n");
  WriteFile("one.pgn", "[Event \"e\"]\n\n1. e4 e5 *\n");
  struct Case {
    const char* line;
    const char* said;
  } cases[] = {
      {"load nogame.pgn", "No game 1 in nogame.pgn; the game is kept\n"},
      {"load one.pgn 2", "No game 2 in one.pgn; the game is kept\n"},
      {"load missing.pgn", "Can't load file missing.pgn; the game is kept\n"},
  };
  for (const Case& c : cases) {
    Fresh();
    Play({"d2d4"});
    computer = PLAYS_BLACK;
    const std::string fen = Fen();
    RunCommandLine(c.line);
    const std::string out = Out();
    EXPECT_EQ(out.substr(0, out.find('\n') + 1), c.said) << c.line;
    EXPECT_NE(out.find("fen " + fen), std::string::npos) << c.line << ": the board is shown as it stands:\n" << out;
    EXPECT_EQ(Fen(), fen) << c.line;
    EXPECT_EQ(Game->ply, 1) << c.line;
    EXPECT_EQ(computer, PLAYS_BLACK) << c.line;
    EXPECT_EQ(PB->stop, 0) << c.line << ": the search was stopped";
    EXPECT_EQ(PB->ui_command, 0) << c.line;
  }
  // A game that comes in takes the game's place; the engine plays no side.
  Fresh();
  Play({"d2d4"});
  computer = PLAYS_BLACK;
  RunCommandLine("load one.pgn");
  EXPECT_EQ(Game->ply, 2);
  EXPECT_EQ(computer, PLAYS_NONE);
}

// A book that may not be read is no book, and velmorx says why, as for the
// other books it cannot use.
TEST_F(Refusals, ABookThatMayNotBeReadIsSaid) {
  WriteFile("locked.vbk", std::string(10, '\0'));
  std::string why;
  if (!WhileUnreadable("locked.vbk", [] { RunCommandLine("load_book locked.vbk"); }, why))
    GTEST_SKIP() << "a book that may not be read is not checked: " << why;
  EXPECT_EQ(Out(), "Book file locked.vbk not used: Permission denied\n");
}

// "go" in a game that is over plays nothing: it says why, in the words
// that end the game when its last move is typed, whichever way the game
// ended and whether its moves were loaded or typed.
TEST_F(Refusals, GoInAGameThatIsOverSaysWhy) {
  // 100 moves without a pawn move or a capture, no position repeated.
  CL_SetPosition("r3k3/8/8/8/8/8/8/4K2R w - - 0 1");
  std::vector<std::string> seen = {Fen()};
  for (int ply = 1; ply <= 100; ply++) {
    CL_GenerateMoveList(Game->side);
    const std::vector<uint16_t> list(Game->legal_moves, Game->legal_moves + Game->legal_count);
    bool made = false;
    for (size_t i = 0; i < list.size() && !made; i++) {
      if (Game->board[list[i] & 0x77] || CL_PerformMove(list[i]) != 0) continue;
      CL_GenerateMoveList(Game->side);
      made = std::find(seen.begin(), seen.end(), Fen()) == seen.end() && CL_IsMate() == 0;
      if (made) seen.push_back(Fen());
      else CL_PerformUnmove();
    }
    ASSERT_TRUE(made) << "no fresh quiet move at ply " << ply;
  }
  std::string why;
  ASSERT_TRUE(CL_SavePGN("fifty.pgn", 0, why)) << why;
  WriteFile("mate.pgn", "[Event \"e\"]\n\n1. f3 e5 2. g4 Qh4# 0-1\n");
  WriteFile("stalemate.pgn", "[Event \"e\"]\n[FEN \"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1\"]\n\n*\n");
  WriteFile("repetition.pgn", "[Event \"e\"]\n\n1. Nf3 Nf6 2. Ng1 Ng8 3. Nf3 Nf6 4. Ng1 Ng8 *\n");
  WriteFile("material.pgn", "[Event \"e\"]\n[FEN \"4k3/8/8/8/8/8/8/2N1K3 w - - 0 1\"]\n\n*\n");
  struct Case {
    std::vector<const char*> lines;  // what brings the game to its end
    const char* said;
  } cases[] = {
      {{"load mate.pgn"}, "checkmate\n"},
      {{"load stalemate.pgn"}, "stalemate\n"},
      {{"load repetition.pgn"}, "draw\n"},
      {{"load fifty.pgn"}, "draw\n"},
      {{"load material.pgn"}, "draw\n"},
      {{"Nf3", "Nf6", "Ng1", "Ng8", "Nf3", "Nf6", "Ng1", "Ng8"}, "draw\n"},
      {{"f3", "e5", "g4", "Qh4"}, "checkmate\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines.front());
    Fresh();
    for (const char* line : c.lines) RunCommandLine(line);
    const std::string fen = Fen();
    const int ply = Game->ply;
    Out();
    RunCommandLine("go");
    TakeRequest();
    EXPECT_EQ(Out(), c.said);
    EXPECT_EQ(PB->engine_command, 0) << "a search was asked for";
    EXPECT_EQ(Fen(), fen);
    EXPECT_EQ(Game->ply, ply);
  }
}

}  // namespace
