// The shell's positions and legal moves against fixtures computed with
// Debian's stockfish (tests/shell/make_position_fixtures.py), and the
// quick-save game read back by the game library.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "engine/chesslib.h"
#include "engine/velmor.h"
#include "tests/shell/shell_harness.h"

using namespace shelltest;
using Lines = std::vector<std::string>;

namespace {

class ShellOracle : public ShellTest {};

struct Fixture {
  std::string start;
  Lines moves;
  std::string fen;
  Lines legal;
};

Lines Split(const std::string& text) {
  Lines out;
  std::istringstream in(text);
  std::string w;
  while (in >> w) out.push_back(w);
  return out;
}

std::vector<Fixture> ReadFixtures() {
  std::vector<Fixture> out;
  std::ifstream f(std::string(VELMOR_TEST_DATA) + "/shell_positions.txt");
  std::string line;
  while (std::getline(f, line)) {
    std::vector<std::string> part;
    std::stringstream s(line);
    std::string p;
    while (std::getline(s, p, '|')) part.push_back(p);
    if (part.size() < 3) continue;
    out.push_back({part[0], Split(part[1]), part[2], Split(part.size() > 3 ? part[3] : "")});
  }
  return out;
}

// The shell takes a promotion letter in upper case.
std::string ShellMove(const std::string& m) {
  std::string s = m;
  if (s.size() == 5) s[4] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[4])));
  return s;
}

// "e7e8=Q" as stockfish writes it: "e7e8q".
std::string OracleMove(const std::string& m) {
  std::string s;
  for (char ch : m)
    if (ch != '=') s += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return s;
}

TEST_F(ShellOracle, PositionsAndLegalMovesMatchStockfish) {
  const std::vector<Fixture> fixtures = ReadFixtures();
  ASSERT_GE(fixtures.size(), 20u);
  for (const Fixture& k : fixtures) {
    std::string moves_text;
    for (const std::string& m : k.moves) moves_text += m + " ";
    SCOPED_TRACE(k.start + " | " + moves_text);
    ScriptClient c;
    c.handshake = {"set_options ponder 0",
                   k.start == "startpos" ? std::string("new_game") : "set_position " + k.start};
    for (const std::string& m : k.moves) c.script.push_back(Idle("make_move " + ShellMove(m)));
    c.script.push_back(Idle("get_position\nget_legal_moves"));
    c.Run();
    ASSERT_TRUE(c.ok) << c.error;
    const Lines r = RepliesAfter(c, "get_position\nget_legal_moves");
    ASSERT_EQ(r.size(), 3u) << c.Dump();

    // Board, side and castling as stockfish has them. Stockfish names an
    // en-passant square only when a capture there is legal; the game library
    // names it after every double step.
    const Lines ours = Split(r[0].substr(9));
    const Lines oracle = Split(k.fen);
    ASSERT_EQ(ours.size(), 4u);
    for (int i = 0; i < 3; i++) EXPECT_EQ(ours[i], oracle[i]) << r[0];
    if (ours[3] != oracle[3]) {
      EXPECT_EQ(oracle[3], "-") << r[0];
      ASSERT_FALSE(k.moves.empty());
      const std::string& last = k.moves.back();
      EXPECT_EQ(last[0], last[2]);
      EXPECT_EQ(std::abs(last[1] - last[3]), 2);
      const std::string behind{last[0], static_cast<char>((last[1] + last[3]) / 2)};
      EXPECT_EQ(ours[3], behind);
    }

    Lines legal = Split(r[2].substr(12));
    for (std::string& m : legal) m = OracleMove(m);
    std::sort(legal.begin(), legal.end());
    EXPECT_EQ(legal, k.legal);
  }
}

TEST_F(ShellOracle, QuickSaveReadsBackToTheSameMoves) {
  const std::vector<Fixture> fixtures = ReadFixtures();
  // The random games from the start.
  int games = 0;
  for (const Fixture& k : fixtures) {
    if (k.start != "startpos" || k.moves.size() < 30) continue;
    games++;
    ScriptClient c;
    c.handshake = {"new_game"};
    for (const std::string& m : k.moves) c.script.push_back(Idle("make_move " + ShellMove(m)));
    c.Run();
    ASSERT_TRUE(c.ok) << c.error;
    ParamBlock pb{};
    PB = &pb;
    CL_Init();
    ASSERT_EQ(CL_LoadPGN("chess.000", 1), 1);
    ASSERT_EQ(Game->ply, static_cast<int>(k.moves.size()));
    for (size_t i = 0; i < k.moves.size(); i++) {
      CL_CreateMoveStrings(Game->moves[i], Game->move_info[i]);
      EXPECT_EQ(OracleMove(mvstr1), k.moves[i]) << i;
    }
    CL_Close();
    PB = nullptr;
  }
  EXPECT_GE(games, 10);
}

}  // namespace
