/*
 * Tests the transposition table through its public calls, each on a fresh fixture that gives it a
 * 4096000-byte budget and a private working folder. Each test builds the tables with InitTTable,
 * sets the global keys hashbd1 and hashbd2, and then stores, probes, clears or measures against
 * them. Store and probe read those two globals, so every test sets both before each call. Two side
 * tables hold four-entry buckets that start at key1 modulo ttblsz, and a separate learn table
 * pairs a White and a Black slot.
 */
#include "engine/ttable.h"

#include <gtest/gtest.h>

#include "tables_fixture.h"

namespace {

using TTable = TablesTest;

// Compares every field, so an entry counts as empty only when score, move, depth, flags, age and
// both keys all hold their cleared values.
void ExpectEmptyTT(const tHASH& e) {
  EXPECT_EQ(uint16_t(e.score), 0xD508);
  EXPECT_EQ(e.move, 0);
  EXPECT_EQ(e.depth, -20);
  EXPECT_EQ(e.flags, 0);
  EXPECT_EQ(e.age, 0);
  EXPECT_EQ(e.key1, 0u);
  EXPECT_EQ(e.key2, 0u);
}

TEST_F(TTable, InitBuildsEmptyTablesOfTheSizeAsked) {
  PB->hash_fill = 77;
  ASSERT_EQ(InitTTable(), 1);
  // 4096000 bytes over 128000 entries is 32 bytes per entry, and the learn table has its fixed
  // 8192 slots.
  EXPECT_EQ(ttblsz, 128000u);
  EXPECT_EQ(ltblsz, 8192);
  EXPECT_EQ(hashtable[0], wtable);
  EXPECT_EQ(hashtable[1], btable);
  EXPECT_EQ(PB->hash_fill, 0);
  EXPECT_EQ(ttcnt, 0);
  // Index 128000 + 7 lies past ttblsz, so each side table holds spare entries beyond the last
  // bucket start, and these start empty as well.
  for (uint32_t i : {0u, 1u, 64000u, 128000u + 7}) {
    ExpectEmptyTT(wtable[i]);
    ExpectEmptyTT(btable[i]);
  }
  for (int i : {0, 1, 8191}) {
    EXPECT_EQ(uint16_t(ltable[i].score), 0xD508);
    EXPECT_EQ(ltable[i].depth, 0);
    EXPECT_EQ(ltable[i].flags, 0);
    EXPECT_EQ(ltable[i].key1 | ltable[i].key2 | ltable[i].move | uint32_t(ltable[i].age), 0u);
  }
  // The random key tables are made once and kept by a later initialisation.
  uint32_t first = rtable1[0], last = rtable2[767];
  EXPECT_EQ(first, 715136305u);
  // KillTTable frees all three tables and zeroes ttblsz; the second InitTTable must find the
  // random key tables unchanged.
  KillTTable();
  EXPECT_EQ(wtable, nullptr);
  EXPECT_EQ(ltable, nullptr);
  EXPECT_EQ(ttblsz, 0u);
  ASSERT_EQ(InitTTable(), 1);
  EXPECT_EQ(rtable1[0], first);
  EXPECT_EQ(rtable2[767], last);
}

TEST_F(TTable, FillReadsHundredWhenEveryBucketStartIsFilled) {
  ASSERT_EQ(InitTTable(), 1);
  ttage = 3;
  // Bucket i takes its first empty entry, which is entry i when the buckets
  // are filled in order.
  for (int side = 0; side < 2; side++) {
    // Keys i and 2i+1 differ for every i, so each store lands in a bucket of its own and nothing
    // gets overwritten.
    for (uint32_t i = 0; i < ttblsz; i++) {
      hashbd1 = i;
      hashbd2 = i * 2 + 1;
      StoreInTTable(side, 10, 1, -50, 50, 0x0111);
      // Halfway through White's table, 64000 of the 256000 entries of both sides are filled, which
      // reads as 25.
      if (side == 0 && i == ttblsz / 2 - 1) {
        CheckTTable();
        EXPECT_EQ(PB->hash_fill, 25);
      }
    }
  }
  // 2 sides × 128000 stores, each into an empty entry, so each store is counted once.
  EXPECT_EQ(ttcnt, 256000);
  CheckTTable();
  EXPECT_EQ(PB->hash_fill, 100);
  // Overwriting a filled entry adds nothing.
  hashbd1 = 5;
  hashbd2 = 11;
  StoreInTTable(0, 20, 2, -50, 50, 0x0111);
  EXPECT_EQ(ttcnt, 256000);

  // Clearing resets the fill count and the reported fill along with the entries, spares past
  // ttblsz included.
  ClearTTable();
  EXPECT_EQ(ttcnt, 0);
  EXPECT_EQ(PB->hash_fill, 0);
  ExpectEmptyTT(wtable[5]);
  ExpectEmptyTT(btable[ttblsz + 7]);
}

TEST_F(TTable, SizesBelowOneBucketKeepAFloor) {
  // Zero, too few for one entry, and negative budgets must all still give one bucket start that
  // can be stored and probed.
  for (int bytes : {0, 31, -4096}) {
    PB->ttable_bytes = bytes;
    ASSERT_EQ(InitTTable(), 1) << bytes;
    EXPECT_EQ(ttblsz, 1u) << bytes;
    hashbd1 = 0xDEADBEEF;
    hashbd2 = 42;
    StoreInTTable(1, 33, 4, -100, 100, 0x1434);
    tHASH* e = ProbeTTable(1);
    ASSERT_NE(e, nullptr) << bytes;
    EXPECT_EQ(e->score, 33);
    CheckTTable();
    EXPECT_LE(PB->hash_fill, 100);
    KillTTable();
  }
}

// One replacement case: the bucket before the store, the store, and which
// entry must then hold the new result (-1: none, the bucket is unchanged).
struct Existing {
  uint32_t key1, key2;
  int depth, flags, age;
};
// Each case is run on White's bucket at K1 % ttblsz, with 55 stored at age 10 and an exact bound.
struct ReplaceCase {
  const char* what;
  Existing bucket[4];
  int depth;
  // Index of the entry that must take the store; -1 means all four entries stay byte for byte.
  int expect_index;
  bool counted;  // the chosen entry was empty
};

constexpr uint32_t K1 = 1000, K2 = 0xABCDEF01;
// An empty entry has both keys zero, depth -20 and age 0, matching what InitTTable and ClearTTable
// leave.
constexpr Existing kEmpty = {0, 0, -20, 0, 0};

const ReplaceCase kReplaceCases[] = {
    {"same position, exact and deeper: kept", {{K1, K2, 5, TT_EXACT, 1}, kEmpty, kEmpty, kEmpty}, 3, -1, false},
    {"same position, lower bound and deeper: replaced", {{K1, K2, 5, TT_LOWER, 1}, kEmpty, kEmpty, kEmpty}, 3, 0, false},
    {"same position, upper bound and deeper: replaced", {{K1, K2, 5, TT_UPPER, 1}, kEmpty, kEmpty, kEmpty}, 3, 0, false},
    {"same position, exact at equal depth: replaced", {{K1, K2, 3, TT_EXACT, 1}, kEmpty, kEmpty, kEmpty}, 3, 0, false},
    {"same position, exact but shallower: replaced", {{K1, K2, 2, TT_EXACT, 1}, kEmpty, kEmpty, kEmpty}, 3, 0, false},
    {"same position later in the bucket beats a weaker entry",
     {{7, 7, 0, TT_EXACT, 0}, {8, 8, 9, TT_EXACT, 9}, {K1, K2, 4, TT_LOWER, 9}, {9, 9, 9, TT_EXACT, 9}}, 3, 2, false},
    {"check key alone identifies the position",
     {{7, 7, 0, TT_EXACT, 0}, {K1 + 1, K2, 4, TT_UPPER, 9}, kEmpty, kEmpty}, 3, 1, false},
    {"empty bucket: first entry", {kEmpty, kEmpty, kEmpty, kEmpty}, 3, 0, true},
    {"first empty entry after filled ones",
     {{7, 7, 0, TT_EXACT, 0}, {8, 8, 1, TT_EXACT, 0}, kEmpty, kEmpty}, 3, 2, true},
    {"oldest search goes first",
     {{7, 7, 1, TT_EXACT, 5}, {8, 8, 9, TT_EXACT, 3}, {9, 9, 2, TT_EXACT, 4}, {6, 6, 0, TT_EXACT, 4}}, 3, 1, false},
    {"within a search the shallowest goes",
     {{7, 7, 6, TT_EXACT, 4}, {8, 8, 9, TT_EXACT, 4}, {9, 9, 2, TT_EXACT, 4}, {6, 6, 5, TT_EXACT, 4}}, 3, 2, false},
    {"age outweighs depth: 3*32+31 below 4*32+0",
     {{7, 7, 0, TT_EXACT, 4}, {8, 8, 31, TT_EXACT, 3}, {9, 9, 5, TT_EXACT, 4}, {6, 6, 5, TT_EXACT, 4}}, 3, 1, false},
    {"ties keep the earlier entry",
     {{7, 7, 5, TT_EXACT, 4}, {8, 8, 2, TT_EXACT, 4}, {9, 9, 2, TT_EXACT, 4}, {6, 6, 5, TT_EXACT, 4}}, 3, 1, false},
};

TEST_F(TTable, ReplacementRule) {
  // A budget of 64 entries gives ttblsz 64, so K1 = 1000 starts its bucket at 1000 % 64 = 40.
  PB->ttable_bytes = 32 * 64;
  ASSERT_EQ(InitTTable(), 1);
  const uint32_t start = K1 % ttblsz;
  for (const ReplaceCase& c : kReplaceCases) {
    SCOPED_TRACE(c.what);
    ClearTTable();
    tHASH* b = wtable + start;
    for (int i = 0; i < 4; i++) {
      const Existing& x = c.bucket[i];
      // The test marks empty entries by zero keys; filled ones get score 100 + i and move 0x0100 +
      // i so any change shows.
      bool empty = x.key1 == 0 && x.key2 == 0;
      b[i] = tHASH{int16_t(empty ? TT_EMPTY_SCORE : 100 + i), uint16_t(0x0100 + i), int8_t(x.depth),
                   uint8_t(x.flags), int16_t(x.age), x.key1, x.key2};
    }
    tHASH before[4];
    std::copy(b, b + 4, before);
    hashbd1 = K1;
    hashbd2 = K2;
    // ttage 10 is above every age in the table, so a stored entry can be told apart by its age.
    ttage = 10;
    int64_t count = ttcnt;
    // With alpha 0 and beta 100 the score 55 lies between them, so the stored bound is exact.
    StoreInTTable(0, 55, c.depth, 0, 100, 0x1434);
    for (int i = 0; i < 4; i++) {
      if (i == c.expect_index) {
        EXPECT_EQ(b[i].key1, K1);
        EXPECT_EQ(b[i].key2, K2);
        EXPECT_EQ(b[i].score, 55);
        EXPECT_EQ(b[i].move, 0x1434);
        EXPECT_EQ(b[i].depth, c.depth);
        EXPECT_EQ(b[i].flags, TT_EXACT);
        EXPECT_EQ(b[i].age, 10);
      } else {
        // Whole-entry comparison: entries not chosen must keep every byte, including those that
        // share the key.
        EXPECT_EQ(std::memcmp(&b[i], &before[i], sizeof(tHASH)), 0) << "entry " << i << " changed";
      }
    }
    EXPECT_EQ(ttcnt - count, c.counted ? 1 : 0);
    // The other side's table is never touched.
    for (int i = 0; i < 4; i++)
      EXPECT_EQ(uint16_t(btable[start + i].score), 0xD508);
  }
}

TEST_F(TTable, BoundOfAStoredScore) {
  ASSERT_EQ(InitTTable(), 1);
  struct {
    int score, alpha, beta, flags;
  } cases[] = {
      {-30, -30, 40, TT_UPPER}, {-31, -30, 40, TT_UPPER}, {-29, -30, 40, TT_EXACT},
      {39, -30, 40, TT_EXACT},  {40, -30, 40, TT_LOWER},  {9000, -30, 40, TT_LOWER},
  };
  hashbd1 = 77;
  for (auto& c : cases) {
    // Each case gets its own key2, so each store makes a new entry and the probe reads that case's
    // bound back.
    hashbd2 = uint32_t(c.score + 100000);
    StoreInTTable(1, c.score, 2, c.alpha, c.beta, 0);
    tHASH* e = ProbeTTable(1);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->flags, c.flags) << c.score;
    EXPECT_EQ(e->score, c.score);
  }
}

TEST_F(TTable, ProbeFindsOnlyTheSamePositionInItsBucket) {
  PB->ttable_bytes = 32 * 64;
  ASSERT_EQ(InitTTable(), 1);
  // 202 % 64 = 10, so this key's bucket starts at entry 10, and 10 itself shares the bucket but
  // not the key.
  const uint32_t key1 = 64 * 3 + 10;  // bucket start 10
  tHASH* b = btable + 10;
  b[2] = tHASH{77, 0x1434, 6, TT_LOWER, 0, key1, 555};
  // Entry 14 holds a full match, yet a probe must stop after entries 10 to 13.
  b[4] = tHASH{88, 0x1434, 6, TT_LOWER, 0, key1, 666};  // past the bucket's four entries

  struct {
    uint32_t k1, k2;
    int side;
    tHASH* expect;
  } cases[] = {
      {key1, 555, 1, &b[2]},     // both keys match
      {key1, 556, 1, nullptr},   // check key differs
      {key1 + 1, 555, 1, nullptr},  // index key differs (another bucket, and not equal)
      {10, 555, 1, nullptr},     // same bucket, index key differs
      {key1, 666, 1, nullptr},   // fifth entry from the start is not searched
      {key1, 555, 0, nullptr},   // the other side's table
  };
  int64_t probes = 0, hits = 0;
  for (auto& c : cases) {
    hashbd1 = c.k1;
    hashbd2 = c.k2;
    EXPECT_EQ(ProbeTTable(c.side), c.expect) << c.k1 << " " << c.k2 << " " << c.side;
    probes++;
    hits += c.expect != nullptr;
  }
  // Each probe adds to HashProbes, each hit to HashCnt, and no probe here reads the learn table.
  EXPECT_EQ(HashProbes, probes);
  EXPECT_EQ(HashCnt, hits);
  EXPECT_EQ(LearnCnt, 0);

  // With the switch off nothing is probed, stored or counted.
  PB->transposition_table = 0;
  // With the switch off a probe neither finds nor counts, and a store adds nothing to ttcnt.
  hashbd1 = key1;
  hashbd2 = 555;
  EXPECT_EQ(ProbeTTable(1), nullptr);
  StoreInTTable(0, 1, 1, 0, 2, 0);
  EXPECT_EQ(HashProbes, probes);
  EXPECT_EQ(ttcnt, 0);
}

TEST_F(TTable, SidesNeverMix) {
  ASSERT_EQ(InitTTable(), 1);
  PB->learn_table = LEARN_FILE;
  // A position with White to move and the same men with Black to move have
  // the same keys.
  SetPlacement("r3k2r/8/8/8/8/8/8/R3K2R", WHITE);
  // The keys leave out the side to move, so only the choice of table keeps the two positions
  // apart.
  uint32_t k1 = hashbd1, k2 = hashbd2;
  SetPlacement("r3k2r/8/8/8/8/8/8/R3K2R", BLACK);
  ASSERT_EQ(hashbd1, k1);
  ASSERT_EQ(hashbd2, k2);

  StoreInTTable(WHITE, 120, 5, -500, 500, 0x0407);
  EXPECT_EQ(ProbeTTable(BLACK), nullptr);
  StoreInTTable(BLACK, -40, 3, -500, 500, 0x7477);
  tHASH* w = ProbeTTable(WHITE);
  tHASH* b = ProbeTTable(BLACK);
  ASSERT_NE(w, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(w->score, 120);
  EXPECT_EQ(b->score, -40);
  // A hit may lie in the spare entries past ttblsz, up to 16 beyond it.
  EXPECT_GE(w, wtable);
  EXPECT_LT(w, wtable + ttblsz + 16);
  EXPECT_GE(b, btable);
  EXPECT_LT(b, btable + ttblsz + 16);

  // Learn slots are neighbours: odd for White, even for Black.
  StoreInLTable(WHITE, 300, 9, -10000, 9999, 0x0406);
  tHASH* lw = ProbeTTable(WHITE);
  EXPECT_EQ((lw - ltable) % 2, 1);
  EXPECT_EQ(ProbeTTable(BLACK), b);
  StoreInLTable(BLACK, -300, 9, -10000, 9999, 0x7476);
  tHASH* lb = ProbeTTable(BLACK);
  EXPECT_EQ(lb - ltable, (lw - ltable) - 1);
  EXPECT_EQ(lw->score, 300);
  EXPECT_EQ(lb->score, -300);
  // For k1 the White slot is (k1 & 8191) | 1, the Black slot the even one just below it.
  EXPECT_EQ(size_t(lw - ltable), size_t((k1 & 8191) | 1));
}

TEST_F(TTable, LearnEntryComesFirstOnlyInLearnMode) {
  ASSERT_EQ(InitTTable(), 1);
  hashbd1 = 0x12345;
  hashbd2 = 0x777;
  StoreInTTable(WHITE, 10, 8, -50, 50, 0x1434);
  StoreInLTable(WHITE, 200, 6, -10000, 9999, 0x0314);
  // With learning off the probe skips the learn slot and returns the table entry with score 10.
  PB->learn_table = LEARN_OFF;
  tHASH* e = ProbeTTable(WHITE);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->score, 10);
  EXPECT_EQ(LearnCnt, 0);
  EXPECT_EQ(HashCnt, 1);
  // Both learn modes prefer the learn entry and mark it learned and exact; each such hit adds to
  // LearnCnt, not HashCnt.
  for (int mode : {LEARN_FILE, LEARN_EPD}) {
    PB->learn_table = int16_t(mode);
    e = ProbeTTable(WHITE);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->score, 200);
    EXPECT_EQ(e->flags, TT_LEARNED | TT_EXACT);
  }
  EXPECT_EQ(LearnCnt, 2);
  EXPECT_EQ(HashProbes, 3);
}

TEST_F(TTable, LearnStoreFlagsAndDepthRule) {
  ASSERT_EQ(InitTTable(), 1);
  EXPECT_EQ(lflag, 0);
  hashbd1 = 0x4321;
  hashbd2 = 0x999;
  // Black's slot for key1 0x4321 is the even index 0x4321 & 8191 with its lowest bit cleared.
  tHASH& slot = ltable[0x4321 & 8191 & ~1];
  struct {
    int score, depth, flags_after, score_after;
  } steps[] = {
      {-10000, 7, 12, -10000},  // at or below alpha: upper bound
      {50, 7, 9, 50},           // between: exact
      {9999, 6, 9, 50},         // shallower than what is there: kept
      {9999, 7, 10, 9999},      // at beta: lower bound
  };
  for (auto& s : steps) {
    // Alpha -10000 and beta 9999 decide the bound as in the side tables, and a shallower store of
    // the same position leaves the slot as it is.
    StoreInLTable(BLACK, s.score, s.depth, -10000, 9999, 0x6444);
    EXPECT_EQ(slot.flags, s.flags_after) << s.score;
    EXPECT_EQ(slot.score, s.score_after);
    EXPECT_EQ(slot.key1, 0x4321u);
    EXPECT_EQ(slot.key2, 0x999u);
  }
  EXPECT_EQ(lflag, 1);
  // Another position in the same slot replaces it whatever its depth.
  hashbd2 = 0x998;
  StoreInLTable(BLACK, 1, 1, -9999, 9999, 0);
  EXPECT_EQ(slot.key2, 0x998u);
  EXPECT_EQ(slot.depth, 1);
}

TEST_F(TTable, NoTablesNoCrash) {
  // With no tables every call must return null or zero and must write nothing.
  KillTTable();
  hashbd1 = 1;
  hashbd2 = 2;
  EXPECT_EQ(ProbeTTable(0), nullptr);
  StoreInTTable(0, 1, 1, 0, 5, 0);
  StoreInLTable(0, 1, 1, 0, 5, 0);
  ClearTTable();
  CheckTTable();
  EXPECT_EQ(PB->hash_fill, 0);
  PB->learn_table = LEARN_FILE;
  EXPECT_EQ(StoreLearnTable(), 0);
  EXPECT_EQ(LoadLearnTable(), 0);
}

}  // namespace
