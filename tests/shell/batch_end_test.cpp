// The end of every batch job is announced with its "batch_end" line, also
// when a command ends it: a client that waits for the line (one of several
// clients of velmor-dde, whose job another client's command ended) is never
// left waiting.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/shell/shell_harness.h"

using namespace shelltest;
using Lines = std::vector<std::string>;

namespace {

class ShellBatchEnd : public ShellTest {};

const std::string GAMES = "[Event \"A\"]\n\n1. e4 e5 2. Nf3 Nc6 *\n\n[Event \"B\"]\n\n1. d4 d5 2. c4 e6 *\n";
const std::string SUITE =
    "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - bm Bb5; id \"one\";\n"
    "rnbqkbnr/ppp1pppp/8/3p4/3P4/8/PPP1PPPP/RNBQKBNR w KQkq - bm c4; id \"two\";\n"
    "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - bm Nf3; id \"three\";\n";

struct Job {
  const char* name;  // the word of its "batch_end" line
  Lines handshake;   // after "set_options ponder 0", a level and "new_game"
  std::string start;
};

// The replies from the last time the command was sent up to the first
// "searching" after it (a search the command itself started).
Lines RepliesUpToSearch(const ScriptClient& c, const std::string& command) {
  Lines out;
  size_t i = c.transcript.size();
  while (i > 0 && c.transcript[i - 1] != "> " + command) i--;
  for (; i > 0 && i < c.transcript.size() && c.transcript[i] != "searching"; i++) out.push_back(c.transcript[i]);
  return out;
}

int CountPrefix(const Lines& lines, const std::string& prefix) {
  int n = 0;
  for (const std::string& l : lines)
    if (l.rfind(prefix, 0) == 0) n++;
  return n;
}

// Each job, ended in the middle of a search by each command that ends a job:
// the command's first reply is the job's "batch_end" line, and it comes once.
TEST_F(ShellBatchEnd, EveryJobThatACommandEndsIsAnnounced) {
  WriteFile("games.pgn", GAMES);
  WriteFile("suite.epd", SUITE);
  const std::vector<Job> jobs = {
      {"epd", {}, "analyze_epd suite.epd"},
      {"game", {"set_history e2e4 e7e5 g1f3 b8c6"}, "analyze_game"},
      {"pgn", {}, "analyze_pgn games.pgn"},
      {"moves",
       {"set_options analysis_mode 2", "set_options analysis_time 1000", "set_options analysis_moves 3"},
       "begin_search"},
      {"self_play", {}, "self_play"},
  };
  const Lines enders = {"load_game games.pgn 2",
                        "new_game",
                        "set_position 4k3/8/8/8/8/8/4P3/4K3 w - -",
                        "set_ply 0",
                        "begin_search",
                        "abort_search",
                        "end_search",
                        "set_options analysis_mode 0",
                        "init x"};
  for (const Job& job : jobs) {
    for (const std::string& ender : enders) {
      SCOPED_TRACE(std::string(job.name) + " ended by " + ender);
      ScriptClient c;
      c.handshake = {"set_options ponder 0", "set_level fixed_nodes 100000", "new_game"};
      c.handshake.insert(c.handshake.end(), job.handshake.begin(), job.handshake.end());
      c.script = {Idle(job.start), After("searching", ender)};
      c.Run();
      ASSERT_TRUE(c.ok) << c.error;
      ASSERT_FALSE(c.gave_up) << c.Dump();
      const Lines replies = RepliesUpToSearch(c, ender);
      ASSERT_FALSE(replies.empty()) << c.Dump();
      EXPECT_EQ(replies[0], std::string("batch_end ") + job.name) << c.Dump();
      EXPECT_EQ(CountPrefix(replies, "batch_end"), 1) << c.Dump();
    }
  }
}

// A command that ends no job says nothing of one; a job ended twice (by a
// command, then by the end of its search) is announced once.
TEST_F(ShellBatchEnd, OnlyJobsUnderWayAreAnnounced) {
  struct Case {
    const char* name;
    Lines handshake;
    std::vector<Step> script;
    int batch_ends;
  };
  const std::vector<Case> cases = {
      {"a game search stopped", {}, {Idle("begin_search"), After("searching", "abort_search")}, 0},
      {"a single analysis ended",
       {"set_options analysis_mode 2", "set_options analysis_time 1000"},
       {Idle("begin_search"), After("searching", "end_search")},
       0},
      {"commands while idle", {}, {Idle("abort_search\nend_search\nnew_game\nset_options analysis_mode 1")}, 0},
      // The stopped search of a multi-move run still ends with its finish
      // lines; its job was announced by the command.
      {"a multi-move run stopped",
       {"set_options analysis_mode 2", "set_options analysis_time 1000", "set_options analysis_moves 3"},
       {Idle("begin_search"), After("searching", "end_search"), Idle("get_ply")},
       1},
      // The next run starts afresh and ends by itself.
      {"a multi-move run begun again",
       {"set_options analysis_mode 2", "set_options analysis_time 2", "set_options analysis_moves 2"},
       {Idle("begin_search"), After("searching", "begin_search"), Idle("get_ply")},
       2},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ScriptClient c;
    c.handshake = {"set_options ponder 0", "set_level fixed_nodes 100000", "new_game"};
    c.handshake.insert(c.handshake.end(), k.handshake.begin(), k.handshake.end());
    c.script = k.script;
    c.Run();
    ASSERT_TRUE(c.ok) << c.error;
    ASSERT_FALSE(c.gave_up) << c.Dump();
    EXPECT_EQ(c.Count("batch_end"), k.batch_ends) << c.Dump();
  }
}

// Self-play in a position where the game is already over ends at once, and
// says so.
TEST_F(ShellBatchEnd, SelfPlayInAFinishedGameEndsAtOnce) {
  const Lines replies =
      RepliesTo({"set_position 7k/6Q1/6K1/8/8/8/8/8 b - -"}, "self_play");
  EXPECT_EQ(replies, (Lines{"position 7k/6Q1/6K1/8/8/8/8/8 b - -", "ply 0", "batch_end self_play"}));
}

}  // namespace
