// The shell's replies against the vocabulary its clients read them with
// (shell/replies.h): every line a run sends has a keyword of the list, and
// its reports read back as the shell wrote them.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "shell/replies.h"
#include "tests/shell/shell_harness.h"

using namespace shelltest;

namespace {

class ShellVocabulary : public ShellTest {};

TEST_F(ShellVocabulary, EveryReplyHasAKeywordOfTheClients) {
  ScriptClient c;
  c.handshake = {"set_options eval_info 1", "set_level fixed_nodes 60000", "new_game"};
  c.script = {
      Idle("get_version"),
      Idle("get_result"),
      Idle("get_history"),
      Idle("get_prev_move"),
      Idle("get_comment"),
      Idle("get_diagram"),
      Idle("get_legal_moves"),
      Idle("get_book_moves"),
      Idle("get_pgnheader"),
      Idle("get_kibitz"),
      Idle("get_level"),
      Idle("get_target"),
      Idle("get_clock"),
      Idle("get_report"),
      Idle("get_pv"),
      Idle("make_move e2e5"),
      Idle("set_level fixed_depth 99999999999"),
      Idle("set_position 7k/4P3/8/8/8/8/8/K7 w - -"),
      Idle("make_move e7e8"),
      Idle("set_position 4k3/8/8/8/8/8/8/2N1K1N1 w - -"),
      Idle("make_move Ne2"),
      Idle("set_position R5k1/5ppp/8/8/8/8/8/6K1 b - -"),
      Idle("set_position 7k/5Q2/6K1/8/8/8/8/8 b - -"),
      Idle("set_position 7k/4P3/8/8/8/8/8/K7 w - -"),
      Idle("make_move e7e8N"),
      Idle("new_game"),
      Idle("begin_search"),
      After("pondering", "get_hint"),
      Idle("set_options ponder 0"),
      Idle("set_level fixed_depth 2"),
      Idle("set_options analysis_moves 2"),
      Idle("set_options analysis_mode 2"),
      Idle("begin_search"),
  };
  c.Run();
  ASSERT_TRUE(c.ok) << c.error;

  std::set<ShellReplyKind> seen;
  int reports = 0;
  for (const std::string& line : c.transcript) {
    if (line.rfind("> ", 0) == 0) continue;  // a command the client sent
    const ShellReply r = ShellSplitReply(line);
    EXPECT_NE(r.kind, REPLY_OTHER) << line;
    EXPECT_EQ(r.keyword, ShellReplyName(r.kind)) << line;
    seen.insert(r.kind);
    if (r.kind != REPLY_REPORT) continue;
    // A report reads back: its variation is the text between "pv " and the
    // last ";", and its score decodes to the engine's scale.
    reports++;
    const ShellReport report = ShellReadReport(r.text);
    const size_t pv = line.find("; pv ");
    ASSERT_NE(pv, std::string::npos) << line;
    EXPECT_EQ(report.pv, line.substr(pv + 5, line.size() - pv - 6)) << line;
    EXPECT_LE(std::abs(ShellScoreOfCode(report.ce)), 9999) << line;
    EXPECT_TRUE(report.it == REPORT_FINAL || report.it > 0) << line;
  }
  EXPECT_GT(reports, 0) << c.Dump();
  for (ShellReplyKind k :
       {REPLY_SEARCHING, REPLY_PONDERING,   REPLY_IDLE,         REPLY_MOVE,      REPLY_POSITION,     REPLY_PLY,
        REPLY_CLOCK,     REPLY_DRAW,        REPLY_STALEMATE,    REPLY_CHECKMATE, REPLY_VERSION,      REPLY_RESULT,
        REPLY_HISTORY,   REPLY_PREV_MOVE,   REPLY_ILLEGAL_MOVE, REPLY_PROMOTE,   REPLY_HINT,         REPLY_COMMENT,
        REPLY_DIAGRAM,   REPLY_LEGAL_MOVES, REPLY_BOOK_MOVES,   REPLY_PGNHEADER, REPLY_KIBITZ,       REPLY_LEVEL,
        REPLY_TARGET,    REPLY_REPORT,      REPLY_PV,           REPLY_INFO,      REPLY_PIECE_VALUES, REPLY_SOLUTION,
        REPLY_ERROR,     REPLY_MESSAGE,     REPLY_BATCH_END})
    EXPECT_TRUE(seen.count(k)) << ShellReplyName(k) << "\n" << c.Dump();
}

}  // namespace
