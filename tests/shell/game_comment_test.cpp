// The comment before the first move belongs to its game: a new game and a
// set position start without one, whatever the old game held and wherever
// it stood; a load that finds no game keeps the game and its comment.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/shell/shell_harness.h"

using namespace shelltest;
using Lines = std::vector<std::string>;

namespace {

class ShellGameComment : public ShellTest {};

constexpr const char* KPK = "4k3/8/8/8/8/8/4P3/4K3 w - -";

TEST_F(ShellGameComment, ANewGameStartsWithoutTheOldComment) {
  struct Case {
    const char* name;
    Lines setup;
    std::string command;
    Lines comments;  // the "comment" replies of the command
  };
  const std::string KPK_ID = std::string(KPK) + " bm e4; id \"kpk\";";
  const std::vector<Case> cases = {
      {"new_game", {"set_comment before the game"}, "get_ply\nnew_game\nget_comment", {"comment "}},
      {"init", {"set_comment before the game"}, "init x\nget_comment", {"comment "}},
      {"new_game after moves",
       {"set_comment before the game", "make_move e2e4", "set_comment after e4"},
       "get_ply\nnew_game\nget_comment\nmake_move e2e4\nget_comment",
       {"comment ", "comment "}},
      {"set_position at the start", {"set_comment before the game"}, std::string("set_position ") + KPK + "\nget_comment",
       {"comment "}},
      {"set_position after moves",
       {"set_comment before the game", "make_move e2e4"},
       std::string("set_position ") + KPK + "\nget_comment",
       {"comment "}},
      // An EPD record's id becomes the comment of the position, and a new
      // game after it starts without it.
      {"set_position with an id, then new_game",
       {"set_comment before the game", "make_move e2e4"},
       "set_position " + KPK_ID + "\nget_comment\nnew_game\nget_comment",
       {"comment id kpk bm e4", "comment "}},
      // A load that finds no game keeps the game as it was.
      {"no such game", {"set_comment before the game"}, "load_game none.pgn\nload_game empty.pgn\nget_comment",
       {"comment before the game"}},
  };
  WriteFile("empty.pgn", "\n; no game here\n");
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Lines comments;
    for (const std::string& l : RepliesTo(k.setup, k.command))
      if (l.rfind("comment", 0) == 0) comments.push_back(l);
    EXPECT_EQ(comments, k.comments);
  }
}

// The saved game of the new game holds no comment before its first move.
TEST_F(ShellGameComment, TheSavedNewGameHoldsNoOldComment) {
  const std::string KPK_ID = std::string("set_position ") + KPK + " bm e4; id \"kpk\";";
  RepliesTo({KPK_ID, "set_comment the record's text"}, "new_game\nmake_move e2e4\nsave_game new.pgn");
  const std::string saved = ReadFile("new.pgn");
  EXPECT_NE(saved.find("1. e4"), std::string::npos) << saved;
  EXPECT_EQ(saved.find('{'), std::string::npos) << saved;
}

}  // namespace
