// The engine side without an engine: throttle duty cycles, the program's
// folder and arguments, position set-up blocks, level commands and
// feature lines, read from what the log says was sent.
#include <sys/stat.h>

#include "adapter/engineproc.h"
#include "adapter/gotrans.h"
#include "adapter/uci.h"
#include "adapter/xboard.h"
#include "tests/adapter/tolvex_fixture.h"

using namespace tolvex;

using TolvexEngineSide = TolvexFixture;

// The lines sent to the engine ("S<") since logging began, one per line.
static std::vector<std::string> SentLines(const std::string &log) {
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

TEST_F(TolvexEngineSide, ThrottleDutyCycles) {
  struct Case {
    double percent;
    int on, off;
  } cases[] = {{50, 250, 250}, {20, 200, 800}, {5, 250, 4750}, {0.5, 50, 9950}, {30, 150, 350}, {99.9, 499, 1}};
  ServerProcess server;
  for (const Case &c : cases) {
    server.SetCpuPower(c.percent);
    EXPECT_EQ(server.OnTime(), c.on) << c.percent;
    EXPECT_EQ(server.OffTime(), c.off) << c.percent;
    EXPECT_TRUE(server.ThrottleRunning());
  }
  server.SetCpuPower(100);
  EXPECT_FALSE(server.ThrottleRunning());
  EXPECT_EQ(server.OffTime(), 0);
  server.SetCpuPower(0);
  EXPECT_FALSE(server.ThrottleRunning());
}

TEST_F(TolvexEngineSide, ProgramFolderAndArguments) {
  ASSERT_EQ(mkdir("my engines", 0755), 0);
  WriteFile("my engines/run it", "#!/bin/sh\n");
  std::string here = dir_;
  EXPECT_EQ(FindProgramFolder("my engines/run it -x 2"), here + "/my engines/");
  EXPECT_EQ(SplitProgramLine("my engines/run it -x 2"), (std::vector<std::string>{"my engines/run it", "-x", "2"}));
  EXPECT_EQ(FindProgramFolder("\"" + here + "/my engines/run it\" -x"), here + "/my engines/");
  EXPECT_EQ(SplitProgramLine("\"" + here + "/my engines/run it\" -x"),
            (std::vector<std::string>{here + "/my engines/run it", "-x"}));
  EXPECT_EQ(FindProgramFolder("fairymax -x"), "");  // found through PATH: the adapter's folder
  EXPECT_EQ(SplitProgramLine("  fairymax  -x "), (std::vector<std::string>{"fairymax", "-x"}));
  EXPECT_EQ(FindProgramFolder(""), "");
}

TEST_F(TolvexEngineSide, PositionSetUpBlocks) {
  ResetEngineProtocol();
  const std::string fen = "r3k2r/8/8/8/8/8/8/R3K2R b Kq - 0 1";
  EXPECT_EQ(SendPositionSetup(0, fen), "setboard " + fen + "\n");
  EXPECT_EQ(SendPositionSetup(1, fen),
            "new\nforce\na2a3\nedit\n#\nRa1\nKe1\nRh1\nc\nRa8\nKe8\nRh8\nc\n.\n");
  g_san_moves = true;
  g_usermove = true;
  EXPECT_EQ(SendPositionSetup(2, fen),
            "new\nforce\nusermove a3\nedit\n#\nRa1\nKe1\nRh1\nc\nRa8\nKe8\nRh8\nc\n+w00\n-w000\n-b00\n+b000\n.\n");
  EXPECT_EQ(SendPositionSetup(2, "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1"),
            "new\nedit\n#\nKe1\nPe5\nc\nPd5\nKe8\nc\n-w00\n-w000\n-b00\n-b000\nep d6\nc\n.\n");
  ResetEngineProtocol();
}

TEST_F(TolvexEngineSide, LevelCommandsAndFeatures) {
  ResetEngineProtocol();
  LogStart();
  LogSetFile(true);
  g_opt.level_type = 1;
  SendLevel(0, 300, 0);
  SendLevel(40, 45, 0);
  SendLevel(0, 90, 2);
  SendMoveTime(500);
  SendMoveTime(4999);
  SendDepth(7);
  g_opt.level_type = 2;
  SendLevel(0, 86400, 0);
  SendLevel(40, 300, 0);
  SendLevel(0, 300, 5);
  SendMoveTime(3000);
  SendDepth(7);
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
  HandlePosition("position fen 8/8/8/8/8/8/8/K1k5 w - - 0 1 moves a1a2");
  EXPECT_STREQ(g_gui_game.start.GetFen(fen), "8/8/8/8/8/8/8/K1k5 w - - 0 1");
  ASSERT_EQ(g_gui_game.CountMoves(), 1);
  EXPECT_STREQ(MoveToCoord(g_gui_game.moves[0], fen), "a1a2");

  HandlePosition("position startpos moves e2e4 e7e9 e7e5 e2e2 x");
  ASSERT_EQ(g_gui_game.CountMoves(), 2);
  EXPECT_STREQ(MoveToCoord(g_gui_game.moves[1], fen), "e7e5");

  HandlePosition("position fen rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
  EXPECT_STREQ(g_gui_game.start.GetFen(fen), "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");

  // The stored best move when it is legal, else the ponder move, else the first legal one.
  HandlePosition("position startpos moves e2e4");
  ChessBoard board;
  g_gui_game.ReplayOnto(board);
  ASSERT_TRUE(ParseCoordMove(board, g_best_move, "e7e5"));
  EmitBestMove();
  g_best_move.from = 0x14;  // e2e4 again: not legal for Black
  g_best_move.to = 0x34;
  ASSERT_TRUE(ParseCoordMove(board, g_ponder_move, "d7d5"));
  EmitBestMove();
  g_best_move.Clear();
  g_ponder_move.Clear();
  EmitBestMove();
  // Mate: UCI's null move.
  HandlePosition("position fen 7k/5QQ1/8/8/8/8/8/K7 b - - 0 1");
  EmitBestMove();
  EXPECT_EQ(GuiLines(), (std::vector<std::string>{"bestmove e7e5", "bestmove d7d5", "bestmove a7a6", "bestmove 0000"}));
  EXPECT_EQ(g_engine_state, STATE_IDLE);
  ResetEngineProtocol();
}
