// The text client: the re-announced position of a dropped search claims
// nothing, and file names that the input line cannot hold whole are
// refused.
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

// Every command that takes a file: a line longer than the 255 characters
// that an input line keeps is refused with that limit, quoted or not,
// whereas a quoted name keeps every blank inside its quotes.
TEST_F(JobsAndNames, FileNamesAreRefusedRatherThanCut) {
  const std::string longname = std::string(280, 'g') + ".pgn";
  for (const char* name : {" x.pgn ", "s.epd ", "book.pgn"}) WriteFile(name, "");
  struct Case {
    std::string line;
    std::vector<std::string> sent;
    std::string printed;
  };
  const std::string refused = ": the line is longer than 255 characters: file name refused\n";
  const std::vector<Case> cases = {
      {"save " + longname, {}, "save" + refused},
      {"save \"" + longname + "\"", {}, "save" + refused},
      {"load " + longname, {}, "load" + refused},
      {"load \"" + longname + "\" 2", {}, "load" + refused},
      {"batch " + longname, {}, "batch" + refused},
      {"makebook " + longname, {}, "makebook" + refused},
      // The longest line that is taken whole.
      {"save " + std::string(246, 'h') + ".pgn", {"save_game " + std::string(246, 'h') + ".pgn"}, ""},
      {"save \"x.pgn \"", {"save_game \"x.pgn \""}, ""},
      {"save \" x.pgn \"", {"save_game \" x.pgn \""}, ""},
      {"save \" x.pgn\"", {"save_game \" x.pgn\""}, ""},
      {"save x.pgn  ", {"save_game x.pgn"}, ""},
      {"load \" x.pgn \"", {"load_game \" x.pgn \""}, ""},
      {"batch \"s.epd \"", {"analyze_epd \"s.epd \""}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line.substr(0, 40));
    TypeLine(c.line);
    EXPECT_EQ(Sent(), c.sent);
    EXPECT_EQ(Out(), c.printed);
  }
}

}  // namespace
