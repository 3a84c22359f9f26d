// The Load Game list and its search against the game library: entry i of
// the list is the game CL_LoadPGN loads as number i. And the clipboard's
// game texts: a game copied and pasted again loads as the same game.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "engine/chesslib.h"
#include "gui/core/cliptext.h"
#include "gui/core/gamefiles.h"
#include "guitest.h"
#include "tests/gamelib/pgn_extract.h"
#include "text/textutil.h"

using namespace guitest;

namespace {

class PgnScanTest : public GuiCoreTest {
 protected:
  void SetUp() override {
    GuiCoreTest::SetUp();
    CL_Init();
  }
  void TearDown() override {
    CL_Close();
    GuiCoreTest::TearDown();
  }
};

const std::string GAMES = std::string(VELMOR_TEST_DATA) + "/gamelib_games.pgn";

struct Fixture {
  const char* name;
  const char* text;
  int games;  // entries of the list
};

const Fixture FIXTURES[] = {
    {"titles",
     "[Event \"A\"]\n[Title \"The first game\"]\n[White \"Ann\"]\n[Black \"Bob\"]\n\n1. e4 e5 *\n\n"
     "[Event \"B\"]\n[White \"Cid\"]\n[Black \"Dee\"]\n[Title \"The second game\"]\n\n1. d4 *\n",
     2},
    {"a game without Event in the middle",
     "[Event \"A\"]\n[White \"Ann\"]\n[Black \"Bob\"]\n\n1. e4 e5 *\n\n"
     "[White \"Nobody\"]\n[Black \"Nowhere\"]\n\n1. c4 c5 *\n\n"
     "[Event \"C\"]\n[White \"Eve\"]\n[Black \"Fay\"]\n\n1. d4 d5 *\n",
     2},
    {"a first game without Event",
     "[White \"Pre\"]\n[Black \"Game\"]\n\n1. f4 e5 *\n\n"
     "[Event \"A\"]\n[White \"Ann\"]\n[Black \"Bob\"]\n\n1. e4 e5 *\n\n"
     "[Event \"B\"]\n[White \"Cid\"]\n[Black \"Dee\"]\n\n1. d4 d5 *\n",
     2},
    {"tags before the first Event but no moves",
     "[White \"Early\"]\n\n[Event \"A\"]\n[Black \"Bob\"]\n\n1. e4 e5 *\n",
     1},
    {"a game without White",
     "[Event \"A\"]\n[White \"Ann\"]\n[Black \"Bob\"]\n\n1. e4 e5 *\n\n"
     "[Event \"B\"]\n[Black \"Dee\"]\n\n1. d4 {only here: zebra} d5 *\n\n"
     "[Event \"C\"]\n[White \"Eve\"]\n[Black \"Fay\"]\n\n1. c4 c5 *\n",
     3},
    {"a tagless file", "1. e4 e5 2. Nf3 Nc6 *\n", 0},
    {"three games with comments that look like tags",
     "[Event \"A\"]\n[White \"Ann\"]\n[Black \"Bob\"]\n\n1. e4 {a comment\n[Event \"inside\"]\n"
     "; still inside }\n e5 *\n\n"
     "; [Event \"a rest-of-line comment\"]\n"
     "[Event \"B\"]\n[White \"Cid\"]\n[Black \"Dee\"]\n\n1. d4 ( 1. c4 {[Event} ) d5 *\n\n"
     "[Event \"C\"]\n[White \"Eve\"]\n[Black \"Fay\"]\n[Date \"2024.03.03\"]\n\n1. Nf3 Nf6 *\n",
     3},
    {"escaped quotes and an empty Event",
     "[Event \"\"]\n[White \"Ann \\\"the Bold\\\"\"]\n[Black \"Bob\"]\n\n1. e4 *\n",
     1},
};

TEST_F(PgnScanTest, EveryEntryIsTheGameTheLibraryLoads) {
  std::vector<std::pair<std::string, std::string>> files;
  for (const Fixture& f : FIXTURES) {
    std::string path = folder + f.name + ".pgn";
    WriteFile(path, f.text);
    files.push_back({f.name, path});
  }
  files.push_back({"the library's own test games", GAMES});

  for (size_t k = 0; k < files.size(); k++) {
    const std::string& name = files[k].first;
    const std::string& path = files[k].second;
    std::vector<PgnGameTags> games;
    ASSERT_TRUE(PgnScanGames(path, &games)) << name;
    if (k < std::size(FIXTURES)) {
      EXPECT_EQ(static_cast<int>(games.size()), FIXTURES[k].games) << name;
    }
    for (size_t i = 0; i < games.size(); i++) {
      const int n = static_cast<int>(i) + 1;
      EXPECT_EQ(CL_LoadPGN(path.c_str(), n), 1) << name << " game " << n;
      EXPECT_EQ(games[i].white, pgn_header.White) << name << " game " << n;
      EXPECT_EQ(games[i].black, pgn_header.Black) << name << " game " << n;
      if (games[i].has_title) {
        EXPECT_EQ(games[i].title, pgn_header.Title) << name << " game " << n;
      }
    }
    // There is no game behind the last entry; a file without entries loads
    // at once as game 0.
    if (!games.empty()) {
      EXPECT_EQ(CL_LoadPGN(path.c_str(), static_cast<int>(games.size()) + 1), CL_LOAD_NO_GAME) << name;
    } else {
      EXPECT_EQ(CL_LoadPGN(path.c_str(), 0), 1) << name;
    }
  }
}

// ---- The list against the game library on odd files ----

// A game of the corpus: its tag lines and its moves.
std::string Game3(const char* event, const char* white, const char* black, const char* moves,
                  const std::string& extra_tags = "") {
  return std::string("[Event \"") + event + "\"]\n" + extra_tags + "[White \"" + white + "\"]\n[Black \"" + black +
         "\"]\n\n" + moves + "\n\n";
}

struct OddFile {
  const char* name;
  std::string text;
  int games;           // entries of the list
  bool oracle;         // pgn-extract finds the same games: each opens with its Event tag
  int long_lines = 0;  // lines too long to be text (the copier refuses the file)
  // A game before the first Event tag: the reader's game 1, which the
  // copier leaves out of game 1 (it copies from the Event line on).
  bool lead = false;
};

std::vector<OddFile> OddFiles() {
  const std::string a = Game3("A", "Ann", "Bob", "1. e4 e5 *");
  const std::string b = Game3("B", "Cid", "Dee", "1. d4 d5 *");
  const std::string c = Game3("C", "Eve", "Fay", "1. c4 c5 *");
  auto crlf = [](const std::string& t) {
    std::string out;
    for (char ch : t) out += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
    return out;
  };
  const std::string too_long(CL_LINE_MAX + 1, 'x');
  std::vector<OddFile> files = {
      {"a tag value holding [Event", Game3("A", "Ann", "Bob", "1. e4 e5 *", "[Site \"hall [Event room\"]\n") + b + c, 3,
       true},
      {"a player holding [Event", Game3("A", "Ann [Event x]", "Bob", "1. e4 e5 *") + b + c, 3, true},
      {"a byte-order mark", "\xEF\xBB\xBF" + a + b + c, 3, true},
      {"CR LF", crlf(a + b + c), 3, true},
      {"CR LF and a byte-order mark, no last line end", "\xEF\xBB\xBF" + crlf(a + b + "[Event \"C\"]\n\n1. c4 *"), 3,
       true},
      {"blank lines and blanks",
       "\n\n  \n" + a + "\n \t\n[Event \"B\"]   \n\n[White \"Cid\"]\n\n[Black \"Dee\"]\n\n\n1. d4 d5 *\n\n\n" + c, 3,
       true},
      {"brace comments holding tag lines",
       "[Event \"A\"]\n[White \"Ann\"]\n[Black \"Bob\"]\n\n1. e4 {a comment\n[Event \"inside\"]\n[White \"X\"]\n"
       "; a line in it } e5 {\n[Event \"in\"]\n} *\n\n" +
           Game3("B", "Cid", "Dee", "1. d4 d5 2. Nf3 (2. g3 {\n[Event \"in a variation\"]\n} ) *") + c,
       3, true},
      // The library nests braces, which PGN does not.
      {"nested brace comments", Game3("A", "Ann", "Bob", "1. e4 { { nested\n[Event \"deeper\"]\n} still\n[Event \"in\"]\n} *") + b + c,
       3, false},
      {"rest-of-line comments holding tag lines",
       a + "; [Event \"a rest-of-line comment\"]\n" + b + c, 3, true},
      // pgn-extract opens a brace comment inside a rest-of-line comment.
      {"braces in rest-of-line comments",
       a + ";{\n" + Game3("B", "Cid", "Dee", "1. d4 d5 * ; {") +
           "[Event \"not in a comment\"]\n[White \"Gus\"]\n[Black \"Hal\"]\n\n1. g3 *\n",
       3, false},
      {"games without Event", "[White \"Pre\"]\n[Black \"Game\"]\n\n1. f4 e5 *\n\n" + a +
                                  "[White \"Nobody\"]\n[Black \"Nowhere\"]\n\n1. b3 *\n\n" + c,
       2, false, 0, true},
      {"tag lines that open no game",
       a + " [Event \"indented\"]\n[Event\"no blank\"]\n[event \"lower case\"]\n\n" + b, 2, false},
      {"a semicolon glued to a move", Game3("A", "Ann", "Bob", "1. e4 e5;{ a comment after all\n[Event \"X\"]\n}") + b, 2,
       false},
      {"a NUL byte in the move text", a.substr(0, a.size() - 3) + std::string(" \0 {", 4) + "\n\n" + b + c, 3, false},
      {"tags after the moves", Game3("A", "Ann", "Bob", "1. e4 e5") + "[White \"Late\"]\n\n2. Nf3 *\n\n" + b, 2, false},
      {"lines too long to be text",
       a + "{" + too_long + "\n" + b + "[Event \"" + too_long + "\"]\n\n1. a3 *\n\n" + c + too_long + "\n", 3, false, 3},
  };
  return files;
}

// The Load Game list of each odd file against the game library: entry i
// loads as game i + 1 with the names the list shows, there is no game
// behind the last entry, and the copier cuts out the same game. Where each
// game opens with its Event tag, pgn-extract finds the same games.
TEST_F(PgnScanTest, ListAndLibraryAgreeOnOddFiles) {
  const std::string pgn_extract = FindPgnExtract();
  void (*const output)(const char*) = CL_Output;
  CL_Output = [](const char*) {};  // the messages of the long lines
  for (const OddFile& f : OddFiles()) {
    const std::string path = folder + "odd.pgn";
    WriteFile(path, f.text);
    std::vector<PgnGameTags> games;
    int long_lines = -1;
    ASSERT_TRUE(PgnScanGames(path, &games, nullptr, &long_lines)) << f.name;
    EXPECT_EQ(static_cast<int>(games.size()), f.games) << f.name;
    EXPECT_EQ(long_lines, f.long_lines) << f.name;
    for (size_t i = 0; i < games.size(); i++) {
      const int n = static_cast<int>(i) + 1;
      const std::string what = std::string(f.name) + ", game " + std::to_string(n);
      // A game may stop at a move text that is no move (-2): it is there.
      const int loaded = CL_LoadPGN(path.c_str(), n);
      ASSERT_TRUE(loaded == 1 || loaded == -2) << what << ": " << loaded;
      // The library keeps 31 characters of a name, the list all of them.
      EXPECT_EQ(games[i].white.substr(0, 31), pgn_header.White) << what;
      EXPECT_EQ(games[i].black.substr(0, 31), pgn_header.Black) << what;
      EXPECT_EQ(games[i].event.substr(0, 47), pgn_header.Event) << what;
      const std::vector<uint16_t> moves(Game->moves, Game->moves + Game->ply);
      const std::string copy = folder + "copy.pgn";
      std::remove(copy.c_str());
      ASSERT_EQ(CL_CopyPGN(path.c_str(), copy.c_str(), n, n), f.long_lines ? -1 : 1) << what;
      if (f.long_lines || (f.lead && n == 1)) continue;
      ASSERT_EQ(CL_LoadPGN(copy.c_str(), 1), loaded) << what;
      EXPECT_EQ(std::vector<uint16_t>(Game->moves, Game->moves + Game->ply), moves) << what;
      EXPECT_EQ(games[i].white.substr(0, 31), pgn_header.White) << what;
    }
    EXPECT_EQ(CL_LoadPGN(path.c_str(), f.games + 1), CL_LOAD_NO_GAME) << f.name << ": no game behind the last entry";
    if (!f.oracle || pgn_extract.empty()) continue;
    const std::string out = folder + "oracle.pgn";
    ASSERT_EQ(RunProgram(pgn_extract, {"-7", "-s", "-o" + out, path}), 0) << f.name;
    std::vector<std::string> whites;
    std::istringstream in(ReadFile(out));
    for (std::string line; std::getline(in, line);)
      if (line.rfind("[White \"", 0) == 0) whites.push_back(line.substr(8, line.size() - 10));
    ASSERT_EQ(whites.size(), games.size()) << f.name << ": pgn-extract's games";
    for (size_t i = 0; i < games.size(); i++) EXPECT_EQ(whites[i], games[i].white) << f.name << ", game " << i + 1;
  }
  CL_Output = output;
}

TEST_F(PgnScanTest, ListTexts) {
  std::string path = folder + "f.pgn";
  WriteFile(path, FIXTURES[0].text);
  std::vector<PgnGameTags> games;
  ASSERT_TRUE(PgnScanGames(path, &games));
  EXPECT_EQ(PgnListEntry(games[0]), "The first game");
  EXPECT_EQ(PgnListEntry(games[1]), "The second game");
  WriteFile(path, FIXTURES[4].text);
  ASSERT_TRUE(PgnScanGames(path, &games));
  EXPECT_EQ(PgnListEntry(games[1]), "?-Dee,  B, ?");
  WriteFile(path, FIXTURES[7].text);
  ASSERT_TRUE(PgnScanGames(path, &games));
  EXPECT_EQ(PgnListEntry(games[0]), "Ann \"the Bold\"-Bob,  ?, ?");
  EXPECT_FALSE(PgnScanGames(folder + "missing.pgn", &games));
  EXPECT_TRUE(games.empty());
}

TEST_F(PgnScanTest, SearchFindsTheGameTheLibraryLoads) {
  struct Case {
    int fixture;
    int after;
    const char* text;
    const char* white;  // of the game found; nullptr for none
  };
  const Case cases[] = {
      {4, -1, "zebra", "?"},        // the game without White
      {4, 1, "zebra", nullptr},
      {4, 0, "", "?"},
      {4, 1, "", "Eve"},
      {4, 2, "", nullptr},
      {1, 0, "Nobody", nullptr},    // the game without Event is part of game 1
      {1, -1, "Nobody", "Ann"},
      {2, -1, "f4", "Pre"},         // the first game without Event is game 1
      {6, 0, "inside", nullptr},    // text of a comment of game 1
      {6, -1, "rest-of-line", "Ann"},  // a ";" line before game 2 belongs to game 1
      {6, -1, "Nf3", "Eve"},
      {6, 0, "Fay", "Eve"},
  };
  for (const Case& c : cases) {
    std::string path = folder + "s.pgn";
    WriteFile(path, FIXTURES[c.fixture].text);
    int found = PgnSearchGames(path, c.after, c.text);
    std::string what = std::string(FIXTURES[c.fixture].name) + ": " + c.text;
    if (!c.white) {
      EXPECT_EQ(found, -1) << what;
      continue;
    }
    ASSERT_GE(found, 0) << what;
    EXPECT_EQ(CL_LoadPGN(path.c_str(), found + 1), 1) << what;
    EXPECT_STREQ(pgn_header.White, c.white) << what;
  }
}

// The moves and comments of the game record.
std::vector<std::string> Record() {
  std::vector<std::string> r;
  for (int i = 0; i < Game->ply; i++) r.push_back(std::to_string(Game->moves[i]));
  for (int i = 0; i <= Game->ply; i++) r.push_back(Game->comments[i] ? Game->comments[i] : "");
  return r;
}

TEST_F(PgnScanTest, ACopiedGamePastesAsTheSameGame) {
  ASSERT_EQ(CL_LoadPGN(GAMES.c_str(), 1), 1);  // with comments and variations
  std::string saved = folder + "saved.pgn";
  CL_SavePGN(saved.c_str(), 0);
  // The game as the shell would read the saved file back.
  ASSERT_EQ(CL_LoadPGN(saved.c_str(), 1), 1);
  const std::vector<std::string> before = Record();
  ASSERT_GT(before.size(), 20u);
  std::string clip = ClipGameText(ReadFile(saved));
  EXPECT_EQ(clip.find('\r'), std::string::npos);

  // As copied (LF), and as another program would have put it (CR LF).
  std::string crlf;
  for (char c : clip) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  for (const std::string& text : {clip, crlf}) {
    std::string pasted = folder + "pasted.pgn";
    WriteFile(pasted, PastedTextFile(text));
    ASSERT_EQ(CL_LoadPGN(pasted.c_str(), 1), 1);
    EXPECT_EQ(Record(), before);
    EXPECT_STREQ(pgn_header.White, "Paul Morphy");
  }
}

}  // namespace
