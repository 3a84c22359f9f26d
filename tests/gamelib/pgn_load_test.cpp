// What CL_LoadPGN says of game n of a file: loaded, loaded without moves or
// cut short at a bad move (the game is there), no such game, no file.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "engine/chesslib.h"
#include "tests/gamelib/gamelib_util.h"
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

// Once the move text has begun (a move number was read, alone or joined to
// its move), a word that matches no legal move ends the moves even when it
// is the first: no later word is taken for the first move (a mistyped
// 1. d5 that left 2. c4 as White's first move, Black's 1... e4 played for
// White). Words before the move text are passed over as before: the
// quick-save's header line, text in front of the first game.
TEST_F(PgnLoadResult, AMistypedFirstMoveEndsTheMoves) {
  const std::string tags = "[Event \"T\"]\n[White \"W\"]\n[Result \"*\"]\n\n";
  constexpr const char* START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";
  constexpr const char* SET_UP = "4k3/8/8/8/8/8/4P3/4K3 b - -";
  // The quick-save file as the programs write it: the header line, the tag
  // lines (the shell's; velmorx writes none), coordinate moves.
  const std::string quick_save = dir_ + "/chess.000";
  auto saved = [&](const char* tag_lines) {
    std::string error;
    EXPECT_TRUE(CL_WriteQuickSave(quick_save.c_str(), tag_lines, error)) << error;
    return ReadFile(quick_save);
  };
  CL_InitGame(CL_STARTPOS, 15, -1);
  ASSERT_EQ(PlaySan({"e2e4", "e7e5", "g1f3"}), "e4 e5 Nf3");
  const std::string saved_game = saved("[TimeControl \"40/300\"]\n"), saved_plain = saved(nullptr);
  ASSERT_EQ(saved_game.rfind("$ Velmor quick-save format\n[TimeControl \"40/300\"]\ne2e4 e7e5 g1f3 ", 0), 0u)
      << saved_game;
  CL_InitGame(CL_STARTPOS, 15, -1);
  const std::string saved_empty = saved("[TimeControl \"40/300\"]\n");
  struct Case {
    const char* name;
    std::string text;
    int result;
    int ply;
    std::string fen;  // the position the record stands at
    const char* white;  // the White tag ("?" when no game is loaded)
  };
  const std::vector<Case> cases = {
      {"a mistyped first move, later moves legal", tags + "1. d5 Nf6 2. c4 e6 *\n", CL_LOAD_BAD_MOVE, 0, START, "W"},
      {"a mistyped first move, Black's next", tags + "1. e5 e4 2. Nf3 *\n", CL_LOAD_BAD_MOVE, 0, START, "W"},
      {"Black's move first", tags + "1. Nf6 Nf3 *\n", CL_LOAD_BAD_MOVE, 0, START, "W"},
      {"a move number joined to its move", tags + "1.e5 e4 2.Nf3 *\n", CL_LOAD_BAD_MOVE, 0, START, "W"},
      {"a word that is no move after the number", tags + "1. xyz e4 *\n", CL_LOAD_BAD_MOVE, 0, START, "W"},
      {"a set-up position, black to move",
       "[Event \"P\"]\n[White \"W\"]\n[FEN \"4k3/8/8/8/8/8/4P3/4K3 b - - 0 1\"]\n\n1... e4 Kd7 2. e4 *\n",
       CL_LOAD_BAD_MOVE, 0, SET_UP, "W"},
      {"a set-up position, black to move, joined",
       "[Event \"P\"]\n[White \"W\"]\n[FEN \"4k3/8/8/8/8/8/4P3/4K3 b - - 0 1\"]\n\n1...e4 Kd7 *\n",
       CL_LOAD_BAD_MOVE, 0, SET_UP, "W"},
      // Without tags, text whose moves could not be made is no game.
      {"moves without tags, the first mistyped", "1. e5 e4 2. Nf3 *\n", CL_LOAD_NO_GAME, 0, START, "?"},
      // What must still load.
      {"a normal game", tags + "1. e4 e5 2. Nf3 *\n", CL_LOADED, 3,
       "rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq -", "W"},
      {"a set-up position, black to move, legal",
       "[Event \"P\"]\n[White \"W\"]\n[FEN \"4k3/8/8/8/8/8/4P3/4K3 b - - 0 1\"]\n\n1... Kd7 2. e4 *\n",
       CL_LOADED, 2, "8/3k4/8/8/4P3/8/8/4K3 b - e3", "W"},
      {"the quick-save file", saved_game, CL_LOADED, 3,
       "rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq -", "?"},
      {"the quick-save file without tags", saved_plain, CL_LOADED, 3,
       "rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq -", "?"},
      {"the quick-save file without moves", saved_empty, CL_LOAD_NO_MOVES, 0, START, "?"},
      {"a game without move text", tags + "*\n", CL_LOAD_NO_MOVES, 0, START, "W"},
      {"text with a move number in front of the first game",
       "Round 1. Three games, the first lost.\n\n" + tags + "1. e4 e5 2. Nf3 *\n", CL_LOADED, 3,
       "rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq -", "W"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const std::string file = Write("t2.pgn", k.text);
    CL_InitGame(CL_STARTPOS, 15, -1);
    ASSERT_EQ(PlaySan({"d2d4"}), "d4");
    EXPECT_EQ(CL_LoadPGN(file.c_str(), 1), k.result);
    EXPECT_EQ(Game->ply, k.ply);
    char fen[CL_FEN_SIZE];
    CL_GetPosition(fen);
    EXPECT_EQ(fen, k.fen);
    EXPECT_STREQ(pgn_header.White, k.white);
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
