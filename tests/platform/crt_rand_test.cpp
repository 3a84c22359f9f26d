#include "platform/crt_rand.h"

#include <gtest/gtest.h>

// The run-time library's generator seeded with 1 starts 41, 18467, 6334,
// 26500, 19169: the sequence every C programmer has seen from rand().
TEST(CrtRand, KnownSequenceFromSeedOne) {
  plat::CrtSrand(1);
  const int expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358};
  for (int v : expected) EXPECT_EQ(plat::CrtRand(), v);
}

TEST(CrtRand, SeedingRestartsTheSequenceAndStaysInRange) {
  plat::CrtSrand(12345);
  int first = plat::CrtRand();
  for (int i = 0; i < 10000; i++) {
    int v = plat::CrtRand();
    ASSERT_GE(v, 0);
    ASSERT_LE(v, plat::CRT_RAND_MAX);
  }
  plat::CrtSrand(12345);
  EXPECT_EQ(plat::CrtRand(), first);
}
