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
      {"set_options ttable_size 2097152", "error set_options ttable_size: 2097152 does not fit (0 to 2097151)"},
      {"set_options ttable_size -1", "error set_options ttable_size: -1 does not fit (0 to 2097151)"},
      {"set_options draw_score 40000", "error set_options draw_score: 40000 does not fit (-32768 to 32767)"},
      {"set_options learn 3", "error set_options learn: 3 does not fit (0 to 2)"},
      {"set_options analysis_moves 22", "error set_options analysis_moves: 22 does not fit (0 to 21)"},
      {"set_options analysis_nodes -1", "error set_options analysis_nodes: -1 does not fit (0 to 2147483647)"},
      {"set_options diagram_map --PP", "error set_options diagram_map: 35 characters needed"},
      {"set_level tournament 0 300", "error set_level tournament: 0 does not fit (1 to 32767)"},
      {"set_level fixed_depth 40000", "error set_level fixed_depth: 40000 does not fit (1 to 32767)"},
      {"set_level fixed_nodes 4294967296", "error set_level fixed_nodes: 4294967296 does not fit (1 to 4294967295)"},
  };
  for (const Refusal& k : cases) {
    SCOPED_TRACE(k.command);
    EXPECT_EQ(RepliesTo({"set_level game 300 5", "set_options ttable_size 512"}, std::string(k.command) + "\nget_level"),
              (Lines{k.reply, "level game 300.0 5.0"}));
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
