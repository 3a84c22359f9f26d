// The reply handler: each reply keyword, the new-position steps, the search
// pane and its log, key-value lists, long replies and the opening names.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "gui/core/client.h"
#include "gui/core/commands.h"
#include "gui/core/guistate.h"
#include "gui/core/menuids.h"
#include "gui/core/notify.h"
#include "gui/core/refresh.h"
#include "gui/core/seams.h"
#include "gui/core/view.h"
#include "guitest.h"
#include "tests/fifo.h"
#include "tests/platform/file_size_limit.h"

using namespace guitest;

namespace {

class NotifyTest : public GuiCoreTest {};

// ---- Each keyword ----

TEST_F(NotifyTest, StateKeywords) {
  struct Case {
    const char* line;
    std::function<bool()> check;
  };
  const std::vector<Case> cases = {
      {"history e4 e5 Nf3 ", [] { return move_history == "e4 e5 Nf3 "; }},
      {"ply 17", [] { return ply == 17; }},
      {"clock 12.5 -3.0", [] { return wclock == 12.5 && bclock == 0.0; }},
      {"comment two  blanks kept", [] { return comment == "two  blanks kept"; }},
      {"comment", [] { return comment.empty(); }},
      {"diagram tmp001", [] { return diagram == "tmp001"; }},
      {"book_moves e4(10) d4(5) ", [] { return book_moves == "e4(10) d4(5) "; }},
      {"legal_moves a2a3 a2a4", [] { return legal_moves == "a2a3 a2a4"; }},
      {"pv e2e4 e7e5", [] { return pv_to_show == "e2e4 e7e5"; }},
      {"prev_move e2e4", [] { return lastmv == "e2e4"; }},
      {"prev_move", [] { return lastmv == "e2e4"; }},  // no move: unchanged
      {"piece_values 5 -7 9", [] { return pos_value[0] == 5 && pos_value[1] == -7 && pos_value[2] == 9; }},
      {"version Velmor 1.0 notice", [] { return true; }},
      {"Ply 3", [] { return ply == 17; }},  // keywords match with case
      {"", [] { return true; }},
      {"   ", [] { return true; }},
  };
  for (const Case& c : cases) {
    Reply(c.line);
    EXPECT_TRUE(c.check()) << c.line;
  }
}

// The end of each job ungreys the commands its analysis greyed, and only its
// own: another job may have started meanwhile.
TEST_F(NotifyTest, BatchEndUngreysItsAnalysis) {
  struct Case {
    const char* line;
    int game, pgn, epd;  // the flags left
  };
  const Case cases[] = {
      {"batch_end game", 0, 1, 1},
      {"batch_end pgn", 1, 0, 1},
      {"batch_end epd", 1, 1, 0},
      {"batch_end moves", 1, 1, 1},
      {"batch_end self_play", 1, 1, 1},
  };
  for (const Case& c : cases) {
    analyze_game = analyze_pgn = analyze_epd = 1;
    Reply(c.line);
    EXPECT_EQ(analyze_game, c.game) << c.line;
    EXPECT_EQ(analyze_pgn, c.pgn) << c.line;
    EXPECT_EQ(analyze_epd, c.epd) << c.line;
  }
  analyze_game = analyze_pgn = analyze_epd = 0;
  analyze_pgn = 1;
  ASSERT_FALSE(UI_MayChangeGame());
  Reply("batch_end pgn");
  EXPECT_TRUE(UI_MayChangeGame());
}

TEST_F(NotifyTest, SearchStateKeywordsSetTheTitle) {
  Reply("searching");
  EXPECT_EQ(searching, 1);
  EXPECT_EQ(view.title, "Velmor  --  Searching...");
  Reply("pondering Nf6");
  EXPECT_EQ(searching, 2);
  EXPECT_EQ(hint, "Nf6");
  EXPECT_EQ(view.title, "Velmor  --  Pondering...");
  Reply("idle");
  EXPECT_EQ(searching, 0);
  EXPECT_EQ(view.title, "Velmor  --  Idle.");
}

TEST_F(NotifyTest, MessageKeywords) {
  Reply("hint Nf3 g1f3");
  Reply("illegal_move");
  Reply("checkmate");
  loading_game = 1;
  Reply("stalemate");  // logged only
  loading_game = 0;
  Reply("draw");
  EXPECT_EQ(view.calls, (std::vector<std::string>{
                            "box Velmor|Try  Nf3|1",
                            "box Velmor|Illegal Move!|1",
                            "board",  // the position asked for after the illegal move
                            "box Velmor|checkmate|1",
                            "box Velmor|draw|1",
                        }));
  EXPECT_EQ(shell.sent, (std::vector<std::string>{"get_position"}));
}

TEST_F(NotifyTest, InfoFillsTheFifteenFieldsAndShowsThem) {
  Reply("info eval 25; wmtl 3900; bmtl 3875; wpawns 10; bpawns -5; wknights 1; bknights 2; "
        "wbishops 3; bbishops 4; wrooks 5; brooks 6; wqueens 7; bqueens 8; wking 9; bking -9;");
  EXPECT_EQ(info[0], "25");
  EXPECT_EQ(info[1], "3900");
  EXPECT_EQ(info[4], "-5");
  EXPECT_EQ(info[14], "-9");
  EXPECT_EQ(view.calls.back(), "eval 25|3900|3875|10|-5|1|2|3|4|5|6|7|8|9|-9");
}

TEST_F(NotifyTest, PieceValuesTakeAtMost64AndRedrawTheBoard) {
  std::string line = "piece_values";
  for (int i = 0; i < 70; i++) line += " " + std::to_string(i + 1);
  Reply(line);
  EXPECT_EQ(pos_value[63], 64);
  EXPECT_EQ(shell.sent, (std::vector<std::string>{"get_prev_move"}));
  EXPECT_EQ(view.calls.back(), "board");
}

TEST_F(NotifyTest, PieceValuesReadEverySquareWithADashForAnEmptyOne) {
  // The start position as the shell sends it: a value a man, "-" an empty
  // square; the black rook on h8 is the last word.
  std::string line = "piece_values";
  for (int sq = 0; sq < 64; sq++) {
    if (sq >= 16 && sq < 48) line += " -";
    else line += " " + std::to_string(sq < 16 ? sq + 1 : -(sq - 47));
  }
  for (int& v : pos_value) v = 77;  // what an earlier reply left
  Reply(line);
  for (int sq = 0; sq < 64; sq++) {
    const int want = sq < 16 ? sq + 1 : sq < 48 ? 0 : -(sq - 47);
    EXPECT_EQ(pos_value[sq], want) << sq;
  }
  // A word that is no number reads as 0, as in the text client; words
  // missing at the end leave their squares as they were.
  Reply("piece_values 4 x -");
  EXPECT_EQ(pos_value[0], 4);
  EXPECT_EQ(pos_value[1], 0);
  EXPECT_EQ(pos_value[2], 0);
  EXPECT_EQ(pos_value[63], -16);
}

// Numbers the shell could send that no variable of the GUI holds: they are
// held to its range (a conversion beyond it would be undefined; the
// sanitizer build checks float-to-int conversions in this library).
TEST_F(NotifyTest, OutOfRangeNumbersInRepliesAreHeldToTheirRange) {
  struct Case {
    const char* clock;  // the answer to "get_clock"
    const char* white;  // the clock labels then
    const char* black;
  };
  const Case clocks[] = {
      {"clock 1e400 0", "* 596523:14:07", "00:00:00  "},
      {"clock nan 5", "* 00:00:00", "00:00:05  "},
      {"clock -inf inf", "* 00:00:00", "596523:14:07  "},
      {"clock 1e300 -1e300", "* 596523:14:07", "00:00:00  "},
      {"clock -nan 3725.9", "* 00:00:00", "01:02:05  "},
      {"clock 12", "* 00:00:12", "00:00:00  "},
  };
  Reply(std::string("position ") + START_EPD);
  std::string answer;
  shell.handler = [&answer](const std::string& line) {
    if (line != "get_clock") return false;
    Reply(answer);
    return true;
  };
  for (const Case& c : clocks) {
    answer = c.clock;
    UI_RefreshClocks();
    EXPECT_EQ(view.white_clock, c.white) << c.clock;
    EXPECT_EQ(view.black_clock, c.black) << c.clock;
    EXPECT_GE(wclock, 0.0);
    EXPECT_GE(bclock, 0.0);
  }

  struct ReportCase {
    const char* acs;
    const char* time;
  };
  const ReportCase reports[] = {
      {"1e300", "Time: 596523:14:07"}, {"nan", "Time: 00:00:00"},     {"inf", "Time: 596523:14:07"},
      {"-1e300", "Time: 00:00:00"},    {"-nan", "Time: 00:00:00"},    {"3725.9", "Time: 01:02:05"},
  };
  prefs.log_search = 1;  // the log line cuts the time into minutes too
  Reply("searching");     // the reports of a search of the position
  int it = 2;
  for (const ReportCase& r : reports) {
    it++;
    Reply("report ce 99999999999; se 0; it " + std::to_string(it) + "; acd 4; acs " + r.acs +
          "; mvn 1; mvc 20; acn 99999999999999999999; acq 0; ace 0; achp 0; ach 0; acl 0; acttf 0; pv e2e4;");
    EXPECT_EQ(view.status[1], r.time) << r.acs;
    EXPECT_EQ(view.score, " Score:  21474608.79") << r.acs;  // INT_MAX less the mate coding
  }

  Reply("ply 99999999999");
  EXPECT_EQ(ply, INT_MAX);
  Reply("ply -99999999999");
  EXPECT_EQ(ply, INT_MIN);
  Reply("piece_values 99999999999 -99999999999");
  EXPECT_EQ(pos_value[0], INT_MAX);
  EXPECT_EQ(pos_value[1], INT_MIN);
}

// ---- New position ----

TEST_F(NotifyTest, BoardFieldRebuildsUiBoard) {
  Reply("position 8/8/8/8/8/8/8/K6k b - -");
  for (int sq = 0; sq < 64; sq++) {
    char want = sq == 0 ? 'K' : sq == 7 ? 'k' : ' ';
    EXPECT_EQ(ui_board[sq], want) << sq;
  }
  EXPECT_EQ(side_to_move, 'b');
  EXPECT_EQ(epdstr, "8/8/8/8/8/8/8/K6k b - -");

  Reply(std::string("position ") + START_EPD);
  EXPECT_EQ(std::string(ui_board, 64),
            "RNBQKBNRPPPPPPPP" + std::string(32, ' ') + "pppppppprnbqkbnr");
  EXPECT_EQ(side_to_move, 'w');
}

TEST_F(NotifyTest, MalformedBoardFieldsStayInsideTheBoard) {
  // Too many squares on a rank, ranks too many, digits past the end, no
  // side to move: a man whose square lies outside the board is dropped, the
  // others stand where the field puts them, and the side to move is read
  // only where the field has one.
  struct Case {
    const char* epd;
    std::string board;  // a1 .. h8
    int side;
  };
  const std::string empty(64, ' ');
  const Case cases[] = {
      {"rnbqkbnrrrrrrrrrrrrrrrrrrr/8 b - -", std::string(56, ' ') + "rnbqkbnr", 'b'},
      {"8/8/8/8/8/8/8/8/8/8/8/KKKK w - -", empty, 'w'},
      {"9999999999/p b - -", empty, 'b'},
      {"////////////////////PPP w - -", empty, 'w'},
      // Rank 7 runs over into rank 8, which is still the board.
      {"8/pppppppppp/8 b - -", std::string(48, ' ') + "pppppppppp" + std::string(6, ' '), 'b'},
      {"K", std::string(56, ' ') + "K" + std::string(7, ' '), 'b'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.epd);
    Reply(std::string("position ") + c.epd);
    EXPECT_EQ(std::string(ui_board, 64), c.board);
    EXPECT_EQ(side_to_move, c.side);
  }
}

TEST_F(NotifyTest, NewPositionStepsInOrder) {
  Reply(std::string("position ") + START_EPD);
  EXPECT_EQ(events, (std::vector<std::string>{
                        "> pause_clock 1",
                        "> get_prev_move",
                        "= board",
                        "> get_pgnheader",
                        "> get_history",
                        "> get_ply",
                        "= game 8 7",
                        "> get_book_moves",
                        "= book ",
                        "> get_comment",
                        "= annotation ",
                        "> get_clock",
                        "= clocks * 00:00:00|00:00:00  ",
                        "> pause_clock 0",
                        "> set_options analysis_mode 2",
                        "> set_options analysis_time 999999",
                        "> begin_search",
                    }));
}

TEST_F(NotifyTest, MoveSoundOnlyWithSoundOn) {
  for (int sound : {0, 1}) {
    prefs.sound = sound;
    view.calls.clear();
    Reply(std::string("position ") + START_EPD);
    bool played = false;
    for (const std::string& c : view.calls) played |= c == "sound " + folder + "move.wav";
    EXPECT_EQ(played, sound == 1);
  }
}

TEST_F(NotifyTest, AMoveReplySlidesOnceButABoardMoveDoesNot) {
  std::vector<int> slide_at_refresh;
  shell.handler = [&slide_at_refresh](const std::string& line) {
    if (line == "get_prev_move") slide_at_refresh.push_back(slide_it);
    return false;
  };
  // The engine's move: "move" then "position"; a second position (say an
  // asked-for refresh of the board) does not slide it again.
  Reply("move 1. e4");
  EXPECT_EQ(slide_it, 1);
  Reply("position rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3");
  Reply("position rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3");
  // A move made on the board sets slide_it to -1 before it is sent.
  slide_it = -1;
  Reply("move 1... e5");
  EXPECT_EQ(slide_it, -1);
  Reply("position rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6");
  EXPECT_EQ(slide_at_refresh, (std::vector<int>{1, 0, -1}));
  EXPECT_EQ(slide_it, 0);
}

TEST_F(NotifyTest, TheAnswerToTheGuisOwnGetPositionStartsNoSearch) {
  // The engine plays Black and thinks; the user copies the position.
  computer = 'b';
  oktomove = 1;
  searching = 1;
  shell.game.epd = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3";
  UI_Send("get_position");
  EXPECT_EQ(shell.sent, (std::vector<std::string>{"get_position"}));
  EXPECT_EQ(epdstr, shell.game.epd);
  EXPECT_EQ(side_to_move, 'b');
  EXPECT_EQ(ui_board[28], 'P');
  // The same position announced by the shell is the engine's turn.
  Reply("position " + shell.game.epd);
  EXPECT_EQ(SentFrom(shell.sent.size() - 2),
            (std::vector<std::string>{"set_options analysis_mode 0", "begin_search"}));
}

// ---- Search pane ----

std::string Report(int ce, int it, int acd, double acs, long nodes, const char* pv,
                   int mvn = 3, int mvc = 20) {
  char buf[512];
  std::snprintf(buf, sizeof buf,
                "report ce %d; se 0; it %d; acd %d; acs %2.1f; mvn %d; mvc %d; acn %ld; acq 0; "
                "ace 0; achp 0; ach 0; acl 0; acttf 0; pv %s;",
                ce, it, acd, acs, mvn, mvc, nodes, pv);
  return buf;
}

TEST_F(NotifyTest, ReportScoreTexts) {
  struct Case {
    int ce;
    const char* shown;
  } cases[] = {
      {31768, " Score:  90.00"},   // a mate, coded by the shell: 31768 - 22768
      {-125, " Score: -01.25"},
      {0, " Score:  00.00"},
      {-31760, " Score: -89.92"},
      {30000, " Score:  300.00"},  // the edge of the coding stays as it is
      {7, " Score:  00.07"},
  };
  for (const Case& c : cases) {
    Reply(Report(c.ce, 5, 5, 0.5, 1000, "e2e4 e7e5"));
    EXPECT_EQ(view.score, c.shown) << c.ce;
    EXPECT_EQ(view.pv, " PV: e2e4 e7e5");
  }
}

// The iteration part of the status bar is as wide as its widest text: a
// fail marker (254, 255) with a count of three digits still fits whole, its
// ")" too.
TEST_F(NotifyTest, TheIterationPartIsMeasuredOnItsWidestText) {
  std::string sample = UI_StatusSample(STATUS_ITERATION);
  for (char& c : sample)
    if (c == '_') c = ' ';
  EXPECT_EQ(sample, UI_StatusIterationText(99, 255, 255));
  struct Case {
    int it, mvn, mvc;
    const char* shown;
  };
  const Case cases[] = {{12, 255, 27, "Iteration 12  (255/27)"},
                        {57, 254, 218, "Iteration 57  (254/218)"},
                        {2, 1, 1, "Iteration 2  (1/1)"}};
  for (const Case& c : cases) {
    Reply(Report(40, c.it, 11, 3.5, 1000, "g1f3", c.mvn, c.mvc));
    EXPECT_EQ(view.status[STATUS_ITERATION], c.shown);
    EXPECT_LE(view.status[STATUS_ITERATION].size(), UI_StatusSample(STATUS_ITERATION).size()) << c.shown;
  }
  EXPECT_EQ(UI_StatusSample(STATUS_TIME), "Time:_00:00:00_");
  EXPECT_EQ(UI_StatusSample(STATUS_NODES), "Nodes:_999999999");
}

TEST_F(NotifyTest, ReportStatusTextsAndPonderPv) {
  searching = 2;
  hint = "e7e5";
  Reply(Report(40, 9, 11, 3725.9, 123456789, "g1f3 b8c6", 254, 31));
  EXPECT_EQ(view.status[0], "Iteration 9  (254/31)");
  EXPECT_EQ(view.status[1], "Time: 01:02:05");
  EXPECT_EQ(view.status[2], "Nodes: 123456789");
  EXPECT_EQ(view.pv, " PV: (e7e5) g1f3 b8c6");
  EXPECT_EQ(pvstr, "g1f3 b8c6");
}

TEST_F(NotifyTest, FirstIterationReportChangesNothing) {
  Reply(Report(40, 1, 1, 0.0, 20, "e2e4"));
  EXPECT_TRUE(view.calls.empty());
}

TEST_F(NotifyTest, WithShowSearchOffThePaneIsEmpty) {
  prefs.show_search = 0;
  Reply(Report(40, 4, 4, 0.2, 20, "e2e4"));
  EXPECT_EQ(view.calls.back(), "pane |");
  EXPECT_EQ(view.status[0], "Iteration 4  (3/20)");
}

TEST_F(NotifyTest, SearchLogLines) {
  prefs.log_search = 1;
  Reply(Report(20, 2, 2, 0.4, 100, "e2e4"));         // under a second: no line
  Reply(Report(20, 3, 3, 1.5, 2000, "e2e4 e7e5"));   // new iteration, same score
  Reply(Report(20, 3, 3, 1.6, 2100, "e2e4 e7e5"));   // nothing new: no line
  Reply(Report(35, 3, 4, 2.0, 3000, "d2d4 d7d5"));   // new depth and score
  Reply(Report(35, 7, 7, 61.25, 90000, "d2d4"));     // new iteration, same score
  Reply(Report(-50, -1, 7, 75.0, 99000, "d2d4 g8f6"));  // final report after iteration 7
  EXPECT_EQ(ReadFile("log"),
            "00:01.5     2000  3>\n"
            "00:02.0     3000  3     35  d2d4 d7d5\n"
            "01:01.2    90000  7>\n"
            "01:15.0    99000  7    -50  d2d4 g8f6\n");
  EXPECT_EQ(view.status[0], "Iteration 7  (3/20)");
}

TEST_F(NotifyTest, SearchLogDiagramMovesAndGameEnds) {
  prefs.log_search = 1;
  WriteFile("log", "from an earlier run\n");
  Reply("position 8/8/8/8/8/8/8/K6k b - -");
  Reply("move 1... Kg1");
  Reply("checkmate");
  prefs.log_search = 0;
  Reply("stalemate");
  EXPECT_EQ(ReadFile("log"),
            "\n"
            "- + - + - + - + \n"
            "+ - + - + - + - \n"
            "- + - + - + - + \n"
            "+ - + - + - + - \n"
            "- + - + - + - + \n"
            "+ - + - + - + - \n"
            "- + - + - + - + \n"
            "K - + - + - + k \n"
            "black\n"
            "\n"
            "\n"
            "Move 1... Kg1\n"
            "\n"
            "checkmate\n");
}

// The lines of a search as the log takes them: a diagram, then ten report
// lines of about 45 bytes.
static void SearchWithLogLines(int first_it) {
  Reply("position 8/8/8/8/8/8/8/K6k b - -");
  Reply("searching");
  for (int it = first_it; it < first_it + 10; it++)
    Reply(Report(10 * it, it, it, 1.0 + it, 1000L * it, "e2e4 e7e5 g1f3"));
}

const char* const LOG_LOSS_BOX = "box Velmor|Warning: cannot write log: File too large (the log loses its lines)|1";

// A search log that cannot take a line whole (the file-size limit, as a full
// disk sets one) ends in its last whole line and takes nothing more in the
// run, also once the file could take more. The player is told once, in a
// message box that waits for the engine to be idle: none opens from the
// yields of a search or of a ponder search, which the box would hold.
TEST_F(NotifyTest, ASearchLogThatLosesALineIsToldOnceTheEngineIsIdle) {
  prefs.log_search = 1;
  SearchWithLogLines(2);
  const std::string whole = ReadFile("log");
  ASSERT_GT(whole.size(), 400u);
  // A limit in the middle of a report line.
  const size_t limit = 300;
  ASSERT_NE(whole[limit - 1], '\n');
  const std::string kept = whole.substr(0, whole.rfind('\n', limit - 1) + 1);

  Restart();
  prefs.log_search = 1;
  {
    FileSizeLimit small(limit);
    SearchWithLogLines(2);
    EXPECT_EQ(ReadFile("log"), kept);
    UI_Yield();
    Reply("pondering e7e5");
    Reply(Report(30, 2, 2, 1.5, 3000, "e7e5 g1f3"));
    UI_Yield();
  }
  EXPECT_EQ(ShownBoxes(), std::vector<std::string>{}) << "a box inside a search";
  SearchWithLogLines(20);
  Reply("checkmate");
  EXPECT_EQ(ReadFile("log"), kept) << "a line after the first one lost";
  EXPECT_EQ(ShownBoxes(), std::vector<std::string>{"box Velmor|checkmate|1"});
  view.calls.clear();

  Reply("idle");
  UI_Yield();
  EXPECT_EQ(ShownBoxes(), std::vector<std::string>{LOG_LOSS_BOX});
  view.calls.clear();
  SearchWithLogLines(40);
  Reply("idle");
  UI_Yield();
  EXPECT_EQ(ShownBoxes(), std::vector<std::string>{}) << "told twice";
  EXPECT_EQ(ReadFile("log"), kept);

  // A new run writes the log anew.
  Restart();
  prefs.log_search = 1;
  SearchWithLogLines(2);
  EXPECT_EQ(ReadFile("log"), whole);
}

// A run that ends while the engine searches (the player closed the program)
// has not told the loss yet: it is told once the run is over.
TEST_F(NotifyTest, ALogLossNotToldYetIsToldAtTheEndOfTheRun) {
  prefs.log_search = 1;
  UI_SetRun([](const char*, std::string*) {
    FileSizeLimit small(160);
    SearchWithLogLines(2);
    UI_Yield();
    return true;
  });
  EXPECT_TRUE(UI_RunEngine());
  EXPECT_EQ(ShownBoxes(), std::vector<std::string>{LOG_LOSS_BOX});
  EXPECT_EQ(ReadFile("log").size(), 144u) << "the diagram alone";
  UI_SetRun(nullptr);
}

// An error the shell gives in answer to no command (the engine's learn
// file, a table size it could not take) is the player's to know: it is
// told once the engine is idle, each text once, those that wait together in
// one box, and with the loss of the search log when that waits too. An
// error that names its command (a batch job's, which the status bar tells)
// or that answers a command of the GUI's own is no box.
TEST_F(NotifyTest, TheShellsOwnErrorsAreToldOnceTheEngineIsIdle) {
  const std::string learn = "Cannot write learn file velmor.lrn";
  const std::string table = "Not enough memory for a transposition table of 65536 KB: keeping 1024 KB";
  shell.handler = [](const std::string& line) {
    if (line != "get_clock") return false;
    Reply("error get_clock: refused");
    return true;
  };
  Reply("searching");
  Reply("error " + learn);
  Reply("error analyze_epd: line 3 skipped: blank");
  UI_Send("get_clock");
  UI_Yield();
  Reply("pondering e7e5");
  Reply("error " + learn);
  Reply("error " + table);
  UI_Yield();
  EXPECT_EQ(ShownBoxes(), std::vector<std::string>{}) << "a box inside a search";
  Reply("idle");
  UI_Yield();
  EXPECT_EQ(ShownBoxes(), std::vector<std::string>{"box Velmor|" + learn + "\n" + table + "|1"});
  view.calls.clear();
  Reply("idle");
  UI_Yield();
  EXPECT_EQ(ShownBoxes(), std::vector<std::string>{}) << "told twice";

  // The log's loss and the shell's error, waiting together.
  prefs.log_search = 1;
  Reply("searching");
  {
    FileSizeLimit small(0);
    Reply("position 8/8/8/8/8/8/8/K6k b - -");
  }
  Reply("error " + learn);
  Reply("idle");
  UI_Yield();
  EXPECT_EQ(ShownBoxes(),
            std::vector<std::string>{"box Velmor|Warning: cannot write log: File too large (the log loses its "
                                     "lines)\n" +
                                     learn + "|1"});
  view.calls.clear();

  // Many at a time: the first eight, and how many more.
  for (int i = 1; i <= 11; i++) Reply("error Engine problem " + std::to_string(i));
  UI_Yield();
  std::string text;
  for (int i = 1; i <= 8; i++) text += (i > 1 ? "\n" : "") + std::string("Engine problem ") + std::to_string(i);
  EXPECT_EQ(ShownBoxes(), std::vector<std::string>{"box Velmor|" + text + "\n(and 3 more)|1"});
}

// The shell's errors at the end of the run (the quick-save game, the learn
// file saved when the engine quits) come when no yield follows: they are
// told once the run is over.
TEST_F(NotifyTest, TheShellsErrorsAtTheEndOfTheRunAreToldAfterIt) {
  UI_SetRun([](const char*, std::string*) {
    Reply("idle");
    Reply("error Cannot write learn file velmor.lrn");
    Reply("error Game not saved in chess.000: cannot open chess.000: it is a folder");
    return true;
  });
  EXPECT_TRUE(UI_RunEngine());
  EXPECT_EQ(ShownBoxes(),
            std::vector<std::string>{"box Velmor|Cannot write learn file velmor.lrn\n"
                                     "Game not saved in chess.000: cannot open chess.000: it is a folder|1"});
  UI_SetRun(nullptr);
}

// What the search pane and the status bar show belongs to the position on
// the board, or is empty: every position the shell announces empties them,
// and a report of the search it stopped that comes after it is passed over
// until a search of the new position starts.
TEST_F(NotifyTest, ANewPositionEmptiesTheSearchPaneAndTheStatusBar) {
  const char* const AFTER_E4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3";
  const char* const MATE = "rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq -";
  // The shell's answer to a command that changes the position.
  auto answers = [](const std::string& command, const std::string& epd, int new_ply) {
    shell.handler = [command, epd, new_ply](const std::string& line) {
      if (line != command) return false;
      shell.game.epd = epd;
      shell.game.ply = new_ply;
      Reply("position " + epd);
      Reply("ply " + std::to_string(new_ply));
      return true;
    };
  };
  struct Case {
    const char* name;
    std::function<void()> before;  // a search shown, and the shell's answers
    std::function<void()> change;
  };
  const std::vector<Case> cases = {
      {"Undo while the engine ponders",
       [&] {
         computer = 'b';
         Reply("pondering e3");
         Reply(Report(-80, 6, 6, 4.0, 50000, "Qxa3 bxa3 Nf6"));
         answers("back", AFTER_E4, 1);
       },
       [] { UI_Command(IDM_UNDO, 0); }},
      {"Fast Forward to a mate",
       [&] {
         Reply("searching");
         Reply(Report(20, 8, 8, 6.0, 90000, "e2e4 e7e5 g1f3"));
         answers("set_ply 599", MATE, 4);
       },
       [] { UI_Command(IDM_FAST_FORWARD, 0); }},
      {"Start New Game while the engine plays",
       [&] {
         computer = 'w';
         prefs.show_search = 0;
         Reply("searching");
         Reply(Report(20, 8, 8, 6.0, 90000, "d7d5"));
         answers("new_game", START_EPD, 0);
       },
       [] { UI_Command(IDM_NEW_GAME, 0); }},
      {"the engine's own move",
       [&] {
         computer = 'b';
         oktomove = 0;
         Reply("searching");
         Reply(Report(20, 8, 8, 6.0, 90000, "e7e5 g1f3"));
       },
       [&] {
         Reply(Report(20, -1, 8, 6.2, 91000, "e7e5 g1f3"));
         Reply("idle");
         Reply("move 1... e5");
         Reply(std::string("position ") + "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    c.before();
    ASSERT_NE(view.status[STATUS_ITERATION], "");
    c.change();
    UI_RunDeferred();
    EXPECT_EQ(view.score, "");
    EXPECT_EQ(view.pv, "");
    EXPECT_EQ(pvstr, "");
    for (int part : {STATUS_ITERATION, STATUS_TIME, STATUS_NODES}) EXPECT_EQ(view.status[part], "") << part;
    // The final report of the search the change stopped is passed over ...
    Reply(Report(30, -1, 9, 7.0, 99000, "a7a6"));
    EXPECT_EQ(view.pv, "");
    EXPECT_EQ(view.status[STATUS_ITERATION], "");
    // ... and a search of the new position is shown.
    Reply("pondering Nf3");
    Reply(Report(-15, 3, 3, 0.3, 800, "Nc6"));
    EXPECT_EQ(view.status[STATUS_ITERATION], "Iteration 3  (3/20)");
  }
}

// The answer to the GUI's own "get_position" is no new position: the pane
// stays.
TEST_F(NotifyTest, TheGuisOwnGetPositionKeepsTheSearchPane) {
  Reply("searching");
  Reply(Report(20, 8, 8, 6.0, 90000, "e2e4 e7e5"));
  UI_Send("get_position");
  EXPECT_EQ(view.pv, " PV: e2e4 e7e5");
  EXPECT_EQ(view.status[STATUS_ITERATION], "Iteration 8  (3/20)");
}

// Each search's status bar is its own: one that ends in its first
// iteration (a mate in one), whose reports before the final one are passed
// over, shows that iteration in its final report, not the last iteration
// of the search before it.
TEST_F(NotifyTest, ASearchThatEndsInItsFirstIterationShowsIt) {
  const char* const MATE_IN_ONE = "rnbqkbnr/pppp1ppp/8/4p3/6P1/5P2/PPPPP2P/RNBQKBNR b KQkq g3";
  struct Case {
    const char* name;
    std::vector<std::string> between;  // after the deep search, up to the next one's start
  };
  const Case cases[] = {
      {"the position changed while the deep search ran", {std::string("position ") + MATE_IN_ONE, "searching"}},
      {"the deep search ended, then a move",
       {Report(-32, -1, 14, 3.1, 2700000, "e2e4"), "idle", std::string("position ") + MATE_IN_ONE, "searching"}},
      {"a ponder search", {Report(-32, -1, 14, 3.1, 2700000, "e2e4"), "idle", "pondering Qh4"}},
      {"a new search of the same position", {Report(-32, -1, 14, 3.1, 2700000, "e2e4"), "idle", "searching"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    Reply("searching");
    for (int it = 2; it <= 14; it++) Reply(Report(-32, it, it, 0.2 * it, 1000L * it, "e2e4", 17, 17));
    ASSERT_EQ(view.status[STATUS_ITERATION], "Iteration 14  (17/17)");
    for (const std::string& line : c.between) Reply(line);
    Reply(Report(32766, 1, 1, 0.0, 38, "Qh4+", 27, 30));
    Reply(Report(32766, -1, 1, 0.0, 41, "Qh4+", 30, 30));
    EXPECT_EQ(view.status[STATUS_ITERATION], "Iteration 1  (30/30)");
    EXPECT_EQ(view.status[STATUS_TIME], "Time: 00:00:00");
    EXPECT_EQ(view.status[STATUS_NODES], "Nodes: 41");
    // The next search's iterations are shown as they come.
    Reply("searching");
    Reply(Report(20, 2, 2, 0.1, 90, "e2e4"));
    EXPECT_EQ(view.status[STATUS_ITERATION], "Iteration 2  (3/20)");
  }
}

// What the status bar's job part says of a job that has ended (where its
// work went) stays until something else begins: a new position (Start New
// Game, a move) or a new search. The positions and searches of a running
// job leave its part as it is, and so do the lines that close the job's
// last search and the GUI's own look at the position.
TEST_F(NotifyTest, TheWordOfAnEndedJobGivesWayToWhatComesNext) {
  const char* const SUITE_POSITION = "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - -";
  const char* const AFTER_E4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3";
  const std::string here = folder.substr(0, folder.size() - 1);
  const std::string running = "Scoring suite.epd into analysis.epd (in " + here + ")";
  const std::string done = "Done: see analysis.epd (in " + here + ") for the scoring of suite.epd";
  const std::string error = "analyze_epd: cannot write analysis.epd: Permission denied";
  struct Case {
    const char* name;
    std::function<void()> end;   // the job's end, by itself or by the player
    std::string ended;           // the job part then
    std::function<void()> next;  // what the user starts afterwards
  };
  auto new_game = [] {
    UI_Command(IDM_NEW_GAME, 0);
    UI_RunDeferred();
  };
  auto a_move = [AFTER_E4] { Reply(std::string("position ") + AFTER_E4); };
  auto suite_ends = [] { Reply("batch_end epd"); };
  const std::vector<Case> cases = {
      {"Done, then Start New Game", suite_ends, done, new_game},
      {"Done, then a move", suite_ends, done, a_move},
      {"Done, then a search", suite_ends, done, [] { Reply("searching"); }},
      {"Done, then the engine ponders", suite_ends, done, [] { Reply("pondering e5"); }},
      {"Done with an error, then Start New Game",
       [error] {
         Reply("error " + error);
         Reply("batch_end epd");
       },
       done + "; " + error, new_game},
      {"Stopped by the player, then a move",
       [] {
         UI_Command(IDM_ANALYZE_EPD, 0);
         Reply("batch_end epd");
       },
       "Stopped: see analysis.epd (in " + here + ") for the scoring of suite.epd", a_move},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    shell.handler = [](const std::string& line) {
      if (line != "new_game") return false;
      shell.game.epd = START_EPD;
      Reply(std::string("position ") + START_EPD);
      return true;
    };
    view.file_answers.push_back({true, "suite.epd"});
    UI_Command(IDM_ANALYZE_EPD, 0);
    ASSERT_EQ(view.status[STATUS_JOB], running);
    // The job's own positions and searches.
    Reply(std::string("position ") + SUITE_POSITION);
    Reply("searching");
    Reply(Report(32766, 2, 2, 0.1, 900, "Rd8#"));
    EXPECT_EQ(view.status[STATUS_JOB], running);
    Reply(Report(32766, -1, 2, 0.1, 950, "Rd8#"));
    Reply("idle");
    c.end();
    EXPECT_EQ(view.status[STATUS_JOB], c.ended);
    shell.game.epd = SUITE_POSITION;
    UI_Send("get_position");
    UI_RunDeferred();
    EXPECT_EQ(view.status[STATUS_JOB], c.ended);
    c.next();
    EXPECT_EQ(view.status[STATUS_JOB], "");
    // The next job is named again.
    view.file_answers.push_back({true, "suite.epd"});
    UI_Command(IDM_ANALYZE_EPD, 0);
    EXPECT_EQ(view.status[STATUS_JOB], running);
  }
}

TEST_F(NotifyTest, RecordPvAppendsTheShownVariationAndStoresIt) {
  view.annotation = "Old note";
  Reply(Report(40, 5, 5, 0.5, 1000, "e2e4 e7e5 g1f3"));
  UI_RecordPV();
  EXPECT_EQ(view.annotation, "Old note  PV: e2e4 e7e5 g1f3");
  EXPECT_EQ(shell.sent.back(), "set_comment Old note  PV: e2e4 e7e5 g1f3");
}

// ---- Replies longer than the old fixed buffers ----

TEST_F(NotifyTest, LongRepliesAreKeptWhole) {
  std::string history;
  while (history.size() < 3000) history += "Nf3 Nf6 Ng1 Ng8 ";
  Reply("history " + history);
  EXPECT_EQ(move_history, history);

  std::string legal;
  for (int i = 0; i < 60; i++) legal += "a2a3 ";
  Reply("legal_moves " + legal);
  EXPECT_EQ(legal_moves, legal);

  std::string title = "Event Site White Black " + std::string(79 - 23, 'T');
  Reply("pgnheader Title \"" + title + "\"; Event \"Round Robin; White Open\"; Site \"Black Forest\"; "
        "Date \"2024.01.02\"; Round \"White\"; White \"Result Anna\"; Black \"Event Bob\"; "
        "Result \"1-0\";");
  EXPECT_EQ(ui_pgn_header.Event, "Round Robin; White Open");
  EXPECT_EQ(ui_pgn_header.Site, "Black Forest");
  EXPECT_EQ(ui_pgn_header.Date, "2024.01.02");
  EXPECT_EQ(ui_pgn_header.Round, "White");
  EXPECT_EQ(ui_pgn_header.White, "Result Anna");
  EXPECT_EQ(ui_pgn_header.Black, "Event Bob");
  EXPECT_EQ(ui_pgn_header.Result, "1-0");

  // The game pane lists every half-move of a long history.
  shell.game.history = history;
  UI_Set_PGN_Header(0);
  size_t halfmoves = 0;
  for (size_t p = 0; (p = history.find(' ', p)) != std::string::npos; p++) halfmoves++;
  EXPECT_EQ(view.game_lines.size(), 7 + halfmoves + 1);
}

// ---- Opening names ----

TEST_F(NotifyTest, OpeningNameByBoard) {
  WriteFile(folder + "openings.epd",
            "; comment line\r\n"
            "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - v0 \"King's Pawn Game\";\r\n"
            "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - v0 \"Open Game\";\n");
  Restart();
  Reply("position rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3");
  EXPECT_EQ(view.opening, "King's Pawn Game");
  EXPECT_EQ(opening_name, "King's Pawn Game");
  EXPECT_EQ(comment, "King's Pawn Game");  // the position has no comment of its own

  shell.game.comment = "a real comment";
  Reply("position rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6");
  EXPECT_EQ(view.opening, "Open Game");
  EXPECT_EQ(comment, "a real comment");

  // A position not in the list leaves the name; the start position clears it.
  Reply("position rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq -");
  EXPECT_EQ(view.opening, "Open Game");
  Reply(std::string("position ") + START_EPD);
  EXPECT_EQ(view.opening, "");
}

TEST_F(NotifyTest, TheShippedOpeningList) {
  WriteFile(folder + "openings.epd", ReadFile(std::string(VELMOR_TEST_DATA) + "/../../data/openings.epd"));
  Restart();
  struct Case {
    const char* epd;
    const char* name;
  } cases[] = {
      {"r1bqkbnr/pppp1ppp/2n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R b KQkq -", "Ruy Lopez"},
      {"rnbqkb1r/1p2pppp/p2p1n2/8/3NP3/2N5/PPP2PPP/R1BQKB1R w KQkq -",
       "Sicilian Defense: Najdorf Variation"},
      {"rnbqkbnr/pp1ppppp/8/2p5/4P3/8/PPPP1PPP/RNBQKBNR w KQkq c6", "Sicilian Defense"},
  };
  for (const Case& c : cases) {
    Reply(std::string("position ") + c.epd);
    EXPECT_EQ(view.opening, c.name) << c.epd;
  }
}

// A list that is no regular file is not even opened: a FIFO would hold the
// GUI until something wrote to it.
TEST_F(NotifyTest, AnOpeningListThatIsNoRegularFileIsNotRead) {
  TestFifo fifo(folder + "openings.epd");
  ASSERT_TRUE(fifo.made());
  Restart();
  Reply("position rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3");
  EXPECT_EQ(view.opening, "");
  EXPECT_FALSE(fifo.WasOpened());
}

TEST_F(NotifyTest, NoOpeningListChangesNothing) {
  Reply("position rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3");
  EXPECT_EQ(view.opening, "");
  EXPECT_EQ(comment, "");
}

}  // namespace
