// Perft counts of the engine's generator, make and unmake against the
// published counts in tests/data/perft.txt. Built twice: the quick build
// runs the cases up to PERFT_SPLIT leaves (fast enough for the sanitizer build), the deep build the larger ones.
#include <fstream>
#include <sstream>
#include <vector>

#include "tests/engine/board_fixture.h"

#ifndef PERFT_DEEP
#define PERFT_DEEP 0
#endif
constexpr uint64_t PERFT_SPLIT = 1000000;

struct PerftCase {
  std::string fen;
  int depth;
  uint64_t count;
};

// Keeps the test names short in listings.
static void PrintTo(const PerftCase& c, std::ostream* os) { *os << c.fen << " depth " << c.depth; }

static std::vector<PerftCase> ReadCases() {
  std::vector<PerftCase> cases;
  std::ifstream in(std::string(VELMOR_TEST_DATA) + "/perft.txt");
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    const size_t cut = line.find(" ;D");
    if (cut == std::string::npos) continue;
    std::istringstream rest(line.substr(cut));
    for (std::string tag; rest >> tag;) {
      PerftCase c{line.substr(0, cut), std::stoi(tag.substr(2)), 0};
      rest >> c.count;
      if ((c.count > PERFT_SPLIT) == static_cast<bool>(PERFT_DEEP)) cases.push_back(c);
    }
  }
  return cases;
}

class PerftTable : public ::testing::TestWithParam<PerftCase> {};

TEST_P(PerftTable, MatchesPublishedCount) {
  const PerftCase& c = GetParam();
  Load(c.fen);
  EXPECT_EQ(Perft(SideToMove(), 1, c.depth), c.count) << c.fen << " depth " << c.depth;
}

INSTANTIATE_TEST_SUITE_P(Published, PerftTable, ::testing::ValuesIn(ReadCases()),
                         [](const ::testing::TestParamInfo<PerftCase>& i) {
                           return "case" + std::to_string(i.index) + "_d" + std::to_string(i.param.depth);
                         });

TEST(PerftData, FileIsRead) {
  // Guards against a missing or unparsable data file silently running nothing.
  EXPECT_FALSE(ReadCases().empty());
}
