// The commands of the game record: history, comments, PGN tags, variations
// and the diagram file, as transcripts of exact replies.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "engine/chesslib.h"
#include "engine/velmor.h"
#include "tests/shell/shell_harness.h"

using namespace shelltest;
using Lines = std::vector<std::string>;

namespace {

// Four FEN fields only, no move counters, as the shell's position replies give them.
constexpr const char* START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";
// e6 is named as the en-passant square though no capture there is possible: the game library names
// it after every double step.
constexpr const char* AFTER_E4_E5 = "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6";

// The setup commands run before the command, and replies holds every line that must answer the
// command, in order.
struct Case {
  const char* name;
  Lines setup;
  std::string command;
  Lines replies;
};

class ShellRecord : public ShellTest {
 protected:
  // Each case starts from its own setup through RepliesTo; SCOPED_TRACE names the case that fails.
  void RunTable(const std::vector<Case>& cases) {
    for (const Case& k : cases) {
      SCOPED_TRACE(k.name);
      EXPECT_EQ(RepliesTo(k.setup, k.command), k.replies);
    }
  }
};

TEST_F(ShellRecord, History) {
  RunTable({
      {"played without move lines", {}, "set_history e2e4 e7e5 g1f3",
       {"idle", "position rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq -", "ply 3"}},
      {"SAN words", {}, "set_history e4 e5", {"idle", std::string("position ") + AFTER_E4_E5, "ply 2"}},
      {"stops at the first word that is no move", {}, "set_history e2e4 e2e4 d7d5",
       {"idle", "position rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3", "ply 1"}},
      {"from the current position", {"make_move e2e4"}, "set_history e7e5",
       {"idle", std::string("position ") + AFTER_E4_E5, "ply 2"}},
      {"no words", {"make_move e2e4"}, "set_history",
       {"idle", "position rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3", "ply 1"}},
      {"no clock is charged", {"set_level game 300 0", "new_game"}, "set_history e2e4 e7e5 g1f3\nget_clock",
       {"idle", "position rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq -", "ply 3",
        "clock 300.000000 300.000000"}},
      {"mate is not announced", {}, "set_history f2f3 e7e5 g2g4 d8h4",
       {"idle", "position rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq -", "ply 4"}},
      {"the stored moves", {"set_history e2e4 e7e5 g1f3"}, "get_history", {"history e4 e5 Nf3 "}},
      {"after back", {"make_move e2e4", "make_move e7e5", "back"}, "get_history", {"history e4 e5 "}},
      {"from the start after set_ply", {"set_history e2e4 e7e5 g1f3", "set_ply 1"}, "get_history",
       {"history e4 e5 Nf3 "}},
      {"another move drops the old line", {"set_history e2e4 e7e5 g1f3", "set_ply 1"}, "set_history c7c5\nget_history",
       {"idle", "position rnbqkbnr/pp1ppppp/8/2p5/4P3/8/PPPP1PPP/RNBQKBNR w KQkq c6", "ply 2", "history e4 c5 "}},
      {"the same move keeps it", {"set_history e2e4 e7e5 g1f3", "set_ply 1"}, "set_history e7e5\nget_history",
       {"idle", std::string("position ") + AFTER_E4_E5, "ply 2", "history e4 e5 Nf3 "}},
      {"coordinates", {"set_options notation 0", "set_history e2e4 e7e5 e1e2"}, "get_history",
       {"history e2e4 e7e5 e1e2 "}},
      {"none", {}, "get_history", {"history "}},
  });
}

// Knight moves back and forth, plies from..to of such a game (legal,
// though drawn by repetition long before its end).
const char* const KNIGHT_CYCLE[4] = {"g1f3", "g8f6", "f3g1", "f6g8"};
// Ply i takes KNIGHT_CYCLE[i % 4], so a call from 300 continues where one to 300 stopped (300 % 4
// = 0, so it opens with g1f3); KnightShuffle(0, 3) gives "set_history g1f3 g8f6 f3g1".
std::string KnightShuffle(int from, int to) {
  std::string line = "set_history";
  for (int i = from; i < to; i++) line += std::string(" ") + KNIGHT_CYCLE[i % 4];
  return line;
}

// The replies to get_history after the setup, and what reached standard output.
Lines HistoryOf(const Lines& setup, std::string* out) {
  // Buffered output is flushed first so that earlier text does not end up in the capture file.
  std::fflush(stdout);
  char name[] = "stdout-XXXXXX";
  // mkstemp replaces the X's in name with a unique suffix and opens the file, so name is what
  // ReadFile and unlink use later.
  const int capture = mkstemp(name);
  // fd 1 is saved, then pointed at the capture file for the length of the command.
  const int saved = dup(1);
  dup2(capture, 1);
  const Lines replies = RepliesTo(setup, "get_history");
  // Flushing before fd 1 is restored makes anything the shell printed land in the file, not on the
  // terminal.
  std::fflush(stdout);
  dup2(saved, 1);
  close(saved);
  close(capture);
  *out = ReadFile(name);
  // The capture file is removed so that the folder listings of other tests do not see it.
  unlink(name);
  return replies;
}

TEST_F(ShellRecord, LongHistoryComesWholeOrWithItsCutAndNothingOnStandardOutput) {
  std::string out;
  // 300 plies in SAN: 1208 characters, whole.
  Lines r = HistoryOf({KnightShuffle(0, 300)}, &out);
  ASSERT_EQ(r.size(), 1u);
  std::string want = "history ";
  // 75 rounds of four plies make the 300 plies played.
  for (int i = 0; i < 75; i++) want += "Nf3 Nf6 Ng1 Ng8 ";
  EXPECT_EQ(r[0], want);
  EXPECT_EQ(out, "");

  // 598 plies in coordinates: the line takes no move once past 2400 characters.
  r = HistoryOf({"set_options notation 0", KnightShuffle(0, 300), KnightShuffle(300, 598)}, &out);
  ASSERT_EQ(r.size(), 2u);
  want = "history ";
  // Each coordinate move adds 5 characters to the 8 of "history ": after 478 moves the line is
  // 2398 ≤ 2400, so one more is taken, making 2403 and 479 moves, and the loop stops there.
  for (int i = 0; want.size() <= 2400; i++) want += std::string(KNIGHT_CYCLE[i % 4]) + " ";
  EXPECT_EQ(r[0].size(), 2403u);
  EXPECT_EQ(r[0], want);
  // The cut line is followed by a second reply that tells of the cut.
  EXPECT_EQ(r[1], "message history size exceeded");
  EXPECT_EQ(out, "");
}

TEST_F(ShellRecord, Comments) {
  RunTable({
      {"before the first move", {}, "set_comment a quiet opening\nget_comment", {"comment a quiet opening"}},
      {"after a move", {"make_move e2e4"}, "set_comment best by test\nget_comment", {"comment best by test"}},
      {"none", {"make_move e2e4"}, "get_comment", {"comment "}},
      {"each ply its own", {"set_comment start", "make_move e2e4", "set_comment after e4", "back"}, "get_comment",
       {"comment start"}},
      {"blanks kept", {}, "set_comment   two  blanks \nget_comment", {"comment   two  blanks "}},
      {"emptied", {"set_comment gone"}, "set_comment\nget_comment", {"comment "}},
      {"a new position empties it", {"set_comment gone"}, "set_position 4k3/8/8/8/8/8/8/4K2R w K -\nget_comment",
       {"idle", "position 4k3/8/8/8/8/8/8/4K2R w K -", "ply 0", "comment "}},
  });
}

TEST_F(ShellRecord, PgnHeader) {
  // set_pgnheader empties every tag it is not given, so a bare set_pgnheader leaves all eight
  // empty; the cases below cut Site from 40 to 32 characters and Result from 30 to 18.
  const std::string empty = "pgnheader Title \"\"; Event \"\"; Site \"\"; Date \"\"; Round \"\"; White \"\"; Black \"\"; Result \"\";";
  // In the last case the text after the command word is 7 + 251 + 2 = 260 characters, one over
  // 259, so it is refused and the earlier White tag stays.
  RunTable({
      {"after a new game", {}, "get_pgnheader",
       {"pgnheader Title \"?\"; Event \"?\"; Site \"?\"; Date \"?\"; Round \"?\"; White \"\"; Black \"\"; Result \"*\";"}},
      {"one tag with a blank", {}, "set_pgnheader White \"A B\"\nget_pgnheader",
       {"pgnheader Title \"\"; Event \"\"; Site \"\"; Date \"\"; Round \"\"; White \"A B\"; Black \"\"; Result \"\";"}},
      {"all eight",
       {},
       "set_pgnheader Title \"T\"; Event \"Open\"; Site \"Here\"; Date \"2024.01.02\"; Round \"3\"; White \"W\"; "
       "Black \"B\"; Result \"1-0\";\nget_pgnheader",
       {"pgnheader Title \"T\"; Event \"Open\"; Site \"Here\"; Date \"2024.01.02\"; Round \"3\"; White \"W\"; Black "
        "\"B\"; Result \"1-0\";"}},
      {"a value that names another tag", {},
       "set_pgnheader Event \"White Black Site \"; Black \"Bob\";\nget_pgnheader",
       {"pgnheader Title \"\"; Event \"White Black Site \"; Site \"\"; Date \"\"; Round \"\"; White \"\"; Black "
        "\"Bob\"; Result \"\";"}},
      {"cut to the field widths", {},
       "set_pgnheader Site \"" + std::string(40, 's') + "\"; Result \"" + std::string(30, 'r') + "\";\nget_pgnheader",
       {"pgnheader Title \"\"; Event \"\"; Site \"" + std::string(32, 's') +
        "\"; Date \"\"; Round \"\"; White \"\"; Black \"\"; Result \"" + std::string(18, 'r') + "\";"}},
      {"no tags", {}, "set_pgnheader\nget_pgnheader", {empty}},
      {"longer than the game library reads", {"set_pgnheader White \"W\";"},
       "set_pgnheader Event \"" + std::string(251, 'e') + "\";\nget_pgnheader",
       {"error set_pgnheader: text longer than 259 characters refused",
        "pgnheader Title \"\"; Event \"\"; Site \"\"; Date \"\"; Round \"\"; White \"W\"; Black \"\"; Result \"\";"}},
  });
}

TEST_F(ShellRecord, VariationComesBackAsTheCommentAfterTheReplacedMove) {
  const std::string game = "set_history e2e4 e7e5 g1f3 b8c6 f1b5";
  // Each case leaves the game at ply 2, so start_variation replaces Nf3 with Bc4 Nf6 d3.
  struct VariationCase {
    const char* name;
    Lines setup;       // after the game, before start_variation at ply 2
    std::string comment;  // after the replaced move, afterwards
  };
  const std::vector<VariationCase> cases = {
      {"with an old comment", {"set_ply 3", "set_comment the usual", "set_ply 2"}, "comment the usual Bc4 Nf6 d3 "},
      {"without one", {"set_ply 2"}, "comment Bc4 Nf6 d3 "},
      {"an Event tag that asks for the position only", {"set_pgnheader Event \"*\"; White \"W\";", "set_ply 2"},
       "comment Bc4 Nf6 d3 "},
  };
  for (const VariationCase& k : cases) {
    SCOPED_TRACE(k.name);
    // chess.000 is removed so that the final folder listing can only see the one this run writes.
    std::remove("chess.000");
    { std::ofstream("tmp000.pgn") << "mine\n"; }
    ScriptClient c;
    c.handshake = {"set_options ponder 0", "new_game", game};
    c.handshake.insert(c.handshake.end(), k.setup.begin(), k.setup.end());
    std::vector<std::string> during;
    c.script = {Idle("get_pgnheader"), Idle("start_variation"), Idle("make_move f1c4"), Idle("make_move g8f6"),
                Idle("make_move d2d3"), Idle("get_ply"), Idle("end_variation"),
                Idle("get_history\nget_pgnheader\nset_ply 3\nget_comment")};
    // "ply 5" answers get_ply after the three variation moves from ply 2; the folder is listed at
    // that moment, while the variation is open.
    c.on_reply = [&](const std::string& line) {
      if (line == "ply 5") during = FolderFiles();
    };
    c.Run();
    ASSERT_TRUE(c.ok) << c.error;
    // end_variation comes back to ply 2 with the position after e4 e5.
    EXPECT_EQ(RepliesAfter(c, "end_variation"), (Lines{"idle", std::string("position ") + AFTER_E4_E5, "ply 2"}));
    const Lines after = RepliesAfter(c, "get_history\nget_pgnheader\nset_ply 3\nget_comment");
    // Six lines: history, pgnheader, then idle, position and ply for set_ply 3, then the comment.
    ASSERT_EQ(after.size(), 6u) << c.Dump();
    EXPECT_EQ(after[0], "history e4 e5 Nf3 Nc6 Bb5 ");
    // The tags after the variation equal those before it, so reloading the saved game keeps them.
    EXPECT_EQ(after[1], RepliesAfter(c, "get_pgnheader")[0]);
    EXPECT_EQ(after[5], k.comment);
    // The saved game had a file of its own, gone with end_variation; a user
    // file of the old fixed name is untouched.
    ASSERT_EQ(during.size(), 2u);
    EXPECT_EQ(during[0], "tmp000.pgn");
    EXPECT_EQ(during[1].rfind("variation.", 0), 0u) << during[1];
    EXPECT_EQ(ReadFile("tmp000.pgn"), "mine\n");
    // After the run only chess.000 and the user's file remain.
    EXPECT_EQ(FolderFiles(), (Lines{"chess.000", "tmp000.pgn"}));
  }
}

// A step of a variation whose saved game cannot be written or read is
// refused and changes nothing: a start_variation that cannot save the game
// keeps the variation started before it, and an end_variation that cannot
// read the saved game leaves the variation on the board, still started.
TEST_F(ShellRecord, AVariationStepThatFailsChangesNothing) {
  struct FailCase {
    const char* name;
    std::string command;            // sent once the hindrance is in place
    std::string refusal;            // the start of its one reply
    std::function<void()> hinder;   // before the command
    std::function<void()> release;  // after it
    std::string then;               // the commands that show what stayed
    Lines shown;
  };
  // The file-size limit is saved and SIGXFSZ ignored, so a write past the lowered limit fails with
  // an error instead of ending the test process, which is the signal's default action.
  rlimit saved_limit{};
  getrlimit(RLIMIT_FSIZE, &saved_limit);
  void (*const old_handler)(int) = std::signal(SIGXFSZ, SIG_IGN);
  // The saved game's file, in the current folder.
  auto saved_game = [] {
    for (const std::string& name : FolderFiles())
      if (name.rfind("variation.", 0) == 0) return name;
    return std::string();
  };
  const std::vector<FailCase> cases = {
      {"start_variation under a full disk",
       "start_variation",
       "error start_variation: game not saved: ",
       [] {
         // Files may grow to 50 bytes; the hard limit stays infinite so the saved soft limit can
         // be set back.
         rlimit small{50, RLIM_INFINITY};
         setrlimit(RLIMIT_FSIZE, &small);
       },
       [&] { setrlimit(RLIMIT_FSIZE, &saved_limit); },
       "end_variation\nget_comment\nget_history",
       {"idle", std::string("position ") + AFTER_E4_E5, "ply 2", "comment Nf3 ", "history e4 e5 "}},
      {"end_variation with its saved game gone",
       "end_variation",
       "error end_variation: the saved game could not be read: cannot open variation.",
       [&] {
         const std::string name = saved_game();
         ASSERT_FALSE(name.empty());
         // A folder of the same name takes the file's place, so opening the saved game fails.
         std::filesystem::remove(name);
         std::filesystem::create_directory(name);
       },
       [] {},
       "get_ply\nget_history",
       {"ply 3", "history e4 e5 Nf3 "}},
  };
  for (const FailCase& k : cases) {
    SCOPED_TRACE(k.name);
    ScriptClient c;
    // The handshake has already started a variation at ply 2 and played Nf3 in it, so the first
    // case's start_variation would be a second one.
    c.handshake = {"set_options ponder 0", "new_game", "set_history e2e4 e7e5", "start_variation", "make_move g1f3"};
    // The replies to get_kibitz and get_result mark the moments just before and just after the
    // command, when on_reply hinders and releases.
    c.script = {Idle("get_kibitz"), Idle(k.command), Idle("get_result"), Idle(k.then)};
    bool hindered = false, released = false;
    c.on_reply = [&](const std::string& line) {
      if (line.rfind("kibitz", 0) == 0 && !hindered) {
        hindered = true;
        k.hinder();
      } else if (line.rfind("result", 0) == 0 && !released) {
        released = true;
        k.release();
      }
    };
    c.Run();
    // Released again after the run so that the file-size limit is restored even when the run ended
    // before the result reply.
    k.release();
    ASSERT_TRUE(c.ok) << c.error;
    // The replies to the script's command (the handshake sent one of the
    // same text before).
    Lines refused;
    // The search runs from the end because the handshake sent a command of the same text earlier;
    // base() of the reverse iterator points just past the sent line, at its first reply.
    const auto sent = std::find(c.transcript.rbegin(), c.transcript.rend(), "> " + k.command).base();
    // Replies are gathered up to the next line sent.
    for (auto i = sent; i != c.transcript.end() && i->rfind("> ", 0) != 0; ++i) refused.push_back(*i);
    ASSERT_EQ(refused.size(), 1u) << c.Dump();
    EXPECT_EQ(refused[0].rfind(k.refusal, 0), 0u) << refused[0];
    EXPECT_EQ(RepliesAfter(c, k.then), k.shown) << c.Dump();
  }
  // The signal handler is put back only after every case, since both cases run with SIGXFSZ
  // ignored.
  std::signal(SIGXFSZ, old_handler);
}

TEST_F(ShellRecord, VariationFromTheEndOfTheGameAndEndWithoutStart) {
  RunTable({
      {"nothing saved: nothing changes", {"set_history e2e4 e7e5"}, "end_variation\nget_position\nget_history",
       {"error end_variation: no variation started", std::string("position ") + AFTER_E4_E5, "ply 2",
        "history e4 e5 "}},
      {"twice: the second has nothing", {"set_history e2e4", "start_variation", "make_move e7e5", "end_variation"},
       "get_ply\nend_variation", {"ply 1", "error end_variation: no variation started"}},
      {"from the end: the comment after the last move",
       {"set_history e2e4 e7e5", "start_variation", "make_move g1f3", "make_move b8c6"},
       "end_variation\nget_comment\nget_history",
       {"idle", std::string("position ") + AFTER_E4_E5, "ply 2", "comment Nf3 Nc6 ", "history e4 e5 "}},
  });
}

// Two blank lines, then ranks 8 to 1, each led by "; " with squares separated by blanks and '-'
// for empty, then one more blank line.
std::string StartDiagram() {
  return "\n\n; r n b q k b n r\n; p p p p p p p p\n; - - - - - - - -\n; - - - - - - - -\n"
         "; - - - - - - - -\n; - - - - - - - -\n; P P P P P P P P\n; R N B Q K B N R\n\n";
}

TEST_F(ShellRecord, DiagramFileHoldsThePosition) {
  { std::ofstream("tmp001") << "mine\n"; }
  ScriptClient c;
  c.handshake = {"set_options ponder 0", "new_game"};
  c.script = {Idle("get_diagram"), Idle("make_move e2e4\nget_diagram")};
  std::vector<std::string> texts, names;
  c.on_reply = [&](const std::string& line) {
    if (line.rfind("diagram ", 0) != 0) return;
    names.push_back(line.substr(8));
    texts.push_back(ReadFile(names.back()));
    // Only tmp001 and the current diagram exist, so each diagram file is removed before the next
    // is made.
    EXPECT_EQ(FolderFiles().size(), 2u);  // tmp001 and this diagram only
  };
  c.Run();
  ASSERT_TRUE(c.ok) << c.error;
  ASSERT_EQ(names.size(), 2u) << c.Dump();
  EXPECT_EQ(texts[0], StartDiagram());
  const std::string after_e4 =
      "\n\n; r n b q k b n r\n; p p p p p p p p\n; - - - - - - - -\n; - - - - - - - -\n"
      "; - - - - P - - -\n; - - - - - - - -\n; P P P P - P P P\n; R N B Q K B N R\n\n";
  EXPECT_EQ(texts[1], after_e4);
  // The diagram name has no '/', so the file lies in the current folder.
  EXPECT_EQ(names[0].find('/'), std::string::npos);
  // The diagrams are gone at the end of the run; tmp001 is untouched.
  EXPECT_EQ(FolderFiles(), (Lines{"chess.000", "tmp001"}));
  EXPECT_EQ(ReadFile("tmp001"), "mine\n");
}

TEST_F(ShellRecord, DiagramThatCannotBeCreatedHasNoReply) {
  // Every name the shell could take is a file already.
  const std::string pid = std::to_string(getpid());
  // Takes the hundred names diagram.<pid>.0.tmp to .99.tmp built from this process's id;
  // get_diagram then sends no reply at all, only get_ply answers, and file 0 keeps its content.
  for (int n = 0; n < 100; n++) std::ofstream("diagram." + pid + "." + std::to_string(n) + ".tmp") << n;
  EXPECT_EQ(RepliesTo({}, "get_diagram\nget_ply"), (Lines{"ply 0"}));
  EXPECT_EQ(ReadFile("diagram." + pid + ".0.tmp"), "0");
}

// A client that sends commands from one buffer of its own and fills it with
// the next command while the shell still runs the first (answering "idle"):
// every command reads its own copy of the line.
TEST_F(ShellRecord, EachCommandReadsItsOwnCopyOfTheLine) {
  {
    std::ofstream pgn("my games.pgn");
    pgn << "[Event \"one\"]\n\n1. e4 e5 *\n\n[Event \"two\"]\n\n1. d4 d5 2. c4 *\n\n";
  }
  struct LineCase {
    const char* setup;
    const char* command;
    const char* position;
  };
  const std::vector<LineCase> cases = {
      {"", "set_position 4k3/8/8/8/8/8/8/R3K3 w Q - id \"a\";",
       "position 4k3/8/8/8/8/8/8/R3K3 w Q -"},
      {"", "load_game \"my games.pgn\" 2", "position rnbqkbnr/ppp1pppp/8/3p4/2PP4/8/PP2PPPP/RNBQKBNR b KQkq c3"},
      {"set_history e2e4\nstart_variation\nmake_move e7e6", "end_variation",
       "position rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3"},
  };
  for (const LineCase& k : cases) {
    SCOPED_TRACE(k.command);
    // One buffer of SHELL_LINE_MAX + 1 bytes serves both the command and the line that overwrites
    // it.
    static char buffer[SHELL_LINE_MAX + 1];
    ScriptClient c;
    c.handshake = {"set_options ponder 0", "new_game"};
    if (*k.setup) c.handshake.push_back(k.setup);
    bool sent = false;
    // Once the engine is idle, the command is copied into the buffer, logged in the transcript so
    // LinesFrom can find it, and handed to the shell directly, once only.
    c.on_yield = [&]() {
      if (sent || !EngineIdle()) return;
      sent = true;
      std::snprintf(buffer, sizeof buffer, "%s", k.command);
      c.transcript.push_back(std::string("> ") + buffer);
      ShellProcessCommand(buffer);
    };
    c.on_reply = [&](const std::string& line) {
      // On each "idle" the buffer is overwritten with a longer, different line while the command
      // still runs; a command that read the buffer again would see these words.
      if (line == "idle") std::snprintf(buffer, sizeof buffer, "%s", "get_ply and more words \"than\" before; x y z");
    };
    c.Run();
    ASSERT_TRUE(c.ok) << c.error;
    // The first position, ply or error line after the sent command must be the expected position:
    // game 2 stands after 1. d4 d5 2. c4 with Black to move, and end_variation returns to the
    // position after e4.
    const Lines r = c.LinesFrom(std::string("> ") + k.command, {"position", "ply", "error"});
    ASSERT_FALSE(r.empty()) << c.Dump();
    EXPECT_EQ(r[0], k.position) << c.Dump();
  }
}

}  // namespace
