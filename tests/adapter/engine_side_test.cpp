// The engine side without an engine: throttle duty cycles, the program's
// folder and arguments, position set-up blocks, level commands and
// feature lines, read from what the log says was sent.
#include <sys/stat.h>

#include "adapter/engineproc.h"
#include "adapter/gotrans.h"
#include "adapter/state.h"
#include "adapter/uci.h"
#include "adapter/xboard.h"
#include "tests/adapter/tolvex_fixture.h"

using namespace tolvex;

using TolvexEngineSide = TolvexFixture;

// The lines sent to the engine ("S<") since logging began, one per line.
static std::vector<std::string> SentLines(const std::string &log) {
  // The log is split at CRLF. A stamped line starts with a digit and contains ": ". Its tag sets
  // `sent`, which decides whether the unstamped lines after it belong to a sent write. Offset mark
  // + 5 skips ": S< ". A final piece without CRLF is still taken, since end becomes log.size().
  // pos then passes the end and the loop stops.
  std::vector<std::string> out;
  size_t pos = 0;
  bool sent = false;
  while (pos < log.size()) {
    size_t end = log.find("\r\n", pos);
    if (end == std::string::npos) end = log.size();
    std::string line = log.substr(pos, end - pos);
    pos = end + 2;
    size_t mark = line.find(": ");
    bool stamped = mark != std::string::npos && mark > 0 && isdigit(static_cast<unsigned char>(line[0]));
    if (stamped) {
      sent = line.compare(mark + 2, 3, "S< ") == 0;
      if (sent) out.push_back(line.substr(mark + 5));
    } else if (sent) {
      out.push_back(line);  // the second line of a two-line write
    }
  }
  return out;
}

// Each case gives the expected on and off milliseconds. 50% is 250/250, 20% is 200/800, 5% is
// 250/4750, 0.5% is 50/9950 and 99.9% is 499/1.
TEST_F(TolvexEngineSide, ThrottleDutyCycles) {
  struct Case {
    double percent;
    int on, off;
  } cases[] = {{50, 250, 250}, {20, 200, 800}, {5, 250, 4750}, {0.5, 50, 9950}, {30, 150, 350}, {99.9, 499, 1}};
  // A single ServerProcess is reused, so each SetCpuPower must replace the cycle set by the
  // previous case.
  ServerProcess server;
  for (const Case &c : cases) {
    server.SetCpuPower(c.percent);
    EXPECT_EQ(server.OnTime(), c.on) << c.percent;
    EXPECT_EQ(server.OffTime(), c.off) << c.percent;
    EXPECT_TRUE(server.ThrottleRunning());
  }
  server.SetCpuPower(100);
  // Both 100% and 0% stop throttling, and at 100% the off time reads 0.
  EXPECT_FALSE(server.ThrottleRunning());
  EXPECT_EQ(server.OffTime(), 0);
  server.SetCpuPower(0);
  EXPECT_FALSE(server.ThrottleRunning());
}

TEST_F(TolvexEngineSide, ProgramFolderAndArguments) {
  ASSERT_EQ(mkdir("my engines", 0755), 0);
  WriteFile("my engines/run it", "#!/bin/sh\n");
  std::string here = dir_;
  // An unquoted line containing spaces is split where an existing file ends ("my engines/run it").
  // The folder comes back absolute, with a trailing slash.
  EXPECT_EQ(FindProgramFolder("my engines/run it -x 2"), here + "/my engines/");
  EXPECT_EQ(SplitProgramLine("my engines/run it -x 2"), (std::vector<std::string>{"my engines/run it", "-x", "2"}));
  // Quotes around an absolute path are removed, both for the folder and for the first argument.
  EXPECT_EQ(FindProgramFolder("\"" + here + "/my engines/run it\" -x"), here + "/my engines/");
  EXPECT_EQ(SplitProgramLine("\"" + here + "/my engines/run it\" -x"),
            (std::vector<std::string>{here + "/my engines/run it", "-x"}));
  EXPECT_EQ(FindProgramFolder("fairymax -x"), "");  // found through PATH: the adapter's folder
  // Runs of blanks, including leading and trailing ones, separate arguments without producing
  // empty ones.
  EXPECT_EQ(SplitProgramLine("  fairymax  -x "), (std::vector<std::string>{"fairymax", "-x"}));
  EXPECT_EQ(FindProgramFolder(""), "");
}

// SendPositionSetup returns the text it sends. Mode 0 sends one setboard line. Modes 1 and 2 use
// edit mode: "#" clears the board, White's pieces come first, "c" switches colour, and "." ends.
// With Black to move, "new force" plus a2a3 hands the move to Black first. Only mode 2 adds
// castling lines: +w00 and +b000 for the K and q rights, and a minus for each missing right. It
// also adds an "ep" line for an en-passant square.
TEST_F(TolvexEngineSide, PositionSetUpBlocks) {
  ResetEngineProtocol();
  const std::string fen = "r3k2r/8/8/8/8/8/8/R3K2R b Kq - 0 1";
  EXPECT_EQ(SendPositionSetup(0, fen), "setboard " + fen + "\n");
  EXPECT_EQ(SendPositionSetup(1, fen),
            "new\nforce\na2a3\nedit\n#\nRa1\nKe1\nRh1\nc\nRa8\nKe8\nRh8\nc\n.\n");
  // Once these protocol flags are set, the handing-over move is sent as "usermove a3", in SAN. The
  // final ResetEngineProtocol clears them for the following tests.
  g_san_moves = true;
  g_usermove = true;
  EXPECT_EQ(SendPositionSetup(2, fen),
            "new\nforce\nusermove a3\nedit\n#\nRa1\nKe1\nRh1\nc\nRa8\nKe8\nRh8\nc\n+w00\n-w000\n-b00\n+b000\n.\n");
  EXPECT_EQ(SendPositionSetup(2, "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1"),
            "new\nedit\n#\nKe1\nPe5\nc\nPd5\nKe8\nc\n-w00\n-w000\n-b00\n-b000\nep d6\nc\n.\n");
  ResetEngineProtocol();
}

// The sent commands are checked through the log, so file logging is switched on before them and
// off before the log is read.
TEST_F(TolvexEngineSide, LevelCommandsAndFeatures) {
  ResetEngineProtocol();
  LogStart();
  LogSetFile(true);
  g_opt.level_type = 1;
  // With level_type 1, times go out as "level" lines: 300 s is "level 0 5 0", 45 s over 40 moves
  // is "0:45", and 90 s with a 2 s increment is "level 0 1 2". Move times go out as "st" in whole
  // seconds: 4999 ms gives "st 4", and 500 ms still gives "st 1".
  SendLevel(0, 300, 0);
  SendLevel(40, 45, 0);
  SendLevel(0, 90, 2);
  SendMoveTime(500);
  SendMoveTime(4999);
  SendDepth(7);
  // With level_type 2, the same requests become "setlevel" lines, whose expected forms are listed
  // at the end of the test.
  g_opt.level_type = 2;
  SendLevel(0, 86400, 0);
  SendLevel(40, 300, 0);
  SendLevel(0, 300, 5);
  SendMoveTime(3000);
  SendDepth(7);
  // Every feature is answered in order with accepted or rejected, and a repeated name is answered
  // again. reuse=0 is rejected and reuse=1 accepted. myname collapses runs of spaces. usermove=2
  // is accepted but leaves the flag as it was. setboard=1 sets edit mode 0, analyze=0 clears the
  // flag, and done=0 leaves g_done_pending set.
  ParseFeature("feature reuse=0 myname=\"Two   Words\" option=\"A b=c -combo x /// y\" reuse=1 san=1 usermove=2 "
               "setboard=1 analyze=0 ping=1 done=0");
  EXPECT_EQ(g_opt.name, "Two Words");
  EXPECT_TRUE(g_san_moves);
  EXPECT_FALSE(g_usermove);  // only "1" or "0" change a flag
  EXPECT_EQ(g_opt.edit, 0);
  EXPECT_FALSE(g_opt.analyze);
  EXPECT_TRUE(g_ping_feature);
  EXPECT_TRUE(g_done_pending);
  LogSetFile(false);
  EXPECT_EQ(SentLines(ReadFile(kLogFileName)),
            (std::vector<std::string>{"level 0 5 0", "level 40 0:45 0", "level 0 1 2", "st 1", "st 4", "sd 7",
                                      "setlevel 0 99", "setlevel 1 40 300 40 300", "setlevel 5 300 5", "setlevel 2 3",
                                      "setlevel 0 7", "rejected reuse", "accepted myname", "accepted option",
                                      "accepted reuse", "accepted san", "accepted usermove", "accepted setboard",
                                      "accepted analyze", "accepted ping", "accepted done"}));
  ResetEngineProtocol();
}

TEST_F(TolvexEngineSide, PositionCommandsAndTheAdaptersOwnBestMove) {
  ResetEngineProtocol();
  char fen[128];
  // The start FEN and each move read are stored in g_gui_game.
  HandlePosition("position fen 8/8/8/8/8/8/8/K1k5 w - - 0 1 moves a1a2");
  EXPECT_STREQ(g_gui_game.start.GetFen(fen), "8/8/8/8/8/8/8/K1k5 w - - 0 1");
  ASSERT_EQ(g_gui_game.CountMoves(), 1);
  EXPECT_STREQ(MoveToCoord(g_gui_game.moves[0], fen), "a1a2");

  // The first move that is not a legal move in turn is named; one that
  // cannot be read ends the moves kept.
  struct IllegalCase {
    const char *position;
    int kept;
    const char *illegal;
  } illegal_cases[] = {
      {"position startpos moves e2e4 e7e5", 2, ""},
      {"position startpos moves e2e4 e7e9 e7e5 e2e2 x", 1, "e7e9"},  // off the board
      {"position startpos moves e2e4 e7e5 e3e4", 2, "e3e4"},        // from an empty square
      {"position startpos moves e2e4 e2e4", 1, "e2e4"},             // the same move twice
      {"position startpos moves e2e4 zz99 e7e5", 1, "zz99"},
      {"position startpos moves e2e4 0000 e7e5", 1, "0000"},
      {"position startpos moves e2e4 e7e7", 1, "e7e7"},             // no move at all
      {"position startpos moves e2e4 e7e5x", 1, "e7e5x"},           // no promotion piece
      {"position startpos moves e2e4 e7e5qq", 1, "e7e5qq"},
      {"position startpos moves e2e4 d2d3", 2, "d2d3"},             // White's pawn again
      {"position startpos moves e2e4 e4e5", 2, "e4e5"},             // White's pawn, Black to move
      {"position startpos moves e2e4 e7e5 e1g1", 3, "e1g1"},        // castling through own pieces
      {"position startpos moves e2e4 d7d5 e2e5 zz99", 2, "e2e5"},   // the first one counts
      {"position startpos moves e2e4 d7d5 e4e5 zz99", 3, "zz99"},
      {"position fen 4k3/P7/8/8/8/8/8/4K3 w - - 0 1 moves a7a8q e8d7", 2, ""},
      {"position fen 4k3/P7/8/8/8/8/8/4K3 w - - 0 1 moves a7a8", 1, "a7a8"},  // no promotion piece
      {"position fen 4k3/P7/8/8/8/8/8/4K3 w - - 0 1 moves a7a8Q", 1, ""},
  };
  // A move from an occupied square is kept even when illegal, as with d2d3 or e1g1, and is named.
  // Reading stops at a move that is off the board, unreadable, from an empty square, null, going
  // nowhere, or with a bad promotion suffix. Only the first bad move is named. An upper-case
  // promotion piece is accepted.
  for (const IllegalCase &c : illegal_cases) {
    HandlePosition(c.position);
    EXPECT_EQ(g_gui_game.CountMoves(), c.kept) << c.position;
    EXPECT_EQ(CheckGuiGame().illegal, c.illegal) << c.position;
    EXPECT_FALSE(CheckGuiGame().too_long) << c.position;
  }

  // The record holds 1024 half-moves: a longer game is said to be so,
  // whatever its moves after the 1024th; a move that is not legal before
  // that is named.
  std::string shuffle;
  // 256 rounds of four knight moves fill exactly 1024 half-moves and return to the start position,
  // so every move stays legal.
  for (int i = 0; i < 256; i++) shuffle += " g1f3 g8f6 f3g1 f6g8";
  struct LengthCase {
    std::string position;
    const char *illegal;
    bool too_long;
  } length_cases[] = {
      {"position startpos moves" + shuffle, "", false},
      {"position startpos moves" + shuffle + " g1f3", "", true},
      {"position startpos moves" + shuffle + " zz99", "", true},
      {"position startpos moves" + shuffle + " g1f3 g8f6 f3g1", "", true},
      {"position startpos moves e2e4 e7e9" + shuffle, "e7e9", false},
      {"position startpos moves g1g3" + shuffle, "g1g3", false},
  };
  for (const LengthCase &c : length_cases) {
    HandlePosition(c.position);
    GuiGameCheck check = CheckGuiGame();
    EXPECT_EQ(check.illegal, c.illegal) << c.position.substr(0, 40);
    EXPECT_EQ(check.too_long, c.too_long) << c.position.substr(0, 40);
  }

  // A FEN with an en-passant square and Black to move comes back unchanged.
  HandlePosition("position fen rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
  EXPECT_STREQ(g_gui_game.start.GetFen(fen), "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");

  // The FEN's move counters are kept with the start position, whatever fields come before them.
  char start_fen[128];
  // Missing fields are filled with "-" and counters 0 and 1. An unreadable field resets the
  // counters. An oversized half-move count is clamped to 2147483647, and a full-move number of 0
  // becomes 1. The stored FEN is the start position, not the position after the moves.
  const char *counters[][2] = {
      {"position fen 4k3/8/8/8/8/8/8/4K2R w K - 37 60 moves h1h2", "4k3/8/8/8/8/8/8/4K2R w K - 37 60"},
      {"position fen 4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 41", "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 41"},
      {"position fen 4k3/8/8/8/8/8/8/4K3 b - 12", "4k3/8/8/8/8/8/8/4K3 b - - 12 1"},
      {"position fen 4k3/8/8/8/8/8/8/4K3 b 9 9", "4k3/8/8/8/8/8/8/4K3 b - - 0 1"},
      {"position fen 4k3/8/8/8/8/8/8/4K3 w - - 99999999999 0", "4k3/8/8/8/8/8/8/4K3 w - - 2147483647 1"},
      {"position startpos moves e2e4", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"},
  };
  for (const auto &c : counters) {
    HandlePosition(c[0]);
    EXPECT_STREQ(g_gui_game.StartFen(start_fen), c[1]) << c[0];
  }

  // The stored best move when it is legal, else the ponder move, else the first legal one.
  HandlePosition("position startpos moves e2e4");
  ChessBoard board;
  g_gui_game.ReplayOnto(board);
  ASSERT_TRUE(ParseCoordMove(board, g_best_move, "e7e5"));
  // e7e5 is legal for Black after e2e4, so it is emitted as is.
  EmitBestMove();
  g_best_move.from = 0x14;  // e2e4 again: not legal for Black
  g_best_move.to = 0x34;
  ASSERT_TRUE(ParseCoordMove(board, g_ponder_move, "d7d5"));
  // The best move is not legal here, so the legal ponder move d7d5 is emitted instead.
  EmitBestMove();
  g_best_move.Clear();
  g_ponder_move.Clear();
  // With neither move set, the first legal move, a7a6, is emitted.
  EmitBestMove();
  // Mate: UCI's null move.
  HandlePosition("position fen 7k/5QQ1/8/8/8/8/8/K7 b - - 0 1");
  EmitBestMove();
  EXPECT_EQ(GuiLines(), (std::vector<std::string>{"bestmove e7e5", "bestmove d7d5", "bestmove a7a6", "bestmove 0000"}));
  // Emitting a best move leaves the engine state idle.
  EXPECT_EQ(g_engine_state, STATE_IDLE);
  ResetEngineProtocol();
}

// Extreme numbers on both sides: the GUI's clocks become levels whose fields
// hold them, and the engine's thinking output becomes info lines without
// wrapped or negative values. Run under the sanitizers, any overflow aborts.
TEST_F(TolvexEngineSide, ExtremeNumbersOnBothSides) {
  struct GoCase {
    const char *position;
    const char *go;
    int level_extend;
    const char *level;
  } go_cases[] = {
      {"position startpos", "go wtime 60000 btime 60000 winc 2147483647 binc 2147483647", 3, "level 0 1 2147484"},
      {"position startpos moves e2e4 e7e5 g1f3", "go wtime 60000 btime 60000 movestogo 2147483647", 3,
       "level 2147483647 1 0"},
      {"position startpos moves e2e4 e7e5 g1f3", "go wtime 60000 btime 60000 movestogo 2147483647", 1,
       "level 2147483647 1 0"},
      {"position startpos moves e2e4 e7e5", "go wtime 60000 btime 60000 movestogo 2147483646", 1,
       "level 2147483647 1 0"},
      {"position startpos",
       "go wtime 2147483647 btime 2147483647 winc 2147483647 binc 2147483647 movestogo 2147483647", 3,
       "level 2147483647 35791 2147484"},
      {"position startpos", "go wtime 99999999999 btime -99999999999 winc -2147483648 movestogo -2147483648", 3,
       "level 0 35791 0"},
  };
  StateGuard lk(g_state_lock);
  for (const GoCase &c : go_cases) {
    ResetEngineProtocol();
    ResetGoState();
    LogStart();
    LogSetFile(true);
    g_opt.level_extend = c.level_extend;
    HandlePosition(c.position);
    HandleGo(lk, c.go, false);
    // Each go case starts again with the engine idle.
    g_engine_state = STATE_IDLE;
    LogSetFile(false);
    std::vector<std::string> sent = SentLines(ReadFile(kLogFileName));
    std::string level;
    for (const std::string &s : sent)
      if (s.rfind("level ", 0) == 0) level = s;
    EXPECT_EQ(level, c.level) << c.go;
    // The log is removed so that the next case reads only its own lines.
    ASSERT_EQ(remove(kLogFileName), 0);
  }
  // Reads the GUI lines produced by the go cases and drops them, so each output case below sees
  // only its own line.
  GuiLines();

  struct LineCase {
    const char *fen;
    int mate_score;
    bool white_score;
    const char *engine;
    const char *gui;
  } line_cases[] = {
      {kStartFen, 0, false, "7 0 9223372036854775807 9223372036854775807 e2e4",
       "info depth 7 score cp 0 time 2147483647 nodes 9223372036854775807 nps 100 pv e2e4"},
      {kStartFen, 0, false, "7 0 99999999999999999999 99999999999999999999 e2e4",
       "info depth 7 score cp 0 time 2147483647 nodes 9223372036854775807 nps 100 pv e2e4"},
      {kStartFen, 0, false, "5 0 0 9223372036854775807 e2e4",
       "info depth 5 score cp 0 time 0 nodes 9223372036854775807 nps 9223372036854775807 pv e2e4"},
      {kStartFen, 0, false, "5 0 3 92233720368547758 e2e4",
       "info depth 5 score cp 0 time 30 nodes 92233720368547758 nps 3074457345618258600 pv e2e4"},
      {"4k3/8/8/8/8/8/8/4K3 b - - 0 1", 0, true, "5 -99999999999 1 1 e8e7",
       "info depth 5 score cp 2147483647 time 10 nodes 1 nps 100 pv e8e7"},
      {kStartFen, 2147483647, false, "5 2147483647 1 1 e2e4", "info depth 5 score mate 0 time 10 nodes 1 nps 100 pv e2e4"},
      {kStartFen, 2147483647, false, "5 -2147483648 1 1 e2e4",
       "info depth 5 score mate -0 time 10 nodes 1 nps 100 pv e2e4"},
      {kStartFen, -2147483648, false, "5 -2147483648 1 1 e2e4",
       "info depth 5 score mate 0 time 10 nodes 1 nps 100 pv e2e4"},
      {kStartFen, 0, false, "stat01: -1 -5 3 -9223372036854775808 9223372036854775807 e2e4",
       "info time 0 nodes 0 nps 0 depth 3 currmovenumber 2147483647 currmove e2e4"},
      {kStartFen, 0, false, "stat01: 9223372036854775807 9223372036854775807",
       "info time 2147483647 nodes 9223372036854775807 nps 100"},
      {kStartFen, 0, false, "stat01: 5 1 2 9223372036854775807 -9223372036854775807",
       "info time 50 nodes 1 nps 20 depth 2 currmovenumber 0"},
      {kStartFen, 0, false, "var:curmov=4 9223372036854775807 x e2e4",
       "info depth 4 currmovenumber 2147483647 currmove e2e4"},
      {kStartFen, 0, false, "var:curmov=4 -9 x e2e4", "info depth 4 currmovenumber 0 currmove e2e4"},
  };
  lk.unlock();
  for (const LineCase &c : line_cases) {
    ResetEngineProtocol();
    ResetGoState();
    g_engine_game.start.SetFen(c.fen);
    g_opt.mate_score = c.mate_score;
    g_opt.white_score = c.white_score;
    g_searching = true;
    g_engine_state = STATE_THINKING;
    // The thinking state and g_searching are set so that the line is turned into an info line.
    HandleEngineLine(c.engine, 0);
    EXPECT_EQ(GuiLines(), std::vector<std::string>{c.gui}) << c.engine;
  }
  ResetEngineProtocol();
  ResetGoState();
}
