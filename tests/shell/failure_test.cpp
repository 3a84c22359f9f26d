// Allocations that fail: the parameter block, the game record, the
// transposition table at the start and at a re-initialisation during the run.
// This test program is linked with calloc wrapped (-Wl,--wrap=calloc), so that
// a chosen allocation of the shell and the engine libraries can be refused.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/ttable.h"
#include "engine/velmor.h"
#include "tests/shell/shell_harness.h"

extern "C" void* __real_calloc(size_t n, size_t size);
extern "C" void* __wrap_calloc(size_t n, size_t size);

namespace {
// The allocation to refuse: element size and the least element count.
size_t refuse_size = 0;
size_t refuse_from = 0;
}  // namespace

extern "C" void* __wrap_calloc(size_t n, size_t size) {
  if (refuse_size && size == refuse_size && n >= refuse_from) return nullptr;
  return __real_calloc(n, size);
}

using namespace shelltest;

namespace {

class ShellFailures : public ShellTest {
 protected:
  void TearDown() override {
    refuse_size = refuse_from = 0;
    ShellTest::TearDown();
  }
};

TEST_F(ShellFailures, NoParameterBlock) {
  refuse_size = sizeof(ParamBlock);
  refuse_from = 1;
  ScriptClient c;
  c.Run();
  EXPECT_FALSE(c.ok);
  EXPECT_EQ(c.error, "Not enough memory!");
  EXPECT_EQ(c.inits, 0);
  EXPECT_FALSE(std::filesystem::exists("chess.000"));
}

TEST_F(ShellFailures, NoGameRecord) {
  refuse_size = sizeof(tGAME);
  refuse_from = 1;
  ScriptClient c;
  c.Run();
  EXPECT_FALSE(c.ok);
  EXPECT_EQ(c.error, "Not enough memory");
  EXPECT_EQ(c.inits, 0);
  EXPECT_FALSE(std::filesystem::exists("chess.000"));
  EXPECT_EQ(PB, nullptr);
}

TEST_F(ShellFailures, NoTranspositionTableAtTheStart) {
  refuse_size = sizeof(tHASH);
  refuse_from = 10000;
  ScriptClient c;
  c.handshake = {"new_game", "make_move e2e4"};
  c.Run();
  EXPECT_FALSE(c.ok);
  EXPECT_EQ(c.error, "Not enough memory for transposition table");
  EXPECT_EQ(c.inits, 1);
  EXPECT_FALSE(std::filesystem::exists("chess.000"));
}

// The reason is the shell's to give: it stays when the engine's own error
// text changes after the run, and goes with the next run that ends normally.
TEST_F(ShellFailures, TheReasonStaysUntilTheNextRun) {
  refuse_size = sizeof(tHASH);
  refuse_from = 10000;
  ScriptClient failed;
  failed.Run();
  EXPECT_FALSE(failed.ok);
  xerror[0] = '\0';
  EXPECT_STREQ(ShellFailure(), "Not enough memory for transposition table");

  refuse_size = refuse_from = 0;
  ScriptClient normal;
  normal.Run();
  EXPECT_TRUE(normal.ok) << normal.error;
  EXPECT_STREQ(ShellFailure(), "");
}

TEST_F(ShellFailures, ReinitialisationKeepsTheOldTableWhenTheNewOneCannotBeHad) {
  ScriptClient c;
  c.handshake = {"set_options ponder 0", "set_level fixed_depth 2", "new_game"};
  c.script = {Idle("get_ply"), Idle("set_options ttable_size 65536"), Idle("begin_search"),
              After("move", "get_ply")};
  c.on_reply = [](const std::string& line) {
    // The start's table is there; a larger one cannot be had.
    if (line == "ply 0") {
      refuse_size = sizeof(tHASH);
      refuse_from = 1024 * 1024;
    }
  };
  c.Run();
  EXPECT_TRUE(c.ok) << c.error;
  EXPECT_EQ(c.Count("error Not enough memory for a transposition table of 65536 KB: keeping 1024 KB"), 1)
      << c.Dump();
  EXPECT_EQ(c.Count("move 1."), 1);
  EXPECT_TRUE(std::filesystem::exists("chess.000"));
}

}  // namespace
