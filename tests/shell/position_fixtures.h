// The positions computed with Debian's stockfish (tests/data/shell_positions.txt,
// written by tests/shell/make_position_fixtures.py): a start position, moves
// in coordinates, the FEN stockfish gives after them and its legal moves.
#pragma once
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace shelltest {

struct Fixture {
  std::string start;  // FEN, or "startpos"
  std::vector<std::string> moves;
  std::string fen;
  std::vector<std::string> legal;
};

inline std::vector<std::string> SplitWords(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string w;
  while (in >> w) out.push_back(w);
  return out;
}

inline std::vector<Fixture> ReadFixtures() {
  std::vector<Fixture> out;
  std::ifstream f(std::string(VELMOR_TEST_DATA) + "/shell_positions.txt");
  std::string line;
  while (std::getline(f, line)) {
    std::vector<std::string> part;
    std::stringstream s(line);
    std::string p;
    while (std::getline(s, p, '|')) part.push_back(p);
    if (part.size() < 3) continue;
    out.push_back({part[0], SplitWords(part[1]), part[2], SplitWords(part.size() > 3 ? part[3] : "")});
  }
  return out;
}

// The shell takes a promotion letter in upper case.
inline std::string ShellMove(const std::string& m) {
  std::string s = m;
  if (s.size() == 5) s[4] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[4])));
  return s;
}

// "e7e8=Q" or "e7e8Q" as stockfish writes it: "e7e8q".
inline std::string OracleMove(const std::string& m) {
  std::string s;
  for (char ch : m)
    if (ch != '=') s += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return s;
}

// Compares a "position" reply with the oracle's FEN after the moves: board,
// side and castling as stockfish has them. Stockfish names an en-passant
// square only when a capture there is legal; the game library names it after
// every double step.
inline void ExpectOraclePosition(const std::string& reply, const Fixture& k) {
  ASSERT_EQ(reply.rfind("position ", 0), 0u) << reply;
  const std::vector<std::string> ours = SplitWords(reply.substr(9));
  const std::vector<std::string> oracle = SplitWords(k.fen);
  ASSERT_EQ(ours.size(), 4u) << reply;
  ASSERT_GE(oracle.size(), 4u) << k.fen;
  for (int i = 0; i < 3; i++) EXPECT_EQ(ours[i], oracle[i]) << reply;
  if (ours[3] == oracle[3]) return;
  EXPECT_EQ(oracle[3], "-") << reply;
  ASSERT_FALSE(k.moves.empty());
  const std::string& last = k.moves.back();
  EXPECT_EQ(last[0], last[2]);
  EXPECT_EQ(std::abs(last[1] - last[3]), 2);
  const std::string behind{last[0], static_cast<char>((last[1] + last[3]) / 2)};
  EXPECT_EQ(ours[3], behind);
}

}  // namespace shelltest
