// The text client and the ends the shell announces: a "batch_end" that the
// client's own command caused (the end of the job under way when it starts
// another, or of one it stopped) leaves the client's word for its job as it
// should be; the re-announced position of a dropped search claims nothing;
// and file names that the input line cannot hold whole are refused.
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

// The shell's replies to a command that starts a job: the end of the job
// under way (before the "idle" of its stop), then the new job's own lines.
// A job's command that the shell refuses changes nothing: the client's word
// for a job (and the side the engine plays) stays as it was.
TEST_F(JobsAndNames, TheEndOfTheOldJobLeavesTheNewOne) {
  WriteFile("s.epd", "");
  struct Case {
    const char* line;
    std::vector<std::string> replies;  // answered to the job's command
    int before;                        // the client's word for a job before it
    int batch_job;                     // afterwards
  };
  const std::string refusal = "error analyze_epd: cannot open s.epd: No such file or directory";
  const Case cases[] = {
      {"batch s.epd", {"batch_end epd", "idle"}, 0, 1},
      {"batch s.epd", {"batch_end game", "batch_end moves", "idle"}, 0, 1},
      {"batch s.epd", {"idle"}, 0, 1},
      {"batch s.epd", {refusal}, 0, 0},
      {"batch s.epd", {refusal}, 1, 1},
      {"autoplay", {"batch_end self_play", "idle"}, 0, 1},
      {"autoplay", {"idle", "batch_end autoplay"}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line + std::string(" after ") + std::to_string(c.before) + ": " + c.replies.back());
    tcl::batch_job = c.before;
    tcl::computer = 'b';
    respond = [&c](const std::string& line) {
      if (line.rfind("analyze_epd", 0) == 0 || line.rfind("autoplay", 0) == 0)
        for (const std::string& r : c.replies) ShellReply(r);
    };
    Command(c.line);
    EXPECT_EQ(tcl::batch_job, c.batch_job);
    if (c.replies.back().rfind("error", 0) == 0) {
      EXPECT_EQ(tcl::computer, 'b');
    }
    // Its end later, by itself or by a command, ends the client's word too.
    respond = nullptr;
    tcl::UI_Notify("batch_end epd");
    EXPECT_EQ(tcl::batch_job, 0);
    Sent();
    Out();
  }
}

// A job that the client's own command stopped is announced by the shell:
// nothing is printed for it, and the client's word for the job is gone.
TEST_F(JobsAndNames, AJobTheClientStoppedIsEndedOnce) {
  for (const char* line : {"new", "force", "an", "remove"}) {
    SCOPED_TRACE(line);
    tcl::batch_job = 1;
    tcl::search_running = 1;
    respond = [](const std::string& sent) {
      if (sent == "abort_search" || sent == "end_search" || sent == "new_game" || sent == "back" ||
          sent.rfind("set_ply", 0) == 0)
        tcl::UI_Notify("batch_end epd");
    };
    Command(line);
    EXPECT_EQ(tcl::batch_job, 0);
    EXPECT_EQ(Out().find("batch_end"), std::string::npos);
    respond = nullptr;
    Sent();
  }
}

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
