// Opening book: key table and keys, book files, probe, user book, building.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <sys/stat.h>

#include "engine/book.h"
#include "platform/crt_rand.h"
#include "tests/gamelib/gamelib_util.h"
#include "tests/testfiles.h"

namespace {
// Runs a test inside a fresh folder (the builder and the user book use the
// current folder) with a parameter block, and cleans up afterwards.
class BookTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetEngineState();
    char pattern[] = "/tmp/velmor-book-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    ASSERT_NE(getcwd(home_, sizeof home_), nullptr);
    ASSERT_EQ(chdir(dir_.c_str()), 0);
    block_ = ParamBlock{};
    PB = &block_;
    CL_Output = Collect;
    printed().clear();
    NewGame();
  }
  void TearDown() override {
    ResetEngineState();
    EXPECT_EQ(chdir(home_), 0);
    std::system(("rm -rf '" + dir_ + "'").c_str());
  }
  static std::string& printed() {
    static std::string text;
    return text;
  }
  static void Collect(const char* text) { printed() += text; }
  void OpenBook(const char* file) {
    std::snprintf(PB->book_file, sizeof PB->book_file, "%s", file);
    BookProc(BOOK_OPEN);
  }

  std::string dir_;
  char home_[4096];
  ParamBlock block_;
};

// A book record as the test itself reads and writes it.
struct Rec {
  uint16_t key;
  uint32_t hash;
  uint16_t flags;
  uint16_t weight;
  bool operator==(const Rec& o) const {
    return key == o.key && hash == o.hash && flags == o.flags && weight == o.weight;
  }
};
}  // namespace

// The test's own reading of a book file: ten bytes per record, little-endian.
static std::vector<Rec> ReadBookFile(const std::string& name, size_t* size = nullptr) {
  const std::string bytes = ReadFile(name);
  if (size) *size = bytes.size();
  std::vector<Rec> recs;
  auto b = [&](size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(bytes[i])); };
  for (size_t i = 0; i + 10 <= bytes.size(); i += 10) {
    recs.push_back({static_cast<uint16_t>(b(i) | b(i + 1) << 8), b(i + 2) | b(i + 3) << 8 | b(i + 4) << 16 | b(i + 5) << 24,
                    static_cast<uint16_t>(b(i + 6) | b(i + 7) << 8), static_cast<uint16_t>(b(i + 8) | b(i + 9) << 8)});
  }
  return recs;
}

static void WriteBookFile(const std::string& name, const std::vector<Rec>& recs) {
  std::string bytes;
  for (const Rec& r : recs) {
    const uint32_t v[4] = {r.key, r.hash, r.flags, r.weight};
    const int widths[4] = {2, 4, 2, 2};
    for (int f = 0; f < 4; f++)
      for (int k = 0; k < widths[f]; k++) bytes.push_back(static_cast<char>(v[f] >> (8 * k)));
  }
  WriteFile(name, bytes);
}

static bool InBookOrder(const std::vector<Rec>& recs) {
  for (size_t i = 1; i < recs.size(); i++) {
    const Rec &a = recs[i - 1], &b = recs[i];
    if (a.key < b.key || (a.key == b.key && a.hash <= b.hash)) return false;
  }
  return true;
}

// The test's own key table and keys, from the format's definition.
static std::vector<uint16_t> KeyTable() {
  std::vector<uint16_t> t;
  uint32_t x = 7;
  for (int i = 0; i < 772; i++) {
    x = x * 33 + 12345;
    t.push_back(static_cast<uint16_t>(x));
  }
  return t;
}

// Record key and hash of the game record's current position.
static std::pair<uint16_t, uint32_t> PositionKeys() {
  static const std::vector<uint16_t> t = KeyTable();
  uint16_t key = 0;
  uint32_t hash = 0;
  for (int sq = 0; sq < 128; sq++) {
    const int p = (sq & 0x88) ? 0 : Game->board[sq];
    if (!p) continue;
    const int black = (p & 0x20) ? 1 : 0;
    const int i = sq + 8 * black + 128 * ((p & 7) - 1);
    if (black == Game->side) key ^= t[i];
    hash ^= static_cast<uint32_t>(t[i + 1]) << 16 | t[i + 2];
  }
  hash ^= static_cast<uint32_t>(static_cast<int32_t>(Game->ep_square));
  key = Game->side == 0 ? (key | 0x8000) : (key & 0x7FFF);
  return {key, hash};
}

// The record of the position after a coordinate move from the current one.
static Rec After(const char* move, uint16_t weight, uint16_t flags = 0) {
  const unsigned m = Coord(move);
  EXPECT_NE(m, 0u) << move;
  EXPECT_EQ(CL_PerformMove(m), 0) << move;
  const auto keys = PositionKeys();
  CL_PerformUnmove();
  return {keys.first, keys.second, flags, weight};
}

static std::vector<Rec> Sorted(std::vector<Rec> recs) {
  std::sort(recs.begin(), recs.end(),
            [](const Rec& a, const Rec& b) { return a.key != b.key ? a.key > b.key : a.hash > b.hash; });
  return recs;
}

static std::string Coordinate(unsigned move) {
  CL_CreateMoveStrings(move, 0);
  return mvstr1;
}

TEST(BookKeys, KeyTableAndPositionKeysFollowTheFormat) {
  const std::vector<uint16_t> t = KeyTable();
  ASSERT_EQ(t[0], 12576);
  for (int i = 0; i < HASHAREA_SIZE; i++) ASSERT_EQ(hasharea[i], t[i]) << i;
  for (const char* fen : {"startpos", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
                          "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6", "8/8/8/8/8/8/8/8 b - -"}) {
    SetUpPosition(fen);
    UpdatePosHash();
    const auto keys = PositionKeys();
    EXPECT_EQ(BookRecordKey(), keys.first) << fen;
    EXPECT_EQ(hashbd, keys.second) << fen;
  }
  // The en-passant square is part of the hash; the side to move is bit 15 of the key.
  SetUpPosition("rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6");
  UpdatePosHash();
  const uint32_t with_ep = hashbd;
  SetUpPosition("rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq -");
  UpdatePosHash();
  EXPECT_EQ(with_ep ^ hashbd, static_cast<uint32_t>(-1) ^ 0x55u);
  EXPECT_TRUE(BookRecordKey() & 0x8000);
}

TEST(BookKeys, RecordsAreTenLittleEndianBytes) {
  const tBOOKREC r{0x8123, 0xA1B2C3D4, 0x8000, 513};
  unsigned char bytes[BOOK_RECORD_BYTES];
  EncodeBookRecord(r, bytes);
  const unsigned char expected[10] = {0x23, 0x81, 0xD4, 0xC3, 0xB2, 0xA1, 0x00, 0x80, 0x01, 0x02};
  EXPECT_EQ(std::memcmp(bytes, expected, 10), 0);
  const tBOOKREC back = DecodeBookRecord(bytes);
  EXPECT_EQ(back.key, r.key);
  EXPECT_EQ(back.hash, r.hash);
  EXPECT_EQ(back.flags, r.flags);
  EXPECT_EQ(back.weight, r.weight);
}

TEST_F(BookTest, BuildsTheBookOfThreeGames) {
  WriteFile("book.pgn",
        "[Event \"a\"]\n[Result \"1-0\"]\n\n1. e4 e5 2. Nf3 1-0\n\n"
        "[Event \"b\"]\n[Result \"1-0\"]\n\n1. e4 e5 2. Nf3 {comment} (2. d4) $1 1-0\n\n"
        "[Event \"c\"]\n[Result \"1-0\"]\n\n1. e4 e5\n2. Nf3 1-0\n");
  BookProc(BOOK_MAKE);
  EXPECT_EQ(printed(), ".\nmerging...\npruning...\nbook.vbk holds 2 positions\ndone\n");
  size_t size = 0;
  const std::vector<Rec> recs = ReadBookFile("book.vbk", &size);
  EXPECT_EQ(size % 10, 0u);
  // The positions after White's moves, each seen three times in won games.
  NewGame();
  std::vector<Rec> expected = {After("e2e4", 6)};
  CL_PerformMove(Coord("e2e4"));
  CL_GenerateMoveList(Game->side);
  CL_PerformMove(Coord("e7e5"));
  CL_GenerateMoveList(Game->side);
  expected.push_back(After("g1f3", 6));
  EXPECT_EQ(recs, Sorted(expected));
  EXPECT_TRUE(InBookOrder(recs));
  EXPECT_EQ(access("tmp.vbk", F_OK), -1) << "no run left behind";
  EXPECT_EQ(access("tmp__0.vbk", F_OK), -1);
  EXPECT_STREQ(PB->book_file, "");

  // Building again extends the book.
  BookProc(BOOK_MAKE);
  for (const Rec& r : ReadBookFile("book.vbk")) EXPECT_EQ(r.weight, 12);
}

TEST_F(BookTest, ABuildThatCannotWriteStopsAndSaysSo) {
  // A folder where the merge output goes: no run can be written. The build
  // must say so and leave the book that is there as it was.
  WriteBookFile("book.vbk", {{0x1000, 1, 0, 9}});
  const std::string before = ReadFile("book.vbk");
  std::filesystem::create_directory("tmp__0.vbk");
  WriteFile("book.pgn", "[Result \"1/2-1/2\"]\n1. e4 e5 2. Nf3 1/2-1/2\n");
  BookProc(BOOK_MAKE);
  EXPECT_NE(printed().find("book building stopped"), std::string::npos) << printed();
  EXPECT_EQ(ReadFile("book.vbk"), before);

  // With the way clear the same games build.
  std::filesystem::remove("tmp__0.vbk");
  printed().clear();
  BookProc(BOOK_MAKE);
  EXPECT_EQ(printed(), ".\nmerging...\npruning...\nbook.vbk holds 1 position\ndone\n");
}

// The pruned book is put in the book's place by a rename; when that fails
// (here the book's name is taken over by a folder, or the work file is
// gone, while the build prunes) the build says why and stops, and no
// "done" follows.
TEST_F(BookTest, ABuildWhosePrunedBookCannotTakeItsPlaceSaysWhy) {
  static std::function<void()> meddle;
  struct Case {
    const char* name;
    std::function<void()> meddle;
    std::string said;
  };
  const Case cases[] = {
      {"a folder takes the book's name",
       [] {
         std::remove("book.vbk");
         std::filesystem::create_directory("book.vbk");
       },
       "pruning...\n\ncannot open book.vbk: it is a folder: book building stopped\n"},
      {"the work file is gone", [] { std::remove("tmp.vbk"); },
       "pruning...\n\ncannot rename tmp.vbk to book.vbk: No such file or directory: book building stopped\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all("book.vbk");
    std::string pgn;
    for (int i = 0; i < 3; i++) pgn += "[Result \"1-0\"]\n1. e4 e5 2. Nf3 1-0\n";
    WriteFile("book.pgn", pgn);
    printed().clear();
    meddle = c.meddle;
    // The meddling comes as the pruning starts, with the pruned book being
    // written.
    CL_Output = [](const char* text) {
      printed() += text;
      if (std::string(text) == "pruning..." && meddle) meddle();
    };
    BookProc(BOOK_MAKE);
    CL_Output = Collect;
    meddle = nullptr;
    const size_t at = printed().find("pruning...");
    ASSERT_NE(at, std::string::npos) << printed();
    EXPECT_EQ(printed().substr(at), c.said);
    EXPECT_EQ(access("tmp.vbk", F_OK), -1) << "no work file left behind";
  }
}

TEST_F(BookTest, OneWonGameIsPrunedAndADrawnGameWeighsEveryMove) {
  WriteFile("book.pgn", "[Result \"1-0\"]\n1. e4 e5 2. Nf3 1-0\n");
  BookProc(BOOK_MAKE);
  size_t size = 1;
  EXPECT_TRUE(ReadBookFile("book.vbk", &size).empty());
  EXPECT_EQ(size, 0u);
  // An empty book is said, and why.
  EXPECT_EQ(printed(),
            ".\nmerging...\npruning...\nbook.vbk holds no positions: a position is kept only when it occurs often "
            "enough in book.pgn (in 3 games won by the side that reached it, or in 6 drawn games)\ndone\n");
  std::remove("book.vbk");

  // Six drawn games: every position after every move, weight 6; black's win
  // stores only the positions after black's moves.
  std::string pgn;
  for (int i = 0; i < 6; i++) pgn += "[Result \"1/2-1/2\"]\n1. d4 d5 2. c4 1/2-1/2\n";
  for (int i = 0; i < 3; i++) pgn += "[Result \"0-1\"]\n1. d4 d5 2. c4 1/2-1/2\n";
  WriteFile("book.pgn", pgn);
  BookProc(BOOK_MAKE);
  NewGame();
  std::vector<Rec> expected = {After("d2d4", 6)};
  CL_PerformMove(Coord("d2d4"));
  CL_GenerateMoveList(Game->side);
  expected.push_back(After("d7d5", 12));
  CL_PerformMove(Coord("d7d5"));
  CL_GenerateMoveList(Game->side);
  expected.push_back(After("c2c4", 6));
  EXPECT_EQ(ReadBookFile("book.vbk"), Sorted(expected));
}

TEST_F(BookTest, MergingCombinesWeightsAndKeepsEveryRecordOnce) {
  WriteBookFile("book.vbk", {{0x9000, 5, 0x0100, 20000}, {0x9000, 3, 0, 7}, {0x1000, 1, 0, 9}});
  WriteBookFile("tmp.vbk", {{0x9000, 5, 0x0200, 10000}, {0x8000, 2, 0, 4}, {0x1000, 1, 0, 1}});
  MergeBook();
  EXPECT_EQ(printed(), "\nmerging...\n");
  const std::vector<Rec> expected = {
      {0x9000, 5, 0x0100, 20625}, {0x9000, 3, 0, 7}, {0x8000, 2, 0, 4}, {0x1000, 1, 0, 10}};
  EXPECT_EQ(ReadBookFile("book.vbk"), expected);
  EXPECT_EQ(access("tmp.vbk", F_OK), -1);
  // Without a run there is nothing to merge.
  printed().clear();
  MergeBook();
  EXPECT_EQ(printed(), "");
  EXPECT_EQ(ReadBookFile("book.vbk"), expected);
}

// Long one-line games fill more than the builder's buffer between two runs;
// the book still holds every position with the sum of its weights. The
// expected book is counted here independently.
TEST_F(BookTest, LongGamesOverflowTheBufferWithoutLoss) {
  uint32_t seed = 99;
  auto rnd = [&]() { return (seed = seed * 1664525u + 1013904223u) >> 8; };
  std::vector<std::string> games;
  std::map<std::pair<uint16_t, uint32_t>, int> counts;
  for (int g = 0; g < 70; g++) {
    NewGame();
    std::string text;
    std::vector<std::pair<uint16_t, uint32_t>> seen;
    for (int ply = 0; ply < 320; ply++) {
      std::vector<uint16_t> legal;
      for (int i = 0; i < Game->legal_count; i++)
        if (CL_TestLegality(Game->legal_moves[i])) legal.push_back(Game->legal_moves[i]);
      if (legal.empty()) break;
      ASSERT_EQ(CL_PerformMove(legal[rnd() % legal.size()]), 0);
      CL_GenerateMoveList(Game->side);
      if (ply % 2 == 0) text += std::to_string(ply / 2 + 1) + ". ";
      text += std::string(mvstr6) + " ";
      seen.push_back(PositionKeys());
    }
    for (const auto& k : seen) counts[k]++;
    games.push_back("[Result \"1/2-1/2\"]\n" + text + "1/2-1/2\n");
  }
  std::string pgn;
  for (int round = 0; round < 6; round++)
    for (const std::string& g : games) pgn += g;
  WriteFile("book.pgn", pgn);
  BookProc(BOOK_MAKE);
  std::vector<Rec> expected;
  for (const auto& [k, n] : counts) expected.push_back({k.first, k.second, 0, static_cast<uint16_t>(6 * n)});
  const std::vector<Rec> recs = ReadBookFile("book.vbk");
  EXPECT_GT(recs.size(), static_cast<size_t>(BOOK_BUILD_RECORDS)) << "the buffer had to be written early";
  EXPECT_EQ(recs, Sorted(expected));
}

TEST_F(BookTest, ProbeChoosesByWeightAndSortsTheMoveList) {
  NewGame();
  WriteBookFile("w.vbk", Sorted({After("e2e4", 100), After("d2d4", 50), After("g1f3", 0),
                                 After("c2c4", 1000, 0x8000), After("b2b3", 7, 0x0400)}));
  OpenBook("w.vbk");
  ASSERT_EQ(bkrecnum, 5);
  PB->book_variety = 0;
  PB->pv[0] = 7;
  BookProc(BOOK_PROBE);
  EXPECT_EQ(PB->pv[0], 1);
  EXPECT_EQ(Coordinate(PB->pv[1]), "e2e4");
  EXPECT_EQ(PB->pv[2], 0);
  EXPECT_EQ(PB->nodes, 1);
  EXPECT_EQ(PB->depth, 0);
  EXPECT_EQ(Coordinate(Game->legal_moves[0]), "e2e4");
  EXPECT_EQ(Game->book_weights[0], 100);
  EXPECT_EQ(Coordinate(Game->legal_moves[1]), "d2d4");
  EXPECT_EQ(Game->book_weights[1], 50);
  EXPECT_EQ(Coordinate(Game->legal_moves[2]), "b2b3");
  EXPECT_EQ(Game->book_weights[2], 7);
  EXPECT_EQ(Game->book_weights[3], 0) << "never-play flag and weight 0";

  // A style bit shared with the record doubles its weight.
  PB->book_style = 0x04;
  BookProc(BOOK_PROBE);
  EXPECT_EQ(Coordinate(Game->legal_moves[2]), "b2b3");
  EXPECT_EQ(Game->book_weights[2], 14);

  // Variety out of range is brought into it.
  PB->book_variety = 7;
  BookProc(BOOK_PROBE);
  EXPECT_EQ(PB->book_variety, 4);
  PB->book_variety = -3;
  BookProc(BOOK_PROBE);
  EXPECT_EQ(PB->book_variety, 0);
  EXPECT_EQ(Coordinate(PB->pv[1]), "e2e4");
}

TEST_F(BookTest, VarietyChoosesByChanceAndRepeatsWithTheSameSeed) {
  NewGame();
  WriteBookFile("v.vbk", Sorted({After("e2e4", 300), After("d2d4", 100)}));
  OpenBook("v.vbk");
  for (int variety = 1; variety <= 4; variety++) {
    PB->book_variety = static_cast<int16_t>(variety);
    std::string first, second;
    int e4 = 0;
    for (int run = 0; run < 2; run++) {
      plat::CrtSrand(4242);
      std::string& seq = run == 0 ? first : second;
      for (int i = 0; i < 400; i++) {
        BookProc(BOOK_PROBE);
        ASSERT_EQ(PB->pv[0], 1);
        const std::string m = Coordinate(PB->pv[1]);
        seq += m[0];
        if (run == 0) e4 += m == "e2e4";
      }
    }
    EXPECT_EQ(first, second) << "variety " << variety;
    EXPECT_GT(e4, 200) << "variety " << variety;
    EXPECT_LT(e4, 400) << "variety " << variety;
  }
}

// The choice against the run-time generator's sequence, worked out here from
// the odds: x = (rand() mod 10000) / 10000, one rand() per probe (variety 0
// too), the weights' shares plus 0.1 at variety 1, an even share mixed in by
// 0.2 and 0.5 at varieties 3 and 4.
TEST_F(BookTest, ChoiceFollowsTheOddsOfEachVariety) {
  NewGame();
  const char* moves[3] = {"e2e4", "d2d4", "c2c4"};
  const double weights[3] = {301, 97, 53};
  WriteBookFile("o.vbk", Sorted({After("c2c4", 53), After("e2e4", 301), After("d2d4", 97), After("g1f3", 0)}));
  OpenBook("o.vbk");
  uint32_t x = 4242;
  auto rand = [&]() {
    x = x * 214013u + 2531011u;
    return static_cast<int>((x >> 16) & 0x7FFF);
  };
  plat::CrtSrand(4242);
  const double mix[5] = {0, 0, 0, 0.2, 0.5};
  int chosen[5][3] = {};
  for (int probe = 0; probe < 1500; probe++) {
    const int variety = probe % 5;
    PB->book_variety = static_cast<int16_t>(variety);
    const double point = (rand() % 10000) / 10000.0;
    int expected = 0;
    if (variety > 0) {
      double p = 0;
      for (int k = 0; k < 3; k++) {
        p += (weights[k] / 451 + (variety == 1 ? 0.1 : 0)) * (1 - mix[variety]) + mix[variety] / 4;
        if (p > point) {
          expected = k;
          break;
        }
      }
    }
    BookProc(BOOK_PROBE);
    ASSERT_EQ(PB->pv[0], 1);
    ASSERT_EQ(Coordinate(PB->pv[1]), moves[expected]) << "probe " << probe << " variety " << variety;
    chosen[variety][expected]++;
  }
  EXPECT_EQ(chosen[0][0], 300) << "variety 0 always takes the heaviest";
  EXPECT_GT(chosen[4][2], chosen[2][2]) << "the even share favours the light move";
}

// A move listed in ignore_moves (the moves the search leaves out) is never
// the book's choice: the book chooses among its other moves, or, with no
// other that has a weight, chooses nothing. The list keeps every weight.
TEST_F(BookTest, ProbeLeavesOutTheIgnoredMoves) {
  NewGame();
  WriteBookFile("i.vbk", Sorted({After("e2e4", 100), After("d2d4", 50), After("c2c4", 10), After("g1f3", 0)}));
  OpenBook("i.vbk");
  struct Case {
    std::vector<const char*> ignored;
    const char* chosen;  // at variety 0; null: no book move
  };
  const std::vector<Case> cases = {
      {{}, "e2e4"},
      {{"e2e4"}, "d2d4"},
      {{"d2d4", "e2e4"}, "c2c4"},
      {{"a2a3", "e2e4"}, "d2d4"},              // a move outside the book changes nothing
      {{"e2e4", "d2d4", "c2c4"}, nullptr},     // only g1f3 is left, with weight 0
  };
  for (const Case& k : cases) {
    std::string name;
    for (const char* m : k.ignored) name += std::string(m) + " ";
    SCOPED_TRACE("ignored: " + name);
    for (uint16_t& w : PB->ignore_moves) w = 0;
    for (size_t i = 0; i < k.ignored.size(); i++) PB->ignore_moves[i] = static_cast<uint16_t>(Coord(k.ignored[i]));
    PB->book_variety = 0;
    BookProc(BOOK_PROBE);
    if (k.chosen) {
      EXPECT_EQ(PB->pv[0], 1);
      EXPECT_EQ(Coordinate(PB->pv[1]), k.chosen);
    } else {
      EXPECT_EQ(PB->pv[0], 0);
    }
    // The list shows the book as it is, the ignored moves too.
    EXPECT_EQ(Coordinate(Game->legal_moves[0]), "e2e4");
    EXPECT_EQ(Game->book_weights[0], 100);
    EXPECT_EQ(Game->book_weights[2], 10);

    // By chance too: never an ignored move, and each other one at times.
    if (!k.chosen) continue;
    std::map<std::string, int> seen;
    PB->book_variety = 4;
    for (int i = 0; i < 300; i++) {
      BookProc(BOOK_PROBE);
      ASSERT_EQ(PB->pv[0], 1);
      seen[Coordinate(PB->pv[1])]++;
    }
    for (const char* m : k.ignored) EXPECT_EQ(seen.count(m), 0u) << m;
    size_t left = 0;
    for (const char* m : {"e2e4", "d2d4", "c2c4"})
      if (std::find_if(k.ignored.begin(), k.ignored.end(), [&](const char* i) { return std::string(i) == m; }) ==
          k.ignored.end()) {
        EXPECT_GT(seen[m], 0) << m;
        left++;
      }
    EXPECT_EQ(seen.size(), left);
  }
}

TEST_F(BookTest, ProbeWithoutAUsableMoveChoosesNothing) {
  NewGame();
  // Every candidate weighs 0: no book move rather than the first pseudo-legal move.
  WriteBookFile("zero.vbk", Sorted({After("e2e4", 0), After("d2d4", 5, 0x8000)}));
  OpenBook("zero.vbk");
  PB->book_variety = 2;
  BookProc(BOOK_PROBE);
  EXPECT_EQ(PB->pv[0], 0);

  // After the first move the position itself must be in the book.
  WriteBookFile("w.vbk", Sorted({After("e2e4", 10)}));
  OpenBook("w.vbk");
  ASSERT_EQ(CL_PerformMove(Coord("e2e4")), 0);
  CL_GenerateMoveList(Game->side);
  WriteBookFile("w2.vbk", Sorted({After("e7e5", 10)}));
  OpenBook("w2.vbk");
  BookProc(BOOK_PROBE);
  EXPECT_EQ(PB->pv[0], 0) << "the position after e4 is not in this book";
  std::vector<Rec> both = {After("e7e5", 10)};
  NewGame();
  both.push_back(After("e2e4", 10));
  WriteBookFile("w3.vbk", Sorted(both));
  OpenBook("w3.vbk");
  ASSERT_EQ(CL_PerformMove(Coord("e2e4")), 0);
  CL_GenerateMoveList(Game->side);
  Game->moves[1] = 0x1234;
  BookProc(BOOK_PROBE);
  EXPECT_EQ(PB->pv[0], 1);
  EXPECT_EQ(Coordinate(PB->pv[1]), "e7e5");
  EXPECT_EQ(Game->moves[1], 0x1234) << "the probe restores the entry at ply";
  EXPECT_EQ(Game->ply, 1);

  // No book: nothing chosen, the move list keeps its order.
  BookProc(BOOK_CLOSE);
  NewGame();
  const std::vector<uint16_t> order(Game->legal_moves, Game->legal_moves + Game->legal_count);
  BookProc(BOOK_PROBE);
  EXPECT_EQ(PB->pv[0], 0);
  EXPECT_EQ(std::vector<uint16_t>(Game->legal_moves, Game->legal_moves + Game->legal_count), order);
}

TEST_F(BookTest, UserBookForcesAndForbidsMovesAndKeepsTheGame) {
  NewGame();
  WriteBookFile("u.vbk", Sorted({After("e2e4", 1000), After("d2d4", 900), After("c2c4", 1)}));
  WriteFile("userbk.epd",
        "; moves of the user\n"
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - bm c4; id \"!!\";\r\n"
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - bm e4; id \"??\";\n"
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - bm Qxh7; id \"!\";\n"
        "not a position bm e4; id \"!\";\n");
  // A game in progress with a comment survives opening the book.
  for (const char* m : {"g1f3", "g8f6", "f3g1", "f6g8"}) {
    ASSERT_EQ(CL_PerformMove(Coord(m)), 0);
    CL_GenerateMoveList(Game->side);
  }
  CL_SetComment(2, "kept");
  std::strcpy(pgn_header.White, "Player");
  const GameSnapshot before = GameSnapshot::Take();
  OpenBook("u.vbk");
  EXPECT_EQ(ucnt, 2);
  EXPECT_TRUE(GameSnapshot::Take() == before) << "opening the book keeps the game";
  EXPECT_STREQ(Game->comments[2], "kept");

  NewGame();
  for (int variety = 0; variety <= 4; variety++) {
    PB->book_variety = static_cast<int16_t>(variety);
    BookProc(BOOK_PROBE);
    EXPECT_EQ(Coordinate(PB->pv[1]), "c2c4") << "variety " << variety;
  }
  EXPECT_EQ(Game->book_weights[0], 32767);
  EXPECT_EQ(Coordinate(Game->legal_moves[1]), "d2d4");
  EXPECT_EQ(Game->book_weights[2], 0) << "e4 forbidden";
}

// Broken or missing books are refused with a clear code; probes then choose
// nothing and the game stays as it is.
TEST_F(BookTest, BadBookFiles) {
  NewGame();
  const std::vector<Rec> good = Sorted({After("e2e4", 10), After("d2d4", 5)});
  WriteBookFile("good.vbk", good);
  std::ofstream("truncated.vbk", std::ios::binary) << std::string(25, 'x');
  std::ofstream("empty.vbk", std::ios::binary);
  WriteBookFile("unsorted.vbk", {good[1], good[0]});
  mkdir("folder.vbk", 0700);
  ASSERT_EQ(mkfifo("fifo.vbk", 0600), 0);
  WriteBookFile("locked.vbk", good);  // may not be read (WhileUnreadable)
  struct Case {
    const char* file;
    int code;
    const char* reason;  // BookStatusReason: what a front-end says
  } cases[] = {
      {"good.vbk", BOOKFILE_OPEN, nullptr},
      {"truncated.vbk", BOOKFILE_TRUNCATED, "its size is not a whole number of records"},
      {"empty.vbk", BOOKFILE_EMPTY, "it holds no positions"},
      {"unsorted.vbk", BOOKFILE_UNSORTED, "its records are out of order"},
      {"missing.vbk", BOOKFILE_NONE, nullptr},
      {"folder.vbk", BOOKFILE_NOT_FILE, "not a regular file"},
      {"fifo.vbk", BOOKFILE_NOT_FILE, "not a regular file"},
      {"/dev/null", BOOKFILE_NOT_FILE, "not a regular file"},
      {"", BOOKFILE_NONE, nullptr},
      {"locked.vbk", BOOKFILE_NO_ACCESS, "Permission denied"},
  };
  std::string skipped;
  for (const Case& c : cases) {
    EXPECT_STREQ(BookStatusReason(c.code), c.reason) << c.file;
    NewGame();
    ASSERT_EQ(CL_PerformMove(Coord("e2e4")), 0);
    CL_PerformUnmove();
    CL_GenerateMoveList(Game->side);
    std::snprintf(PB->book_file, sizeof PB->book_file, "%s", c.file);
    const auto open = [&] {
      EXPECT_EQ(InitBook(), c.code) << c.file;
      OpenBook(c.file);
    };
    if (c.code != BOOKFILE_NO_ACCESS) open();
    else if (!WhileUnreadable(c.file, open, skipped)) continue;
    const GameSnapshot before = GameSnapshot::Take();
    BookProc(BOOK_PROBE);
    EXPECT_EQ(PB->pv[0], c.code == BOOKFILE_OPEN ? 1 : 0) << c.file;
    if (c.code != BOOKFILE_OPEN) {
      EXPECT_EQ(bkrecnum, 0) << c.file;
      EXPECT_TRUE(GameSnapshot::Take() == before) << c.file;
    }
  }
  // Building without "book.pgn" builds nothing and says nothing.
  printed().clear();
  BookProc(BOOK_MAKE);
  EXPECT_EQ(printed(), "");
  EXPECT_EQ(access("book.vbk", F_OK), -1);
  if (!skipped.empty()) GTEST_SKIP() << "a book that may not be read is not checked: " << skipped;
}

// Resident memory of this process in kilobytes.
static long ResidentKilobytes() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return -1;
}

// A big book is not read into memory: opening 100 MB of records (the two
// real ones first, then a sparse run of zero records, which sort last)
// leaves the resident memory as it was, and the probe still finds its move.
TEST_F(BookTest, ABigBookStaysOnDisk) {
  constexpr off_t BIG_BOOK_BYTES = 100000000;
  NewGame();
  WriteBookFile("big.vbk", Sorted({After("e2e4", 10), After("d2d4", 5)}));
  ASSERT_EQ(truncate("big.vbk", BIG_BOOK_BYTES), 0);
  const long before = ResidentKilobytes();
  OpenBook("big.vbk");
  EXPECT_EQ(book_status, BOOKFILE_OPEN);
  EXPECT_EQ(bkrecnum, BIG_BOOK_BYTES / BOOK_RECORD_BYTES);
  PB->book_variety = 0;
  BookProc(BOOK_PROBE);
  EXPECT_EQ(PB->pv[0], 1);
  EXPECT_EQ(Coordinate(PB->pv[1]), "e2e4");
  EXPECT_LT(ResidentKilobytes() - before, 8 * 1024) << "kilobytes more after opening a 100 MB book";
}

// The book is searched on disk, so a probe meets what opening did not check:
// records out of order in the middle, or a file cut short while open. Either
// closes the book with its reason, and the probe finds nothing.
TEST_F(BookTest, AProbeThatFindsTheBookBrokenClosesIt) {
  constexpr int RECORDS = 10000;
  std::vector<Rec> recs;
  for (int i = 0; i < RECORDS; i++) recs.push_back({static_cast<uint16_t>(0xF000 - i), 0, 0, 1});
  // The ends are in order; the first two records a search for record 2000
  // meets (5000, then 2500) are swapped.
  std::vector<Rec> swapped = recs;
  std::swap(swapped[2500], swapped[5000]);
  WriteBookFile("swapped.vbk", swapped);
  WriteBookFile("cut.vbk", recs);
  struct Case {
    const char* file;
    int status;
  } cases[] = {{"swapped.vbk", BOOKFILE_UNSORTED}, {"cut.vbk", BOOKFILE_TRUNCATED}};
  for (const Case& c : cases) {
    NewGame();
    OpenBook(c.file);
    ASSERT_EQ(book_status, BOOKFILE_OPEN) << c.file;
    if (c.status == BOOKFILE_TRUNCATED) {
      ASSERT_EQ(truncate(c.file, 10 * BOOK_RECORD_BYTES), 0);
    }
    hashkey = recs[2000].key;  // white to move: bit 15 stays
    hashbd = recs[2000].hash;
    EXPECT_EQ(FindPosition(), nullptr) << c.file;
    EXPECT_EQ(bkrecnum, 0) << c.file;
    EXPECT_EQ(book_status, c.status) << c.file;
  }
  // The whole book in order: the same search finds the record.
  WriteBookFile("cut.vbk", recs);
  OpenBook("cut.vbk");
  hashkey = recs[2000].key;
  hashbd = recs[2000].hash;
  const tBOOKREC* r = FindPosition();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->key, recs[2000].key);
}
