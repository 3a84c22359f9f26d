// Text client commands: the shell command lines and the printed text of each
// input line, at the console and in xboard mode, against a recorder.
#include <filesystem>

#include "platform/clipboard.h"
#include "tests/platform/file_size_limit.h"
#include "tests/textclient/textclient_fixture.h"

using namespace clienttest;
namespace tcl = textclient;

namespace {

class Commands : public ClientTest {
 protected:
  void Xboard() {
    tcl::XboardSetUp();
    Out();
  }
};

TEST_F(Commands, MappingTable) {
  // The files that the file commands read.
  for (const char* name : {"x", "suite.epd", "book.pgn"}) WriteFile(name, "");
  struct Case {
    bool xboard;
    const char* line;
    std::vector<std::string> sent;
    const char* printed;
  };
  const Case cases[] = {
      {false, "[", {"back"}, ""},
      {false, "]", {"forward"}, ""},
      {true, "e7e8q", {"make_move e7e8Q"}, ""},
      // A lower-case promotion piece after the last rank or "=", as users
      // write it; "axb" names no promotion.
      {false, "e7e8q", {"make_move e7e8Q"}, ""},
      {false, "e8q", {"make_move e8Q"}, ""},
      {false, "exd8=n", {"make_move exd8=N"}, ""},
      {false, "a2a1r", {"make_move a2a1R"}, ""},
      {true, "b7b8b", {"make_move b7b8B"}, ""},
      {false, "axb", {"make_move axb"}, ""},
      {false, "Nb", {"make_move Nb"}, ""},
      {true, "usermove e7e8n", {"make_move e7e8N"}, ""},
      {false, "Nf3", {"make_move Nf3"}, ""},
      {false, "sd 5", {"set_level fixed_depth 4"}, ""},
      // The shell's least depth serves "sd 1"; no depth is no command.
      {false, "sd 1", {"set_level fixed_depth 1"}, ""},
      {false, "sd 32768", {"set_level fixed_depth 32767"}, ""},
      // Numbers the shell cannot be sent as typed are refused here, with
      // the text the user typed (cut to an int, or less one for "sd", they
      // reached the shell as other numbers, and its refusal quoted those).
      {false, "sd 0", {}, "sd: the depth must be 1 to 32768, not 0\n"},
      {false, "sd 40000", {}, "sd: the depth must be 1 to 32768, not 40000\n"},
      {false, "sd 99999999999", {}, "sd: the depth must be 1 to 32768, not 99999999999\n"},
      {false, "sd -99999999999", {}, "sd: the depth must be 1 to 32768, not -99999999999\n"},
      {false, "level 99999999999 5 0", {}, "level: the moves must be 0 to 32767, not 99999999999\n"},
      {true, "level -99999999999 5 0", {}, "# level: the moves must be 0 to 32767, not -99999999999\n"},
      {false, "level 2147483647 5 0", {}, "level: the moves must be 0 to 32767, not 2147483647\n"},
      {false, "level 40 5 -3", {}, "level: the increment in seconds must be 0 to 1000000000, not -3\n"},
      {true, "level 40 5:x 0", {}, "# level: the minutes must be 0 to 10000000, not 5:x\n"},
      {false, "st -1", {}, "st: the seconds must be 0.01 to 1000000000, not -1\n"},
      {true, "st nan", {}, "# st: the seconds must be 0.01 to 1000000000, not nan\n"},
      {true, "sd 5x", {}, "# sd: the depth must be 1 to 32768, not 5x\n"},
      {true, "time inf", {}, "# time: the centiseconds must be -100000000000 to 100000000000, not inf\n"},
      {false, "clock 300 -1", {}, "clock: the seconds must be 0 to 1000000000, not -1\n"},
      {false, "an 1e400", {}, "an: the seconds must be 0.01 to 1000000000, not 1e400\n"},
      // The other numbers the client sends are taken whole too: no garbage
      // reaches the shell as 0 or as its leading digits.
      {false, "book_variety 99999999999", {},
       "book_variety: the value must be -2147483648 to 2147483647, not 99999999999\n"},
      {false, "ss 99999999999", {}, "ss: the value must be -2147483648 to 2147483647, not 99999999999\n"},
      {false, "ss 3x", {}, "ss: the value must be -2147483648 to 2147483647, not 3x\n"},
      {false, "book_variety many", {}, "book_variety: the value must be -2147483648 to 2147483647, not many\n"},
      // The count of "an" and "ag" lies within the shell's range, or nothing
      // is sent (a refusal of the shell would come after the search ended).
      {false, "an 5 99999999999", {}, "an: the moves must be 0 to 21, not 99999999999\n"},
      {false, "ag 4 -99999999999", {}, "ag: the moves must be 0 to 21, not -99999999999\n"},
      {false, "an 5 22", {}, "an: the moves must be 0 to 21, not 22\n"},
      {false, "ag 4 25", {}, "ag: the moves must be 0 to 21, not 25\n"},
      {false, "an 5 3x", {}, "an: the moves must be 0 to 21, not 3x\n"},
      {false, "an 5 21",
       {"end_search", "set_options analysis_time 5.00", "set_options analysis_moves 21",
        "set_options analysis_mode 2", "begin_search"},
       ""},
      // Those that fit go on as typed, and the shell's refusal quotes them.
      {false, "book_variety 40000", {"set_options book_variety 40000"}, ""},
      {false, "level 32767 5 0", {"set_level tournament 32767 5.00"}, nullptr},
      {true, "level 0 0:30 2.5", {"set_level game 30.00 2.50"}, nullptr},
      {true, "time -250", {"set_clock -2 -2"}, ""},
      {true, "level 40 5 0", {"set_level tournament 40 300.00"}, "# Set level to 40 moves in 300.0 seconds + 0.0\n"},
      {false, "level 40 5 0", {"set_level tournament 40 5.00"}, "Set level to 40 moves in 5.0 seconds + 0.0\n\n"},
      {true, "level 0 2 12", {"set_level game 120.00 12.00"}, nullptr},
      {true, "level 0 0:30 0", {"set_level game 30.00 0.00"}, nullptr},
      {false, "level 1 10 0", {"set_level average_time 10.00"}, nullptr},
      {false, "level 40 5", {}, "level: the increment in seconds must be 0 to 1000000000, none given\n"},
      {true, "time 12345", {"set_clock 123 123"}, ""},
      {false, "time 12345", {}, ""},
      {true, "st 1", {"set_level fixed_time 0.70"}, ""},
      {false, "clock 300 200", {"set_clock 300 200"}, ""},
      {false, "load x", {"load_game x"}, ""},
      {false, "load", {}, ""},
      {false, "save g.pgn", {"save_game g.pgn"}, ""},
      {false, "bogus", {}, "bogus?\n"},
      {false, "bogus2", {"make_move bogus2"}, ""},
      {true, "bogus2", {}, "Error (unknown command): bogus2\n"},
      {true, "ping 7", {}, "pong 7\n"},
      // Words are taken whole, however long: a token longer than the
      // command words' 63 characters comes back as the GUI sent it.
      {true, "ping 1234567890123456789012345678901234567890123456789012345678901234567890", {},
       "pong 1234567890123456789012345678901234567890123456789012345678901234567890\n"},
      {true, "setboard", {}, "tellusererror Illegal position\n"},
      {true, "setboard 8/8/8/8/8/8/8/8 w - - 0 1", {}, "tellusererror Illegal position\n"},
      {true, "protover 2", {},
       "feature ping=1 setboard=1 playother=0 san=1 usermove=0 time=1 draw=0 sigint=0 sigterm=0 reuse=1 "
       "analyze=1 colors=0 ics=0 name=0 pause=0 done=1\n"},
      {false, "go", {"end_search", "set_options analysis_mode 0", "begin_search"}, ""},
      {false, "new", {"new_game"}, ""},
      {false, "force", {"abort_search"}, ""},
      {false, "?", {"end_search"}, ""},
      {false, ".", {"end_search"}, ""},
      {false, "hard", {"set_options ponder 1"}, ""},
      {false, "easy", {"set_options ponder 0"}, ""},
      {false, "ponder 0", {"set_options ponder 0"}, ""},
      {true, "ponder 0", {}, ""},
      {false, "hash 0", {"set_options hash 0"}, ""},
      {false, "trace 2", {"set_options trace 2"}, ""},
      {false, "learn 1", {"set_options learn 1"}, ""},
      {false, "pt 0", {"set_options persistent_ttable 0"}, ""},
      {false, "book_variety 3", {"set_options book_variety 3"}, ""},
      {false, "ss 7", {"set_options selectivity 7"}, ""},
      {false, "eval 1", {"set_options eval_info 1"}, ""},
      {false, "eval 0", {"set_options eval_info 0"}, ""},
      {false, "compat", {"set_options compat_mode 1"}, ""},
      {false, "jump 4", {"set_ply 4"}, ""},
      {false, "undo", {"back"}, ""},
      {false, "remove", {"back", "back"}, ""},
      {false, "an 5 3",
       {"end_search", "set_options analysis_time 5.00", "set_options analysis_moves 3",
        "set_options analysis_mode 2", "begin_search"},
       ""},
      {false, "ag 4",
       {"end_search", "set_options analysis_time 4.00", "set_options analysis_moves 1",
        "set_level average_time 4.00", "analyze_game"},
       ""},
      {false, "batch suite.epd", {"analyze_epd suite.epd"}, ""},
      {false, "self", {"set_options analysis_mode 0", "self_play"}, ""},
      {false, "autoplay", {"autoplay Velmor"}, ""},
      {false, "ignore_moves e2e4 d2d4", {"ignore_moves e2e4 d2d4"}, ""},
      {false, "makebook", {"make_book book.pgn"}, ""},
      {false, "perft", {"perft"}, ""},
      {false, "test", {"test"}, ""},
      {false, "(1) Nice move", {"set_comment Nice move"}, ""},
      {false, "info", {"get_report"}, ""},
      {true, "help", {}, ""},
      // Words a GUI sends that are taken without a word.
      {true, "accepted ping", {}, ""},
      {true, "rejected sigterm", {}, ""},
      {true, "rejected san", {}, ""},
      {true, "rating 0 2000", {}, ""},
      {true, "name Fairy-Max", {}, ""},
      {true, "ics -", {}, ""},
      {true, "computer", {}, ""},
      {true, "random", {}, ""},
      {true, "post", {}, ""},
      {true, "nopost", {}, ""},
      {true, "otim 3000", {}, ""},
      {true, "draw", {}, ""},
      {true, "variant normal", {}, ""},
      {true, "result 1-0 {White mates}", {}, ""},
  };
  for (const Case& c : cases) {
    tcl::ResetClient();
    if (c.xboard) Xboard();
    Command(c.line);
    EXPECT_EQ(Sent(), c.sent) << c.line;
    std::string out = Out();
    if (c.printed) {
      EXPECT_EQ(out, c.printed) << c.line;
    }
  }
}

TEST_F(Commands, ComputerSideByCommand) {
  struct Case {
    bool xboard;
    const char* line;
    int player;
    int computer;  // after the line
  };
  const Case cases[] = {
      {false, "[", 'w', 'p'},  {false, "]", 'w', 'p'},      {true, "new", 'w', 'b'},   {false, "new", 'w', 'p'},
      {true, "force", 'b', 'p'}, {true, "go", 'b', 'b'},    {false, "mv", 'w', 'w'},   {true, "white", 'b', 'b'},
      {true, "black", 'w', 'w'}, {true, "remove", 'w', 'w'}, {false, "remove", 'w', 'p'}, {true, "analyze", 'w', 'p'},
      {false, "self", 'w', 'p'}, {false, "batch x.epd", 'w', 'p'}, {true, "setboard 8/8/8/8/8/8/8/K1k5 w - - 0 1", 'w', 'p'},
  };
  WriteFile("x.epd", "");
  for (const Case& c : cases) {
    tcl::ResetClient();
    if (c.xboard) Xboard();
    tcl::player = c.player;
    tcl::computer = c.xboard ? 'w' : 'b';
    Command(c.line);
    EXPECT_EQ(tcl::computer, c.computer) << c.line;
    Sent();
    Out();
  }
}

// The shell ends a batch job at every search command, every change of the
// game and the engine's diagnostics; the client's word for a running job
// ends with the shell's "batch_end", so that the next game search keeps the
// client's time limits again. The recorder answers as the shell does, by the
// shell's rule.
TEST_F(Commands, BatchJobEndsWithTheShells) {
  struct Case {
    const char* line;
    int batch_job;  // after the line
  };
  const Case cases[] = {
      {"force", 0}, {"go", 0},      {"new", 0},  {"e2e4", 0},        {"undo", 0},     {"]", 0},
      {"jump 0", 0}, {".", 0},      {"an", 0},   {"load x.pgn", 0},  {"perft", 0},    {"test", 0},
      {"quit", 0},  {"ping 1", 1},  {"bd", 1},   {"hint", 1},        {"noise 2", 1},  {"list", 1},
      {"level 40 5 0", 1},
  };
  for (const char* name : {"x.pgn", "x.epd"}) WriteFile(name, "");
  respond = [](const std::string& line) {
    if (ShellCommandEndsBatchJob(line)) tcl::UI_Notify("batch_end self_play");
  };
  for (const Case& c : cases) {
    tcl::ResetClient();
    Command("self");
    EXPECT_EQ(tcl::batch_job, 1);
    Command(c.line);
    EXPECT_EQ(tcl::batch_job, c.batch_job) << c.line;
    Sent();
    Out();
  }
  // Each batch command starts a job after the commands that end the last;
  // the shell says when one ends by itself.
  for (const char* line : {"self", "ag 5", "batch x.epd", "autoplay"}) {
    tcl::ResetClient();
    Command(line);
    EXPECT_EQ(tcl::batch_job, 1) << line;
    Sent();
    tcl::UI_Notify("batch_end game_analysis");
    EXPECT_EQ(tcl::batch_job, 0) << line;
  }
}

TEST_F(Commands, XboardTwiceSetsUpOnce) {
  Command("xboard");
  EXPECT_EQ(Sent(), std::vector<std::string>{"set_options notation 2"});
  EXPECT_EQ(tcl::computer, 'b');
  tcl::computer = 'p';
  Command("xboard");
  EXPECT_EQ(Sent(), std::vector<std::string>{});
  EXPECT_EQ(tcl::computer, 'p');
}

// Commands that must end a running search without its move set the position
// to itself: "abort_search" alone would let a game search play its move.
TEST_F(Commands, StopsDiscardARunningSearch) {
  Xboard();
  tcl::ply = 12;
  struct Case {
    const char* line;
    std::vector<std::string> sent;
  };
  const Case cases[] = {
      {"force", {"set_ply 12", "abort_search"}},
      {"result 1/2-1/2 {Draw}", {"set_ply 12"}},
      {"edit", {"set_ply 12"}},
      {"quit", {"set_ply 12", "exit"}},
      {"analyze",
       {"set_ply 12", "end_search", "set_options analysis_time 999999", "set_options analysis_moves 1",
        "set_options analysis_mode 2", "begin_search"}},
  };
  for (const Case& c : cases) {
    tcl::search_running = 1;
    Command(c.line);
    EXPECT_EQ(Sent(), c.sent) << c.line;
    if (std::string(c.line) == "edit") Command(".");
    Sent();
    tcl::analyze = 0;
  }
  // A search asked for but not yet started is dropped the same way.
  tcl::search_running = 0;
  tcl::search_pending = 1;
  Command("force");
  EXPECT_EQ(Sent(), (std::vector<std::string>{"set_ply 12", "abort_search"}));
  EXPECT_EQ(tcl::search_pending, 0);
}

// The position replies of a discard neither start a search nor claim a result.
TEST_F(Commands, DiscardRepliesAreQuiet) {
  Xboard();
  tcl::ply = 3;
  tcl::search_running = 1;
  tcl::computer = 'b';
  respond = [](const std::string& line) {
    if (line.rfind("set_ply", 0) == 0) {
      tcl::UI_Notify("idle");
      tcl::UI_Notify("position rnbqkbnr/ppppp2p/5p2/6pQ/4P3/8/PPPP1PPP/RNB1KBNR b KQkq -");
      tcl::UI_Notify("ply 3");
      tcl::UI_Notify("checkmate");
    }
  };
  Command("result 1-0");
  EXPECT_EQ(Sent(), std::vector<std::string>{"set_ply 3"});
  EXPECT_EQ(Out(), "");
  EXPECT_EQ(tcl::player, 'b');
  EXPECT_EQ(tcl::search_running, 0);
}

TEST_F(Commands, AnalyzeModeEndsWithExitNotWithTheProgram) {
  Xboard();
  Command("analyze");
  EXPECT_EQ(tcl::analyze, 1);
  Sent();
  // The analysis asked for is dropped without a result.
  Command("exit");
  EXPECT_EQ(Sent(), std::vector<std::string>{"set_ply 0"});
  EXPECT_EQ(tcl::analyze, 0);
  Command("exit");
  EXPECT_EQ(Sent(), std::vector<std::string>{});
  Command("analyze");
  Sent();
  Command("new");
  EXPECT_EQ(tcl::analyze, 0);
  Sent();
  // At the console "exit" ends the program, as "quit" does everywhere.
  tcl::ResetClient();
  Command("exit");
  EXPECT_EQ(Sent(), std::vector<std::string>{"exit"});
}

TEST_F(Commands, XboardEditMode) {
  Xboard();
  tcl::player = 'w';
  for (const char* l : {"edit", "#", "Ke1", "Ra1", "Rh1", "Pe4", "xz9", "c", "Ke8", "Pd5", "."}) Command(l);
  EXPECT_EQ(Sent(), std::vector<std::string>{"set_position 4k3/8/8/3p4/4P3/8/8/R3K2R w KQ -"});
}

TEST_F(Commands, ConsoleEditor) {
  struct Case {
    const char* text;      // the lines the editor reads
    const char* position;  // the position it sets
  };
  const Case cases[] = {
      {"#\nw Ke1 Qd1\nb Ke8 Ra8 Rh8\n\n.\n", "r3k2r/8/8/8/8/8/8/3QK3 b kq -"},
      // Every placement of a line counts, however many it holds.
      {"#\nw Ra1 Nb1 Bc1 Qd1 Ke1 Bf1 Ng1 Rh1 Pa2 Pb2 Pc2 Pd2 Pe2 Pf2 Pg2 Ph2\nb Ke8\n.\n",
       "4k3/8/8/8/8/8/PPPPPPPP/RNBQKBNR b KQ -"},
  };
  for (const Case& c : cases) {
    // The editor reads its own lines from standard input.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const ssize_t size = static_cast<ssize_t>(strlen(c.text));
    ASSERT_EQ(write(fds[1], c.text, static_cast<size_t>(size)), size);
    close(fds[1]);
    plat::ConsoleSetInputFd(fds[0]);
    Command("edit");
    plat::ConsoleSetInputFd(-1);
    close(fds[0]);
    EXPECT_EQ(Sent(), std::vector<std::string>{std::string("set_position ") + c.position});
    std::string out = Out();
    EXPECT_NE(out.find("#                    clear board"), std::string::npos);
    EXPECT_NE(out.find(std::string(c.position) + "\n"), std::string::npos);
    EXPECT_EQ(tcl::computer, 'p');
  }
}

TEST_F(Commands, PositionStore) {
  // "put" asks the shell for the position and appends it.
  respond = [](const std::string& line) {
    if (line == "get_position") tcl::UI_Notify("position 4k3/8/8/8/8/8/8/4K3 w - - id \"kk\";");
  };
  Command("put");
  EXPECT_EQ(ReadFile("test.epd"), "4k3/8/8/8/8/8/8/4K3 w - - id \"kk\";\n");
  respond = nullptr;
  Sent();
  Out();
  // "get" finds it by id.
  WriteFile("test.epd", "8/8/8/8/8/8/8/K1k5 w - - id \"a\";\r\n4k3/8/8/8/8/8/8/4K3 w - - id \"kk\";\n");
  Command("get kk");
  EXPECT_EQ(Sent(), std::vector<std::string>{"set_position 4k3/8/8/8/8/8/8/4K3 w - - id \"kk\";"});
  EXPECT_EQ(Out(), "4k3/8/8/8/8/8/8/4K3 w - - id \"kk\";\n");
  // An unknown id sends nothing and says so.
  Command("get nothere");
  EXPECT_EQ(Sent(), std::vector<std::string>{});
  EXPECT_NE(Out().find("No position with id \"nothere\""), std::string::npos);
}

// A file name is the rest of the line or a quoted name, and goes to the
// shell quoted when it holds a blank: the command works on exactly that
// file. A name that cannot be one, or a file the shell could not read, is
// refused with the reason.
TEST_F(Commands, FileNamesAsTheUserGivesThem) {
  ASSERT_EQ(mkdir("suite dir", 0700), 0);
  ASSERT_EQ(mkdir("games 7", 0700), 0);
  ASSERT_EQ(mkfifo("fifo 3", 0600), 0);
  for (const char* name : {"suite dir/s3.epd", "my game.pgn", "g 2", "g.pgn", "book.pgn"}) WriteFile(name, "");
  struct Case {
    const char* line;
    std::vector<std::string> sent;
    const char* printed;
  };
  const Case cases[] = {
      {"save my game.pgn", {"save_game \"my game.pgn\""}, ""},
      {"save \"my games/g1.pgn\"", {"save_game \"my games/g1.pgn\""}, ""},
      {"save   g.pgn  ", {"save_game g.pgn"}, ""},
      {"save\ta\tb.pgn", {"save_game \"a\tb.pgn\""}, ""},
      {"save \"a b.pgn\" more", {}, "save: unexpected text after the file name: more\n"},
      {"save \"a b.pgn", {}, "save: the quoted file name has no closing quote\n"},
      {"save a\"b.pgn", {}, "save: a file name cannot hold a double quote\n"},
      {"save \"\"", {}, "save: no file name given\n"},
      {"batch \"suite dir/s3.epd\"", {"analyze_epd \"suite dir/s3.epd\""}, ""},
      {"batch suite dir/s3.epd", {"analyze_epd \"suite dir/s3.epd\""}, ""},
      {"batch nosuch.epd", {}, "batch: cannot open nosuch.epd: No such file or directory\n"},
      {"batch suite dir", {}, "batch: suite dir is not a regular file\n"},
      {"load my game.pgn", {"load_game \"my game.pgn\""}, ""},
      {"load my game.pgn 2", {"load_game \"my game.pgn\" 2"}, ""},
      {"load \"my game.pgn\" 2", {"load_game \"my game.pgn\" 2"}, ""},
      {"load g.pgn 3", {"load_game g.pgn 3"}, ""},
      // A name that ends in a number is a name when the file is there,
      // whatever kind of file it is (and that one is not read).
      {"load g 2", {"load_game \"g 2\""}, ""},
      {"load games 7", {}, "load: games 7 is not a regular file\n"},
      {"load fifo 3", {}, "load: fifo 3 is not a regular file\n"},
      {"load \"my game.pgn\" two",
       {},
       "load: a game number (1, 2, ...) or nothing may follow the file name, not: two\n"},
      {"load missing.pgn", {}, "load: cannot open missing.pgn: No such file or directory\n"},
      {"makebook", {"make_book book.pgn"}, ""},
      {"makebook book.pgn", {"make_book book.pgn"}, ""},
      {"makebook my game.pgn",
       {},
       "makebook: the book is built from book.pgn in the current folder, not from my game.pgn\n"},
  };
  for (const Case& c : cases) {
    tcl::ResetClient();
    Command(c.line);
    EXPECT_EQ(Sent(), c.sent) << c.line;
    EXPECT_EQ(Out(), c.printed) << c.line;
  }
  // Without "book.pgn" the book is not built, and the user hears why.
  ASSERT_EQ(unlink("book.pgn"), 0);
  Command("makebook");
  EXPECT_EQ(Sent(), std::vector<std::string>{});
  EXPECT_EQ(Out(), "makebook: cannot open book.pgn: No such file or directory\n");
}

// A command the shell refuses (it answers with an "error" line) leaves the
// client as it was, and the client claims nothing that did not happen.
TEST_F(Commands, RefusedCommandsKeepTheClientsState) {
  WriteFile("g.pgn", "1. e4 e5 *\n");
  respond = [](const std::string& line) {
    if (line.rfind("load_game", 0) == 0) ShellReply("error load_game: no game 7 in g.pgn: game kept");
    if (line.rfind("set_level", 0) == 0 && line.find("30000") != std::string::npos)
      ShellReply("error set_level tournament: refused");
  };
  // "load": the side the engine plays and a running job stay.
  tcl::computer = 'w';
  tcl::batch_job = 1;
  Command("load g.pgn 7");
  EXPECT_EQ(Sent(), std::vector<std::string>{"load_game g.pgn 7"});
  EXPECT_EQ(Out(), "load_game: no game 7 in g.pgn: game kept\n");
  EXPECT_EQ(tcl::computer, 'w');
  EXPECT_EQ(tcl::batch_job, 1);
  // "level" with a count the shell refuses: only the shell's word.
  Command("level 40 5 0");
  Sent();
  Out();
  const tcl::tCLIENTTC before = tcl::tc;
  Command("level 30000 5 0");
  EXPECT_EQ(Sent(), std::vector<std::string>{"set_level tournament 30000 5.00"});
  EXPECT_EQ(Out(), "set_level tournament: refused\n");
  EXPECT_EQ(tcl::tc.kind, before.kind);
  EXPECT_EQ(tcl::tc.moves, 40);
  // Refused by the client: nothing sent, nothing changed.
  for (const char* line : {"level 99999999999 5 0", "level 40000 5 0", "level 40 -5 0", "st -1", "sd 99999999999",
                           "book_variety 99999999999", "an 5 99999999999", "an nan 2", "an 5 22", "ag 4 25"}) {
    const int variety = tcl::prefs.book_variety, moves = tcl::analysis_moves, computer = tcl::computer;
    const double analysis_time = tcl::analysis_time;
    const int64_t st = tcl::st_limit_ms;
    Command(line);
    EXPECT_EQ(Sent(), std::vector<std::string>{}) << line;
    const std::string out = Out();
    EXPECT_TRUE(out.find("99999999999") != std::string::npos || out.find("must be") != std::string::npos) << out;
    EXPECT_EQ(tcl::analysis_time, analysis_time) << line;
    EXPECT_EQ(tcl::st_limit_ms, st) << line;
    EXPECT_EQ(tcl::tc.kind, before.kind) << line;
    EXPECT_EQ(tcl::tc.moves, 40) << line;
    EXPECT_EQ(tcl::prefs.book_variety, variety) << line;
    EXPECT_EQ(tcl::analysis_moves, moves) << line;
    EXPECT_EQ(tcl::computer, computer) << line;
  }
  // The switch "-ag": no analysis of a game that did not load, nor of a
  // file that is not there.
  snprintf(tcl::game, sizeof tcl::game, "%s", "g.pgn");
  tcl::UI_Yield();
  EXPECT_EQ(Sent(), std::vector<std::string>{"load_game g.pgn"});
  EXPECT_NE(Out().find("-ag: g.pgn not analysed\n"), std::string::npos);
  snprintf(tcl::game, sizeof tcl::game, "%s", "missing.pgn");
  tcl::UI_Yield();
  EXPECT_EQ(Sent(), std::vector<std::string>{});
  EXPECT_EQ(Out(), "-ag: cannot open missing.pgn: No such file or directory\n");
  EXPECT_EQ(tcl::computer, 'w');
}

// "get" without the store names no position (the game stays); "put" says
// when the position could not be stored.
TEST_F(Commands, PositionStoreFailuresAreSaid) {
  tcl::computer = 'w';
  Command("get kk");
  EXPECT_EQ(Sent(), std::vector<std::string>{});
  EXPECT_EQ(Out(), "No position set: cannot open test.epd: No such file or directory\n");
  EXPECT_EQ(tcl::computer, 'w');
  respond = [](const std::string& line) {
    if (line == "get_position") tcl::UI_Notify("position 4k3/8/8/8/8/8/8/4K3 w - - id \"kk\";");
  };
  // The position reply draws the board first; the last line says it.
  auto last_line = [this]() {
    std::string out = Out();
    size_t start = out.rfind('\n', out.size() >= 2 ? out.size() - 2 : 0);
    return start == std::string::npos ? out : out.substr(start + 1);
  };
  ASSERT_EQ(mkdir("test.epd", 0700), 0);  // a folder where the store should be
  Command("put");
  EXPECT_EQ(last_line(), "Position not stored: cannot open test.epd: it is a folder\n");
  ASSERT_EQ(rmdir("test.epd"), 0);
  // A store at the file-size limit (the output file of the test stays
  // below it).
  WriteFile("test.epd", std::string(8000, '#'));
  {
    FileSizeLimit limit(6000);
    Command("put");
  }
  EXPECT_EQ(last_line(), "Position not stored: cannot write test.epd: File too large\n");
}

// Bytes above 0x7F in the lines of the two editors are placed as they are
// (no case change), without undefined behaviour of the case functions.
TEST_F(Commands, EditorsTakeBytesAboveAscii) {
  Xboard();
  tcl::player = 'w';
  for (const char* l : {"edit", "#", "Ke1", "\xe9" "e4", "c", "\xc9" "d5", "Ke8", "."}) Command(l);
  EXPECT_EQ(Sent(), std::vector<std::string>{"set_position 4k3/8/8/3\xc9\x34/4\xe9\x33/8/8/4K3 w - -"});
}

TEST_F(Commands, PasteWritesOneLineFeedPerLineEnd) {
  static std::string pasted;
  respond = [](const std::string& line) {
    if (line.rfind("load_game \"", 0) == 0) pasted = ReadFile(line.substr(11, line.size() - 12));
  };
  struct Case {
    const char* tool_text;  // printf format
  };
  const char* texts[] = {"[White \"a\"]\\n\\n1. e4 e5 *\\n", "[White \"a\"]\\r\\n\\r\\n1. e4 e5 *\\r\\n",
                         "[White \"a\"]\\r\\r1. e4 e5 *\\r"};
  for (const char* t : texts) {
    const char* const tool[] = {"printf", t, nullptr};
    const plat::ClipboardTool tools[] = {tool};
    plat::SetClipboardTools(tools, 1);
    pasted.clear();
    Command("paste");
    plat::SetClipboardTools(nullptr, 0);
    std::vector<std::string> s = Sent();
    ASSERT_EQ(s.size(), 2u) << t;
    EXPECT_EQ(s[1], "set_ply 0");
    EXPECT_EQ(pasted, "[White \"a\"]\n\n1. e4 e5 *\n\n") << t;
    // The temporary file is gone.
    EXPECT_EQ(access(s[0].substr(11, s[0].size() - 12).c_str(), F_OK), -1);
  }
  // A text the disk cannot take (the file-size limit): nothing is loaded,
  // the client says why and no work file is left.
  const char* const big[] = {"printf", "[Event \"%04000d\"]\n", nullptr};
  const plat::ClipboardTool big_tools[] = {big};
  plat::SetClipboardTools(big_tools, 1);
  {
    FileSizeLimit limit(1000);
    Command("paste");
  }
  plat::SetClipboardTools(nullptr, 0);
  EXPECT_EQ(Sent(), std::vector<std::string>{});
  EXPECT_NE(Out().find("Nothing pasted: cannot write the temporary file"), std::string::npos);
  for (const auto& e : std::filesystem::directory_iterator("."))
    EXPECT_NE(e.path().filename().string().rfind("tmp", 0), 0u) << e.path();
  // An empty clipboard sends nothing.
  const char* const empty[] = {"true", nullptr};
  const plat::ClipboardTool tools[] = {empty};
  plat::SetClipboardTools(tools, 1);
  Command("paste");
  plat::SetClipboardTools(nullptr, 0);
  EXPECT_EQ(Sent(), std::vector<std::string>{});
  EXPECT_NE(Out().find("Nothing pasted"), std::string::npos);
}

TEST_F(Commands, HelpAndHint) {
  Command("help");
  std::string out = Out();
  EXPECT_EQ(out.rfind("Commands:\n", 0), 0u);
  EXPECT_NE(out.find("  quit                          -- Exit Velmor\n"), std::string::npos);
  snprintf(tcl::hint, sizeof tcl::hint, "%s", "e7e5");
  Command("hint");
  EXPECT_EQ(Out(), "hint e7e5\n");
  Xboard();
  Command("hint");
  EXPECT_EQ(Out(), "Hint: e7e5\n");
  tcl::hint[0] = '\0';
  Command("hint");
  EXPECT_EQ(Out(), "");
}

TEST_F(Commands, LongLinesAreCut) {
  std::string line = "ignore_moves " + std::string(400, 'a');
  Command(line.c_str());
  std::vector<std::string> s = Sent();
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(s[0].size(), 255u);
}

}  // namespace
