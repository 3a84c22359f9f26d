#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/ttable.h"
#include "tables_fixture.h"
#include "tests/fifo.h"
#include "tests/testfiles.h"

namespace {

using LearnFile = TablesTest;

uint32_t Le32(const std::string& s, size_t at) {
  return uint8_t(s[at]) | uint8_t(s[at + 1]) << 8 | uint8_t(s[at + 2]) << 16 | uint32_t(uint8_t(s[at + 3])) << 24;
}

TEST_F(LearnFile, SaveThenLoadGivesTheSameTable) {
  PB->learn_table = LEARN_FILE;
  ASSERT_EQ(InitTTable(), 1);
  EXPECT_EQ(StoreLearnTable(), 0);  // nothing learned yet: no file
  EXPECT_TRUE(Files().empty());

  ltable[1] = tHASH{-9998, 0x1434, -3, TT_LEARNED | TT_UPPER, -2, 0x80000001u, 0xFEDCBA98u};
  ltable[4000] = tHASH{150, 0x6444, 12, TT_LEARNED | TT_EXACT, 1234, 0x12345678u, 0x9ABCDEF0u};
  ltable[8191] = tHASH{9999, 0x0F0F, 127, TT_LEARNED | TT_LOWER, 0, 0xFFFFFFFFu, 1u};
  lflag = 1;
  ASSERT_EQ(StoreLearnTable(), 1);
  EXPECT_EQ(lflag, 0);
  EXPECT_EQ(Files(), std::vector<std::string>{"velmor.lrn"});

  std::string raw = ReadFile("velmor.lrn");
  ASSERT_EQ(raw.size(), 131072u);
  // Record 4000, field by field, little-endian.
  size_t at = 4000 * 16;
  EXPECT_EQ(uint8_t(raw[at + 0]), 150);
  EXPECT_EQ(uint8_t(raw[at + 1]), 0);
  EXPECT_EQ(uint8_t(raw[at + 2]), 0x44);
  EXPECT_EQ(uint8_t(raw[at + 3]), 0x64);
  EXPECT_EQ(uint8_t(raw[at + 4]), 12);
  EXPECT_EQ(uint8_t(raw[at + 5]), 9);
  EXPECT_EQ(uint8_t(raw[at + 6]), 0xD2);
  EXPECT_EQ(uint8_t(raw[at + 7]), 0x04);
  EXPECT_EQ(Le32(raw, at + 8), 0x12345678u);
  EXPECT_EQ(Le32(raw, at + 12), 0x9ABCDEF0u);
  // An empty record: score word 0xD508, all else 0.
  EXPECT_EQ(raw.substr(0, 16), std::string("\x08\xD5\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 16));

  tHASH saved[8192];
  std::copy(ltable, ltable + 8192, saved);
  KillTTable();
  ASSERT_EQ(InitTTable(), 1);
  EXPECT_EQ(lflag, 0);
  EXPECT_EQ(std::memcmp(saved, ltable, sizeof saved), 0);
  EXPECT_EQ(uint16_t(ltable[0].score), 0xD508);
  EXPECT_EQ(ltable[0].flags, 0);
  EXPECT_EQ(ltable[0].key2, 0u);
  // Saved again unchanged: nothing to write.
  EXPECT_EQ(StoreLearnTable(), 0);
}

TEST_F(LearnFile, OnlyTheRawModeSaves) {
  for (int mode : {LEARN_OFF, LEARN_EPD}) {
    PB->learn_table = int16_t(mode);
    ASSERT_EQ(InitTTable(), 1);
    hashbd1 = 10;
    hashbd2 = 20;
    StoreInLTable(0, 5, 5, -9999, 9999, 0);
    EXPECT_EQ(lflag, 1);
    EXPECT_EQ(StoreLearnTable(), 0);
    EXPECT_TRUE(Files().empty());
    KillTTable();
  }
}

TEST_F(LearnFile, FilesOfTheWrongSizeAreRefused) {
  PB->learn_table = LEARN_FILE;
  std::string good(131072, '\0');
  good[16 * 3] = 42;  // score of record 3
  good[16 * 3 + 5] = 9;
  for (size_t size : {size_t(0), size_t(16), size_t(131071), size_t(131073), size_t(262144)}) {
    std::string data = good;
    data.resize(size, 'x');
    WriteFile("velmor.lrn", data);
    ASSERT_EQ(InitTTable(), 1);
    EXPECT_EQ(LoadLearnTable(), -1) << size;
    for (int i : {0, 3, 8191}) {
      EXPECT_EQ(uint16_t(ltable[i].score), 0xD508) << size;
      EXPECT_EQ(ltable[i].flags, 0) << size;
    }
    EXPECT_TRUE(LearnFileRefused()) << size;
    EXPECT_NE(std::string(xerror).find("velmor.lrn refused"), std::string::npos) << xerror;
    // What is learned now is not saved over the refused file, which stays as it was.
    hashbd1 = 3;
    hashbd2 = 4;
    StoreInLTable(1, 5, 5, -9999, 9999, 0);
    EXPECT_EQ(StoreLearnTable(), -1) << size;
    EXPECT_EQ(ReadFile("velmor.lrn"), data) << size;
    KillTTable();
  }
  WriteFile("velmor.lrn", good);
  ASSERT_EQ(InitTTable(), 1);
  EXPECT_FALSE(LearnFileRefused());
  EXPECT_EQ(ltable[3].score, 42);
  EXPECT_EQ(ltable[3].flags, 9);
  EXPECT_EQ(ltable[0].score, 0);  // the file's own records, not empty ones
}

// A FIFO in the place of the learn file is neither read (a FIFO without a
// writer would hold the start) nor replaced by the save.
TEST_F(LearnFile, AFifoIsNeitherReadNorReplaced) {
  PB->learn_table = LEARN_FILE;
  TestFifo fifo("velmor.lrn");
  ASSERT_TRUE(fifo.made());
  ASSERT_EQ(InitTTable(), 1);
  EXPECT_EQ(LoadLearnTable(), -1);
  EXPECT_TRUE(LearnFileRefused());
  hashbd1 = 3;
  hashbd2 = 4;
  StoreInLTable(1, 5, 5, -9999, 9999, 0);
  EXPECT_EQ(StoreLearnTable(), -1);
  EXPECT_TRUE(IsFifo("velmor.lrn")) << "the FIFO was replaced";
  // Made after the load, it is not replaced either.
  KillTTable();
  ASSERT_EQ(unlink("velmor.lrn"), 0);
  ASSERT_EQ(InitTTable(), 1);
  ASSERT_EQ(mkfifo("velmor.lrn", 0600), 0);
  StoreInLTable(1, 5, 5, -9999, 9999, 0);
  EXPECT_EQ(StoreLearnTable(), -1);
  EXPECT_TRUE(IsFifo("velmor.lrn")) << "the FIFO was replaced";
  KillTTable();
}

TEST_F(LearnFile, MissingFileLeavesTheTableEmpty) {
  PB->learn_table = LEARN_FILE;
  ASSERT_EQ(InitTTable(), 1);
  EXPECT_EQ(LoadLearnTable(), 0);
  EXPECT_EQ(uint16_t(ltable[5].score), 0xD508);
  EXPECT_EQ(lflag, 0);
}

TEST_F(LearnFile, FailedSaveKeepsTheOldFileAndTheChanges) {
  PB->learn_table = LEARN_FILE;
  ASSERT_EQ(InitTTable(), 1);
  // A folder in the file's place: the rename over it fails.
  std::filesystem::create_directory("velmor.lrn");
  WriteFile("velmor.lrn/keep", "old");
  hashbd1 = 3;
  hashbd2 = 4;
  StoreInLTable(1, 5, 5, -9999, 9999, 0);
  xerror[0] = '\0';
  EXPECT_EQ(StoreLearnTable(), -1);
  EXPECT_EQ(std::string(xerror), "Cannot write learn file velmor.lrn");
  EXPECT_EQ(lflag, 1);
  EXPECT_EQ(Files(), std::vector<std::string>{"velmor.lrn"});  // no temporary left
  EXPECT_EQ(ReadFile("velmor.lrn/keep"), "old");

  // Once the way is clear the same changes are saved.
  std::filesystem::remove_all("velmor.lrn");
  EXPECT_EQ(StoreLearnTable(), 1);
  EXPECT_EQ(ReadFile("velmor.lrn").size(), 131072u);
}

TEST_F(LearnFile, ReplacesAnExistingFileWhole) {
  PB->learn_table = LEARN_FILE;
  WriteFile("velmor.lrn", std::string(131072, '\x01'));
  ASSERT_EQ(InitTTable(), 1);
  EXPECT_EQ(ltable[0].key1, 0x01010101u);
  hashbd1 = 0;
  hashbd2 = 4;
  StoreInLTable(1, 5, 5, -9999, 9999, 0x1234);
  ASSERT_EQ(StoreLearnTable(), 1);
  std::string raw = ReadFile("velmor.lrn");
  ASSERT_EQ(raw.size(), 131072u);
  EXPECT_EQ(Le32(raw, 12), 4u);          // slot 0 (Black) rewritten
  EXPECT_EQ(Le32(raw, 16 + 8), 0x01010101u);  // slot 1 as it was
  EXPECT_EQ(Files(), std::vector<std::string>{"velmor.lrn"});
}

// A save cut off between writing and renaming leaves its temporary; the
// next start removes those of processes that no longer run, and nothing else.
TEST_F(LearnFile, StartUpRemovesStaleTemporariesOnly) {
  const pid_t gone = fork();
  ASSERT_GE(gone, 0);
  if (gone == 0)
    _exit(0);
  ASSERT_EQ(waitpid(gone, nullptr, 0), gone);
  const std::string dead = std::to_string(gone);
  const std::string alive = std::to_string(getppid());
  const std::string self = std::to_string(getpid());
  const std::vector<std::string> stale = {"velmor.lrn." + dead + ".0.tmp", "velmor.lrn." + dead + ".99.tmp"};
  std::vector<std::string> kept = {
      "velmor.lrn." + alive + ".0.tmp",  // its process may be saving
      "velmor.lrn." + self + ".0.tmp",
      "velmor.lrn." + dead + ".100.tmp",  // not a name a save makes
      "velmor.lrn." + dead + ".tmp",
      "velmor.lrn." + dead + ".0.tmp.keep",
      "velmor.lrn." + dead + "x.0.tmp",
      "velmor.lrn.0.0.tmp",
      "velmor.lrn.-1.0.tmp",
      "velmor.lrn.99999999999999999999.0.tmp",
      "other.lrn." + dead + ".0.tmp",
  };
  for (const std::string& name : stale)
    WriteFile(name, std::string(131072, '\x02'));
  for (const std::string& name : kept)
    WriteFile(name, "keep");
  const std::string folder = "velmor.lrn." + dead + ".1.tmp";
  std::filesystem::create_directory(folder);
  kept.push_back(folder);

  PB->learn_table = LEARN_FILE;
  ASSERT_EQ(InitTTable(), 1);
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(Files(), kept);
}

// ---- EPD learn file ----

struct EpdFile : TablesTest {
  void Load(const std::string& text) {
    WriteFile("learn.epd", text);
    std::snprintf(PB->learn_file, sizeof PB->learn_file, "%s/learn.epd", dir_.c_str());
    PB->learn_table = LEARN_EPD;
    ASSERT_EQ(InitTTable(), 1);
  }
  // The learn entry of a placement with the given side to move.
  const tHASH& Slot(const char* placement, int side) {
    SetPlacement(placement, side);
    return ltable[side == WHITE ? (hashbd1 & 8191) | 1 : (hashbd1 & 8191) & ~1u];
  }
};

constexpr const char* kKPK = "8/8/8/4k3/8/8/4P3/4K3";

TEST_F(EpdFile, LineStoresScoreDepthMoveAndFlags) {
  Load("8/8/8/4k3/8/8/4P3/4K3 w - - acd 12; acs 3; ce 150; bm e2e4;\n");
  const tHASH& e = Slot(kKPK, WHITE);
  // The keys of the line are the engine's own keys of the position.
  EXPECT_EQ(e.key1, hashbd1);
  EXPECT_EQ(e.key2, hashbd2);
  EXPECT_EQ(e.score, 150);
  EXPECT_EQ(e.depth, 12);
  EXPECT_EQ(e.move, 0x1434);
  EXPECT_EQ(e.flags, 9);
  EXPECT_EQ(lflag, 0);  // cleared after loading
  EXPECT_EQ(uint16_t(Slot(kKPK, BLACK).score), 0xD508);
}

TEST_F(EpdFile, DeeperLinesWin) {
  Load("8/8/8/4k3/8/8/4P3/4K3 w - - acd 12; ce 150; bm e2e4;\n"
       "8/8/8/4k3/8/8/4P3/4K3 w - - acd 10; ce 90; bm e1d1;\n"
       "8/8/8/4k3/8/8/4P3/4K3 w - - acd 12; ce 170; bm e2e3;\n");
  const tHASH& e = Slot(kKPK, WHITE);
  EXPECT_EQ(e.score, 170);
  EXPECT_EQ(e.depth, 12);
  EXPECT_EQ(e.move, 0x1424);
}

TEST_F(EpdFile, ScoreBoundsAndSides) {
  Load("8/8/8/4k3/8/8/4P3/4K3 w - - acd 5; ce -9999; bm e1d1;\r\n"
       "8/8/8/4k3/8/8/4P3/4K3 b - - acd 5; ce 9999; bm e5e4;\r\n"
       "4k3/8/8/8/8/8/8/4K2R w K - acd 3; ce -9998; bm h1h8;\n"
       "4k3/8/8/8/8/8/8/R3K3 w Q - ce 9998;\n");
  EXPECT_EQ(Slot(kKPK, WHITE).flags, 12);
  EXPECT_EQ(Slot(kKPK, WHITE).score, -9999);
  EXPECT_EQ(Slot(kKPK, BLACK).flags, 10);
  EXPECT_EQ(Slot(kKPK, BLACK).move, 0x4434);
  EXPECT_EQ(Slot("4k3/8/8/8/8/8/8/4K2R", WHITE).flags, 9);
  // Missing operations store 0.
  const tHASH& e = Slot("4k3/8/8/8/8/8/8/R3K3", WHITE);
  EXPECT_EQ(e.flags, 9);
  EXPECT_EQ(e.score, 9998);
  EXPECT_EQ(e.depth, 0);
  EXPECT_EQ(e.move, 0);
}

TEST_F(EpdFile, PromotionMovesKeepTheirMark) {
  Load("8/4P3/8/8/8/8/k7/4K3 w - - acd 4; ce 800; bm e7e8q;\n"
       "8/8/8/8/8/8/k3p3/4K3 b - - acd 4; ce 300; bm e2e1n;\n");
  EXPECT_EQ(Slot("8/4P3/8/8/8/8/k7/4K3", WHITE).move, 0x6474 | 0x0800);
  EXPECT_EQ(Slot("8/8/8/8/8/8/k3p3/4K3", BLACK).move, 0x1404 | 0x08);
}

TEST_F(EpdFile, BadLinesAreSkipped) {
  std::string good = "8/8/8/4k3/8/8/4P3/4K3 w - - acd 12; ce 150; bm e2e4;\n";
  std::string longline = "4k3/8/8/8/8/8/8/4K3 w - - acd 7; ce 1; c0 \"" + std::string(300, 'x') + "\";\n";
  const char* bad[] = {
      "",
      "   ",
      "8/8/8/4k3/8/8/4P3/4K3 w -",                         // three fields
      "8/8/8/4k3/8/8/4P3/4K3",                             // one field
      "8/8/8/4k3/8/8/4P3/4K3 w - - acd 12; bm e9e4;",      // rank 9
      "8/8/8/4k3/8/8/4P3/4K3 w - - acd 12; bm Nf3;",       // not a coordinate move
      "8/8/8/4k3/8/8/4P3/4K3 w - - acd 12; bm e2e;",       // cut short
      "8/8/8/4k3/8/8/4P3/4K3 w - - acd 12; bm e2e4x;",     // junk after it
      "8/8/8/4k3/8/8/4P3/4K3 w - - acd x; ce 5;",          // no number
      "8/8/8/4k3/8/8/4P3/4K3 w - - acd 300; ce 5;",        // depth out of range
      "8/8/8/4k3/8/8/4P3/4K3 w - - ce 40000;",             // score out of range
      "8/8/8/4k3/8/8/4P3/4K3 w - - ce 99999999999999999999;",
      "9/8/8/4k3/8/8/4P3/4K3 w - - ce 5;",                 // nine files
      "8/8/8/4k3/8/8/4P3/4K2 w - - ce 5;",                 // seven files
      "8/8/8/4k3/8/8/4K3 w - - ce 5;",                     // seven ranks
      "8/8/8/4k3/8/8/4P3/4K3/8 w - - ce 5;",               // nine ranks
      "8/8/8/4k3/8/8/4P3/4X3 w - - ce 5;",                 // unknown piece
      "8/8/8/4k3/8/8/4P3/44K w - - ce 5;",                 // digits past the edge
      "8/8/8/4k3/8/8/4P3//4K3 w - - ce 5;",                // empty rank
  };
  std::string text;
  for (const char* b : bad)
    text += std::string(b) + "\n";
  text += longline;
  // A NUL byte makes a line bad, and the line after it is still read.
  text += std::string("4k3/8/8/8/8/8/8/4K3 w - - acd 3;\0 ce 5;\n", 40);
  // 255 characters (before CR LF) are read; 256 are too many.
  auto padded = [](const std::string& start, size_t size) {
    std::string l = start + " c0 \"";
    l += std::string(size - l.size() - 2, 'y') + "\";";
    return l;
  };
  text += padded("4k3/8/8/8/8/8/8/4K3 w - - acd 8; ce 1;", 255) + "\r\n";
  text += padded("4k3/8/8/8/8/8/8/3K4 w - - acd 7; ce 1;", 256) + "\n";
  text += good;
  text += "8/8/8/4k3/8/8/4P3/4K3 b - - acd 2; ce -7; bm e5d5;";  // last line without a line end
  Load(text);
  EXPECT_EQ(LoadLearnTable(), 3);
  EXPECT_EQ(Slot("4k3/8/8/8/8/8/8/4K3", WHITE).depth, 8);
  EXPECT_EQ(Slot("4k3/8/8/8/8/8/8/3K4", WHITE).flags, 0);
  const tHASH& w = Slot(kKPK, WHITE);
  EXPECT_EQ(w.score, 150);
  EXPECT_EQ(w.move, 0x1434);
  EXPECT_EQ(Slot(kKPK, BLACK).score, -7);
  // Nothing else was stored.
  int used = 0;
  for (int i = 0; i < ltblsz; i++)
    used += ltable[i].flags != 0;
  EXPECT_EQ(used, 3);
}

TEST_F(EpdFile, MissingFileOrNoNameLoadsNothing) {
  PB->learn_table = LEARN_EPD;
  std::snprintf(PB->learn_file, sizeof PB->learn_file, "%s/absent.epd", dir_.c_str());
  ASSERT_EQ(InitTTable(), 1);
  EXPECT_EQ(LoadLearnTable(), 0);
  PB->learn_file[0] = '\0';
  EXPECT_EQ(LoadLearnTable(), 0);
  // A name that fills the whole field without a terminator is not read past.
  std::memset(PB->learn_file, 'a', sizeof PB->learn_file);
  EXPECT_EQ(LoadLearnTable(), 0);
}

// ---- The learn step after a search ----

struct LearnStep : TablesTest {
  void SetUp() override {
    TablesTest::SetUp();
    std::snprintf(PB->learn_file, sizeof PB->learn_file, "%s/ltable.epd", dir_.c_str());
    std::snprintf(PB->fen, sizeof PB->fen, "8/8/8/4k3/8/8/4P3/4K3 w - -");
    PB->learn_flag = 1;
    PB->pv[1] = 0x1434;
    PB->score = 150;
    PB->depth = 12;
    PB->search_time = 3.7;
  }
  std::string Log() { return ReadFile(dir_ / "ltable.epd"); }
};

TEST_F(LearnStep, StoresAndAppendsOneLine) {
  PB->learn_table = LEARN_EPD;
  ASSERT_EQ(InitTTable(), 1);
  SetPlacement(kKPK, WHITE);
  LearnPosition();
  EXPECT_EQ(Log(), "8/8/8/4k3/8/8/4P3/4K3 w - - acd 12; acs 3; ce 150; bm e2e4;\n");
  const tHASH& e = ltable[(hashbd1 & 8191) | 1];
  EXPECT_EQ(e.score, 150);
  EXPECT_EQ(e.flags, 9);
  EXPECT_EQ(e.move, 0x1434);
  EXPECT_EQ(lflag, 1);

  // The same result again is already known: no second line.
  LearnPosition();
  // A deeper result of the same score is new.
  PB->depth = 13;
  PB->pv[1] = 0x1424;
  PB->search_time = 0.4;
  LearnPosition();
  EXPECT_EQ(Log(),
            "8/8/8/4k3/8/8/4P3/4K3 w - - acd 12; acs 3; ce 150; bm e2e4;\n"
            "8/8/8/4k3/8/8/4P3/4K3 w - - acd 13; acs 0; ce 150; bm e2e3;\n");

  // What it wrote loads back as the same entry.
  tHASH learned = e;
  KillTTable();
  ASSERT_EQ(InitTTable(), 1);
  SetPlacement(kKPK, WHITE);
  EXPECT_EQ(std::memcmp(&ltable[(hashbd1 & 8191) | 1], &learned, sizeof learned), 0);
}

TEST_F(LearnStep, RawModeAndLoweredFlagWriteNoLine) {
  PB->learn_table = LEARN_FILE;
  ASSERT_EQ(InitTTable(), 1);
  SetPlacement(kKPK, BLACK);
  PB->learn_flag = 0;
  LearnPosition();
  EXPECT_EQ(lflag, 0);
  PB->learn_flag = 1;
  LearnPosition();
  EXPECT_EQ(lflag, 1);
  EXPECT_EQ(ltable[(hashbd1 & 8191) & ~1u].score, 150);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "ltable.epd"));
}

TEST_F(LearnStep, NoFileNameOrPositionWritesNothing) {
  PB->learn_table = LEARN_OFF;
  ASSERT_EQ(InitTTable(), 1);
  SetPlacement(kKPK, WHITE);
  PB->fen[0] = '\0';
  LearnPosition();
  EXPECT_FALSE(std::filesystem::exists(dir_ / "ltable.epd"));
  std::snprintf(PB->fen, sizeof PB->fen, "8/8/8/4k3/8/8/4P3/4K3 w - -");
  PB->learn_file[0] = '\0';
  PB->score = 20;
  LearnPosition();
  EXPECT_TRUE(Files().empty());
}

}  // namespace
