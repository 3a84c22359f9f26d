// Helpers shared by the game-library tests.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "engine/chesslib.h"

// A fresh record at the start position.
inline void NewGame() {
  CL_Init();
  CL_InitGame(CL_STARTPOS, 15, -1);
}

// A fresh record at a FEN or "startpos"; fails the test when refused.
inline void SetUpPosition(const std::string& fen) {
  CL_Init();
  if (fen == "startpos") {
    CL_InitGame(CL_STARTPOS, 15, -1);
    return;
  }
  ASSERT_EQ(CL_SetPosition(fen.c_str()), 0) << fen;
}

// The move word of a coordinate text such as "e2e4" or "e7e8q" in the
// current position, 0 when it names no legal move.
inline unsigned Coord(const std::string& text) {
  std::string t = text;
  if (t.size() == 5) t[4] = static_cast<char>(std::toupper(static_cast<unsigned char>(t[4])));
  unsigned move = 0;
  int index = -1;
  return CL_ParseMove(t.c_str(), &move, &index) == 1 ? move : 0;
}

// Plays coordinate moves in turn and returns their SAN texts joined by blanks.
inline std::string PlaySan(const std::vector<std::string>& moves) {
  std::string out;
  for (const std::string& m : moves) {
    const unsigned move = Coord(m);
    if (!move || CL_PerformMove(move) != 0) return out + " <illegal " + m + ">";
    CL_GenerateMoveList(Game->side);
    if (!out.empty()) out += ' ';
    out += mvstr6;
  }
  return out;
}

// Every legal move of the current position in SAN, sorted, joined by blanks.
inline std::string SortedLegalSan() {
  std::vector<std::string> texts;
  const std::vector<uint16_t> list(Game->legal_moves, Game->legal_moves + Game->legal_count);
  for (uint16_t m : list) {
    if (CL_PerformMove(m) != 0) continue;
    texts.emplace_back(mvstr6);
    CL_PerformUnmove();
  }
  std::sort(texts.begin(), texts.end());
  std::string out;
  for (const std::string& t : texts) out += (out.empty() ? "" : " ") + t;
  return out;
}

inline std::vector<std::string> SplitWords(const std::string& s) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && s[i] == ' ') i++;
    size_t j = i;
    while (j < s.size() && s[j] != ' ') j++;
    if (j > i) words.push_back(s.substr(i, j - i));
    i = j;
  }
  return words;
}

inline std::string Trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\r\n"), b = s.find_last_not_of(" \t\r\n");
  return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

// The lines of a fixture file of tests/data without comments and empty lines.
inline std::vector<std::string> FixtureLines(const std::string& name) {
  std::ifstream in(std::string(VELMOR_TEST_DATA) + "/" + name);
  EXPECT_TRUE(in.good()) << name;
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) {
    line = Trim(line);
    if (!line.empty() && line[0] != '#') lines.push_back(line);
  }
  return lines;
}

// Everything a game-library call could change: the record, the tags and the
// library's own position globals.
struct GameSnapshot {
  std::vector<unsigned char> bytes;
  static GameSnapshot Take() {
    GameSnapshot s;
    auto add = [&](const void* p, size_t n) {
      const auto* c = static_cast<const unsigned char*>(p);
      s.bytes.insert(s.bytes.end(), c, c + n);
    };
    // Entries of the move list past its count are leftovers of no meaning.
    tGAME copy = *Game;
    const int n = copy.legal_count < 0 ? 0 : copy.legal_count;
    for (int i = n; i < MAX_LEGAL_MOVES; i++) copy.legal_moves[i] = copy.book_weights[i] = 0;
    add(&copy, sizeof copy);
    add(&pgn_header, sizeof pgn_header);
    const int globals[6] = {wksq, bksq, wkc, wqc, bkc, bqc};
    add(globals, sizeof globals);
    return s;
  }
  bool operator==(const GameSnapshot& o) const { return bytes == o.bytes; }
  // Offset of the first differing byte, for failure messages.
  size_t FirstDifference(const GameSnapshot& o) const {
    size_t i = 0;
    while (i < bytes.size() && i < o.bytes.size() && bytes[i] == o.bytes[i]) i++;
    return i;
  }
};

// The library's output (CL_Output) while it lives.
class OutputSink {
 public:
  OutputSink() : previous_(CL_Output) {
    text_.clear();
    CL_Output = [](const char* t) { text_ += t; };
  }
  ~OutputSink() { CL_Output = previous_; }
  static const std::string& Text() { return text_; }

 private:
  static inline std::string text_;
  void (*previous_)(const char*);
};
