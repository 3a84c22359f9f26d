// Playing a sound through aplay, with stand-in players on PATH.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/sound.h"

namespace {

namespace fs = std::filesystem;

// A folder of its own whose "aplay" is a stand-in script; PATH holds that
// folder alone while the test runs.
class SoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("velmor-sound-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "bin");
    const char* p = getenv("PATH");
    old_path = p ? p : "";
    setenv("PATH", (dir / "bin").c_str(), 1);
    wav = (dir / "-click.wav").string();
    std::ofstream(wav) << "RIFF";
  }
  void TearDown() override {
    setenv("PATH", old_path.c_str(), 1);
    fs::remove_all(dir);
  }
  void Player(const std::string& body) {
    const fs::path script = dir / "bin" / "aplay";
    std::ofstream(script) << "#!/bin/sh\n" << body << "\n";
    chmod(script.c_str(), 0755);
  }
  static std::string Read(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Milliseconds that one PlaySoundFile call takes, with its result.
  long long Timed(int bound_ms, bool* played) {
    auto t0 = std::chrono::steady_clock::now();
    *played = plat::PlaySoundFile(wav, bound_ms);
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
  }
  fs::path dir;
  std::string old_path, wav;
};

TEST_F(SoundTest, ThePlayerGetsTheFileAsItsLastArgument) {
  Player("for a in \"$@\"; do echo \"$a\"; done > \"" + (dir / "args").string() + "\"");
  bool played;
  Timed(5000, &played);
  EXPECT_TRUE(played);
  // A name that begins with "-" is no option.
  EXPECT_EQ(Read(dir / "args"), "-q\n--\n" + wav + "\n");
}

// Nothing to play with, a player that fails, a file that is not there: the
// call comes back at once and nothing is heard.
TEST_F(SoundTest, SilentWhenThereIsNothingToPlay) {
  bool played = true;
  EXPECT_LT(Timed(5000, &played), 1000);
  EXPECT_FALSE(played);

  Player("echo 'no soundcards found' >&2; exit 1");
  EXPECT_LT(Timed(5000, &played), 1000);
  EXPECT_FALSE(played);

  Player("exit 0");
  wav = (dir / "missing.wav").string();
  EXPECT_LT(Timed(5000, &played), 1000);
  EXPECT_FALSE(played);
}

// A player that hangs is ended at the bound, with what it started.
TEST_F(SoundTest, AHangingPlayerIsEndedAtTheBound) {
  const fs::path pid_file = dir / "pid";
  Player("/bin/sleep 60 & echo $! > \"" + pid_file.string() + "\"; wait");
  bool played = true;
  long long ms = Timed(300, &played);
  EXPECT_FALSE(played);
  EXPECT_GE(ms, 300);
  EXPECT_LT(ms, 2500);
  const int sleeper = std::atoi(Read(pid_file).c_str());
  ASSERT_GT(sleeper, 0);
  // The player's group was killed; its sleep is gone (or a zombie of init).
  bool gone = false;
  for (int i = 0; i < 100 && !gone; i++) {
    gone = kill(sleeper, 0) != 0 || Read("/proc/" + std::to_string(sleeper) + "/stat").find(" Z ") != std::string::npos;
    if (!gone) usleep(20000);
  }
  EXPECT_TRUE(gone);
}

}  // namespace
