// The quick-save writer: the file is replaced whole or not at all.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "engine/chesslib.h"
#include "tests/gamelib/gamelib_util.h"
#include "tests/platform/file_size_limit.h"
#include "tests/testfiles.h"

namespace {

class QuickSave : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetEngineState();
    char pattern[] = "/tmp/velmor-quicksave-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    path_ = dir_ + "/chess.000";
    SetUpPosition("startpos");
    for (const char* m : {"e2e4", "e7e5", "g1f3", "b8c6", "f1b5", "a7a6", "b5a4", "g8f6"}) {
      CL_GenerateMoveList(Game->side);
      ASSERT_EQ(CL_PerformMove(Coord(m)), 0) << m;
    }
  }
  void TearDown() override {
    std::filesystem::remove_all(dir_);
    ResetEngineState();
  }
  size_t FilesInDir() const {
    size_t n = 0;
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir_)) n++;
    return n;
  }
  std::string dir_, path_;
};

TEST_F(QuickSave, TagLinesFollowTheHeader) {
  std::string error;
  ASSERT_TRUE(CL_WriteQuickSave(path_.c_str(), "[TimeControl \"40/300\"]\n", error)) << error;
  EXPECT_EQ(ReadFile(path_), "$ Velmor quick-save format\n[TimeControl \"40/300\"]\n"
                         "e2e4 e7e5 g1f3 b8c6 f1b5 a7a6 b5a4 g8f6 \n\n");
}

// A write that fails part-way (here: the file-size limit, as on a full disk)
// keeps the old file byte for byte, leaves no temporary and says why.
TEST_F(QuickSave, FailedWriteKeepsTheOldFile) {
  const std::string old = "$ Velmor quick-save format\nd2d4 \n\n";
  WriteFile(path_, old);
  std::string error;
  bool ok;
  {
    FileSizeLimit limit(40);
    ok = CL_WriteQuickSave(path_.c_str(), nullptr, error);
  }
  EXPECT_FALSE(ok);
  EXPECT_NE(error.find("File too large"), std::string::npos) << error;
  EXPECT_EQ(ReadFile(path_), old);
  EXPECT_EQ(FilesInDir(), 1u);
}

// A folder where the temporary cannot be created: nothing is written.
TEST_F(QuickSave, MissingFolderIsReported) {
  std::string error;
  const std::string path = dir_ + "/missing/chess.000";
  EXPECT_FALSE(CL_WriteQuickSave(path.c_str(), nullptr, error));
  EXPECT_NE(error.find("cannot create"), std::string::npos) << error;
  EXPECT_EQ(FilesInDir(), 0u);
}

}  // namespace
