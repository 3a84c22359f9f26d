#include "platform/files.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "tests/fifo.h"
#include "tests/platform/file_size_limit.h"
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
  EXPECT_EQ(error, "cannot open folder: it is a folder");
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

// ---- Text files read line by line ----

// Every line of a file as ReadTextLine gives it: the text, and "+" before a
// line that came back cut as too long.
std::vector<std::string> Lines(const std::string& path) {
  std::string error;
  FILE* f = plat::OpenTextFile(path.c_str(), error);
  if (!f) return {"! " + error};
  std::vector<std::string> lines;
  std::string line;
  for (int got; (got = plat::ReadTextLine(f, line)) != plat::TEXT_END;)
    lines.push_back((got == plat::TEXT_LONG_LINE ? "+" : "") + line);
  std::fclose(f);
  return lines;
}

TEST_F(TempFiles, TextLinesEndWithLfOrCrLf) {
  const std::string max(plat::TEXT_LINE_MAX, 'm');
  const struct {
    std::string text;
    std::vector<std::string> lines;
  } cases[] = {
      {"", {}},
      {"a\nb\n", {"a", "b"}},
      {"a\r\nb", {"a", "b"}},
      {"a\r\r\n\n\r\nb\r", {"a", "", "", "b"}},
      {"\xEF\xBB\xBF[A]\r\nk=1\r\n", {"[A]", "k=1"}},
      {"\xEF\xBB\xBF", {}},
      {"\xEF\xBB", {"\xEF\xBB"}},
      {"x\xEF\xBB\xBFy\n", {"x\xEF\xBB\xBFy"}},
      {std::string("a\0b\n", 4), {std::string("a\0b", 3)}},
      // The longest line kept, its CR LF beyond the limit.
      {max + "\r\r\nz\n", {max, "z"}},
      // One more, with or without a line end: cut, the rest dropped.
      {max + "n\nz\n", {"+" + max, "z"}},
      {max + "\rn\r\n", {"+" + max}},
      {"a\n" + max + max + max, {"a", "+" + max}},
  };
  for (const auto& c : cases) {
    WriteFile("t.txt", c.text);
    EXPECT_EQ(Lines("t.txt"), c.lines) << c.text.substr(0, 40);
  }
}

// Only a regular file is opened; a device or a FIFO is refused before
// anything is read (a FIFO without a writer is not waited for).
TEST_F(TempFiles, OnlyARegularFileIsOpenedAsText) {
  TestFifo fifo("fifo");
  ASSERT_TRUE(fifo.made());
  std::filesystem::create_directory("folder");
  std::filesystem::create_symlink("t.txt", "link");
  WriteFile("t.txt", "text\n");
  const struct {
    const char* path;
    std::string error;
    int err;
  } cases[] = {
      {"/dev/zero", "cannot open /dev/zero: not a regular file", EINVAL},
      {"/dev/null", "cannot open /dev/null: not a regular file", EINVAL},
      {"fifo", "cannot open fifo: not a regular file", EINVAL},
      {"folder", "cannot open folder: it is a folder", EISDIR},
      {"none", "cannot open none: No such file or directory", ENOENT},
      {"", "cannot open : No such file or directory", ENOENT},
  };
  for (const auto& c : cases) {
    for (auto open : {plat::OpenTextFile, plat::OpenReadFile}) {
      std::string error;
      errno = 0;
      EXPECT_EQ(open(c.path, error), nullptr) << c.path;
      EXPECT_EQ(errno, c.err) << c.path;
      EXPECT_EQ(error, c.error);
    }
  }
  EXPECT_EQ(Lines("link"), std::vector<std::string>{"text"});
}

// What the programs say of a file they cannot load: the name alone for a
// missing file, the reason after it otherwise (also for a read that failed).
TEST_F(TempFiles, ACantLoadLineNamesTheReasonUnlessTheFileIsMissing) {
  TestFifo fifo("fifo");
  ASSERT_TRUE(fifo.made());
  std::filesystem::create_directory("folder");
  const struct {
    const char* path;
    std::string said;
  } cases[] = {
      {"none", "Can't load file none"},
      {"folder", "Can't load file folder: it is a folder"},
      {"fifo", "Can't load file fifo: not a regular file"},
      {"/dev/zero", "Can't load file /dev/zero: not a regular file"},
  };
  for (const auto& c : cases) {
    std::string error;
    errno = 0;
    ASSERT_EQ(plat::OpenReadFile(c.path, error), nullptr) << c.path;
    EXPECT_EQ(plat::CantLoadText(c.path, error, errno == ENOENT), c.said);
  }
  EXPECT_EQ(plat::CantLoadText("s.ini", "cannot read s.ini: Input/output error", false),
            "Can't load file s.ini: Input/output error");
  EXPECT_FALSE(fifo.WasOpened());
}

// Every writer takes a regular file, or a name that is not there (made
// anew), and refuses a folder, a FIFO or a device before anything waits on
// it: nothing is written into the FIFO, whose read end the test holds open
// (so that a writer that took it would show here instead of hanging), and
// the file that a FIFO or folder stands for is not replaced.
TEST_F(TempFiles, WritersRefuseANameThatIsNoRegularFile) {
  ReadFifo fifo("fifo");
  ASSERT_TRUE(fifo.made());
  std::filesystem::create_directory("folder");
  WriteFile("t.txt", "old\n");
  std::filesystem::create_symlink("t.txt", "link");
  const struct {
    const char* path;
    std::string error;  // "" when the name is taken
    int err;
  } cases[] = {
      {"fifo", "cannot open fifo: not a regular file", EINVAL},
      {"folder", "cannot open folder: it is a folder", EISDIR},
      {"/dev/null", "cannot open /dev/null: not a regular file", EINVAL},
      {"none/t", "cannot open none/t: No such file or directory", ENOENT},
      {"t.txt", "", 0},
      {"link", "", 0},
      {"new.txt", "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    for (bool append : {false, true}) {
      std::string error;
      errno = 0;
      FILE* f = plat::OpenWriteFile(c.path, append, error);
      if (!c.error.empty()) {
        EXPECT_EQ(f, nullptr);
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(errno, c.err);
        plat::LogFile log;
        EXPECT_FALSE(plat::OpenLogFile(c.path, append, log, error));
        EXPECT_EQ(error, c.error);
        continue;
      }
      ASSERT_NE(f, nullptr) << error;
      EXPECT_EQ(FD_CLOEXEC, fcntl(fileno(f), F_GETFD) & FD_CLOEXEC);
      EXPECT_EQ(0, fcntl(fileno(f), F_GETFL) & O_NONBLOCK) << "writes must not fail for want of room";
      std::fputs("new\n", f);
      EXPECT_EQ(std::fclose(f), 0);
    }
    plat::AppendFile file;
    std::string error;
    EXPECT_EQ(plat::OpenForAppend(c.path, file, error), c.error.empty()) << error;
    EXPECT_EQ(error, c.error);
    if (file.f) plat::CloseAppend(file);
    if (c.err == EINVAL || c.err == EISDIR) {
      EXPECT_EQ(plat::OpenRegularFile(c.path, O_RDONLY, error), -1);
      EXPECT_EQ(error, c.error);
      if (std::string(c.path) != "/dev/null") {
        EXPECT_FALSE(plat::WritableName(c.path, error));
        EXPECT_FALSE(plat::ReplaceFile(c.path, "x", 1, error));
        EXPECT_EQ(error, c.error);
      }
    }
  }
  // Emptied, then appended to; the link's file is the one written.
  EXPECT_EQ(ReadFile("t.txt"), "new\nnew\n");
  EXPECT_EQ(ReadFile("new.txt"), "new\nnew\n");
  EXPECT_EQ(fifo.Drain(), "");
  EXPECT_TRUE(IsFifo("fifo"));
  EXPECT_TRUE(std::filesystem::is_directory("folder"));
  EXPECT_TRUE(std::filesystem::is_symlink("link"));
  for (const std::string& name : std::vector<std::string>{"folder", "fifo"})
    EXPECT_FALSE(std::filesystem::exists(name + "." + pid_ + ".0.tmp"));
}

// An append that fails half-way (the file-size limit stands for a full
// disk) leaves the file as it was, or removes the file it made.
TEST_F(TempFiles, AFailedAppendIsTakenOutAgain) {
  WriteFile("old.txt", std::string(100, 'o'));
  for (const char* name : {"old.txt", "made.txt"}) {
    SCOPED_TRACE(name);
    FileSizeLimit limit(150);
    plat::AppendFile file;
    std::string error;
    ASSERT_TRUE(plat::OpenForAppend(name, file, error)) << error;
    std::fputs(std::string(200, 'n').c_str(), file.f);
    errno = 0;
    EXPECT_FALSE(plat::CloseAppend(file));
    EXPECT_EQ(errno, EFBIG);
  }
  EXPECT_EQ(ReadFile("old.txt"), std::string(100, 'o'));
  EXPECT_FALSE(std::filesystem::exists("made.txt"));
}

// A failed append is taken back in the file it went into, through the open
// file: a file put under the name before the close is left alone.
TEST_F(TempFiles, AFailedAppendIsTakenBackInItsOwnFileNotByName) {
  for (bool made : {false, true}) {
    SCOPED_TRACE(made ? "made by the append" : "appended to");
    std::filesystem::remove("games.pgn");
    if (!made) WriteFile("games.pgn", std::string(100, 'o'));
    FileSizeLimit limit(150);
    plat::AppendFile file;
    std::string error;
    ASSERT_TRUE(plat::OpenForAppend("games.pgn", file, error)) << error;
    std::fputs(std::string(200, 'n').c_str(), file.f);
    std::filesystem::rename("games.pgn", "moved.pgn");
    WriteFile("games.pgn", "another file\n");
    errno = 0;
    EXPECT_FALSE(plat::CloseAppend(file));
    EXPECT_EQ(errno, EFBIG);
    EXPECT_EQ(ReadFile("games.pgn"), "another file\n");
    EXPECT_EQ(ReadFile("moved.pgn"), made ? "" : std::string(100, 'o'));
  }
}

// A log takes each piece of text whole or not at all. At the file-size limit
// (a full disk) the piece that does not fit is taken out again and only
// that write tells why; the log then takes nothing more, not even a piece
// that would fit, so that it ends in its last whole line with no gap.
TEST_F(TempFiles, ALogKeepsWholeLinesAndTellsOnceThatItLosesThem) {
  // The first n lines that the test writes.
  const auto first = [](int n) {
    std::string text;
    for (int i = 0; i < n; i++) text += "line " + std::to_string(i) + "\n";
    return text;
  };
  struct Case {
    bool append;
    std::string kept;  // the log at the end: as much as fits in 50 bytes
  };
  const Case cases[] = {
      {false, first(7)},
      {true, "old line\n" + first(5)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.append ? "appended to" : "written anew");
    WriteFile("log", "old line\n");
    plat::LogFile log;
    std::string error;
    ASSERT_TRUE(plat::OpenLogFile("log", c.append, log, error)) << error;
    FileSizeLimit limit(50);
    std::vector<std::string> told;
    int written = 0;
    for (int i = 0; i < 10; i++) {
      const std::string line = "line " + std::to_string(i);
      // Every other line in two pieces, as a text that ends in its line end.
      const bool whole = i % 2 == 0 ? plat::WriteLog(log, line.c_str(), true, error)
                                    : plat::WriteLog(log, (line + "\n").c_str(), false, error);
      written += whole;
      if (!error.empty()) told.push_back(error);
    }
    EXPECT_EQ(plat::WriteLog(log, "", true, error), false);
    EXPECT_EQ(error, "");
    plat::CloseLogFile(log);
    EXPECT_EQ(ReadFile("log"), c.kept);
    EXPECT_EQ(first(written), c.kept.substr(c.append ? 9 : 0));
    EXPECT_EQ(told, std::vector<std::string>{"cannot write log: File too large"});
  }
}

// A write to a reader that reads on takes everything, however slowly the
// reader reads; one to a reader that takes nothing waits until the program's
// own quit note turns readable, and then drops what it could not write.
TEST(WriteUntilQuit, WaitsForAReaderUntilTheQuitNote) {
  int out[2], note[2];
  ASSERT_EQ(pipe(out), 0);
  ASSERT_EQ(pipe(note), 0);
  std::string text;
  for (int i = 0; text.size() < 300000; i++) text += "line " + std::to_string(i) + "\n";
  std::string got;
  std::thread reader([&] {
    char buf[1000];
    ssize_t n;
    while ((n = read(out[0], buf, sizeof buf)) > 0) {
      got.append(buf, static_cast<size_t>(n));
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  });
  EXPECT_TRUE(plat::WriteUntilQuit(out[1], text.data(), text.size(), note[0]));
  close(out[1]);
  reader.join();
  EXPECT_EQ(got, text);

  ASSERT_EQ(pipe(out), 0);
  std::thread quit([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(write(note[1], "q", 1), 1);
  });
  errno = 0;
  EXPECT_FALSE(plat::WriteUntilQuit(out[1], text.data(), text.size(), note[0]));
  EXPECT_EQ(errno, EAGAIN);
  quit.join();
  // Once quitting, a write that the reader takes at once still goes through.
  char buf[4096];
  fcntl(out[0], F_SETFL, O_NONBLOCK);
  while (read(out[0], buf, sizeof buf) > 0) {
  }
  EXPECT_TRUE(plat::WriteUntilQuit(out[1], "last\n", 5, note[0]));
  for (int fd : {out[0], out[1], note[0], note[1]}) close(fd);
}

}  // namespace
