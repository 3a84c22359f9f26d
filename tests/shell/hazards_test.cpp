// Clients that answer a reply with a command that changes what the reply
// was about, and values and positions the shell must refuse.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/book.h"
#include "engine/chesslib.h"
#include "engine/velmor.h"
#include "engine/ttable.h"
#include "shell/shellint.h"
#include "tests/shell/shell_harness.h"

using namespace shelltest;
using Lines = std::vector<std::string>;

namespace {

class ShellHazards : public ShellTest {};

// Builds "book.vbk" from drawn games that open 1. d4, before the run (the
// build uses the game record as its work area).
void BuildSmallBook() {
  {
    std::ofstream pgn("book.pgn");
    for (int i = 0; i < 6; i++) pgn << "[Result \"1/2-1/2\"]\n1. d4 d5 2. c4 e6 1/2-1/2\n\n";
  }
  ParamBlock pb{};
  PB = &pb;
  void (*const output)(const char*) = CL_Output;
  CL_Output = [](const char*) {};
  CL_Init();
  BookProc(BOOK_MAKE);
  CL_Close();
  CL_Output = output;
  PB = nullptr;
}

// Opens the book during the run.
void OpenSmallBook() {
  std::snprintf(PB->book_file, sizeof PB->book_file, "%s", "book.vbk");
  BookProc(BOOK_OPEN);
}

// The client answers "searching" (the engine has not taken the request yet)
// or the first finish line with a command.
TEST_F(ShellHazards, SearchAnsweredWithACommand) {
  struct Case {
    const char* answered;
    const char* command;
    Lines replies;  // keywords from "searching" on
  };
  const std::vector<Case> cases = {
      // The engine never takes the request: no report, no finish, no move.
      {"searching", "set_position 4k3/8/8/8/8/8/8/R3K3 w - -", {"searching", "idle", "position", "ply", "ply", "idle"}},
      // A search stopped before it began ends without a move.
      {"searching", "end_search", {"searching", "solution", "report", "idle", "ply", "idle"}},
      {"searching", "exit", {"searching", "idle", "solution", "report", "idle"}},
      // A new game in answer to the finish: the search's move is gone.
      {"solution", "new_game", {"searching", "solution", "idle", "position", "ply", "report", "idle", "ply", "idle"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.command);
    ScriptClient c;
    c.handshake = {"set_options verbose 0", "set_level fixed_nodes 100000", "new_game"};
    c.script = {Idle("begin_search"), Idle("get_ply")};
    AnswerOnce(c, k.answered, k.command);
    c.Run();
    ASSERT_TRUE(c.ok) << c.error;
    EXPECT_EQ(Keywords(c.LinesFrom("searching",
                                   {"searching", "report", "solution", "idle", "move", "position", "ply", "pondering"})),
              k.replies)
        << c.Dump();
  }
}

TEST_F(ShellHazards, BookQueryDuringASearchLeavesItsResult) {
  BuildSmallBook();
  ScriptClient c;
  c.handshake = {"set_options ponder 0", "set_level fixed_nodes 400000", "new_game"};
  c.script = {Idle("begin_search"), After("move", "get_ply")};
  int16_t depth_before = -1, depth_after = -2;
  uint16_t best_before = 1, best_after = 2;
  bool asked = false;
  c.on_reply = [&](const std::string& line) {
    if (line.rfind("report", 0) == 0 && !asked && PB->depth >= 3) {
      asked = true;
      // The book opens while the search runs, so the probe finds moves.
      OpenSmallBook();
      depth_before = PB->depth;
      best_before = PB->pv[1];
      ShellProcessCommand("get_book_moves");
      depth_after = PB->depth;
      best_after = PB->pv[1];
    }
  };
  c.Run();
  ASSERT_TRUE(c.ok) << c.error;
  EXPECT_EQ(c.Lines({"book_moves"}), (Lines{"book_moves d4(6) "})) << c.Dump();
  EXPECT_EQ(depth_after, depth_before);
  EXPECT_EQ(best_after, best_before);
  // The move is the search's (the book's d4 has depth 0 and no final report
  // of depth 0 comes before it).
  const Lines fin = c.LinesFrom("solution", {"report"});
  ASSERT_FALSE(fin.empty());
  EXPECT_EQ(fin[0].find("acd 0;"), std::string::npos) << fin[0];
}

TEST_F(ShellHazards, BookMoveIsPlayedWithoutASearch) {
  BuildSmallBook();
  ScriptClient c;
  c.handshake = {"set_options ponder 0", "set_level fixed_depth 3", "new_game"};
  c.script = {Idle("get_ply"), Idle("begin_search"), After("move", "get_ply")};
  c.on_reply = [&](const std::string& line) {
    if (line == "ply 0" && !bkrecnum) OpenSmallBook();
  };
  c.Run();
  ASSERT_TRUE(c.ok) << c.error;
  EXPECT_EQ(Keywords(c.LinesFrom("> begin_search", {"searching", "solution", "report", "idle", "move"})),
            (Lines{"solution", "report", "idle", "move", "idle"}))
      << c.Dump();
  EXPECT_EQ(c.Count("move 1. d4"), 1);
}

TEST_F(ShellHazards, StopOnlyRisesDuringASearch) {
  // A client that answers every new position with "set_options
  // analysis_mode 0" (as the text client does) must not turn the discarded
  // search back into one that plays its move.
  ScriptClient c;
  c.handshake = {"set_options ponder 0", "set_level fixed_nodes 3000000", "new_game"};
  c.script = {Idle("begin_search"), After("report", "set_position 4k3/8/8/8/8/8/8/R3K3 b - -\nset_options analysis_mode 0"),
              Idle("get_ply")};
  c.Run();
  ASSERT_TRUE(c.ok) << c.error;
  EXPECT_TRUE(c.LinesFrom("> set_position", {"solution", "move"}).empty()) << c.Dump();
}

TEST_F(ShellHazards, HintDuringTheEnginesOwnSearchKeepsTheSearch) {
  ScriptClient c;
  c.handshake = {"set_options ponder 0", "set_level fixed_nodes 300000", "new_game"};
  c.script = {Idle("begin_search"), After("report", "get_hint"), After("move", "get_ply")};
  c.Run();
  ASSERT_TRUE(c.ok) << c.error;
  const Lines hint = c.Lines({"hint"});
  ASSERT_EQ(hint.size(), 1u) << c.Dump();
  // The search went on and played its move; no analysis was started.
  EXPECT_EQ(c.Count("move 1."), 1);
  EXPECT_EQ(c.Count("searching"), 1);
}

TEST_F(ShellHazards, ReportAfterTheMoveKeepsTheExpectedReply) {
  // "get_report" between the engine's move and the ponder hand-over must not
  // make the engine ponder on its own move.
  ScriptClient c;
  c.handshake = {"set_level fixed_depth 4", "new_game"};
  c.script = {Idle("begin_search"), After("pondering", "get_ply")};
  AnswerOnce(c, "ply 1", "get_report");
  c.Run();
  ASSERT_TRUE(c.ok) << c.error;
  EXPECT_EQ(c.Count("pondering"), 1) << c.Dump();
  EXPECT_EQ(c.Count("error"), 0);
}

TEST_F(ShellHazards, SetUpGameWhoseFirstMoveCapturesEnPassantIsSearched) {
  ScriptClient c;
  c.handshake = {"set_options ponder 0", "set_level fixed_depth 2", "set_position 4k3/8/8/3pP3/8/8/8/4K3 w - d6",
                 "make_move e5d6"};
  c.script = {Idle("begin_search"), After("move", "get_ply")};
  c.Run();
  ASSERT_TRUE(c.ok) << c.error;
  EXPECT_EQ(c.Count("error"), 0) << c.Dump();
  EXPECT_EQ(c.Count("move 1..."), 1) << c.Dump();
}

TEST_F(ShellHazards, ValuesThatDoNotFitAreRefused) {
  struct Refusal {
    const char* command;
    const char* reply;
  };
  const std::vector<Refusal> cases = {
      {"set_options ttable_size 2097152", "error set_options ttable_size: the value must be 0 to 2097151, not 2097152"},
      {"set_options ttable_size -1", "error set_options ttable_size: the value must be 0 to 2097151, not -1"},
      {"set_options draw_score 40000", "error set_options draw_score: the value must be -32768 to 32767, not 40000"},
      {"set_options learn 3", "error set_options learn: the value must be 0 to 2, not 3"},
      {"set_options analysis_moves 22", "error set_options analysis_moves: the value must be 0 to 21, not 22"},
      {"set_options analysis_nodes -1", "error set_options analysis_nodes: the value must be 0 to 2147483647, not -1"},
      {"set_options diagram_map --PP", "error set_options diagram_map: 35 characters needed"},
      {"set_level tournament 0 300", "error set_level tournament: the moves must be 1 to 32767, not 0"},
      {"set_level fixed_depth 40000", "error set_level fixed_depth: the depth must be 1 to 32767, not 40000"},
      {"set_level fixed_nodes 4294967296",
       "error set_level fixed_nodes: the nodes must be 1 to 4294967295, not 4294967296"},
  };
  for (const Refusal& k : cases) {
    SCOPED_TRACE(k.command);
    EXPECT_EQ(RepliesTo({"set_level game 300 5", "set_options ttable_size 512"}, std::string(k.command) + "\nget_level"),
              (Lines{k.reply, "level game 300.0 5.0"}));
  }
}

// What the shell's numeric commands and options hold, for the table below.
std::vector<double> NumbersHeld() {
  const tTIMECONTROL& tc = *TimeControl;
  return {static_cast<double>(tc.mode),
          static_cast<double>(tc.moves),
          tc.seconds,
          tc.increment,
          static_cast<double>(tc.depth),
          static_cast<double>(tc.nodes),
          tc.clock[0],
          tc.clock[1],
          tc.operator_time,
          shell::analysis_time,
          static_cast<double>(shell::analysis_moves),
          static_cast<double>(shell::animate),
          static_cast<double>(shell::pause_clock),
          static_cast<double>(shell::pause_search),
          static_cast<double>(shell::log_analysis),
          static_cast<double>(PB->transposition_table),
          static_cast<double>(PB->draw_score),
          static_cast<double>(PB->ttable_bytes),
          static_cast<double>(Game->ply)};
}

// Every number of a command or an option is taken whole (sign, digits, a
// point) and within its range: any other word (not a number, a number with
// more after it, an exponent, inf, nan, one below or above the range) is
// refused with the range in the error line, and nothing changes. The lines
// the clients send (the GUI's and the text client's numbers) are taken.
TEST_F(ShellHazards, NumbersAreTakenWholeWithinTheirRangeOrRefused) {
  WriteFile("g.pgn", "[Event \"x\"]\n\n1. e4 e5 *\n");
  struct Refusal {
    std::string command;
    std::string reply;  // after "error "
  };
  const std::string seconds = "the seconds must be 0 to 1000000000, not ";
  const std::string clock = " must be -1000000000 to 1000000000, not ";
  const std::vector<Refusal> refused = {
      {"set_level game nan", "set_level game: " + seconds + "nan"},
      {"set_level game 300 -3", "set_level game: the increment in seconds must be 0 to 1000000000, not -3"},
      {"set_level game 1e400", "set_level game: " + seconds + "1e400"},
      {"set_level game 300s", "set_level game: " + seconds + "300s"},
      {"set_level tournament 40 inf", "set_level tournament: " + seconds + "inf"},
      {"set_level tournament 40x 300", "set_level tournament: the moves must be 1 to 32767, not 40x"},
      {"set_level average_time abc", "set_level average_time: " + seconds + "abc"},
      {"set_level fixed_time -1", "set_level fixed_time: " + seconds + "-1"},
      {"set_level fixed_depth 5x", "set_level fixed_depth: the depth must be 1 to 32767, not 5x"},
      {"set_level fixed_nodes 1.5", "set_level fixed_nodes: the nodes must be 1 to 4294967295; the fraction 1.5 is not taken"},
      {"set_clock nan 300", "set_clock: the white clock" + clock + "nan"},
      {"set_clock 300 -inf", "set_clock: the black clock" + clock + "-inf"},
      {"set_clock 1e10 300", "set_clock: the white clock" + clock + "1e10"},
      {"set_options analysis_time nan", "set_options analysis_time: " + seconds + "nan"},
      {"set_options analysis_time -5", "set_options analysis_time: " + seconds + "-5"},
      {"set_options operator_time x", "set_options operator_time: " + seconds + "x"},
      {"set_options hash abc", "set_options hash: the value must be -32768 to 32767, not abc"},
      {"set_options ttable_size 512k", "set_options ttable_size: the value must be 0 to 2097151, not 512k"},
      {"set_options draw_score 1e3",
       "set_options draw_score: the value must be -32768 to 32767 written out in digits; the exponent form 1e3 is not taken"},
      {"set_options analysis_moves 3.0", "set_options analysis_moves: the value must be 0 to 21; the fraction 3.0 is not taken"},
      {"pause_clock x", "pause_clock: the value must be -2147483648 to 2147483647, not x"},
      {"pause_search 1x", "pause_search: the value must be -2147483648 to 2147483647, not 1x"},
      {"animate -5", "animate: the milliseconds must be 0 to 2147483647, not -5"},
      {"animate fast", "animate: the milliseconds must be 0 to 2147483647, not fast"},
      {"log_analysis on", "log_analysis: the value must be -2147483648 to 2147483647, not on"},
      {"set_ply 2x", "set_ply: the ply must be 0 to 2147483647, not 2x"},
      {"replace_game g.pgn 0", "replace_game: the game number must be 1 to 2147483647, not 0"},
      {"replace_game g.pgn one", "replace_game: the game number must be 1 to 2147483647, not one"},
      {"load_game g.pgn -1", "load_game: the game number must be 0 to 2147483647, not -1"},
  };
  // As the GUI, the text client and velmor-dde's users write them.
  const Lines taken = {"set_level tournament 40 300",
                       "set_level game 300.00 2.50",
                       "set_level game +60",
                       "set_level average_time 0.5",
                       "set_level fixed_time 0.70",
                       "set_level fixed_depth 4",
                       "set_level fixed_nodes 50000",
                       "set_clock -2 -2",
                       "set_clock 299.500000 300.000000",
                       "set_options analysis_time 999999",
                       "set_options analysis_time 5.00",
                       "set_options operator_time 0",
                       "set_options hash 1",
                       "set_options draw_score -50",
                       "pause_clock 1",
                       "pause_clock 0",
                       "animate 0",
                       "log_analysis 1",
                       "set_ply 0"};
  ScriptClient c;
  c.handshake = {"set_options ponder 0",       "new_game",          "set_history e2e4",
                 "set_level game 300 5",       "set_clock 250 260", "set_options analysis_time 7",
                 "set_options operator_time 1"};
  std::vector<Lines> answers;
  std::vector<bool> unchanged, refusals;
  bool sent = false;
  auto send = [&](const std::string& line) {
    const std::vector<double> before = NumbersHeld();
    const size_t from = c.transcript.size();
    refusals.push_back(!ShellProcessCommand(line.c_str()));
    Lines replies;
    for (size_t i = from; i < c.transcript.size(); i++)
      if (c.transcript[i].rfind("> ", 0) != 0) replies.push_back(c.transcript[i]);
    answers.push_back(replies);
    unchanged.push_back(NumbersHeld() == before);
  };
  c.on_yield = [&]() {
    if (sent || !EngineIdle()) return;
    sent = true;
    for (const Refusal& k : refused) send(k.command);
    for (const std::string& line : taken) send(line);
  };
  c.Run();
  ASSERT_TRUE(c.ok) << c.error;
  ASSERT_EQ(answers.size(), refused.size() + taken.size());
  for (size_t i = 0; i < refused.size(); i++) {
    SCOPED_TRACE(refused[i].command);
    EXPECT_TRUE(refusals[i]);
    EXPECT_EQ(answers[i], (Lines{"error " + refused[i].reply}));
    EXPECT_TRUE(unchanged[i]);
  }
  for (size_t i = refused.size(); i < answers.size(); i++) {
    SCOPED_TRACE(taken[i - refused.size()]);
    EXPECT_FALSE(refusals[i]);
    for (const std::string& line : answers[i]) EXPECT_NE(line.rfind("error", 0), 0u) << line;
  }
}

TEST_F(ShellHazards, ReinitialisationIsServedBeforeTheSearchAfterIt) {
  ScriptClient c;
  c.record_handovers = true;
  c.handshake = {"set_options ponder 0", "set_level fixed_depth 2", "new_game"};
  c.script = {Idle("set_options ttable_size 2048\nbegin_search"), After("move", "get_ply")};
  uint32_t buckets = 0;
  c.on_reply = [&](const std::string& line) {
    if (line == "searching") buckets = ttblsz;
  };
  c.Run();
  ASSERT_TRUE(c.ok) << c.error;
  EXPECT_EQ(buckets, 2048u * 1024 / 32);
  EXPECT_EQ(c.Count("move 1."), 1) << c.Dump();
}

TEST_F(ShellHazards, EngineTextReachesTheClientAndTheQuickSaveStillComes) {
  // A learn file of the wrong size is refused at the initialisation.
  std::ofstream("velmor.lrn") << "not a learn file";
  ScriptClient c;
  c.handshake = {"set_options learn 1", "new_game", "make_move e2e4"};
  c.script = {Idle("get_ply")};
  c.Run();
  ASSERT_TRUE(c.ok) << c.error;
  EXPECT_GE(c.Count("error Learn file velmor.lrn refused"), 1) << c.Dump();
  std::ifstream saved("chess.000");
  std::string first, moves;
  std::getline(saved, first);
  EXPECT_EQ(first, "$ Velmor quick-save format");
  while (std::getline(saved, moves) && moves[0] == '[') {
  }
  EXPECT_EQ(moves, "e2e4 ");
}

TEST_F(ShellHazards, UnwritableQuickSaveIsSkipped) {
  std::filesystem::create_directory("chess.000");
  ScriptClient c;
  c.handshake = {"new_game", "make_move e2e4"};
  c.Run();
  EXPECT_TRUE(c.ok) << c.error;
  EXPECT_TRUE(std::filesystem::is_directory("chess.000"));
  EXPECT_EQ(c.Count("error Game not saved in chess.000: "), 1) << c.Dump();
}

TEST_F(ShellHazards, PositionsTheEngineCannotPlayAreRefused) {
  struct Case {
    const char* name;
    const char* fen;
    const char* reason;
  };
  const std::vector<Case> cases = {
      {"no black king", "8/8/8/8/8/8/8/4K3 w - -", "king"},
      {"pawn on the first rank", "4k3/8/8/8/8/8/8/P3K3 w - -", "pawn"},
      {"side not to move in check", "4k3/8/8/8/8/8/4R3/4K3 w - -", "check"},
      {"two white kings", "4k3/8/8/8/8/8/8/3KK3 w - -", ""},
      {"not a position", "rnbqkbnr/pppppppp/8/8 w", ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const Lines r = RepliesTo({"make_move e2e4"}, std::string("set_position ") + k.fen);
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0].rfind("error set_position: illegal position: ", 0), 0u) << r[0];
    EXPECT_NE(r[0].find(k.reason), std::string::npos) << r[0];
    // The old position stays, and is said again.
    EXPECT_EQ(r[1], "position rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3");
    EXPECT_EQ(r[2], "ply 1");
  }
}

TEST_F(ShellHazards, PositionTextLongerThanTheOperationReaderTakesIsRefused) {
  const std::string text = "4k3/8/8/8/8/8/8/4K3 w - - id \"" + std::string(240, 'x') + "\"; bm Kd2;";
  EXPECT_EQ(RepliesTo({}, "set_position " + text),
            (Lines{"error set_position: text longer than 259 characters refused"}));
}

TEST_F(ShellHazards, QuickSaveIsTheGameLibrarysWithTheClockTags) {
  ScriptClient c;
  c.handshake = {"set_level game 600 2", "new_game", "make_move e2e4", "make_move c7c5", "make_move g1f3"};
  c.Run();
  ASSERT_TRUE(c.ok) << c.error;
  const std::string text = ReadFile("chess.000");
  // The same game written by the library without tags. No time passed:
  // each side's clock is 600 and 2 for each of its moves.
  ParamBlock pb{};
  PB = &pb;
  CL_Init();
  ASSERT_EQ(CL_LoadPGN("chess.000", 1), 1);
  std::string error;
  ASSERT_TRUE(CL_WriteQuickSave("plain.000", nullptr, error)) << error;
  CL_Close();
  PB = nullptr;
  std::string expected = ReadFile("plain.000");
  expected.insert(expected.find('\n') + 1, "[TimeControl \"GAME/600\"]\n[WhiteClock \"604\"]\n[BlackClock \"602\"]\n");
  EXPECT_EQ(text, expected);
}

TEST_F(ShellHazards, ProgramFolderThatDoesNotFitIsRefused) {
  ScriptClient c;
  const std::string folder(SHELL_PATH_MAX + 1, 'd');
  c.Run(folder.c_str());
  EXPECT_FALSE(c.ok);
  EXPECT_EQ(c.inits, 0);
  EXPECT_EQ(c.error.rfind("Program folder longer than 109 characters", 0), 0u) << c.error;
  ScriptClient fits;
  const std::string longest(SHELL_PATH_MAX - 1, 'd');
  fits.Run((longest + "/").c_str());
  EXPECT_TRUE(fits.ok) << fits.error;
}

}  // namespace
