// What CL_LoadPGN says of game n of a file: loaded, loaded without moves or
// cut short at a bad move (the game is there), no such game, no file.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "engine/chesslib.h"
#include "tests/testfiles.h"

namespace {

class PgnLoadResult : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/velmor-pgnload-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    CL_Init();
    CL_InitGame(CL_STARTPOS, 15, -1);
  }
  void TearDown() override {
    CL_Close();
    std::system(("rm -rf '" + dir_ + "'").c_str());
  }
  std::string Write(const std::string& name, const std::string& text) {
    WriteFile(dir_ + "/" + name, text);
    return dir_ + "/" + name;
  }
  std::string dir_;
};

TEST_F(PgnLoadResult, TellsAMissingGameFromAGameWithoutMoves) {
  const std::string two = "[Event \"A\"]\n\n1. e4 e5 *\n\n[Event \"B\"]\n\n1. d4 *\n";
  struct Case {
    const char* name;
    std::string text;
    int n;
    int result;
    int ply;
  };
  const std::vector<Case> cases = {
      {"game 1", two, 1, CL_LOADED, 2},
      {"game 2", two, 2, CL_LOADED, 1},
      {"behind the last game", two, 3, CL_LOAD_NO_GAME, 0},
      {"far behind", two, 1000, CL_LOAD_NO_GAME, 0},
      {"game 0 of a file that opens with a game", two, 0, CL_LOAD_NO_GAME, 0},
      {"a negative number", two, -1, CL_LOAD_NO_GAME, 0},
      // A game is there with its tag line, whatever its moves.
      {"tags as a new game's, no moves", "[Event \"?\"]\n[Site \"?\"]\n\n*\n", 1, CL_LOAD_NO_MOVES, 0},
      // Moves of which the first is not legal stop there, as a later move
      // that is not legal does; words that are no moves before the first
      // move (the quick-save's header) are passed over.
      {"a first move that is not legal", "[Event \"?\"]\n\n1. e5 *\n", 1, CL_LOAD_BAD_MOVE, 0},
      {"a first castling that is not legal", "[Event \"?\"]\n\n1. O-O *\n", 1, CL_LOAD_BAD_MOVE, 0},
      {"a first move of the side not to move",
       "[Event \"P\"]\n[FEN \"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1\"]\n\n1... Kd7 *\n", 1, CL_LOAD_BAD_MOVE, 0},
      {"the quick-save's header and no moves", "$ Velmor quick-save format\n[TimeControl \"40/300\"]\n\n\n", 1,
       CL_LOAD_NO_MOVES, 0},
      {"a later move that is not legal", "[Event \"?\"]\n\n1. e4 e4 *\n", 1, CL_LOAD_BAD_MOVE, 1},
      {"a set-up position", "[Event \"P\"]\n[FEN \"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1\"]\n\n*\n", 1, CL_LOAD_NO_MOVES, 0},
      // Before the first tag line: a game with a tag line or a move.
      {"moves without tags", "1. e4 e5 *\n", 1, CL_LOADED, 2},
      {"moves without tags, as game 0", "1. e4 e5 *\n", 0, CL_LOADED, 2},
      {"a tag without Event", "[White \"W\"]\n\n*\n", 1, CL_LOAD_NO_MOVES, 0},
      {"words that are no moves", "a file of notes\nand no game\n", 1, CL_LOAD_NO_GAME, 0},
      {"a comment alone", "{a comment} $1\n", 1, CL_LOAD_NO_GAME, 0},
      {"nothing", "", 1, CL_LOAD_NO_GAME, 0},
      {"rest-of-line comments", "; one\n; two\n", 1, CL_LOAD_NO_GAME, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const std::string file = Write("games.pgn", k.text);
    CL_InitGame(CL_STARTPOS, 15, -1);
    CL_SetComment(0, "old");
    EXPECT_EQ(CL_LoadPGN(file.c_str(), k.n), k.result);
    EXPECT_EQ(Game->ply, k.ply);
    // No game: the record holds a new game, without the old comment or one
    // of the text.
    if (k.result == CL_LOAD_NO_GAME) {
      EXPECT_EQ(Game->comments[0], nullptr);
      EXPECT_STREQ(pgn_header.Event, "?");
    }
  }
}

// The reason a file cannot be opened goes to the caller that asks for it,
// and to the library's output only when no caller asks.
TEST_F(PgnLoadResult, SaysWhyAFileCannotBeOpened) {
  static std::string printed;
  void (*const output)(const char*) = CL_Output;
  CL_Output = [](const char* text) { printed += text; };
  struct Case {
    std::string file;
    std::string why;  // what the caller is told
  };
  const std::vector<Case> cases = {
      {dir_ + "/none.pgn", "cannot open " + dir_ + "/none.pgn: No such file or directory"},
      {dir_, "cannot open " + dir_ + ": it is a folder"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.file);
    CL_SetComment(0, "old");
    printed.clear();
    std::string why;
    EXPECT_EQ(CL_LoadPGN(k.file.c_str(), 1, &why), CL_LOAD_NO_FILE);
    EXPECT_EQ(why, k.why);
    EXPECT_EQ(printed, "");
    EXPECT_STREQ(Game->comments[0], "old") << "the record is unchanged";
    EXPECT_EQ(CL_LoadPGN(k.file.c_str(), 1), CL_LOAD_NO_FILE);
  }
  // Without a reason asked for, a missing file is the caller's to report,
  // a folder is said.
  EXPECT_EQ(printed, "cannot open " + dir_ + ": it is a folder\n");
  CL_Output = output;
}

}  // namespace
