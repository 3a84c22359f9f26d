// velmorx output: the thinking lines, the search header, the statistics and
// the debug board, exactly as printed on standard output and in the log.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <unistd.h>

#include "console/velmorx.h"
#include "engine/chesslib.h"
#include "engine/velmor.h"
#include "tests/console/console_fixture.h"

namespace {

// A move keeps its from-square in the high byte and its to-square in the low byte, with squares
// numbered rank*16+file: e2 is 0x14 and e4 is 0x34.
constexpr uint16_t E2E4 = 0x1434, E7E5 = 0x6444, G1F3 = 0x0625;

std::string ReadAll(FILE* f) {
  // Flushing before the rewind makes every buffered write readable from the start of the file.
  fflush(f);
  rewind(f);
  std::string s;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
  return s;
}

class Output : public ::testing::Test {
 protected:
  void SetUp() override {
    consoletest::ResetConsole();
    CL_InitGame(1, 15, -1);
    // pv[1] and pv[2] give the variation e4 e5, and the 0 in pv[3] ends it.
    PB->pv[0] = 0;
    PB->pv[1] = E2E4;
    PB->pv[2] = E7E5;
    PB->pv[3] = 0;
  }
  void TearDown() override {
    xboard = 0;
    analyze_pos = 0;
    prefs.log = 0;
    plat::CloseLogFile(fdlog);
  }
  // Runs fn with standard output and the log caught; out and log get them.
  void Catch(const std::function<void()>& fn) {
    FILE* o = tmpfile();
    FILE* l = tmpfile();
    ASSERT_TRUE(o && l);
    // Standard output is flushed before fd 1 is redirected, so earlier buffered text does not land
    // in the temp file; it is flushed again before fd 1 is restored, so all of fn's output is
    // caught.
    fflush(stdout);
    int saved = dup(1);
    dup2(fileno(o), 1);
    prefs.log = 1;
    // The log gets its own duplicate descriptor, so CloseLogFile does not close the one that
    // fclose(l) closes later.
    fdlog.fd = dup(fileno(l));
    fn();
    fflush(stdout);
    dup2(saved, 1);
    close(saved);
    plat::CloseLogFile(fdlog);
    out = ReadAll(o);
    log = ReadAll(l);
    fclose(o);
    fclose(l);
  }
  // The casts narrow the values to the widths of the result fields.
  void Result(double secs, int64_t nodes, int depth, int score, unsigned flags) {
    PB->search_time = secs;
    PB->nodes = nodes;
    PB->depth = static_cast<int16_t>(depth);
    PB->score = static_cast<int16_t>(score);
    PB->result_flags = static_cast<uint16_t>(flags);
  }
  std::string out, log;
};

// The time is shown as mm:ss.t (75.3 s is 01:15.3) and the nodes scaled: 12345678 is 12.3M, 999999
// is 1000K, 1.5e9 is 1.5B. The flags mark the depth with ".", "-" or "+", and the "." case prints
// no variation.
TEST_F(Output, ConsoleThinkingLines) {
  struct Case {
    double secs;
    int64_t nodes;
    int depth, score;
    unsigned flags;
    const char* line;
  } cases[] = {
      {75.3, 12345678, 9, 35, 0, "01:15.3  12.3M  9     35  e4 e5\n"},
      {2.5, 1234, 10, -17, RF_NEWITERATION | RF_FAILLOW, "00:02.5     1K 10.   -17  \n"},
      {0.4, 999999, 3, 5, RF_FAILLOW | RF_FAILHIGH, "00:00.4  1000K  3-     5  e4 e5\n"},
      {3600.0, 1500000000, 12, 9990, RF_FAILHIGH, "60:00.0   1.5B 12+  9990  e4 e5\n"},
  };
  for (const Case& c : cases) {
    Result(c.secs, c.nodes, c.depth, c.score, c.flags);
    Catch([] { UI_ShowSearchInfo(NOTIFY_PV); });
    EXPECT_EQ(out, c.line) << c.secs;
    // In console mode the same line goes to standard output and to the log.
    EXPECT_EQ(log, c.line) << c.secs;
  }
  // Below the noise time a new line is not shown; the final line is.
  Result(0.15, 50000, 4, 20, 0);
  // At 0.15 s, below the noise time, the PV and poll notifications print nothing, but notification
  // 3 prints the line with the time shown as 00:00.1; the substr keeps that first line and drops
  // the statistics.
  Catch([] { UI_ShowSearchInfo(NOTIFY_PV); });
  EXPECT_EQ(out, "");
  Catch([] { UI_ShowSearchInfo(NOTIFY_POLL); });
  EXPECT_EQ(out, "");
  Catch([] { UI_ShowSearchInfo(3); });
  EXPECT_EQ(out.substr(0, out.find('\n') + 1), "00:00.1    50K  4     20  e4 e5\n");
}

TEST_F(Output, XboardThinkingLineAndKibitz) {
  xboard = 1;
  Result(2.5, 123456, 7, 35, RF_NEWITERATION);
  Catch([] { UI_ShowSearchInfo(NOTIFY_PV); });
  // The xboard line holds the depth, the score, the time in centiseconds (2.5 s is 250), the nodes
  // and the variation.
  EXPECT_EQ(out, " 7    35    250  123456   e4 e5\n");

  PB->qnodes = 61728;
  PB->evals = 30864;
  PB->hash_hits = 12345;
  PB->hash_fill = 37;
  PB->learn_hits = 2;
  // Q is 61728/123456 = 50.0%, E is 25.0% and H is 12345/123456 = 10.0%, with a table fill of 37%;
  // 123456 nodes in 2.5 s is 49382 nps, shown as 49K.
  Catch([] { UI_ShowSearchInfo(3); });
  EXPECT_EQ(out,
            " 7    35    250  123456   e4 e5\n"
            "tellics kibitz score=0.35, depth=7, time=2.5, nps=49K, (e4 e5)\n");
  // The statistics go to the log alone.
  EXPECT_NE(log.find("N: 123456  Q: 50.0%  E: 25.0%  H: 10.0%/37%  L: 2  NPS= 49K  CPU= 2.5s\n\n"),
            std::string::npos)
      << log;
  // No kibitz in analyze mode.
  analyze_pos = 1;
  // With analyze_pos set, the thinking line stays but the kibitz line is left out.
  Catch([] { UI_ShowSearchInfo(3); });
  EXPECT_EQ(out, " 7    35    250  123456   e4 e5\n");
}

TEST_F(Output, ConsoleStatistics) {
  Result(2.0, 1000000, 8, 0, 0);
  PB->qnodes = 250000;
  PB->evals = 500000;
  PB->hash_hits = 125000;
  PB->hash_fill = 5;
  // 250000 of 1000000 is Q 25.0%, and 1000000 nodes in 2 s is 500K nps; the million nodes are
  // shown as 1.00M on the thinking line.
  Catch([] { UI_ShowSearchInfo(3); });
  EXPECT_EQ(out,
            "00:02.0  1.00M  8      0  e4 e5\n"
            "N: 1000000  Q: 25.0%  E: 50.0%  H: 12.5%/5%  L: 0  NPS= 500K  CPU= 2.0s\n\n");
  // A search shorter than a tenth of a second, and one without nodes.
  Result(0.05, 4000, 2, 0, 0);
  // A 0.05 s search shows CPU 0.1s and NPS 0K.
  Catch([] { UI_ShowSearchInfo(3); });
  EXPECT_NE(out.find("NPS= 0K  CPU= 0.1s\n"), std::string::npos) << out;
  Result(0.5, 0, 0, 0, 0);
  PB->pv[1] = 0;
  // With pv[1] cleared the variation is empty, and with zero nodes every ratio reads 0.0%.
  Catch([] { UI_ShowSearchInfo(3); });
  EXPECT_NE(out.find("N: 0  Q: 0.0%  E: 0.0%  H: 0.0%/5%  L: 0  NPS= 0K  CPU= 0.5s\n"), std::string::npos) << out;
}

TEST_F(Output, SearchHeader) {
  PB->ply = 21;
  PB->target_time = 2.5;
  TimeControl->clock[0] = 3725.9;
  TimeControl->clock[1] = 59.0;
  computer = PLAYS_WHITE;
  // Ply 21 gives Move# 11, and the clock shown is that of the engine's side: White's 3725.9 s
  // prints as 01:02:05, Black's 59 s as 00:00:59, and both sides give 00:00:00.
  Catch([] { UI_ShowSearchInfo(NOTIFY_START); });
  EXPECT_EQ(out, "\nMove# 11   Clock= 01:02:05   Target=     2.5\n");
  computer = PLAYS_BLACK;
  Catch([] { UI_ShowSearchInfo(NOTIFY_START); });
  EXPECT_EQ(out, "\nMove# 11   Clock= 00:00:59   Target=     2.5\n");
  computer = PLAYS_BOTH;
  Catch([] { UI_ShowSearchInfo(NOTIFY_START); });
  EXPECT_EQ(out, "\nMove# 11   Clock= 00:00:00   Target=     2.5\n");
  xboard = 1;
  // Under xboard the header reaches the log alone.
  Catch([] { UI_ShowSearchInfo(NOTIFY_START); });
  EXPECT_EQ(out, "");
  EXPECT_EQ(log, "\nMove# 11   Clock= 00:00:00   Target=     2.5\n");
  computer = PLAYS_NONE;
}

TEST_F(Output, PonderVariationIsReadAfterTheExpectedMove) {
  // The game record holds a taken-back move at the current ply: it survives.
  ASSERT_EQ(CL_PerformMove(G1F3), 0);
  ASSERT_EQ(CL_PerformUnmove(), 0);
  PB->engine_command = ENGCMD_PONDER;
  PB->ponder_move = E2E4;
  PB->pv[1] = E7E5;
  PB->pv[2] = G1F3;
  Result(1.0, 1000, 5, 10, 0);
  // The variation is read after the ponder move e4, so pv[1] and pv[2] print as e5 Nf3; the
  // taken-back Nf3 at moves[0] and ply 0 must still be there afterwards.
  Catch([] { UI_ShowSearchInfo(NOTIFY_PV); });
  PB->engine_command = 0;
  EXPECT_EQ(out, "00:01.0     1K  5     10  e5 Nf3\n");
  EXPECT_EQ(Game->ply, 0);
  EXPECT_EQ(Game->moves[0], G1F3);
}

// The same thinking line at ply 3 and in a full record (599 moves), which
// has no room for the expected reply: Black's Bd7 answers 2. Bb5+, and
// White's Bxd7+ takes the bishop.
TEST_F(Output, PonderVariationIsReadAfterTheExpectedMoveInAFullRecord) {
  // Four knight moves bring the board back to the start, so 596 shuffles (149 rounds) plus the
  // three opening moves reach ply 599, the full record.
  const uint16_t knights[4] = {G1F3, 0x7655, 0x2506, 0x5576};  // Nf3 Nf6 Ng1 Ng8
  const uint16_t opening[3] = {E2E4, 0x6343, 0x0541};           // e4 d5 Bb5+
  for (int shuffles : {0, 596}) {
    SCOPED_TRACE(shuffles);
    CL_InitGame(1, 15, -1);
    for (int i = 0; i < shuffles; i++) ASSERT_EQ(CL_PerformMove(knights[i % 4]), 0);
    for (uint16_t m : opening) ASSERT_EQ(CL_PerformMove(m), 0);
    CL_GenerateMoveList(Game->side);
    ASSERT_EQ(Game->ply, shuffles + 3);
    PB->engine_command = ENGCMD_PONDER;
    PB->ponder_move = 0x7263;  // Bd7
    PB->pv[1] = 0x4163;        // Bxd7+
    PB->pv[2] = 0x7463;        // Kxd7
    PB->pv[3] = 0;
    Result(1.0, 1000, 5, 10, 0);
    Catch([] { UI_ShowSearchInfo(NOTIFY_PV); });
    PB->engine_command = 0;
    EXPECT_EQ(out, "00:01.0     1K  5     10  Bxd7+ Kxd7\n");
    // Printing the variation leaves the game record at the ply it had.
    EXPECT_EQ(Game->ply, shuffles + 3);
  }
}

TEST_F(Output, DebugBoardLayout) {
  // The engine is not initialised here, so the values are those set below.
  ASSERT_EQ(CL_PerformMove(E2E4), 0);
  prefs.debug = 1;
  // Every square gets a value from -3 to 3 (i%7-3), except the two squares set just below.
  for (int i = 0; i < 128; ++i) PB->square_eval[i] = static_cast<int16_t>(i % 7 - 3);
  PB->square_eval[0x00] = -123;
  PB->square_eval[0x34] = 1234;
  PB->mtl[0] = 4300;
  PB->mtl[1] = 4300;
  PB->pawns[0] = 20;
  PB->pawns[1] = -10;
  PB->kings[0] = 5;
  PB->kdefects[0] = 3;
  PB->stage = 4;
  PB->eval = -37;
  Catch([] { UI_DrawBoard(); });
  prefs.debug = 0;
  // The expected row shows the eight board characters, then each square's value at width 4, with "
  // - " where the board shows an empty square as '+' or '-'; black pawns print as 'o'.
  auto row = [](const char* men, int rank) {
    std::string r;
    for (int f = 0; f < 8; ++f) r += std::string(" ") + men[f];
    r += "   ";
    for (int f = 0; f < 8; ++f) {
      char cell[16];
      if (men[f] == '+' || men[f] == '-')
        snprintf(cell, sizeof cell, "   - ");
      else
        snprintf(cell, sizeof cell, "%4d ", rank * 16 + f == 0x00 ? -123 : rank * 16 + f == 0x34 ? 1234
                                                                                                  : (rank * 16 + f) % 7 - 3);
      r += cell;
    }
    return r + "\n";
  };
  // After 1. e4 the dump starts with the FEN, which has Black to move and e3 as the en passant
  // square, then ranks 8 down to 1, the side to move and the breakdown.
  std::string want = "fen rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3\n\n" + row("rnbqkbnr", 7) +
                     row("oooooooo", 6) + row("-+-+-+-+", 5) + row("+-+-+-+-", 4) + row("-+-+P+-+", 3) +
                     row("+-+-+-+-", 2) + row("PPPP-PPP", 1) + row("RNBQKBNR", 0) + "black\n\n" +
                     "  mtl=     4300   4300\n"
                     "  pawns=     20    -10\n"
                     "  knights=    0      0\n"
                     "  bishops=    0      0\n"
                     "  rooks=      0      0\n"
                     "  queens=     0      0\n"
                     "  kings=      5      0\n"
                     "  kdefects=   3      0\n"
                     // Black to move: other = eval + (W - B) = -37 + (4325 - 4290).
                     "  stage= 4, other= -2\n"
                     "  eval= -37\n"
                     "Hash: score=0  ,  depth=0, bestmv=NONE\n";
  EXPECT_EQ(out, want);
  // Under a GUI only the breakdown lines reach standard output.
  xboard = 1;
  prefs.debug = 1;
  Catch([] { UI_DrawBoard(); });
  prefs.debug = 0;
  // Under a GUI, standard output gets the text from "  mtl=" on, while the log still gets the
  // whole dump.
  EXPECT_EQ(out, want.substr(want.find("  mtl=")));
  EXPECT_EQ(log, want);
}

}  // namespace
