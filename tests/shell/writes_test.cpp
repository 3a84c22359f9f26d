// Every file the shell writes, under a name that is there and is no regular
// file (a FIFO here): refused with its error line before anything waits on
// it, nothing written into it, and the shell goes on. Each FIFO's read end
// is held open by the test, so that a writer that takes it anyway writes
// into it (and shows) instead of hanging the test.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/fifo.h"
#include "tests/shell/shell_harness.h"

using namespace shelltest;
using Lines = std::vector<std::string>;

namespace {

class ShellWrites : public ShellTest {};

TEST_F(ShellWrites, ANameThatIsNoRegularFileIsRefusedAndTheShellGoesOn) {
  WriteFile("book.pgn", "[Event \"b\"]\n[Result \"1-0\"]\n\n1. e4 e5 2. Nf3 Nc6 1-0\n\n");
  WriteFile("suite.epd", "4k3/8/8/8/8/8/4P3/4K3 w - - id \"p1\";\n");
  const Lines game = {"set_options ponder 0", "set_level fixed_depth 1", "new_game", "make_move e2e4"};
  struct Case {
    const char* name;
    const char* fifo;  // the name made a FIFO
    Lines handshake;
    std::vector<Step> script;
    bool exit_at_end;
    std::string error;  // the reply that says why ("" when the file is dropped silently)
  };
  const std::vector<Case> cases = {
      {"save_game",
       "out.pgn",
       game,
       {Idle("save_game out.pgn")},
       true,
       "error save_game: game not saved in out.pgn: not a regular file"},
      {"replace_game",
       "games.pgn",
       game,
       {Idle("replace_game games.pgn 1")},
       true,
       "error replace_game: games.pgn not changed: cannot open games.pgn: not a regular file"},
      {"analysis log",
       "analysis.pgn",
       game,
       {Idle("analyze_game analysis.pgn")},
       true,
       "error log_analysis: cannot open analysis.pgn: not a regular file (the line is lost; the job goes on)"},
      {"autoplay log",
       "velmor.log",
       {"set_options analysis_nodes 5000", "new_game"},
       {Idle("autoplay tester")},
       false,
       "error autoplay: cannot open velmor.log: not a regular file (the line is lost; the job goes on)"},
      {"EPD suite results",
       "analysis.epd",
       {"set_options ponder 0", "set_level fixed_depth 1"},
       {Idle("analyze_epd suite.epd")},
       true,
       "error analyze_epd: cannot open analysis.epd: not a regular file"},
      {"quick-save",
       "chess.000",
       game,
       {},
       true,
       "error Game not saved in chess.000: cannot open chess.000: not a regular file"},
      {"book build",
       "tmp.vbk",
       {"new_game"},
       {Idle("make_book book.pgn")},
       true,
       "message cannot open tmp.vbk: not a regular file: book building stopped"},
      {"search trace",
       "trace",
       {"set_options ponder 0", "set_level fixed_depth 2", "set_options trace 2", "new_game"},
       {Idle("begin_search"), After("move", "get_ply")},
       true,
       ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    std::remove(k.fifo);  // a quick-save of an earlier case
    ReadFifo fifo(k.fifo);
    ASSERT_TRUE(fifo.made());
    ScriptClient c;
    c.handshake = k.handshake;
    c.script = k.script;
    // Every case ends with a query, answered after the refusal.
    if (k.exit_at_end) c.script.push_back(Idle("get_version"));
    c.exit_at_end = k.exit_at_end;
    c.Run();
    ASSERT_TRUE(c.ok) << c.error;
    EXPECT_FALSE(c.gave_up) << c.Dump();
    if (!k.error.empty()) {
      EXPECT_EQ(c.Count(k.error), 1) << c.Dump();
    }
    if (k.exit_at_end) {
      EXPECT_EQ(c.Count("version "), 1) << c.Dump();
    }
    EXPECT_EQ(fifo.Drain(), "");
    EXPECT_TRUE(IsFifo(k.fifo)) << "the FIFO was replaced";
  }
}

}  // namespace
