// velmorx settings file, switches and quick-save game.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <string>
#include <vector>

#include "console/velmorx.h"
#include "engine/chesslib.h"
#include "engine/velmor.h"
#include "tests/console/console_fixture.h"

namespace {

using consoletest::Switches;

class Settings : public ::testing::Test {
 protected:
  void SetUp() override {
    consoletest::ResetConsole();
  }
  // Each call clears search_switches and then feeds every line through ApplySettingLine, so the
  // switches afterwards come only from that batch of lines.
  void Lines(std::vector<const char*> lines) {
    PB->search_switches = 0;
    for (const char* l : lines) ApplySettingLine(l, "velmorx.ini");
  }
};

TEST_F(Settings, CommentsOnlyClearTheSearchSwitches) {
  PB->search_switches = 7;
  Lines({"# nothing but a comment", "#useNullMove=1"});
  EXPECT_EQ(PB->search_switches, 0);
  // A nonzero value such as 5 turns a switch on, and 0 leaves it off, so only the null-move and
  // razor bits remain.
  Lines({"useNullMove=1", "useLMR=0", "useRazor=5"});
  EXPECT_EQ(PB->search_switches, SWITCH_NULLMOVE | SWITCH_RAZOR);
}

TEST_F(Settings, TimeControlModeFollowsMoves) {
  struct Case {
    const char* line;
    int mode;
  } cases[] = {
      {"moves=40", TC_TOURNAMENT}, {"moves=0", TC_GAME},      {"moves=1", TC_AVERAGE},
      {"moves=-3", TC_AVERAGE},    {"moves=2", TC_TOURNAMENT},
  };
  // seconds=300 is applied after each moves line. The expected modes are: 0 gives game mode, 1 or
  // a negative count gives average mode, and 2 or more gives tournament mode.
  for (const Case& c : cases) {
    Lines({c.line, "seconds=300"});
    EXPECT_EQ(TimeControl->mode, c.mode) << c.line;
  }
  Lines({"moves=40", "seconds=300"});
  EXPECT_EQ(TimeControl->moves, 40);
  EXPECT_DOUBLE_EQ(TimeControl->seconds, 300.0);
  // Blanks round "=": the key holds a blank and matches nothing, but the
  // mode is derived again.
  TimeControl->moves = 0;
  TimeControl->mode = TC_FIXED_DEPTH;
  Lines({"moves = 40"});
  EXPECT_EQ(TimeControl->moves, 0);
  EXPECT_EQ(TimeControl->mode, TC_GAME);
}

TEST_F(Settings, TableSizesAndOverflow) {
  // ttable_size counts thousands of bytes (16000 → 16000000), while -h counts units of 1024 (16000
  // → 16384000).
  Lines({"ttable_size=16000"});
  EXPECT_EQ(PB->ttable_bytes, 16000000);
  Switches({"-h", "16000"});
  EXPECT_EQ(PB->ttable_bytes, 16384000);
  // Values that do not fit the 32-bit field leave the size as it was.
  Lines({"ttable_size=99999999999999999999999"});
  EXPECT_EQ(PB->ttable_bytes, 16384000);
  // 3000000 × 1000 = 3000000000 and 2100000 × 1024 = 2150400000 both pass 2147483647, so the size
  // stays unchanged.
  Lines({"ttable_size=3000000"});
  EXPECT_EQ(PB->ttable_bytes, 16384000);
  Switches({"-h", "2100000"});
  EXPECT_EQ(PB->ttable_bytes, 16384000);
  Switches({"-h", "-5"});
  EXPECT_EQ(PB->ttable_bytes, 16384000);
}

TEST_F(Settings, ValuesAndNames) {
  // A number beyond its field or followed by other text leaves its
  // setting as it was.
  Lines({"name=Deep Thought", "pawn_value=90", "queen_value=99999", "Mobility=50", "log=0",
         "short", "novalue", "ponder=   ", "ponder=0x"});
  // Only the first word of the name is kept. queen_value=99999 is refused, so the queen keeps its
  // value of 1060. ponder=0x is also refused, so pondering stays at 1.
  EXPECT_STREQ(prefs.name, "Deep");
  EXPECT_EQ(PB->piece_value[0], 90);
  EXPECT_EQ(PB->piece_value[4], 1060);
  EXPECT_EQ(PB->mobility_weight, 50);
  EXPECT_EQ(prefs.log, 0);
  EXPECT_EQ(PB->ponder, 1);
  Lines({"ponder=0"});
  EXPECT_EQ(PB->ponder, 0);
  std::string longname = "name=" + std::string(300, 'n');
  Lines({longname.c_str()});
  // A 300-character name is cut to fill prefs.name, with one byte left for the terminator.
  EXPECT_EQ(strlen(prefs.name), sizeof prefs.name - 1);
}

TEST_F(Settings, Switches) {
  // -unknown is skipped, and a final -d with no number leaves the average mode set by -t.
  Switches({"-t", "2.5", "-x", "-noise", "2", "-s", "suite.epd", "-unknown", "-d"});
  EXPECT_DOUBLE_EQ(TimeControl->seconds, 2.5);
  EXPECT_EQ(TimeControl->mode, TC_AVERAGE);
  EXPECT_EQ(tcflag, 1);
  EXPECT_EQ(xboard, 1);
  EXPECT_DOUBLE_EQ(prefs.noise, 2.0);
  EXPECT_STREQ(epdfile, "suite.epd");
  Switches({"-d", "7"});
  EXPECT_EQ(TimeControl->mode, TC_FIXED_DEPTH);
  EXPECT_EQ(TimeControl->depth, 7);
  // Autoplay: no book, no log, no pondering, whatever the settings say.
  prefs.log = 1;
  Switches({"-a"});
  EXPECT_EQ(autoplay, 1);
  EXPECT_EQ(prefs.log, 0);
  EXPECT_EQ(PB->ponder, 0);
  EXPECT_EQ(PB->book_file[0], '\0');
}

TEST_F(Settings, QuickSaveLines) {
  // The game is started fresh here, and again at the end so later tests do not inherit these 23
  // plies.
  CL_InitGame(1, 15, -1);
  // 23 plies of knight moves that never repeat the same sequence pattern.
  const char* moves[] = {"g1f3", "g8f6", "b1c3", "b8c6", "f3g1", "f6g8", "c3b1", "c6b8",
                         "g1h3", "g8h6", "b1a3", "b8a6", "h3g1", "h6g8", "a3b1", "a6b8",
                         "g1f3", "g8f6", "b1c3", "b8c6", "f3g5", "f6g4", "c3d5"};
  consoletest::Play(std::vector<const char*>(std::begin(moves), std::end(moves)));
  ASSERT_FALSE(HasFatalFailure());
  char name[] = "quicksaveXXXXXX";
  // mkstemp only reserves a unique name; the descriptor is closed because CL_WriteQuickSave opens
  // the file by its name.
  int fd = mkstemp(name);
  ASSERT_GE(fd, 0);
  close(fd);
  std::string error;
  ASSERT_TRUE(CL_WriteQuickSave(name, nullptr, error)) << error;
  FILE* f = fopen(name, "r");
  ASSERT_NE(f, nullptr);
  char buf[1024];
  // At most 1023 bytes are read, which leaves room for the terminator written next.
  size_t n = fread(buf, 1, sizeof buf - 1, f);
  buf[n] = '\0';
  fclose(f);
  remove(name);
  // The header comes first, then ten moves to a line, each move followed by a blank: 23 plies give
  // lines of 10, 10 and 3. An empty line ends the file.
  EXPECT_STREQ(buf,
               "$ Velmor quick-save format\n"
               "g1f3 g8f6 b1c3 b8c6 f3g1 f6g8 c3b1 c6b8 g1h3 g8h6 \n"
               "b1a3 b8a6 h3g1 h6g8 a3b1 a6b8 g1f3 g8f6 b1c3 b8c6 \n"
               "f3g5 f6g4 c3d5 \n\n");
  CL_InitGame(1, 15, -1);
}

}  // namespace
