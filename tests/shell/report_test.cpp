// Report lines: the score transform, the move marker, when reports are
// sent, the variation while pondering, kibitz levels, evaluation lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "engine/chesslib.h"
#include "engine/velmor.h"
#include "shell/shellint.h"
#include "tests/shell/shell_harness.h"

using namespace shelltest;
using Lines = std::vector<std::string>;

namespace {

class ShellReports : public ShellTest {};

// The value of field (such as "ce" or "mvn") in a report line.
int Field(const std::string& report, const char* field) {
  const std::string key = std::string(" ") + field + " ";
  const size_t at = report.find(key);
  if (at == std::string::npos) return -99999;
  return std::atoi(report.c_str() + at + key.size());
}

std::string PvOf(const std::string& report) {
  const size_t at = report.find("; pv ");
  return at == std::string::npos ? "" : report.substr(at + 5, report.size() - at - 6);
}

TEST_F(ShellReports, ScoreTransformAndMoveMarker) {
  struct Case {
    int score;
    unsigned flags;
    int move_number;
    int ce;
    int mvn;
  };
  const std::vector<Case> cases = {
      {9998, 0, 3, 32766, 3},         // mate in one
      {-9998, 0, 3, -32766, 3},       // mated in one
      {-12000, 0, 3, 0, 3},           // below the mate range
      {9000, 0, 3, 9000, 3},          // an ordinary score
      {9001, 0, 3, 31769, 3},         // the first mate score
      {-9001, 0, 3, -31769, 3},
      {-10000, 0, 3, -32768, 3},
      {25, RF_FAILLOW, 3, 25, 254},   // the first root move failed low
      {25, RF_RESEARCH, 3, 25, 255},  // a later one failed high
      {25, RF_FAILHIGH, 3, 25, 255},
      {25, RF_NEWITERATION, 0, 25, 0},
  };
  ScriptClient c;
  c.handshake = {"new_game"};
  for (size_t i = 0; i < cases.size(); i++) c.script.push_back(Idle("get_report"));
  size_t next = 0;
  c.on_yield = [&]() {
    if (next < cases.size() && c.step_ == next) {
      PB->score = static_cast<int16_t>(cases[next].score);
      PB->result_flags = static_cast<uint16_t>(cases[next].flags);
      PB->move_number = static_cast<int16_t>(cases[next].move_number);
      next++;
    }
  };
  c.Run();
  const Lines reports = c.Lines({"report"});
  ASSERT_EQ(reports.size(), cases.size()) << c.Dump();
  for (size_t i = 0; i < cases.size(); i++) {
    SCOPED_TRACE(cases[i].score);
    EXPECT_EQ(Field(reports[i], "ce"), cases[i].ce);
    EXPECT_EQ(Field(reports[i], "mvn"), cases[i].mvn);
    EXPECT_EQ(Field(reports[i], "it"), -1);
  }
}

TEST_F(ShellReports, VerboseOffSendsOnlyFinalReports) {
  for (int verbose : {0, 1}) {
    SCOPED_TRACE(verbose);
    ScriptClient c;
    c.handshake = {"set_options ponder 0", "set_options verbose " + std::to_string(verbose),
                   "set_level fixed_depth 5", "new_game"};
    c.script = {Idle("begin_search"), After("move", "get_report")};
    c.Run();
    const int reports = c.Count("report");
    if (verbose)
      EXPECT_GT(reports, 3) << c.Dump();
    else
      EXPECT_EQ(reports, 2) << c.Dump();  // the search's final report and "get_report"'s
  }
}

TEST_F(ShellReports, PonderReportShowsTheLineAfterThePonderMove) {
  ScriptClient c;
  c.handshake = {"set_options notation 0", "set_level fixed_nodes 80000", "new_game"};
  c.script = {Idle("begin_search"), After("pondering", "get_ply"), Now("get_pv\nget_report"), Now("get_ply")};
  // The game position and the record's entry at its ply, at every "ply".
  std::vector<std::pair<std::string, uint16_t>> record;
  c.on_reply = [&](const std::string& line) {
    if (line.rfind("ply", 0) != 0) return;
    char fen[CL_FEN_SIZE];
    CL_GetPosition(fen);
    record.emplace_back(fen, Game->moves[Game->ply]);
  };
  c.Run();
  ASSERT_TRUE(c.ok) << c.error;
  const Lines pondering = c.Lines({"pondering"});
  ASSERT_EQ(pondering.size(), 1u);
  const std::string ponder_move = pondering[0].substr(10);
  Lines pv, report;
  for (const std::string& l : RepliesAfter(c, "get_pv\nget_report"))
    (l.rfind("pv ", 0) == 0 ? pv : report).push_back(l);
  ASSERT_FALSE(pv.empty());
  ASSERT_FALSE(report.empty());
  // "pv <ponder move> <line>", and the report's line is the part after it.
  ASSERT_EQ(pv[0].rfind("pv " + ponder_move + " ", 0), 0u) << pv[0];
  EXPECT_EQ(PvOf(report[0]), pv[0].substr(4 + ponder_move.size())) << c.Dump();
  EXPECT_FALSE(PvOf(report[0]).empty());
  // The game record is as it was before "get_pv" and "get_report".
  ASSERT_GE(record.size(), 2u);
  EXPECT_EQ(record[record.size() - 2], record.back());
}

TEST_F(ShellReports, KibitzLevels) {
  struct Case {
    const char* name;
    Lines setup;
    int depth;
    int level;
  };
  const std::vector<Case> cases = {
      {"White a queen up", {"set_position 4k3/8/8/8/8/8/8/3QK3 b - -", "make_move e8e7"}, 4, 7},
      {"Black a queen up, White to move", {"set_position 3qk3/8/8/8/8/8/8/4K3 b - -", "make_move e8e7"}, 4, 14},
      {"Black a queen up, Black to move", {"set_position 3qk3/8/8/8/8/8/8/4K3 w - -", "make_move e1e2"}, 4, 14},
      {"White a queen up, Black to move", {"set_position 4k3/8/8/8/8/8/8/3QK3 w - -", "make_move e1e2"}, 4, 7},
      {"at ply 0", {"set_position 4k3/8/8/8/8/8/8/3QK3 w - -"}, 4, 0},
      {"a shallow search", {"set_position 4k3/8/8/8/8/8/8/3QK3 b - -", "make_move e8e7"}, 2, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ScriptClient c;
    c.handshake = {"set_options ponder 0", "set_level fixed_depth " + std::to_string(k.depth)};
    c.handshake.insert(c.handshake.end(), k.setup.begin(), k.setup.end());
    c.script = {Idle("begin_search"), After("move", "get_kibitz")};
    c.Run();
    EXPECT_EQ(RepliesAfter(c, "get_kibitz"), (Lines{"kibitz " + std::to_string(k.level)})) << c.Dump();
  }
}

TEST_F(ShellReports, EvaluationLines) {
  ScriptClient c;
  c.handshake = {"set_options eval_info 1", "new_game"};
  c.script = {Idle("get_ply")};
  c.Run();
  const Lines info = c.Lines({"info"});
  const Lines values = c.Lines({"piece_values"});
  ASSERT_EQ(info.size(), 1u) << c.Dump();
  EXPECT_NE(info[0].find("wmtl "), std::string::npos);
  ASSERT_EQ(values.size(), 1u);
  // 64 entries: ranks 3 to 6 of the start position are empty.
  int entries = 0, empty = 0;
  for (size_t at = values[0].find(' '); at != std::string::npos; at = values[0].find(' ', at + 1)) {
    entries++;
    if (values[0].compare(at + 1, 1, "-") == 0 && (at + 2 == values[0].size() || values[0][at + 2] == ' ')) empty++;
  }
  EXPECT_EQ(entries, 64);
  EXPECT_EQ(empty, 32);
}

// Evaluation lines turned on in a position already announced: that
// position's lines come at once, without a new announcement; turned on
// again, or with a request waiting, nothing more is asked.
TEST_F(ShellReports, EvaluationLinesTurnedOnComeForThePositionThere) {
  ScriptClient c;
  c.handshake = {"set_options ponder 0", "new_game", "make_move e2e4"};
  c.script = {Idle("set_options eval_info 1"), Idle("set_options eval_info 1"), Idle("get_ply")};
  c.Run();
  const Lines info = c.LinesFrom("> set_options eval_info 1", {"info", "piece_values", "position"});
  ASSERT_EQ(info.size(), 2u) << c.Dump();
  EXPECT_EQ(info[0].rfind("info eval ", 0), 0u) << c.Dump();
  EXPECT_EQ(info[1].rfind("piece_values ", 0), 0u) << c.Dump();
  EXPECT_EQ(c.Count("info "), 1) << c.Dump();
}

// The evaluation line of a position as the shell sends it when nothing
// else runs.
std::string IdleEvaluation(const std::string& position) {
  ScriptClient c;
  c.handshake = {"set_options ponder 0", "set_options eval_info 1", "set_position " + position};
  c.script = {Idle("get_ply")};
  c.Run();
  const Lines info = c.Lines({"info"});
  return info.empty() ? "none for " + position : info.back();
}

// The evaluation of the position on the board is sent whatever the engine
// does: after each position change, before a search asked for with it (a
// game search, the ponder search after the engine's move, an analysis), and
// at once, in answer, when the lines are turned on while a search runs.
// Every line is that of the position last announced (while pondering: the
// game position, not the one searched).
TEST_F(ShellReports, EvaluationOfThePositionComesWhateverTheEngineDoes) {
  const Lines analysis = {"set_options analysis_mode 2", "set_options analysis_time 1000000"};
  struct Case {
    const char* name;
    Lines handshake;
    std::vector<Step> script;
    bool turned_on;  // the lines are turned on during the search, else in the handshake
  };
  const std::vector<Case> cases = {
      {"a move and a game search asked together",
       {"set_options ponder 0", "set_level fixed_depth 3", "set_options eval_info 1", "new_game"},
       {Idle("make_move e2e4\nbegin_search"), After("move 1...", "get_ply")},
       false},
      {"the engine's move and its ponder search",
       {"set_level fixed_depth 3", "set_options eval_info 1", "new_game"},
       {Idle("begin_search"), After("pondering", "get_ply")},
       false},
      {"a move and an analysis asked together",
       {"set_options ponder 0", "set_level fixed_nodes 60000", analysis[0], analysis[1], "set_options eval_info 1",
        "new_game"},
       {Idle("make_move e2e4\nbegin_search"), After("report", "get_ply")},
       false},
      {"turned on while an analysis runs",
       {"set_options ponder 0", "set_level fixed_nodes 60000", analysis[0], analysis[1], "new_game", "make_move e2e4"},
       {Idle("begin_search"), After("report", "set_options eval_info 1"), Now("get_ply")},
       true},
      {"turned on while the engine thinks",
       {"set_options ponder 0", "set_level fixed_nodes 200000", "new_game", "make_move e2e4"},
       {Idle("begin_search"), After("report", "set_options eval_info 1"), Now("get_ply")},
       true},
      {"turned on while the engine ponders",
       {"set_level fixed_nodes 60000", "new_game"},
       {Idle("begin_search"), After("pondering", "set_options eval_info 1"), Now("get_ply")},
       true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ScriptClient c;
    c.handshake = k.handshake;
    c.script = k.script;
    c.Run();
    ASSERT_TRUE(c.ok) << c.error;
    ASSERT_FALSE(c.gave_up) << c.Dump();
    std::string position;    // the last one announced
    bool evaluated = false;  // its evaluation line has come
    int searches = 0, lines = 0;
    for (const std::string& l : c.transcript) {
      const std::string word = Keyword(l);
      if (word == "position") {
        position = l.substr(9);
        evaluated = false;
      } else if (word == "info") {
        lines++;
        evaluated = true;
        EXPECT_EQ(l, IdleEvaluation(position)) << c.Dump();
      } else if (word == "searching" || word == "pondering") {
        searches++;
        if (!k.turned_on) {
          EXPECT_TRUE(evaluated) << "no evaluation of " << position << " before: " << l << c.Dump();
        }
      }
    }
    EXPECT_GE(searches, 1) << c.Dump();
    EXPECT_GE(lines, 1) << c.Dump();
    if (k.turned_on) {
      // (The search's reports go on after them.)
      Lines answer = Keywords(RepliesAfter(c, "set_options eval_info 1"));
      answer.resize(std::min<size_t>(answer.size(), 2));
      EXPECT_EQ(answer, (Lines{"info", "piece_values"})) << c.Dump();
    }
  }
}

TEST_F(ShellReports, PvLinesAfterTwoSeconds) {
  ScriptClient c;
  c.ms_per_poll = 100;
  c.handshake = {"set_options ponder 0", "set_options send_pv 1", "set_level fixed_nodes 200000", "new_game"};
  c.script = {Idle("begin_search"), After("move", "get_ply")};
  c.Run();
  const Lines pv = c.Lines({"pv"});
  ASSERT_FALSE(pv.empty()) << c.Dump();
  // In coordinates whatever the notation.
  EXPECT_NE(pv[0].find("2"), std::string::npos);
  EXPECT_EQ(pv[0].find("N"), std::string::npos);
}

}  // namespace
