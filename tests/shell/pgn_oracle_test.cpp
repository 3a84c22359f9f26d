// Games through the shell's "save_game" and "load_game" against an
// independent PGN reader and writer, pgn-extract, and the positions of the
// stockfish fixtures: what the shell saves parses there without a complaint
// and with the same moves (comments and variations included), and what
// pgn-extract writes loads to the position stockfish computed. Skipped when
// pgn-extract is not installed.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tests/gamelib/pgn_extract.h"
#include "tests/shell/position_fixtures.h"
#include "tests/shell/shell_harness.h"

using namespace shelltest;
using Lines = std::vector<std::string>;

namespace {

class ShellPgnOracle : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    exe_ = FindPgnExtract();
    if (exe_.empty()) GTEST_SKIP() << "pgn-extract is not installed (Debian package pgn-extract); skipped";
  }

  // pgn-extract on input with the options, its output in `output`; every
  // diagnostic it writes fails the test.
  void Extract(const std::string& input, std::vector<std::string> options, const std::string& output) {
    options.insert(options.begin(), "-s");
    options.push_back("-o" + output);
    options.push_back("-l" + output + ".log");
    options.push_back(input);
    EXPECT_EQ(RunProgram(exe_, options), 0) << output;
    const std::string log = ReadFile(output + ".log");
    EXPECT_EQ(log, "") << "pgn-extract complains about " << input << ":\n" << ReadFile(input).substr(0, 4000);
  }

  std::string exe_;
};

// The moves of each game of pgn-extract's UCI output, in stockfish's form.
std::vector<Lines> UciGames(const std::string& text) {
  std::vector<Lines> games;
  std::istringstream in(text);
  Lines moves;
  bool open = false;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("[Event ", 0) == 0) {
      if (open) games.push_back(moves);
      moves.clear();
      open = true;
    }
    if (line.empty() || line[0] == '[') continue;
    for (const std::string& w : SplitWords(line))
      if (w != "*" && w != "1-0" && w != "0-1" && w != "1/2-1/2") moves.push_back(OracleMove(w));
  }
  if (open) games.push_back(moves);
  return games;
}

// Commands that set up fixture game n, played through the shell. The games
// from the start get a comment before the first move and a variation of
// three moves in place of their first move.
Lines PlayFixture(const Fixture& k, size_t n) {
  Lines out;
  out.push_back(k.start == "startpos" ? "new_game" : "set_position " + k.start);
  out.push_back("set_pgnheader Event \"Fixture " + std::to_string(n + 1) + "\"; White \"W A\"; Black \"B\";");
  std::string history = "set_history";
  for (const std::string& m : k.moves) history += " " + ShellMove(m);
  out.push_back(history);
  if (k.start == "startpos" && !k.moves.empty()) {
    out.push_back("set_ply 0");
    out.push_back("set_comment from the start {with braces} and a ; too");
    out.push_back("start_variation");
    for (const char* m : {"make_move d2d4", "make_move d7d5", "make_move c2c4"}) out.push_back(m);
    out.push_back("end_variation");
  }
  return out;
}

TEST_F(ShellPgnOracle, SavedGamesReadInPgnExtractAndItsGamesLoadToTheOraclePositions) {
  const std::vector<Fixture> fixtures = ReadFixtures();
  ASSERT_GE(fixtures.size(), 20u);

  // 1. Every fixture game saved by the shell into one file.
  const std::string ours = "our games.pgn";
  {
    ScriptClient c;
    c.handshake = {"set_options ponder 0"};
    for (size_t n = 0; n < fixtures.size(); n++) {
      for (const std::string& line : PlayFixture(fixtures[n], n)) c.script.push_back(Idle(line));
      c.script.push_back(Idle("set_ply 0\nsave_game \"" + ours + "\""));
    }
    c.Run();
    ASSERT_TRUE(c.ok) << c.error;
    EXPECT_EQ(c.Count("error"), 0) << c.Dump();
  }
  const std::string text = ReadFile(ours);
  // The comment went through the reader once (the variation reloads the
  // game): its braces are parentheses, which the reader's tokens set apart.
  EXPECT_NE(text.find("{from the start ( with braces ) and a ; too}"), std::string::npos);
  EXPECT_NE(text.find("{d4 d5 c4 }"), std::string::npos);

  // 2. pgn-extract reads the same moves, without a complaint.
  Extract(ours, {"-Wuci"}, "uci.pgn");
  const std::vector<Lines> read = UciGames(ReadFile("uci.pgn"));
  ASSERT_EQ(read.size(), fixtures.size());
  for (size_t n = 0; n < fixtures.size(); n++) EXPECT_EQ(read[n], fixtures[n].moves) << "game " << n + 1;

  // 3. pgn-extract's layouts of the file load to the oracle's positions.
  const std::vector<Lines> layouts = {
      {}, {"-w40"}, {"--nomovenumbers", "-w60"}, {"-Wlalg", "-w70"}, {"--commentlines"}, {"-N", "-V"},
  };
  for (size_t l = 0; l < layouts.size(); l++) {
    const std::string file = "layout " + std::to_string(l) + ".pgn";
    Extract(ours, layouts[l], file);
    ScriptClient c;
    c.handshake = {"set_options ponder 0"};
    for (size_t n = 0; n < fixtures.size(); n++)
      c.script.push_back(Idle("load_game \"" + file + "\" " + std::to_string(n + 1)));
    c.Run();
    ASSERT_TRUE(c.ok) << c.error;
    for (size_t n = 0; n < fixtures.size(); n++) {
      SCOPED_TRACE(file + " game " + std::to_string(n + 1));
      const Lines r = RepliesAfter(c, "load_game \"" + file + "\" " + std::to_string(n + 1));
      ASSERT_EQ(r.size(), 3u) << c.Dump();
      ExpectOraclePosition(r[1], fixtures[n]);
      EXPECT_EQ(r[2], "ply " + std::to_string(fixtures[n].moves.size()));
    }
  }
}

}  // namespace
