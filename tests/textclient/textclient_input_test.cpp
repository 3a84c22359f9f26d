// Text client input: the poll hook with the jobs of the switches, the input
// line rules, the end of input, and the client's own search limits.
#include <algorithm>
#include <csignal>

#include "platform/clock.h"
#include "platform/signals.h"
#include "tests/textclient/textclient_fixture.h"

using namespace clienttest;
namespace tcl = textclient;

namespace {

int64_t fake_now = 0;
int64_t FakeClock() { return fake_now; }

class Input : public ClientTest {
 protected:
  void SetUp() override {
    ClientTest::SetUp();
    ASSERT_EQ(pipe(fds), 0);
    plat::ConsoleSetInputFd(fds[0]);
    fake_now = 1000;
    plat::SetClockSource(FakeClock);
  }
  void TearDown() override {
    plat::SetClockSource(nullptr);
    plat::ConsoleSetInputFd(-1);
    close(fds[0]);
    if (fds[1] >= 0) close(fds[1]);
    ClientTest::TearDown();
  }
  void Type(const std::string& bytes) {
    ASSERT_EQ(write(fds[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  void CloseInput() {
    close(fds[1]);
    fds[1] = -1;
  }
  int fds[2] = {-1, -1};
};

TEST_F(Input, JobsOfTheSwitchesOnePerPoll) {
  WriteFile("my game.pgn", "");
  WriteFile("suite.epd", "");
  tcl::XboardSetUp();
  tcl::autoplay = 1;
  snprintf(tcl::game, sizeof tcl::game, "%s", "my game.pgn");
  snprintf(tcl::epdfile, sizeof tcl::epdfile, "%s", "suite.epd");
  tcl::analysis_time = 3;
  tcl::analysis_moves = 2;
  tcl::UI_Yield();
  EXPECT_EQ(Sent(), std::vector<std::string>{"autoplay Velmor"});
  EXPECT_EQ(tcl::autoplay, 2);
  tcl::UI_Yield();
  EXPECT_EQ(Sent(), (std::vector<std::string>{"load_game \"my game.pgn\"", "set_options analysis_time 3.00",
                                              "set_options analysis_moves 2", "analyze_game"}));
  tcl::UI_Yield();
  EXPECT_EQ(Sent(), std::vector<std::string>{"analyze_epd suite.epd"});
  EXPECT_EQ(tcl::prefs.epd_batch, 1);
  // The engine plays no side while they run: a position reply with Black
  // to move starts no game search.
  EXPECT_EQ(tcl::computer, 'p');
  tcl::UI_Notify("position 8/8/8/8/8/8/8/K1k5 b - -");
  EXPECT_EQ(Sent(), (std::vector<std::string>{"get_comment", "get_book_moves"}));
  tcl::UI_Yield();
  EXPECT_EQ(Sent(), std::vector<std::string>{});
}

// The first lines of a GUI are answered while the engine still starts (the
// GUI is asked to wait for the feature line); the first line that needs the
// engine waits for the first poll.
TEST_F(Input, FeatureLineBeforeTheEngineIsReady) {
  Type("xboard\nprotover 2\naccepted ping\nnew\nping 1\n");
  tcl::UI_Init();
  std::vector<std::string> s = Sent();
  EXPECT_EQ(s.back(), "set_options notation 2");
  EXPECT_EQ(std::count(s.begin(), s.end(), std::string("new_game")), 0);
  EXPECT_EQ(Out(), "feature done=0\n");
  tcl::UI_Yield();
  EXPECT_EQ(Sent(), std::vector<std::string>{"new_game"});
  std::string out = Out();
  EXPECT_EQ(out.rfind("feature ping=1 ", 0), 0u) << out;
  EXPECT_NE(out.find(" done=1\npong 1\n"), std::string::npos) << out;
}

TEST_F(Input, LineRules) {
  tcl::XboardSetUp();
  tcl::xpipe = 1;
  tcl::prefs.log = 1;
  FILE* log_file = tmpfile();
  tcl::fdlog.fd = dup(fileno(log_file));
  // CR dropped, a zero byte ends a line, "." lines from a GUI's pipe dropped,
  // and a long line keeps its first 255 characters.
  std::string longline = "ignore_moves " + std::string(300, 'x');
  Type(std::string("ping 1\r\nping 2\0ping 3\n.\nping 4\n", 31) + longline + "\ne2");
  tcl::UI_Yield();
  std::vector<std::string> s = Sent();
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(s[0].size(), 255u);
  EXPECT_EQ(Out(), "pong 1\npong 2\npong 3\npong 4\n");
  rewind(log_file);
  char buf[512];
  std::string log;
  while (fgets(buf, sizeof buf, log_file)) log += buf;
  fclose(log_file);
  EXPECT_NE(log.find("WB: ping 1\n"), std::string::npos) << log;
  EXPECT_NE(log.find("WB: .\n"), std::string::npos) << log;
  // A line without its line feed waits for it.
  Type("e4\n");
  tcl::UI_Yield();
  EXPECT_EQ(Sent(), std::vector<std::string>{"make_move e2e4"});
  Out();
  // In the edit mode "." ends the edit, also from a GUI's pipe.
  tcl::player = 'w';
  Type("edit\n#\nKe1\nc\nKe8\n.\nping 5\n");
  tcl::UI_Yield();
  EXPECT_EQ(Sent(), std::vector<std::string>{"set_position 4k3/8/8/8/8/8/8/4K3 w - -"});
  EXPECT_EQ(Out(), "pong 5\n");
  // At the console "." stops the search.
  tcl::xboard = 0;
  Type(".\n");
  tcl::UI_Yield();
  EXPECT_EQ(Sent(), std::vector<std::string>{"end_search"});
}

TEST_F(Input, EndOfInputIsQuit) {
  Type("ping 1\n");
  CloseInput();
  tcl::UI_Yield();
  EXPECT_EQ(Sent(), std::vector<std::string>{"exit"});
  EXPECT_EQ(Out(), "pong 1\n");
  tcl::UI_Yield();
  EXPECT_EQ(Sent(), std::vector<std::string>{}) << "once";
}

TEST_F(Input, EndOfInputWaitsForARunningBatchJob) {
  WriteFile("suite.epd", "");
  Type("batch suite.epd\n");
  CloseInput();
  tcl::UI_Yield();
  EXPECT_EQ(Sent(), std::vector<std::string>{"analyze_epd suite.epd"});
  tcl::UI_Notify("searching");
  tcl::UI_Yield();
  EXPECT_EQ(Sent(), std::vector<std::string>{});
  tcl::UI_Notify("idle");
  tcl::UI_Yield();
  EXPECT_EQ(Sent(), std::vector<std::string>{"exit"});
}

// A line refused while a suite runs changes nothing, the client's word for
// the job included: the end of input that follows waits for the shell's
// "batch_end", as it does after a line that is carried out without a word.
TEST_F(Input, ARefusedLineLeavesTheSuiteRunning) {
  WriteFile("suite.epd", "");
  WriteFile("g.pgn", "[Event \"g\"]\n\n1. e4 *\n");
  struct Case {
    const char* line;
    const char* answer;  // the shell's answer to the command sent for the line; null: none sent
    std::vector<std::string> sent;
  };
  const Case cases[] = {
      {"bd", nullptr, {}},
      {"e2e5", "illegal_move", {"make_move e2e5"}},
      {"e7e8", "promote", {"make_move e7e8"}},
      {"load g.pgn 5", "error load_game: no game 5 in g.pgn: game kept", {"load_game g.pgn 5"}},
      {"setboard 8/8/8/8/8/8/8/8 w - -", nullptr, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.line);
    tcl::ResetInput();
    close(fds[0]);
    if (fds[1] >= 0) close(fds[1]);
    ASSERT_EQ(pipe(fds), 0);
    plat::ConsoleSetInputFd(fds[0]);
    // The suite's command is taken; the line's own command gets the answer.
    respond = [&k](const std::string& line) {
      if (k.answer && line.rfind("analyze_epd", 0) != 0) ShellReply(k.answer);
    };
    Type("batch suite.epd\n");
    tcl::UI_Yield();
    EXPECT_EQ(Sent(), std::vector<std::string>{"analyze_epd suite.epd"});
    tcl::UI_Notify("searching");
    Type(std::string(k.line) + "\n");
    CloseInput();
    tcl::UI_Yield();
    EXPECT_EQ(Sent(), k.sent);
    EXPECT_EQ(tcl::batch_job, 1);
    tcl::UI_Yield();
    EXPECT_EQ(Sent(), std::vector<std::string>{}) << "the suite still runs";
    respond = nullptr;
    tcl::UI_Notify("batch_end epd");
    tcl::UI_Notify("idle");
    tcl::UI_Yield();
    EXPECT_EQ(Sent(), std::vector<std::string>{"exit"});
    Out();
  }
}

// A ping is answered once the commands before it are done: while the engine
// owes its move, after the move.
TEST_F(Input, PingWaitsForTheOwedMove) {
  tcl::XboardSetUp();
  tcl::xpipe = 1;
  // The shell answers a discard with "idle".
  respond = [](const std::string& line) {
    if (line.rfind("set_ply", 0) == 0) tcl::UI_Notify("idle");
  };
  tcl::player = 'b';
  // A game search asked for in the same poll, then running: the pong
  // follows the move.
  Type("go\nping 1\n");
  tcl::UI_Yield();
  EXPECT_EQ(Out(), "");
  tcl::UI_Notify("searching");
  tcl::UI_Yield();
  EXPECT_EQ(Out(), "");
  tcl::UI_Notify("idle");
  tcl::UI_Notify("move 1... e7e5");
  tcl::UI_Yield();
  EXPECT_EQ(Out(), "move e7e5\npong 1\n");
  // "?" then a ping: the move of the stopped search comes first.
  tcl::UI_Notify("searching");
  Type("?\nping 2\n");
  tcl::UI_Yield();
  EXPECT_EQ(Out(), "");
  tcl::UI_Notify("idle");
  tcl::UI_Notify("move 2... d7d5");
  tcl::UI_Yield();
  EXPECT_EQ(Out(), "move d7d5\npong 2\n");
  // A search that "force" drops owes nothing: the pong follows "force".
  tcl::UI_Notify("searching");
  Type("ping 3\nforce\n");
  tcl::UI_Yield();
  EXPECT_EQ(Out(), "pong 3\n");
  EXPECT_EQ(tcl::search_running, 0);
  // A search asked for that the shell does not start (a finished game).
  Command("go");
  Type("ping 4\n");
  tcl::UI_Yield();
  EXPECT_EQ(Out(), "pong 4\n");
  // Pondering and analysing owe no move: answered at once.
  tcl::UI_Notify("pondering e2e4");
  Type("ping 5\n");
  tcl::UI_Yield();
  EXPECT_EQ(Out(), "Hint: e2e4\npong 5\n");
  tcl::UI_Notify("idle");
  Command("analyze");
  tcl::UI_Notify("searching");
  Type("ping 6\n");
  tcl::UI_Yield();
  EXPECT_EQ(Out(), "pong 6\n");
}

// The benchmark reads its depth from the same input: the lines after
// "perft" are left for it until the next poll.
TEST_F(Input, PerftLeavesItsDepthToTheBenchmark) {
  Type("perft\n3\n");
  tcl::UI_Yield();
  EXPECT_EQ(Sent(), std::vector<std::string>{"perft"});
  tcl::UI_Yield();
  EXPECT_EQ(Sent(), std::vector<std::string>{"make_move 3"}) << "what the benchmark left is a command again";
}

// A signal that ends the program (Ctrl-C, a closed terminal, a kill) ends
// the run as "quit" does, at the next poll, so that the game is saved; a
// write beyond the file-size limit fails instead of ending the program. The
// handlers are the program's only while it runs.
TEST_F(Input, QuitSignalsEndTheRunAsQuitDoes) {
  static int signal_sent;
  auto run = [](const char*) {
    installed.init();
    raise(signal_sent);
    raise(SIGXFSZ);
    installed.yield();
    return true;
  };
  struct sigaction before[2] {}, after[2] {};
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    signal_sent = sig;
    sigaction(sig, nullptr, &before[0]);
    sigaction(SIGXFSZ, nullptr, &before[1]);
    EXPECT_EQ(Main({}, tcl::ShellLink{SetClient, run, Record, NoFailure}, dir + "/"), 0);
    EXPECT_EQ(Sent().back(), "exit") << sig;
    sigaction(sig, nullptr, &after[0]);
    sigaction(SIGXFSZ, nullptr, &after[1]);
    for (int k = 0; k < 2; ++k) EXPECT_EQ(after[k].sa_handler, before[k].sa_handler) << sig;
  }
  Out();
}

// A quit signal that comes once main has set the handlers, before the run
// has set its own state up, is kept: the run ends on it at its first poll.
TEST_F(Input, AQuitSignalBeforeTheRunIsNotForgotten) {
  auto run = [](const char*) {
    installed.init();
    installed.yield();
    return true;
  };
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(sig);
    plat::InstallQuitSignals();  // as main does, before anything else
    raise(sig);
    EXPECT_EQ(Main({}, tcl::ShellLink{SetClient, run, Record, NoFailure}, dir + "/"), 0);
    EXPECT_EQ(Sent().back(), "exit");
    plat::RestoreSignals();
    EXPECT_FALSE(plat::QuitSignalled()) << "the handlers went, and their note with them";
  }
  Out();
}

TEST_F(Input, QuitStopsReading) {
  Type("quit\nping 1\n");
  tcl::UI_Yield();
  EXPECT_EQ(Sent(), std::vector<std::string>{"exit"});
  EXPECT_EQ(Out(), "");
}

// "st" and the clock a GUI reports are limits the client keeps itself: the
// game search is ended with "end_search" before them, once it has a move.
TEST_F(Input, SearchTimeLimits) {
  tcl::XboardSetUp();
  struct Case {
    const char* setup;
    int64_t quiet_until;  // ms after the search start with no stop yet
    int64_t stop_by;      // ms after the start by which it is stopped
  };
  const Case cases[] = {
      {"st 1", 699, 700},
      {"st 0.5", 199, 200},
      {"time 300", 2699, 2700},
      {"time 1000", 8999, 9000},    // ten seconds left: a tenth before
      {"time 6000", 57999, 58000},  // a minute: at most two seconds before
  };
  long nodes = 20000;
  for (const Case& c : cases) {
    tcl::ResetInput();
    Command(c.setup);
    Sent();
    tcl::analysis_mode_sent = 0;
    tcl::UI_Notify("searching");
    int64_t start = fake_now;
    // Growing node counts: no search header asks for the clocks.
    nodes += 20000;
    tcl::UI_Notify(Rep(10, 1, 1, 0.1, 1, nodes, "e2e4").c_str());
    fake_now = start + c.quiet_until;
    tcl::UI_Yield();
    EXPECT_EQ(Sent(), std::vector<std::string>{}) << c.setup;
    fake_now = start + c.stop_by;
    tcl::UI_Yield();
    EXPECT_EQ(Sent(), std::vector<std::string>{"end_search"}) << c.setup;
    tcl::UI_Yield();
    EXPECT_EQ(Sent(), std::vector<std::string>{}) << "once: " << c.setup;
    tcl::UI_Notify("idle");
  }
  // The time counts from the "go" that asked for the search, not from the
  // shell's hand-over a little later.
  tcl::ResetInput();
  Command("st 1");
  int64_t go = fake_now;
  Command("go");
  Sent();
  fake_now += 50;
  tcl::UI_Notify("searching");
  nodes += 20000;
  tcl::UI_Notify(Rep(10, 1, 1, 0.1, 1, nodes, "e2e4").c_str());
  fake_now = go + 699;
  tcl::UI_Yield();
  EXPECT_EQ(Sent(), std::vector<std::string>{});
  fake_now = go + 700;
  tcl::UI_Yield();
  EXPECT_EQ(Sent(), std::vector<std::string>{"end_search"});
  tcl::UI_Notify("idle");
  // "?" before the game search asked for has begun: it ends as soon as it
  // has a move.
  tcl::ResetInput();
  Command("level 40 5 0");
  Command("go");
  Command("?");
  Sent();
  tcl::UI_Notify("searching");
  tcl::UI_Yield();
  EXPECT_EQ(Sent(), std::vector<std::string>{}) << "no move yet";
  nodes += 20000;
  tcl::UI_Notify(Rep(10, 1, 1, 0.1, 1, nodes, "e2e4").c_str());
  tcl::UI_Yield();
  EXPECT_EQ(Sent(), std::vector<std::string>{"end_search"});
  tcl::UI_Notify("idle");
  // Not when the shell began no search for it.
  Command("go");
  Command("?");
  Sent();
  tcl::UI_Yield();
  tcl::UI_Notify("searching");
  nodes += 20000;
  tcl::UI_Notify(Rep(10, 1, 1, 0.1, 1, nodes, "e2e4").c_str());
  tcl::UI_Yield();
  EXPECT_EQ(Sent(), std::vector<std::string>{});
  tcl::UI_Notify("idle");
  // No stop before the search has a move, nor for an analysis.
  tcl::ResetInput();
  Command("st 1");
  Sent();
  tcl::UI_Notify("searching");
  fake_now += 5000;
  tcl::UI_Yield();
  EXPECT_EQ(Sent(), std::vector<std::string>{});
  tcl::analysis_mode_sent = 2;
  tcl::UI_Notify("searching");
  tcl::UI_Notify(Rep(10, 1, 1, 0.1, 1, nodes + 20000, "e2e4").c_str());
  fake_now += 5000;
  tcl::UI_Yield();
  EXPECT_EQ(Sent(), std::vector<std::string>{});
}

}  // namespace
