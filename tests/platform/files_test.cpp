#include "platform/files.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/testfiles.h"

namespace {

class TempFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/velmor-files-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
    pid_ = std::to_string(getpid());
  }
  void TearDown() override {
    std::filesystem::current_path(old_);
    std::filesystem::remove_all(dir_);
  }
  std::string dir_, pid_;
  std::filesystem::path old_;
};

TEST_F(TempFiles, CreatedUniqueAndExclusiveBesideTheStem) {
  std::filesystem::create_directory("sub");
  WriteFile("t." + pid_ + ".0.tmp", "mine");
  struct Case {
    const char* stem;
    std::string path;  // "" when none can be made
    std::string error;
  };
  const std::vector<Case> cases = {
      {"t", "t." + pid_ + ".1.tmp", ""},
      {"t", "t." + pid_ + ".2.tmp", ""},
      {"sub/games.pgn", "sub/games.pgn." + pid_ + ".0.tmp", ""},
      {"none/t", "", "cannot create none/t." + pid_ + ".0.tmp: No such file or directory"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.stem);
    std::string path, error;
    const int fd = plat::CreateTempFile(k.stem, path, error);
    if (k.path.empty()) {
      EXPECT_EQ(fd, -1);
      EXPECT_EQ(error, k.error);
      continue;
    }
    ASSERT_GE(fd, 0) << error;
    EXPECT_EQ(path, k.path);
    EXPECT_EQ(FD_CLOEXEC, fcntl(fd, F_GETFD) & FD_CLOEXEC);
    close(fd);
    EXPECT_EQ(ReadFile(path), "");
  }
  EXPECT_EQ(ReadFile("t." + pid_ + ".0.tmp"), "mine");

  // Every name taken: none is made, none is touched.
  for (int n = 0; n < 100; n++) WriteFile("u." + pid_ + "." + std::to_string(n) + ".tmp", "x");
  std::string path, error;
  EXPECT_EQ(plat::CreateTempFile("u", path, error), -1);
  EXPECT_EQ(error, "cannot create u." + pid_ + ".99.tmp: File exists");
  EXPECT_EQ(ReadFile("u." + pid_ + ".0.tmp"), "x");
}

TEST_F(TempFiles, CommitTakesThePlaceOfTheTargetOrLeavesIt) {
  WriteFile("target", "old");
  chmod("target", 0640);
  std::string tmp, error;
  int fd = plat::CreateTempFile("target", tmp, error);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, "new", 3), 3);
  close(fd);
  ASSERT_TRUE(plat::CommitTempFile(tmp, "target", error)) << error;
  EXPECT_EQ(ReadFile("target"), "new");
  struct stat st;
  ASSERT_EQ(stat("target", &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_FALSE(std::filesystem::exists(tmp));

  // A target that a file cannot replace (a folder that holds something):
  // the temporary goes, the target stays.
  std::filesystem::create_directory("folder");
  WriteFile("folder/inside", "kept");
  fd = plat::CreateTempFile("folder", tmp, error);
  ASSERT_GE(fd, 0);
  close(fd);
  EXPECT_FALSE(plat::CommitTempFile(tmp, "folder", error));
  EXPECT_EQ(error.rfind("cannot rename folder." + pid_ + ".0.tmp to folder: ", 0), 0u) << error;
  EXPECT_FALSE(std::filesystem::exists(tmp));
  EXPECT_EQ(ReadFile("folder/inside"), "kept");

  // A temporary that is gone.
  EXPECT_FALSE(plat::CommitTempFile("gone.tmp", "target", error));
  EXPECT_EQ(error, "cannot open gone.tmp: No such file or directory");
  EXPECT_EQ(ReadFile("target"), "new");
}

TEST_F(TempFiles, ReplaceFileWritesWholeOrNotAtAll) {
  std::string error;
  ASSERT_TRUE(plat::ReplaceFile("data", "first", 5, error)) << error;
  ASSERT_TRUE(plat::ReplaceFile("data", "second", 6, error)) << error;
  EXPECT_EQ(ReadFile("data"), "second");
  EXPECT_FALSE(plat::ReplaceFile("none/data", "x", 1, error));
  EXPECT_EQ(std::vector<std::filesystem::path>(std::filesystem::directory_iterator("."), {}).size(), 1u);
}

}  // namespace
