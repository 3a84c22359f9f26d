// Text client output: search lines, board, and the reactions to the shell's
// replies, in console and xboard form.
#include "engine/velmor.h"
#include "shell/replies.h"
#include "tests/textclient/textclient_fixture.h"

using namespace clienttest;
namespace tcl = textclient;

namespace {

class Output : public ClientTest {
 protected:
  void Notify(const std::string& line) { tcl::UI_Notify(line.c_str()); }
  void Xboard() {
    tcl::XboardSetUp();
    Out();
  }
};

TEST_F(Output, ConsoleSearchLines) {
  struct Case {
    std::string reply;
    std::string printed;
  };
  const Case cases[] = {
      // The first report of the first search (12000 nodes) prints no header.
      {Rep(32767, 5, 5, 1.0, 3, 12000, "e2e4 e7e5"), "00:01.0     12  5    9999  e2e4 e7e5\n"},
      // The same move number again: dropped.
      {Rep(40, 5, 5, 1.2, 3, 13000, "e2e4 e7e5"), ""},
      {Rep(-32767, 5, 5, 1.4, 4, 14000, "d2d4 d7d5"), "00:01.4     14  5   -9999  d2d4 d7d5\n"},
      // Same depth and score at another move number: dropped.
      {Rep(-32767, 5, 5, 1.5, 5, 14500, "d2d4 d7d5"), ""},
      // A failed-low first move, and the move-number-0 line without score or variation.
      {Rep(-50, 6, 6, 2.0, 254, 20000, "d2d4 d7d5"), "00:02.0     20  6--   -50  d2d4 d7d5\n"},
      {Rep(-50, 7, 7, 2.5, 0, 30000, "d2d4 d7d5"), "00:02.5     30  7.   \n"},
      // Under the noise time, or at depth 0: dropped.
      {Rep(10, 7, 7, 0.5, 9, 31000, "e2e4"), ""},
      {Rep(10, 7, 0, 1.5, 10, 32000, "e2e4"), ""},
      // Minutes of search time.
      {Rep(15, 8, 8, 125.3, 2, 1234567, "g1f3"), "02:05.3   1234  8      15  g1f3\n"},
  };
  for (const Case& c : cases) {
    Notify(c.reply);
    EXPECT_EQ(Out(), c.printed) << c.reply;
  }
  EXPECT_EQ(Sent(), std::vector<std::string>{}) << "no header was asked for";
}

TEST_F(Output, FinalReportsAndHeader) {
  tcl::prefs.noise = 5;
  tcl::computer = 'w';
  tcl::ply = 20;
  respond = [](const std::string& line) {
    if (line == "get_clock") tcl::UI_Notify("clock 3725.000000 100.000000");
    if (line == "get_target") tcl::UI_Notify("target 12.50");
  };
  Notify(Rep(20, 3, 3, 0.3, 2, 50000, "e2e4"));
  EXPECT_EQ(Out(), "") << "below the noise time";
  // A final report below the noise time is shown, with its statistics; a
  // new search (fewer nodes than the last report) prints the header.
  Notify(Rep(20, -1, 3, 0.3, 2, 4000, "e2e4"));
  EXPECT_EQ(Sent(), (std::vector<std::string>{"get_clock", "get_target"}));
  EXPECT_EQ(Out(),
            "\nMove# 11   Clock= 01:02:05   Target=    12.5\n"
            "00:00.3      4  3      20  e2e4\n"
            "N: 4000  Q: 50.0%  E: 25.0%  H: 25.0%/12%  L: 0  NPS= 0  CPU= 0.3\n\n");
  // An EPD suite adds the solution line.
  tcl::prefs.epd_batch = 1;
  Notify("solution 2.5 12345\n");
  Notify(Rep(20, -1, 3, 2.0, 2, 10000, "e2e4"));
  std::string out = Out();
  EXPECT_NE(out.find("NPS= 5000  CPU= 2.0\n\n\nSolution: time= 2.5  nodes=12345\n\n\n"), std::string::npos) << out;
}

TEST_F(Output, VariationsWrapAfterTenMoves) {
  std::string pv = "a2a3 a7a6 b2b3 b7b6 c2c3 c7c6 d2d3 d7d6 e2e3 e7e6 f2f3 f7f6";
  Notify(Rep(0, 9, 9, 3.0, 1, 50000, pv));
  EXPECT_EQ(Out(), "00:03.0     50  9       0  a2a3 a7a6 b2b3 b7b6 c2c3 c7c6 d2d3 d7d6 e2e3 e7e6\n" +
                       std::string(27, ' ') + "f2f3 f7f6\n");
}

TEST_F(Output, XboardThinkingAndKibitz) {
  Xboard();
  struct Case {
    std::string reply;
    std::string printed;
  };
  const Case cases[] = {
      {Rep(135, 4, 4, 0.3, 1, 12000, "e2e4 e7e5"), " 4   135     30   12000   e2e4 e7e5\n"},
      {Rep(-32766, 5, 5, 0.4, 2, 13000, "e2e4"), " 5 -9998     40   13000   e2e4\n"},
      // The end of an iteration has no variation: no thinking line.
      {Rep(20, 6, 6, 0.5, 0, 14000, "e2e4"), ""},
      {Rep(20, 7, 7, 0.6, 3, 15000, ""), ""},
      // Five nodes or fewer: no thinking line.
      {Rep(20, 1, 1, 0.0, 1, 5, "e2e4"), ""},
      // The final report: the kibitz line (not at 0 seconds).
      {Rep(135, -1, 7, 2.0, 3, 400000, "e2e4 e7e5"),
       " 7   135    200  400000   e2e4 e7e5\ntellics kibitz score=+1.35, depth=7, time=2.0, nps=200K, (e2e4 e7e5)\n"},
      {Rep(-7, -1, 2, 0.0, 3, 300, "e2e4"), " 2    -7      0     300   e2e4\n"},
      // A short search, as after a ponder hit: the kibitz still gives its
      // speed (the console's statistics show none below half a second).
      {Rep(12, -1, 9, 0.4, 3, 1070845, "e7e5 g1f3"),
       " 9    12     40 1070845   e7e5 g1f3\ntellics kibitz score=+0.12, depth=9, time=0.4, nps=2677K, (e7e5 g1f3)\n"},
      {Rep(-3, -1, 5, 0.1, 3, 48000, "d7d5"),
       " 5    -3     10   48000   d7d5\ntellics kibitz score=-0.03, depth=5, time=0.1, nps=480K, (d7d5)\n"},
  };
  for (const Case& c : cases) {
    Notify(c.reply);
    EXPECT_EQ(Out(), c.printed) << c.reply;
  }
}

TEST_F(Output, LateScoreSwingIsLogged) {
  tcl::prefs.log = 1;
  FILE* log_file = tmpfile();
  tcl::fdlog.fd = dup(fileno(log_file));
  Notify("position 8/8/8/8/8/8/8/K1k5 w - -");
  Sent();
  Notify(Rep(250, 3, 3, 1.0, 1, 400000, "a1a2"));
  Notify(Rep(20, -1, 9, 9.0, 2, 2000000, "a1a2"));
  rewind(log_file);
  std::string log;
  char buf[512];
  while (fgets(buf, sizeof buf, log_file)) log += buf;
  fclose(log_file);
  EXPECT_NE(log.find("## 8/8/8/8/8/8/8/K1k5 w - -\n"), std::string::npos) << log;
}

TEST_F(Output, BoardOfTheStartPosition) {
  Notify("position rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
  EXPECT_EQ(Sent(), (std::vector<std::string>{"get_comment", "get_book_moves"}));
  EXPECT_EQ(Out(),
            "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -\n\n"
            " r n b q k b n r\n"
            " o o o o o o o o\n"
            " - + - + - + - +\n"
            " + - + - + - + -\n"
            " - + - + - + - +\n"
            " + - + - + - + -\n"
            " P P P P P P P P\n"
            " R N B Q K B N R\n"
            "white\n\n");
  Command("flip");
  std::string flipped = Out();
  EXPECT_NE(flipped.find("\n R N B K Q B N R\n P P P P P P P P\n"), std::string::npos) << flipped;
  // Square values after an evaluation.
  tcl::prefs.flip = 0;
  std::string values = "piece_values";
  for (int sq = 0; sq < 64; ++sq) values += sq < 16 || sq >= 48 ? " " + std::to_string(sq) : " -";
  Notify(values);
  std::string out = Out();
  EXPECT_NE(out.find(" R N B Q K B N R      0    1    2    3    4    5    6    7 \n"), std::string::npos) << out;
  EXPECT_NE(out.find(" - + - + - + - +      -    -    -    -    -    -    -    - \n"), std::string::npos) << out;
}

// The board field is read as every client of the shell reads it: a digit
// leaves that many squares empty (9 too), characters that are neither
// pieces nor digits are passed over.
TEST_F(Output, MalformedBoardFieldsShowOnlyPieces) {
  Notify("position 9/7?/8/8/8/8/8/7K w - -");
  EXPECT_EQ(Out(),
            "9/7?/8/8/8/8/8/7K w - -\n\n"
            " - + - + - + - +\n"
            " + - + - + - + -\n"
            " - + - + - + - +\n"
            " + - + - + - + -\n"
            " - + - + - + - +\n"
            " + - + - + - + -\n"
            " - + - + - + - +\n"
            " + - + - + - + K\n"
            "white\n\n");
}

// Numbers of replies beyond the range of the client's variables are held to
// it, and a search time less than none reads as none.
TEST_F(Output, OutOfRangeNumbersAreHeldToTheirRange) {
  Xboard();
  Notify(
      "report ce 99999999999; se 0; it 3; acd 4; acs 0.5; mvn 1; mvc 20; acn 20000; acq 0; ace 0; "
      "achp 0; ach 0; acl 0; acttf 0; pv e2e4;");
  EXPECT_EQ(Out(), " 4 2147460879     50   20000   e2e4\n");  // INT_MAX less the mate coding
  Notify(
      "report ce 10; se 0; it 3; acd 4; acs -5.0; mvn 2; mvc 20; acn 30000; acq 0; ace 0; "
      "achp 0; ach 0; acl 0; acttf 0; pv d2d4;");
  EXPECT_EQ(Out(), " 4    10      0   30000   d2d4\n");
  Notify("clock inf 1e400");
  EXPECT_EQ(tcl::wclock, SHELL_SECONDS_MAX);
  EXPECT_EQ(tcl::bclock, SHELL_SECONDS_MAX);
  Notify("clock -12.5 nan");
  EXPECT_EQ(tcl::wclock, -12.5);
  EXPECT_EQ(tcl::bclock, 0.0);
  Notify("target 1e300");
  EXPECT_EQ(tcl::target_time, SHELL_SECONDS_MAX);
  Notify("solution -inf -5");
  EXPECT_EQ(tcl::solution_time, -SHELL_SECONDS_MAX);
  EXPECT_EQ(tcl::solution_nodes, 0);
  Notify("ply 99999999999");
  EXPECT_EQ(tcl::ply, INT32_MAX);
  Notify("piece_values 99999999999 -99999999999");
  EXPECT_EQ(tcl::peval[0], INT32_MAX);
  EXPECT_EQ(tcl::peval[1], INT32_MIN);
}

TEST_F(Output, PositionRepliesStartSearches) {
  struct Case {
    int computer;
    int analyze;
    const char* position;
    std::vector<std::string> sent;
  };
  const std::vector<std::string> queries = {"get_comment", "get_book_moves"};
  const Case cases[] = {
      {'w', 0, "position 8/8/8/8/8/8/8/K1k5 w - -",
       {"get_comment", "get_book_moves", "set_options analysis_mode 0", "begin_search"}},
      {'b', 0, "position 8/8/8/8/8/8/8/K1k5 w - -", queries},
      {'p', 0, "position 8/8/8/8/8/8/8/K1k5 w - -", queries},
      {'p', 1, "position 8/8/8/8/8/8/8/K1k5 b - -",
       {"get_comment", "get_book_moves", "set_options analysis_mode 2", "begin_search"}},
  };
  for (const Case& c : cases) {
    tcl::computer = c.computer;
    tcl::analyze = c.analyze;
    snprintf(tcl::hint, sizeof tcl::hint, "%s", "e2e4");
    Notify(c.position);
    EXPECT_EQ(Sent(), c.sent) << c.position << " computer " << static_cast<char>(c.computer);
    EXPECT_STREQ(tcl::hint, "");
    Out();
  }
}

TEST_F(Output, MovesAndResultsInBothModes) {
  struct Case {
    bool xboard;
    int player;
    int computer;
    const char* reply;
    const char* printed;
  };
  const Case cases[] = {
      {false, 'w', 'w', "move 1. e4", "1. e4\n"},
      {true, 'w', 'w', "move 1. e2e4", "move e2e4\n"},
      // The GUI's own move comes back only as a note for a person.
      {true, 'b', 'w', "move 1... e7e5", "# opponent_move e7e5\n"},
      {true, 'w', 'w', "move 30. e7e8=Q", "move e7e8q\n"},
      {false, 'w', 'w', "illegal_move", "?\n"},
      {false, 'w', 'w', "promote", "Promotion: say which piece with q, r, b or n after the move, as in q\n"},
      {true, 'w', 'w', "checkmate", "0-1 {Black mates}\n"},
      {true, 'b', 'w', "checkmate", "1-0 {White mates}\n"},
      {false, 'b', 'w', "checkmate", "checkmate\n"},
      {true, 'b', 'w', "stalemate", "1/2-1/2 {Stalemate}\n"},
      {false, 'b', 'w', "stalemate", "stalemate\n"},
      {true, 'b', 'w', "draw", ""},
      {false, 'b', 'w', "draw", "draw\n"},
      {true, 'b', 'w', "resign", "tellics resign\nresign\n"},
      {false, 'b', 'w', "resign", "resign\n"},
      {false, 'w', 'w', "comment Nice move", "Nice move\n"},
      {false, 'w', 'w', "comment ", "\n"},
      {true, 'w', 'w', "comment Nice move", ""},
      {false, 'w', 'w', "info eval 30; wmtl 3900;", "info eval 30; wmtl 3900;\n"},
      {true, 'w', 'w', "info eval 30; wmtl 3900;", ""},
      {false, 'w', 'w', "book_moves ", ""},
      {false, 'w', 'w', "book_moves e4(10) ", "book_moves e4(10) \n"},
      {true, 'w', 'w', "book_moves e4(10) ", ""},
      {true, 'w', 'w', "pondering e7e5", "Hint: e7e5\n"},
      {false, 'w', 'w', "unknown_reply x", ""},
      {false, 'w', 'w', "error command line too long", "command line too long\n"},
      {true, 'w', 'w', "error command line too long", "# command line too long\n"},
      {false, 'w', 'w', "message ?", "?\n"},
      {true, 'w', 'w', "message ?", ""},
  };
  for (const Case& c : cases) {
    tcl::ResetClient();
    if (c.xboard) Xboard();
    tcl::player = c.player;
    tcl::computer = c.computer;
    Notify(c.reply);
    EXPECT_EQ(Out(), c.printed) << c.reply;
    Sent();
  }
  // "go" in a finished game answers with the result again.
  tcl::ResetClient();
  Xboard();
  Notify("position 7k/6Q1/6K1/8/8/8/8/8 b - -");
  Sent();
  Notify("checkmate");
  EXPECT_EQ(Out(), "1-0 {White mates}\n");
  Command("go");
  EXPECT_EQ(Out(), "1-0 {White mates}\n");
  EXPECT_EQ(Sent(), std::vector<std::string>{});
  Notify("position 7k/6Q1/8/6K1/8/8/8/8 b - -");
  Sent();
  Command("go");
  EXPECT_EQ(Sent(), (std::vector<std::string>{"end_search", "set_options analysis_mode 0", "begin_search"}));
  // The GUI hears which of its moves was refused.
  Xboard();
  Command("e2e5");
  EXPECT_EQ(Sent(), std::vector<std::string>{"make_move e2e5"});
  Notify("illegal_move");
  EXPECT_EQ(Out(), "Illegal move: e2e5\n");
}

// A full game record takes no further move: to a GUI the engine resigns
// rather than leave it waiting for a move that cannot come.
TEST_F(Output, FullRecordResignsToAGui) {
  Xboard();
  tcl::player = 'w';
  tcl::computer = 'b';
  Notify("ply 599");
  EXPECT_EQ(Out(), "") << "the GUI is to move";
  Command("e2e4");
  EXPECT_EQ(Sent(), std::vector<std::string>{}) << "the move cannot be recorded";
  EXPECT_EQ(Out(), "Error (game too long): e2e4\nresign\n");
  EXPECT_EQ(tcl::computer, 'p');
  Command("go");
  EXPECT_EQ(Out(), "resign\n");
  // The engine to move there: it resigns, and the search asked for is dropped.
  tcl::ResetClient();
  Xboard();
  tcl::ply = 598;
  tcl::computer = 'b';
  Notify("position 4k3/8/8/8/8/8/8/4K3 b - -");
  EXPECT_EQ(Sent(), (std::vector<std::string>{"get_comment", "get_book_moves", "set_options analysis_mode 0",
                                              "begin_search"}));
  Notify("ply 599");
  EXPECT_EQ(Sent(), std::vector<std::string>{"set_ply 599"});
  EXPECT_EQ(Out(), "resign\n");
  // At the console the user hears why no move can be played (the shell
  // finds no legal move in a full record and would answer "?").
  tcl::ResetClient();
  tcl::player = tcl::computer = 'w';
  Notify("ply 599");
  Command("e2e4");
  EXPECT_EQ(Sent(), std::vector<std::string>{});
  EXPECT_EQ(Out(), "The game record is full (599 moves): no further move can be played\n");
  Notify("ply 598");
  Command("e2e4");
  EXPECT_EQ(Sent(), std::vector<std::string>{"make_move e2e4"});
}

// A move without its promotion piece is answered with how to give it: the
// move as typed, less a letter that names no promotion piece, with a queen.
TEST_F(Output, PromotionWithoutAPiece) {
  respond = [](const std::string& line) {
    if (line.rfind("make_move", 0) == 0) tcl::UI_Notify("promote");
  };
  const struct {
    const char* typed;
    const char* example;
  } cases[] = {
      {"e7e8", "e7e8q"}, {"e8", "e8q"},       {"exd8", "exd8q"},   {"e7-e8", "e7-e8q"},
      {"e8k", "e8q"},    {"e7e8k", "e7e8q"},  {"e8=K", "e8q"},     {"e8K", "e8q"},
      {"e8kq", "e8q"},   {"e7e8x", "e7e8q"},  {"exd8=k", "exd8q"}, {"e8=", "e8q"},
      // Pawn captures written by files alone take the piece after "=".
      {"axb", "axb=q"},  {"axbk", "axb=q"},   {"axb=k", "axb=q"},  {"ab", "ab=q"},
  };
  for (const auto& c : cases) {
    Command(c.typed);
    EXPECT_EQ(Out(), std::string("Promotion: say which piece with q, r, b or n after the move, as in ") + c.example +
                         "\n")
        << c.typed;
  }
  Xboard();
  Command("e7e8");
  EXPECT_EQ(Out(), "Illegal move: e7e8\n");
}

// "post" and "nopost" turn the thinking lines on and off, in both modes;
// the end of a search still shows its statistics, and a GUI its kibitz.
TEST_F(Output, PostAndNopost) {
  for (bool gui : {false, true}) {
    tcl::ResetClient();
    if (gui) Xboard();
    Command("nopost");
    Notify(Rep(10, 5, 5, 1.0, 3, 20000, "e2e4 e7e5"));
    EXPECT_EQ(Out(), "") << gui;
    Notify(Rep(10, -1, 5, 1.0, 3, 20000, "e2e4 e7e5"));
    std::string out = Out();
    EXPECT_EQ(out.find(" 5 "), std::string::npos) << out;
    EXPECT_NE(out.find(gui ? "tellics kibitz" : "N: 20000"), std::string::npos) << out;
    Command("post");
    Notify(Rep(10, 6, 6, 1.5, 4, 30000, "d2d4"));
    EXPECT_NE(Out().find("d2d4"), std::string::npos) << gui;
    EXPECT_EQ(Sent(), std::vector<std::string>{});
  }
}

// The move played is the shell's last move of the game (the history, which
// the shell cuts short of a long game's end, would name an older one).
TEST_F(Output, PonderingAtTheConsole) {
  tcl::prefs.notation = 1;
  static std::string prev_move;
  respond = [](const std::string& line) {
    if (line == "get_prev_move") tcl::UI_Notify(("prev_move " + prev_move).c_str());
  };
  struct Case {
    const char* prev_move;
    const char* printed;
  };
  const Case cases[] = {
      {"g1f3", "\nPlayed g1f3,  Pondering Nc6\n"},
      {"e7e8Q", "\nPlayed e7e8Q,  Pondering Nc6\n"},
      // An en-passant capture, in coordinates as the other moves.
      {"e5d6ep", "\nPlayed e5d6,  Pondering Nc6\n"},
  };
  for (const Case& c : cases) {
    prev_move = c.prev_move;
    Notify("pondering Nc6");
    EXPECT_EQ(Sent(), (std::vector<std::string>{"get_prev_move"}));
    EXPECT_EQ(Out(), c.printed) << c.prev_move;
    EXPECT_STREQ(tcl::hint, "Nc6");
  }
}

TEST_F(Output, LongHistoryIsKeptWhole) {
  std::string moves;
  for (int i = 0; i < 600; ++i) moves += "Nb1c3 ";
  respond = [&moves](const std::string& line) {
    if (line == "get_history") tcl::UI_Notify(("history " + moves).c_str());
  };
  Command("list");
  EXPECT_EQ(tcl::move_history, moves);
  EXPECT_EQ(Out(), moves + "\n");
}

TEST_F(Output, SmallReplies) {
  Notify("ply 17");
  Notify("clock 12.5 7.25");
  Notify("target 3.50");
  Notify("solution 4.5 999");
  EXPECT_EQ(tcl::ply, 17);
  EXPECT_DOUBLE_EQ(tcl::wclock, 12.5);
  EXPECT_DOUBLE_EQ(tcl::bclock, 7.25);
  EXPECT_DOUBLE_EQ(tcl::target_time, 3.5);
  EXPECT_DOUBLE_EQ(tcl::solution_time, 4.5);
  EXPECT_EQ(tcl::solution_nodes, 999);
  // Missing fields read as 0; "solution" without its time does nothing.
  Notify("ply");
  Notify("solution");
  EXPECT_EQ(tcl::ply, 0);
  EXPECT_DOUBLE_EQ(tcl::solution_time, 4.5);
}

// The depth limit of an xboard "sd" on top of the clock: the game search is
// ended once n iterations are complete, and no deeper line is shown.
TEST_F(Output, XboardDepthLimit) {
  Xboard();
  Command("sd 3");
  tcl::analysis_mode_sent = 0;
  Notify("searching");
  for (int it = 1; it <= 3; ++it) Notify(Rep(10, it, it, 0.1, it, 20000 * it, "e2e4"));
  EXPECT_EQ(Sent(), std::vector<std::string>{});
  // Iteration 4 starts (the depth is still 3), then finds a variation.
  Notify(Rep(10, 4, 3, 0.2, 4, 80000, "e2e4"));
  EXPECT_EQ(Sent(), std::vector<std::string>{"end_search"});
  Notify(Rep(12, 4, 4, 0.2, 5, 90000, "d2d4"));
  Notify(Rep(12, -1, 4, 0.2, 5, 90000, "d2d4"));
  EXPECT_EQ(Sent(), std::vector<std::string>{});
  std::string out = Out();
  EXPECT_EQ(out.find(" 4    12"), std::string::npos) << out;
  EXPECT_NE(out.find(" 3    10"), std::string::npos) << out;
  // Not for analyses.
  tcl::analysis_mode_sent = 2;
  Notify("searching");
  for (int it = 1; it <= 4; ++it) Notify(Rep(10, it, it, 0.1, 1, 100000 + 20000 * it, "e2e4"));
  EXPECT_EQ(Sent(), std::vector<std::string>{});
}

}  // namespace
