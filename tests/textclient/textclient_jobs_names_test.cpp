// The text client and the ends the shell announces: the re-announced
// position of a dropped search claims nothing.
#include "tests/textclient/textclient_fixture.h"

using namespace clienttest;
namespace tcl = textclient;

namespace {

class JobsAndNames : public ClientTest {
 protected:
  void SetUp() override {
    ClientTest::SetUp();
    ASSERT_EQ(pipe(fds), 0);
    plat::ConsoleSetInputFd(fds[0]);
  }
  void TearDown() override {
    plat::ConsoleSetInputFd(-1);
    close(fds[0]);
    close(fds[1]);
    ClientTest::TearDown();
  }
  // One line typed at the console, taken by the next poll.
  void TypeLine(const std::string& line) {
    const std::string bytes = line + "\n";
    ASSERT_EQ(write(fds[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    tcl::UI_Yield();
  }
  int fds[2] = {-1, -1};
};

// Dropping a search sets the position to itself: its replies say no result,
// not even the draw that the position (a repetition) was announced with.
TEST_F(JobsAndNames, TheDroppedSearchsPositionClaimsNothing) {
  tcl::ply = 12;
  tcl::search_running = 1;
  respond = [](const std::string& line) {
    if (line != "set_ply 12") return;
    for (const char* r : {"idle", "position 4k3/8/8/8/8/8/8/4K3 w - -", "ply 12", "draw"}) tcl::UI_Notify(r);
  };
  Command("force");
  EXPECT_EQ(Sent(), (std::vector<std::string>{"set_ply 12", "abort_search"}));
  EXPECT_EQ(Out().find("draw"), std::string::npos);
}

}  // namespace
