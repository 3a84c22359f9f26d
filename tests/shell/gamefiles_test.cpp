// The commands of game files and books: loading, saving and replacing games,
// the book commands, and the diagnostics that need a console.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "engine/velmor.h"
#include "platform/console.h"
#include "tests/gamelib/pgn_extract.h"
#include "tests/shell/shell_harness.h"

using namespace shelltest;
using Lines = std::vector<std::string>;

namespace {

// The start position in the four-field form the shell's "position" replies use: board, side,
// castling and en passant square, with no move counters.
constexpr const char* START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";
// After 1. e4 the en passant field names e3 even though no black pawn stands beside e4 to take
// there, and the expected replies keep it so.
constexpr const char* AFTER_E4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3";

// Three games as another program may have written them.
const std::string GAME_A = "[Event \"A\"]\n[Result \"1-0\"]\n\n1. e4 e5 2. Qh5 Nc6 3. Bc4 Nf6 4. Qxf7# 1-0\n\n";
// The comment holds text shaped like a tag and runs over a line break before "d5"; the load must
// treat both as part of game B, or game 2 would not be found or would end after one move.
const std::string GAME_B = "[Event \"B\"]\n[Result \"*\"]\n\n1. d4 {a comment [Event \"x\"] inside}\nd5 *\n\n";
// Game C starts from a set-up king and pawn position, so its one move leaves Black to move at ply
// 1.
const std::string GAME_C = "[Event \"C\"]\n[SetUp \"1\"]\n[FEN \"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1\"]\n\n1. e4 *\n\n";
// The position after the seven half-moves of game A, ending in 4. Qxf7#, which is why the "game 1"
// replies say "ply 7".
constexpr const char* END_A = "r1bqkb1r/pppp1Qpp/2n2n2/4p3/2B1P3/8/PPPP1PPP/RNB1K1NR b KQkq -";

// Each test starts with the same three games under two names, one with a blank, so quoting can be
// checked on either.
class ShellGameFiles : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    // In both files games 1 to 3 are A, B and C in that order; numbers 0 and 4 name no game.
    WriteFile("games.pgn", GAME_A + GAME_B + GAME_C);
    WriteFile("my games.pgn", GAME_A + GAME_B + GAME_C);
  }
};

// One table row: commands run first, the command text (several commands joined by newlines), and
// every reply expected to that text, in order.
struct Case {
  const char* name;
  Lines setup;
  std::string command;
  Lines replies;
};

// Compares the whole reply list of each row, so any extra or missing line fails; SCOPED_TRACE tags
// the failure with the row's name.
void RunTable(const std::vector<Case>& cases) {
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    EXPECT_EQ(RepliesTo(k.setup, k.command), k.replies);
  }
}

TEST_F(ShellGameFiles, LoadGame) {
  // 3000 characters, longer than the 2047 that "get_comment" sends back in the row below.
  const std::string long_comment(3000, 'c');
  WriteFile("long.pgn", "[Event \"L\"]\n\n1. e4 {" + long_comment + "} *\n");
  // After 1. e4 e5 the king cannot reach e3 in one step, so the load stops there with 2
  // half-moves.
  WriteFile("bad.pgn", "[Event \"Bad\"]\n\n1. e4 e5 2. Ke3 Nc6 *\n");
  // A pawn cannot go from e2 to e5, so this game stops before its first move, keeping its tags.
  WriteFile("bad first.pgn", "[Event \"Bad\"]\n[White \"W\"]\n\n1. e5 *\n");
  // Two games without moves; the second is set up from a FEN and loads with ply 0 and castling
  // right K.
  WriteFile("empty.pgn", "[Event \"E1\"]\n\n*\n\n[Event \"E2\"]\n[FEN \"4k3/8/8/8/8/8/8/4K2R w K - 0 1\"]\n\n*\n");
  // A load without a game number takes game 1; a successful load answers "idle", then the position
  // and the ply. 4294967296 is 2^32, beyond the allowed range, so the game stays at ply 0.
  RunTable({
      {"game 1", {}, "load_game games.pgn", {"idle", std::string("position ") + END_A, "ply 7"}},
      {"the result is not looked at", {}, "load_game games.pgn 1\nget_pgnheader",
       {"idle", std::string("position ") + END_A, "ply 7",
        "pgnheader Title \"?\"; Event \"A\"; Site \"?\"; Date \"?\"; Round \"?\"; White \"?\"; Black \"?\"; Result "
        "\"1-0\";"}},
      {"game 2 after a comment holding a tag", {}, "load_game games.pgn 2",
       {"idle", "position rnbqkbnr/ppp1pppp/8/3p4/3P4/8/PPP1PPPP/RNBQKBNR w KQkq d6", "ply 2"}},
      {"from a set-up position", {}, "load_game games.pgn 3",
       {"idle", "position 4k3/8/8/8/4P3/8/8/4K3 b - e3", "ply 1"}},
      {"a quoted name with a blank", {}, "load_game \"my games.pgn\" 3",
       {"idle", "position 4k3/8/8/8/4P3/8/8/4K3 b - e3", "ply 1"}},
      {"no such game: refused", {"make_move e2e4"}, "load_game games.pgn 9",
       {"error load_game: no game 9 in games.pgn: game kept"}},
      {"no such file: refused, the comment stays", {"make_move e2e4", "set_comment mine"},
       "load_game none.pgn\nget_comment",
       {"error load_game: cannot open none.pgn: No such file or directory: game kept", "comment mine"}},
      {"a game without moves, from a set-up position", {}, "load_game empty.pgn 2",
       {"idle", "position 4k3/8/8/8/8/8/8/4K2R w K -", "ply 0"}},
      {"stops at a move that is not legal: said", {}, "load_game bad.pgn",
       {"idle", "position rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6", "ply 2",
        "message load_game: game 1 of bad.pgn stops at a move that is not legal: 2 half-moves loaded"}},
      // The same for the first move: the game stands at its start, with its
      // tags, as one that stops later stands at the move before.
      {"stops at its first move: said", {"make_move d2d4"}, "load_game \"bad first.pgn\"\nget_history\nget_pgnheader",
       {"idle", std::string("position ") + START, "ply 0",
        "message load_game: game 1 of bad first.pgn stops at a move that is not legal: 0 half-moves loaded",
        "history ",
        "pgnheader Title \"?\"; Event \"Bad\"; Site \"?\"; Date \"?\"; Round \"?\"; White \"W\"; Black \"?\"; Result "
        "\"*\";"}},
      {"a long comment is sent cut", {}, "load_game long.pgn\nset_ply 1\nget_comment",
       {"idle", std::string("position ") + AFTER_E4, "ply 1", "idle", std::string("position ") + AFTER_E4, "ply 1",
        "comment " + long_comment.substr(0, 2047)}},
      {"no file", {}, "load_game", {}},
      {"a game number that does not fit", {}, "load_game games.pgn 4294967296\nget_ply",
       {"error load_game: the game number must be 0 to 2147483647, not 4294967296", "ply 0"}},
  });
}

// A load that finds no game refuses and leaves everything as it was: the
// same queries answer as they would without it, the search goes on, and
// the quick-save at the end holds the game.
TEST_F(ShellGameFiles, LoadThatFindsNoGameKeepsTheGame) {
  std::filesystem::create_directory("a folder");
  WriteFile("notes.txt", "a file of notes\nand no game\n");
  WriteFile("tags only.pgn", "[Event \"?\"]\n[TimeControl \"40/300\"]\n\n*\n");
  WriteFile("unreadable.pgn", GAME_A);
  // Mode 0 takes every permission away; the row that needs it is added only when access still
  // refuses the read, since root can read it anyway.
  chmod("unreadable.pgn", 0);
  struct Refusal {
    std::string command;
    std::string error;
  };
  std::vector<Refusal> cases = {
      {"load_game games.pgn 4", "error load_game: no game 4 in games.pgn: game kept"},
      {"load_game games.pgn 0", "error load_game: no game 0 in games.pgn: game kept"},
      {"load_game none.pgn", "error load_game: cannot open none.pgn: No such file or directory: game kept"},
      {"load_game \"a folder\"", "error load_game: cannot open a folder: it is a folder: game kept"},
      {"load_game notes.txt", "error load_game: no game 1 in notes.txt: game kept"},
      // Its one game has no moves (and loads as such); there is no second.
      {"load_game \"tags only.pgn\" 2", "error load_game: no game 2 in tags only.pgn: game kept"},
  };
  // Root reads any file.
  if (access("unreadable.pgn", R_OK) != 0)
    cases.push_back({"load_game unreadable.pgn", "error load_game: cannot open unreadable.pgn: Permission denied: game kept"});
  // Five queries but six replies: "get_position" answers with a "position" and a "ply" line.
  const std::string queries = "get_position\nget_history\nget_pgnheader\nget_comment\nget_level";
  // The game stands at ply 2 of three half-moves, with a header, a comment and a tournament level,
  // so any change the load made would show in one of the queries.
  const Lines game = {"set_level tournament 30 600", "new_game", "set_pgnheader Event \"Mine\"; White \"Me\";",
                      "set_history e2e4 e7e5 g1f3", "set_ply 2", "set_comment mine"};
  // A reference run without any load: its query replies and its quick-save are what every refused
  // load must reproduce.
  ScriptClient plain;
  plain.handshake = {"set_options ponder 0"};
  plain.handshake.insert(plain.handshake.end(), game.begin(), game.end());
  plain.script = {Idle(queries)};
  plain.Run();
  const Lines expected = RepliesAfter(plain, queries);
  ASSERT_EQ(expected.size(), 6u) << plain.Dump();
  const std::string quick_save = ReadFile("chess.000");
  ASSERT_NE(quick_save.find("e2e4 e7e5"), std::string::npos) << quick_save;
  for (const Refusal& k : cases) {
    SCOPED_TRACE(k.command);
    // Removed first so the comparison below reads the quick-save this run wrote, not the one left
    // by the run before.
    std::remove("chess.000");
    ScriptClient c;
    c.handshake = plain.handshake;
    c.script = {Idle(k.command), Idle(queries)};
    c.Run();
    ASSERT_TRUE(c.ok) << c.error;
    EXPECT_EQ(RepliesAfter(c, k.command), Lines{k.error}) << c.Dump();
    EXPECT_EQ(RepliesAfter(c, queries), expected);
    EXPECT_EQ(ReadFile("chess.000"), quick_save);
  }
  // A search is not stopped by a load that changes nothing.
  ScriptClient c;
  c.handshake = {"set_level fixed_nodes 60000", "new_game"};
  // The load is sent once the engine reports pondering, while its search runs.
  c.script = {Idle("begin_search"), After("pondering", "load_game none.pgn"), Now("get_ply"), Idle("get_ply")};
  c.Run();
  ASSERT_TRUE(c.ok) << c.error;
  // The first two of the filtered lines must be the error and then "ply 1", the ply after the
  // engine's move, with no "idle" between: the search was not stopped.
  Lines r = c.LinesFrom("> load_game", {"error", "idle", "position", "ply"});
  r.resize(2);
  EXPECT_EQ(r, (Lines{"error load_game: cannot open none.pgn: No such file or directory: game kept", "ply 1"}))
      << c.Dump();
}

// How save_game writes 1. e4 e5 with no header set: "?" in four tags, empty White and Black,
// result "*", and blank lines after the game.
const char* const SAVED_E4_E5 =
    "[Event \"?\"]\n[Site \"?\"]\n[Date \"?\"]\n[Round \"?\"]\n[White \"\"]\n[Black \"\"]\n[Result \"*\"]\n\n"
    "1. e4 e5 *\n\n\n\n";

TEST_F(ShellGameFiles, SaveGameAppendsTheWholeGameAndKeepsThePosition) {
  std::filesystem::create_directory("a folder");
  // Saving the whole game twice appends two copies, and the position stays at ply 1 although both
  // moves are written.
  RunTable({
      {"twice, quoted", {"set_history e2e4 e7e5", "set_ply 1"},
       "save_game \"a folder/saved game.pgn\"\nsave_game \"a folder/saved game.pgn\"\nget_position", 
       {std::string("position ") + AFTER_E4, "ply 1"}},
      {"a file that cannot be written", {}, "save_game \"a folder\"\nget_ply",
       {"error save_game: game not saved in a folder: it is a folder", "ply 0"}},
      {"no file", {}, "save_game\nget_ply", {"ply 0"}},
  });
  EXPECT_EQ(ReadFile("a folder/saved game.pgn"), std::string(SAVED_E4_E5) + SAVED_E4_E5);
}

// A file name is taken as written: no character of it stands for another.
TEST_F(ShellGameFiles, FileNamesKeepEveryCharacter) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"save_game \"a^b.pgn\"", "a^b.pgn"},
      {"save_game c^d.pgn", "c^d.pgn"},
      {"save_game \"e ^f.pgn\"", "e ^f.pgn"},
  };
  for (const auto& [command, file] : cases) {
    SCOPED_TRACE(command);
    // Removes every .pgn file but the two fixture files, so the folder listing below holds only
    // this case's file.
    for (const std::string& f : FolderFiles())
      if (f.find(".pgn") != std::string::npos && f != "games.pgn" && f != "my games.pgn") std::remove(f.c_str());
    EXPECT_EQ(RepliesTo({"set_history e2e4 e7e5"}, command + "\nget_ply"), (Lines{"ply 2"}));
    EXPECT_EQ(ReadFile(file), SAVED_E4_E5);
    // Sorted, since the listing from FolderFiles is compared in that order.
    Lines files = {"chess.000", file, "games.pgn", "my games.pgn"};
    std::sort(files.begin(), files.end());
    EXPECT_EQ(FolderFiles(), files);
  }
  // The file whose name holds both a blank and a caret loads back as 1. e4 e5, ply 2.
  EXPECT_EQ(RepliesTo({}, "load_game \"e ^f.pgn\""),
            (Lines{"idle", "position rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6", "ply 2"}));
}

// The record as save_game writes it: Event "R", 1. e4.
const std::string RECORD = "[Event \"R\"]\n[Site \"\"]\n[Date \"\"]\n[Round \"\"]\n[White \"\"]\n[Black \"\"]\n"
                           "[Result \"\"]\n\n1. e4 *\n\n\n\n";
// The commands that give the game RECORD holds; every replace_game case starts from it.
const Lines RECORD_SETUP = {"set_history e2e4", "set_pgnheader Event \"R\";"};

TEST_F(ShellGameFiles, ReplaceGame) {
  struct ReplaceCase {
    std::string command;
    const char* file;
    std::string text;  // of the file afterwards
    const char* error = nullptr;  // the refusal, when there is one
  };
  // A number past the last game appends the record; without a number nothing is written and
  // nothing is answered; a missing file is created with the record alone.
  const std::vector<ReplaceCase> cases = {
      {"replace_game games.pgn 1", "games.pgn", RECORD + GAME_B + GAME_C},
      {"replace_game games.pgn 2", "games.pgn", GAME_A + RECORD + GAME_C},
      {"replace_game games.pgn 3", "games.pgn", GAME_A + GAME_B + RECORD},
      {"replace_game games.pgn 4", "games.pgn", GAME_A + GAME_B + GAME_C + RECORD},
      {"replace_game games.pgn 99", "games.pgn", GAME_A + GAME_B + GAME_C + RECORD},
      // A game number from 1 on, or the file stays as it is and the client
      // hears why.
      {"replace_game games.pgn 0", "games.pgn", GAME_A + GAME_B + GAME_C,
       "error replace_game: the game number must be 1 to 2147483647, not 0"},
      {"replace_game games.pgn -2", "games.pgn", GAME_A + GAME_B + GAME_C,
       "error replace_game: the game number must be 1 to 2147483647, not -2"},
      {"replace_game games.pgn 2x", "games.pgn", GAME_A + GAME_B + GAME_C,
       "error replace_game: the game number must be 1 to 2147483647, not 2x"},
      {"replace_game games.pgn", "games.pgn", GAME_A + GAME_B + GAME_C},
      {"replace_game \"my games.pgn\" 2", "my games.pgn", GAME_A + RECORD + GAME_C},
      {"replace_game new.pgn 3", "new.pgn", RECORD},
  };
  for (const ReplaceCase& k : cases) {
    SCOPED_TRACE(k.command);
    // Every case starts from fresh files, so one case's changes never reach the next.
    WriteFile("games.pgn", GAME_A + GAME_B + GAME_C);
    WriteFile("my games.pgn", GAME_A + GAME_B + GAME_C);
    std::remove("new.pgn");
    // A file named like a work file, which no case may touch or remove.
    WriteFile("tmp000", "mine\n");
    // Gives the file a mode to check afterwards; new.pgn was just removed, so for it this call has
    // no effect and its mode is not checked.
    chmod(k.file, 0640);
    // A refused number answers with the error before the "ply 1" of get_ply.
    const Lines replies = k.error ? Lines{k.error, "ply 1"} : Lines{"ply 1"};
    EXPECT_EQ(RepliesTo(RECORD_SETUP, k.command + "\nget_ply"), replies);
    EXPECT_EQ(ReadFile(k.file), k.text);
    EXPECT_EQ(ReadFile("tmp000"), "mine\n");
    struct stat st;
    ASSERT_EQ(stat(k.file, &st), 0);
    if (std::string(k.file) != "new.pgn") {
      EXPECT_EQ(st.st_mode & 0777, 0640u);
    }
    // No work file is left.
    for (const std::string& f : FolderFiles()) EXPECT_EQ(f.find(".tmp"), std::string::npos) << f;
  }
}

// The run's replies to replace_game when `before` has been done just before
// it and `after` just after it.
Lines ReplaceWith(const std::function<void()>& before, const std::function<void()>& after) {
  ScriptClient c;
  c.handshake = {"set_options ponder 0", "new_game", RECORD_SETUP[0], RECORD_SETUP[1]};
  bool sent = false;
  Lines replies;
  c.on_yield = [&]() {
    if (sent || !EngineIdle()) return;
    sent = true;
    const size_t mark = c.transcript.size();
    before();
    ScriptClient::Send("replace_game games.pgn 2");
    after();
    replies.assign(c.transcript.begin() + static_cast<long>(mark) + 1, c.transcript.end());
  };
  c.Run();
  EXPECT_TRUE(c.ok) << c.error;
  return replies;
}

TEST_F(ShellGameFiles, ReplaceGameThatCannotBeWrittenKeepsTheFile) {
  const std::string original = GAME_A + GAME_B + GAME_C;
  // Work files are named games.pgn.<pid>.<n>.tmp, with n from 0 to 99 as the loop below covers.
  const std::string pid = std::to_string(getpid());
  WriteFile("tmp000", "mine\n");

  // Every name the work file could take is taken.
  for (int n = 0; n < 100; n++) WriteFile("games.pgn." + pid + "." + std::to_string(n) + ".tmp", "x");
  Lines r = ReplaceWith([] {}, [] {});
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0], "error replace_game: games.pgn not changed: cannot create games.pgn." + pid +
                      ".99.tmp: File exists");
  EXPECT_EQ(ReadFile("games.pgn"), original);
  for (int n = 0; n < 100; n++) std::remove(("games.pgn." + pid + "." + std::to_string(n) + ".tmp").c_str());

  // The disk takes no more than 50 bytes of a file: the copy fails.
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  // Ignoring SIGXFSZ makes a write past the size limit fail instead of ending the test process.
  void (*const old_handler)(int) = std::signal(SIGXFSZ, SIG_IGN);
  r = ReplaceWith(
      [] {
        // A soft limit of 50 bytes with no hard limit, so `after` can raise it back before
        // anything else writes.
        rlimit small{50, RLIM_INFINITY};
        setrlimit(RLIMIT_FSIZE, &small);
      },
      [&] { setrlimit(RLIMIT_FSIZE, &saved); });
  std::signal(SIGXFSZ, old_handler);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].rfind("error replace_game: games.pgn not changed: cannot copy the games of games.pgn to games.pgn.",
                       0),
            0u)
      << r[0];
  EXPECT_EQ(ReadFile("games.pgn"), original);

  // A file that cannot be read is not replaced by the record alone, and a
  // read-only folder takes no work file (both hold only for a user
  // without the power to override permissions).
  if (geteuid() != 0) {
    chmod("games.pgn", 0);
    r = ReplaceWith([] {}, [] {});
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0], "error replace_game: games.pgn not changed: cannot read games.pgn");
    chmod("games.pgn", 0644);
    chmod(".", 0555);
    r = ReplaceWith([] {}, [] {});
    // The folder is made writable again before the assertion, so a failure cannot leave it
    // read-only for the checks and tests that follow.
    chmod(".", 0755);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].rfind("error replace_game: games.pgn not changed: cannot create", 0), 0u) << r[0];
  }
  EXPECT_EQ(ReadFile("games.pgn"), original);
  EXPECT_EQ(ReadFile("tmp000"), "mine\n");
  for (const std::string& f : FolderFiles()) EXPECT_EQ(f.find(".tmp"), std::string::npos) << f;
}

TEST_F(ShellGameFiles, MakeBookKeepsTheGameAndTheOpenBook) {
  // velmorx's book from the same games, and a copy of it as the open book.
  const std::string book_pgn = ReadFile(std::string(VELMOR_TEST_DATA) + "/shell_book.pgn");
  ASSERT_FALSE(book_pgn.empty());
  std::filesystem::create_directory("velmorx");
  WriteFile("velmorx/book.pgn", book_pgn);
  WriteFile("velmorx/input.txt", "make_book\nquit\n");
  // velmorx builds its book in its own folder from the same games; the shell's make_book must
  // write the same bytes at the end.
  ASSERT_EQ(RunProgram(VELMORX_BIN, {}, "velmorx/input.txt", "velmorx"), 0);
  const std::string velmorx_book = ReadFile("velmorx/book.vbk");
  ASSERT_GE(velmorx_book.size(), 30u);
  WriteFile("open.vbk", velmorx_book);
  WriteFile("book.pgn", book_pgn);

  ScriptClient c;
  // set_ply 2 puts the position after 1. e4 e5, where the open book offers Nf3.
  c.handshake = {"set_options ponder 0", "new_game", "set_history e2e4 e7e5 g1f3 b8c6 f1b5", "set_ply 2",
                 "load_book open.vbk"};
  const std::string state = "get_position\nget_history\nget_book_moves";
  c.script = {Idle(state), Idle("make_book book.pgn"), Idle("get_ply\n" + state)};
  c.Run();
  ASSERT_TRUE(c.ok) << c.error;
  const Lines before = RepliesAfter(c, state);
  ASSERT_EQ(before.size(), 4u) << c.Dump();
  EXPECT_EQ(before[2], "history e4 e5 Nf3 Nc6 Bb5 ");
  EXPECT_EQ(before[3], "book_moves Nf3(6) ");
  // The first line answers get_ply; the rest must match the state before the build.
  Lines after = RepliesAfter(c, "get_ply\n" + state);
  after.erase(after.begin());
  EXPECT_EQ(after, before) << c.Dump();
  const Lines built = RepliesAfter(c, "make_book book.pgn");
  // Every reply to the build is a "message" line.
  EXPECT_EQ(Keywords(built), Lines(built.size(), "message")) << c.Dump();
  EXPECT_EQ(ReadFile("book.vbk"), velmorx_book);
}

TEST_F(ShellGameFiles, BookThatCannotBeOpenedIsSaid) {
  WriteFile("book.pgn", ReadFile(std::string(VELMOR_TEST_DATA) + "/shell_book.pgn"));
  // 25 bytes, which the refusal below says is not a whole number of book records.
  WriteFile("cut.vbk", std::string(25, 'x'));
  WriteFile("empty.vbk", "");
  std::filesystem::create_directory("folder.vbk");
  // Opening a FIFO for reading would wait for a writer; the row expects it refused as not a
  // regular file.
  ASSERT_EQ(mkfifo("fifo.vbk", 0600), 0);
  // The book builder's own work file: gone once the build is over.
  WriteFile("tmp.vbk", std::string(10, '\0'));
  // 116 plus ".vbk" is 120 characters, one more than the 119 accepted.
  const std::string long_name = std::string(116, 'b') + ".vbk";
  RunTable({
      {"a book cut short", {}, "load_book cut.vbk\nget_book_moves",
       {"error load_book: book file cut.vbk not used: its size is not a whole number of records", "book_moves "}},
      {"an empty book", {}, "load_book empty.vbk\nget_book_moves",
       {"error load_book: book file empty.vbk not used: it holds no positions", "book_moves "}},
      {"a folder", {}, "load_book folder.vbk\nget_book_moves",
       {"error load_book: book file folder.vbk not used: not a regular file", "book_moves "}},
      {"a FIFO, not waited for", {}, "load_book fifo.vbk\nget_book_moves",
       {"error load_book: book file fifo.vbk not used: not a regular file", "book_moves "}},
      {"no such book: no book, without a word", {}, "load_book none.vbk\nget_book_moves", {"book_moves "}},
      {"a name longer than the field", {"load_book book.vbk"}, "load_book " + long_name + "\nget_ply",
       {"error load_book: file name longer than 119 characters refused", "ply 0"}},
      {"the open book is gone after the build", {"load_book tmp.vbk"},
       "make_book x\nget_book_moves",
       {"message .", "message merging...", "message pruning...", "message book.vbk holds 4 positions", "message done",
        "error make_book: book file tmp.vbk cannot be opened again: no book", "book_moves "}},
      {"no book before, none after", {}, "make_book x\nget_book_moves",
       {"message .", "message merging...", "message pruning...", "message book.vbk holds 4 positions", "message done", "book_moves "}},
  });
  // A book that may not be read is said too.
  WriteFile("locked.vbk", std::string(10, '\0'));
  Lines replies;
  std::string why;
  // Skipped when the file cannot be made unreadable, with the reason given by WhileUnreadable.
  if (!WhileUnreadable("locked.vbk", [&] { replies = RepliesTo({}, "load_book locked.vbk\nget_book_moves"); }, why))
    GTEST_SKIP() << "a book that may not be read is not checked: " << why;
  EXPECT_EQ(replies, Lines({"error load_book: book file locked.vbk not used: Permission denied", "book_moves "}));
}

// The console of a diagnostic: its input and what it printed.
class ConsoleFiles {
 public:
  // Points the console's input and output at files, so a diagnostic reads "3\n" and what it prints
  // can be checked.
  explicit ConsoleFiles(const std::string& input) {
    WriteFile("console.in", input);
    in_ = open("console.in", O_RDONLY);
    out_ = open("console.out", O_WRONLY | O_CREAT | O_TRUNC, 0600);
    plat::ConsoleSetInputFd(in_);
    plat::ConsoleSetOutputFd(out_);
  }
  // The console is pointed away with -1 before the descriptors are closed, so it never keeps a
  // closed descriptor.
  ~ConsoleFiles() {
    plat::ConsoleSetInputFd(-1);
    plat::ConsoleSetOutputFd(-1);
    close(in_);
    close(out_);
  }
  std::string Output() const { return ReadFile("console.out"); }

 private:
  int in_, out_;
};

TEST_F(ShellGameFiles, DiagnosticsOnlyAtAConsole) {
  struct DiagnosticCase {
    bool console;
    const char* position;
    const char* command;
    const char* printed;  // expected in the console output ("" none)
  };
  const std::vector<DiagnosticCase> cases = {
      {true, "new_game", "perft", "8902 moves in"},
      {false, "new_game", "perft", ""},
      {true, "set_position 4k3/8/8/3p4/4P3/8/8/4K3 w - -", "test", "e4d5  "},
      {false, "set_position 4k3/8/8/3p4/4P3/8/8/4K3 w - -", "test", ""},
  };
  for (const DiagnosticCase& k : cases) {
    SCOPED_TRACE(std::string(k.command) + (k.console ? " at a console" : " without a console"));
    ConsoleFiles console("3\n");
    ScriptClient c;
    c.owns_console = k.console;
    // Records each request handed to the engine, so the check below can see whether the diagnostic
    // ran.
    c.record_handovers = true;
    c.handshake = {"set_options ponder 0", k.position};
    c.script = {Idle(k.command), Idle("get_ply")};
    c.Run();
    ASSERT_TRUE(c.ok) << c.error;
    const int request = std::string(k.command) == "perft" ? ENGCMD_PERFT : ENGCMD_TEST;
    const bool handed = std::find(c.handed.begin(), c.handed.end(), request) != c.handed.end();
    const Lines r = RepliesAfter(c, k.command);
    if (k.console) {
      ASSERT_EQ(Keywords(r), (Lines{"idle", "position", "ply"}));
      EXPECT_TRUE(handed);
      EXPECT_NE(console.Output().find(k.printed), std::string::npos) << console.Output();
    } else {
      // Without a console the command is refused with one error, nothing is handed over and
      // nothing is printed.
      EXPECT_EQ(r, (Lines{std::string("error ") + k.command + ": needs a console: refused"}));
      EXPECT_FALSE(handed);
      EXPECT_EQ(console.Output(), "");
    }
  }
}

}  // namespace
