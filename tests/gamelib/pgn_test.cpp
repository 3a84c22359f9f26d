// PGN reader and writer.
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/fifo.h"
#include "tests/platform/file_size_limit.h"
#include "tests/gamelib/gamelib_util.h"
#include "tests/testfiles.h"

static const std::string kGames = std::string(VELMOR_TEST_DATA) + "/gamelib_games.pgn";

namespace {
// A private folder for the files a test writes, removed afterwards.
class TempDir {
 public:
  TempDir() {
    char pattern[] = "/tmp/velmor-pgn-XXXXXX";
    dir_ = mkdtemp(pattern);
  }
  ~TempDir() {
    if (!dir_.empty()) std::system(("rm -rf '" + dir_ + "'").c_str());
  }
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }
  std::string Write(const std::string& name, const std::string& text) const {
    std::ofstream(Path(name), std::ios::binary) << text;
    return Path(name);
  }

 private:
  std::string dir_;
};
}  // namespace

static std::string Fen() {
  char out[CL_FEN_SIZE];
  CL_GetPosition(out);
  return out;
}

static std::vector<uint16_t> Moves() { return std::vector<uint16_t>(Game->moves, Game->moves + Game->ply); }

static std::string Comment(int i) { return Game->comments[i] ? Game->comments[i] : ""; }

// A comment as the reader rebuilds it from its words: single blanks, and a
// blank after "(" and before ")".
static std::string Words(const std::string& text) {
  std::string spaced;
  for (char c : text) {
    if (c == '(' || c == ')') spaced += std::string(" ") + c + " ";
    else spaced += (c == '\n' || c == '\t') ? ' ' : c;
  }
  std::string out;
  for (const std::string& w : SplitWords(spaced)) out += (out.empty() ? "" : " ") + w;
  return out;
}

// What the collection holds, checked against a separate chess library (this
// library names the en-passant square after every double step).
struct GameFacts {
  int plies;
  const char* final_fen;
  const char* white;
};
static const GameFacts kFacts[] = {
    {33, "1n1Rkb1r/p4ppp/4q3/4p1B1/4P3/8/PPP2PPP/2K5 b k -", "Paul Morphy"},
    {45, "r1bk3r/p2pBpNp/n4n2/1p1NP2P/6P1/3P4/P1P1K3/q5b1 b - -", "Adolf Anderssen"},
    {47, "1r3kr1/pbpBBp1p/1b3P2/8/8/2P2q2/P4PPP/3R2K1 b - -", "Adolf Anderssen"},
    {29, "r1bq1r2/pp2n3/4N1Pk/3pPp2/1b1n2Q1/2N5/PP3PP1/R1B1K2R b KQ -", "Gunnar Gundersen"},
    {13, "2R5/8/8/8/r7/1K6/8/k7 b - -", "Fernando Saavedra"},
    {37, "r1k4r/p2nb1p1/2b4p/1p1n1p2/2PP4/3Q1NB1/1P3PPP/R5K1 b - c3", "Deep Blue (Computer)"},
};

TEST(PgnReader, LoadsEveryGameOfTheCollection) {
  CL_Init();
  for (int n = 1; n <= 6; n++) {
    const GameFacts& g = kFacts[n - 1];
    ASSERT_EQ(CL_LoadPGN(kGames.c_str(), n), 1) << "game " << n;
    EXPECT_EQ(Game->ply, g.plies) << "game " << n;
    EXPECT_EQ(Game->moves[Game->ply], 0);
    EXPECT_EQ(Fen(), g.final_fen) << "game " << n;
    EXPECT_STREQ(pgn_header.White, g.white);
    EXPECT_STREQ(pgn_header.Result, "1-0");
  }
  EXPECT_EQ(CL_IsMate(), 0) << "the last game ends by resignation";
  CL_LoadPGN(kGames.c_str(), 4);
  EXPECT_EQ(CL_IsMate(), CL_MATE) << "mate by en passant";

  // No seventh game: an empty game with no tags of it.
  EXPECT_EQ(CL_LoadPGN(kGames.c_str(), 7), CL_LOAD_NO_GAME);
  EXPECT_EQ(Game->ply, 0);
  EXPECT_STREQ(pgn_header.White, "?");
  EXPECT_EQ(Game->legal_count, 20);
}

TEST(PgnReader, TagsCommentsVariationsGlyphsAndMarks) {
  CL_Init();
  ASSERT_EQ(CL_LoadPGN((std::string("\"") + kGames + "\"").c_str(), 1), 1) << "quotes in the name are dropped";
  EXPECT_STREQ(pgn_header.Site, "Paris FRA") << "a tag before the first Event tag";
  EXPECT_STREQ(pgn_header.Event, "Paris");
  EXPECT_STREQ(pgn_header.Black, "Duke Karl / Count Isouard");
  EXPECT_STREQ(pgn_header.Date, "1858.??.??");
  EXPECT_EQ(Comment(0), "The Opera game, played in a box at the Paris opera.");
  EXPECT_EQ(Comment(6), "$6\nThis pin is weak.");
  EXPECT_EQ(Comment(8), "(4... dxe5 5. Qxd8+ Kxd8 6. Nxe5 (6. Bc4!? f6 ) 6... Be6 )");
  EXPECT_EQ(Comment(33), "A queen sacrifice and mate with the last two pieces.");
  for (int i : {1, 2, 3, 4, 5, 7, 9, 32}) EXPECT_EQ(Game->comments[i], nullptr) << i;
  EXPECT_EQ(Game->annotations[17], 2 | 8);  // 9... b5?!
  EXPECT_EQ(Game->annotations[18], 8);      // 10. Nxb5!
  EXPECT_EQ(Game->annotations[30], 0x10);   // 16. Qb8+!!
  EXPECT_EQ(Game->annotations[19], 0);

  ASSERT_EQ(CL_LoadPGN(kGames.c_str(), 5), 1);
  EXPECT_STREQ(pgn_header.Event, "Glasgow Weekly Citizen") << "tags read before the FEN tag survive it";
  EXPECT_STREQ(pgn_header.Black, "Study");
  EXPECT_EQ(Game->start_board[0x52], 0x111) << "white pawn on c6 in the start position";
  EXPECT_EQ(Game->annotations[10], 8);
  EXPECT_EQ(Comment(11), "Not 6. c8=Q Rc4+ 7. Qxc4 stalemate.");
  EXPECT_EQ(Game->board[0x72], 0x814) << "the pawn became a rook";
}

TEST(PgnReader, TimeControlAndClockTags) {
  CL_Init();
  TCstruct = tTIMECONTROL{};
  ASSERT_EQ(CL_LoadPGN(kGames.c_str(), 6), 1);
  EXPECT_EQ(TimeControl->mode, TC_TOURNAMENT);
  EXPECT_EQ(TimeControl->moves, 40);
  EXPECT_EQ(TimeControl->seconds, 7200.0);
  EXPECT_EQ(TimeControl->increment, 0.0);
  EXPECT_EQ(TimeControl->clock[0], 3600.0);
  EXPECT_EQ(TimeControl->clock[1], 0.0) << "a negative clock becomes 0";

  TempDir dir;
  struct Case {
    const char* value;
    int mode, moves;
    double seconds, increment;
  } cases[] = {
      {"GAME/300.00+5.00", TC_GAME, 1, 300, 5},
      {"40/7200.00", TC_TOURNAMENT, 40, 7200, 0},
      {"300+5", TC_TOURNAMENT, 300, 300, 5},
      {"-", TC_AVERAGE, 7, 11, 2},  // no time control: left as it was
      {"?", TC_AVERAGE, 7, 11, 2},
      // Only decimal numbers count; what is none keeps the old value or the default.
      {"40/nan+inf", TC_TOURNAMENT, 40, 11, 0},
      {"40/0x1p4", TC_TOURNAMENT, 40, 0, 0},
      {"99999999999/60", TC_TOURNAMENT, INT_MAX, 60, 0},
      {"1e999/60", TC_TOURNAMENT, 1, 60, 0},
  };
  for (const Case& c : cases) {
    TCstruct = tTIMECONTROL{};
    TCstruct.mode = TC_AVERAGE;
    TCstruct.moves = 7;
    TCstruct.seconds = 11;
    TCstruct.increment = 2;
    const std::string file =
        dir.Write("tc.pgn", std::string("[Event \"x\"]\n[TimeControl \"") + c.value + "\"]\n\n1. e4 *\n");
    ASSERT_EQ(CL_LoadPGN(file.c_str(), 1), 1);
    EXPECT_EQ(TCstruct.mode, c.mode) << c.value;
    EXPECT_EQ(TCstruct.moves, c.moves) << c.value;
    EXPECT_EQ(TCstruct.seconds, c.seconds) << c.value;
    EXPECT_EQ(TCstruct.increment, c.increment) << c.value;
  }
  const std::string clocks =
      dir.Write("clocks.pgn", "[Event \"x\"]\n[WhiteClock \"1e999\"]\n[BlackClock \"inf\"]\n\n1. e4 *\n");
  TCstruct.clock[0] = TCstruct.clock[1] = 5;
  ASSERT_EQ(CL_LoadPGN(clocks.c_str(), 1), 1);
  EXPECT_EQ(TCstruct.clock[0], 0.0);
  EXPECT_EQ(TCstruct.clock[1], 0.0);
}

// The collection written as one long line per game, with CR LF line ends, or
// with tabs between the tokens, loads the same moves.
TEST(PgnReader, LongLinesCrLfAndTabs) {
  TempDir dir;
  const std::string original = ReadFile(kGames);
  std::string one_line, crlf, tabs;
  bool in_moves = false;
  std::istringstream in(original);
  for (std::string line; std::getline(in, line);) {
    crlf += line + "\r\n";
    std::string t = line;
    for (char& c : t)
      if (c == ' ' && !t.empty() && t[0] != '[') c = '\t';
    tabs += t + "\n";
    const bool move_line = !line.empty() && line[0] != '[' && line[0] != ';';
    if (move_line) {
      one_line += (in_moves ? " " : "") + line;
      in_moves = true;
    } else {
      if (in_moves) one_line += "\n";
      in_moves = false;
      one_line += line + "\n";
    }
  }
  const std::string files[3] = {dir.Write("one.pgn", one_line), dir.Write("crlf.pgn", crlf),
                                dir.Write("tabs.pgn", tabs)};
  size_t longest = 0;
  for (size_t start = 0, end; (end = one_line.find('\n', start)) != std::string::npos; start = end + 1)
    longest = std::max(longest, end - start);
  ASSERT_GT(longest, 300u) << "whole games stand on one line";
  CL_Init();
  for (int n = 1; n <= 6; n++) {
    ASSERT_EQ(CL_LoadPGN(kGames.c_str(), n), 1);
    const std::vector<uint16_t> expected = Moves();
    const std::string white = pgn_header.White;
    for (const std::string& f : files) {
      ASSERT_EQ(CL_LoadPGN(f.c_str(), n), 1) << f << " game " << n;
      EXPECT_EQ(Moves(), expected) << f << " game " << n;
      EXPECT_EQ(pgn_header.White, white) << f;
    }
  }
  ASSERT_EQ(CL_LoadPGN(files[1].c_str(), 1), 1);
  EXPECT_EQ(Comment(6), "$6\nThis pin is weak.") << "no CR in comments";
}

// Saving a loaded game and loading it back gives the same moves, tags,
// comments and marks; the record is the same after saving.
TEST(PgnWriter, SaveThenLoadRoundTrips) {
  TempDir dir;
  CL_Init();
  for (int n = 1; n <= 6; n++) {
    ASSERT_EQ(CL_LoadPGN(kGames.c_str(), n), 1);
    CL_JumpToPly(Game->ply - 3);  // the writer starts from the game's start and comes back
    const GameSnapshot before = GameSnapshot::Take();
    const std::vector<uint16_t> moves(Game->moves, Game->moves + Game->ply + 3);
    std::vector<std::string> comments;
    std::vector<uint8_t> marks;
    for (int i = 0; i < MAX_GAME_PLY; i++) {
      comments.push_back(Comment(i));
      const uint8_t m = Game->annotations[i];
      marks.push_back((m & 2) ? 2 : (m & 4) ? 4 : (m & 8) ? 8 : (m & 0x10) ? 0x10 : 0);
    }
    const tPGNHEADER tags = pgn_header;
    const std::string file = dir.Path("saved" + std::to_string(n) + ".pgn");
    CL_SavePGN(file.c_str(), 0);
    EXPECT_TRUE(GameSnapshot::Take() == before) << "saving changed the record, game " << n;

    ASSERT_EQ(CL_LoadPGN(file.c_str(), 1), 1) << ReadFile(file);
    EXPECT_EQ(Moves(), moves) << "game " << n;
    for (int i = 0; i < MAX_GAME_PLY; i++) {
      EXPECT_EQ(Words(Comment(i)), Words(comments[i])) << "game " << n << " comment " << i;
      EXPECT_EQ(Game->annotations[i], marks[i]) << "game " << n << " mark " << i;
    }
    EXPECT_EQ(std::memcmp(&tags, &pgn_header, sizeof tags), 0) << "game " << n;

    // Once read back, a game's comments stay exactly the same through more round trips.
    std::vector<std::string> once;
    for (int i = 0; i < MAX_GAME_PLY; i++) once.push_back(Comment(i));
    const std::string again = dir.Path("again" + std::to_string(n) + ".pgn");
    CL_SavePGN(again.c_str(), 0);
    ASSERT_EQ(CL_LoadPGN(again.c_str(), 1), 1);
    for (int i = 0; i < MAX_GAME_PLY; i++) EXPECT_EQ(Comment(i), once[i]) << "game " << n << " comment " << i;
  }
  // The set-up start position is written with SetUp and FEN and a valid move number.
  EXPECT_NE(ReadFile(dir.Path("saved5.pgn")).find("[SetUp \"1\"]\n[FEN \"8/8/1KP5/3r4/8/8/8/k7 w - - 0 1\"]"),
            std::string::npos);
  EXPECT_EQ(ReadFile(dir.Path("saved1.pgn")).find("SetUp"), std::string::npos);
}

// A new game of knight moves to and fro, as many (599) as the record holds.
static void FillTheRecord() {
  NewGame();
  const char* shuffle[4] = {"g1f3", "g8f6", "f3g1", "f6g8"};
  for (int i = 0; i < MAX_GAME_PLY - 1; i++) {
    ASSERT_EQ(CL_PerformMove(Coord(shuffle[i % 4])), 0) << "move " << i;
    CL_GenerateMoveList(Game->side);
  }
}

TEST(PgnWriter, AFullRecordIsSavedAndKeptWhole) {
  // 599 moves, as many as the record holds: saving must leave the record at
  // its last move and write every move.
  TempDir dir;
  ASSERT_NO_FATAL_FAILURE(FillTheRecord());
  const GameSnapshot before = GameSnapshot::Take();
  const std::vector<uint16_t> moves = Moves();
  const std::string file = dir.Path("full.pgn");
  CL_SavePGN(file.c_str(), 0);
  EXPECT_TRUE(GameSnapshot::Take() == before);
  EXPECT_EQ(Game->ply, MAX_GAME_PLY - 1);
  ASSERT_EQ(CL_LoadPGN(file.c_str(), 1), 1);
  EXPECT_EQ(Moves(), moves);
}

TEST(PgnWriter, AGameThatCannotBeWrittenWholeLeavesTheFileAsItWas) {
  // A 599-move game past a file-size limit (as a full disk): the save fails,
  // a file that was there keeps exactly what it held, one the save made is gone.
  TempDir dir;
  ASSERT_NO_FATAL_FAILURE(FillTheRecord());
  const std::vector<uint16_t> moves = Moves();
  const std::string old_games = "[Event \"kept\"]\n\n1. e4 e5 *\n\n";
  const std::string kept = dir.Write("kept.pgn", old_games);
  const std::string fresh = dir.Path("fresh.pgn");
  {
    FileSizeLimit limit(old_games.size() + 500);
    EXPECT_FALSE(CL_SavePGN(kept.c_str(), 0));
    EXPECT_FALSE(CL_SavePGN(fresh.c_str(), 0));
  }
  EXPECT_EQ(ReadFile(kept), old_games);
  EXPECT_NE(access(fresh.c_str(), F_OK), 0) << ReadFile(fresh);
  EXPECT_EQ(Game->ply, MAX_GAME_PLY - 1);
  // Without the limit the same save goes through.
  EXPECT_TRUE(CL_SavePGN(kept.c_str(), 0));
  ASSERT_EQ(CL_LoadPGN(kept.c_str(), 2), 1);
  EXPECT_EQ(Moves(), moves);
}

TEST(PgnWriter, WritesTheGameInItsLayout) {
  TempDir dir;
  const std::string src = dir.Write("in.pgn",
                                    "[Event \"E\"]\n[White \"W\"]\n[Black \"B\"]\n[Result \"*\"]\n\n"
                                    "1. e4 e5 2. Nf3!? {A comment} 2... Nc6?? 3. Bb5 a6 *\n");
  CL_Init();
  ASSERT_EQ(CL_LoadPGN(src.c_str(), 1), 1);
  CL_SetComment(6, "*DIAGRAM* after a6");
  const std::string out = dir.Path("out.pgn");
  CL_SavePGN(out.c_str(), 0);
  EXPECT_EQ(ReadFile(out),
            "[Event \"E\"]\n[Site \"?\"]\n[Date \"?\"]\n[Round \"?\"]\n[White \"W\"]\n[Black \"B\"]\n"
            "[Result \"*\"]\n\n"
            "1. e4 e5 2. Nf3? \n\n{A comment}\n\n"
            "2... Nc6?? 3. Bb5 a6 \n\n{\n\n"
            "; r - b q k b n r\n; - p p p - p p p\n; p - n - - - - -\n; - B - - p - - -\n"
            "; - - - - P - - -\n; - - - - - N - -\n; P P P P - P P P\n; R N B Q K - - R\n\n"
            "*DIAGRAM* after a6}\n\n*\n\n\n\n");
  // The diagram stands inside the comment's braces and is not read back as its text.
  ASSERT_EQ(CL_LoadPGN(out.c_str(), 1), 1);
  EXPECT_EQ(Comment(6), "*DIAGRAM* after a6");
  CL_SetComment(6, "*DIAGRAM*\n; after a6");
  std::remove(out.c_str());
  CL_SavePGN(out.c_str(), 0);
  ASSERT_EQ(CL_LoadPGN(out.c_str(), 1), 1) << ReadFile(out);
  EXPECT_EQ(Comment(6), "*DIAGRAM* ; after a6") << "a comment line after the diagram keeps its \";\"";
  CL_SetComment(6, "*DIAGRAM* after a6");
  // A comment holding braces is written so that it still ends where it should.
  CL_SetComment(3, "see {this} and }that");
  CL_SavePGN(out.c_str(), 0);
  ASSERT_EQ(CL_LoadPGN(out.c_str(), 2), 1);
  EXPECT_EQ(Game->ply, 6);
  EXPECT_EQ(Comment(3), "see ( this ) and ) that");

  // A comment line beginning with ";" (its own line or a wrapped one) would be
  // skipped by the reader with its closing brace; the rest of the game must
  // still load.
  CL_SetComment(2, "first\n; second");
  CL_SetComment(3, (std::string(66, 'x') + " ;" + std::string(10, 'y')).c_str());
  const std::string semi = dir.Path("semi.pgn");
  CL_SavePGN(semi.c_str(), 0);
  ASSERT_EQ(CL_LoadPGN(semi.c_str(), 1), 1) << ReadFile(semi);
  EXPECT_EQ(Game->ply, 6) << ReadFile(semi);
  EXPECT_EQ(Comment(2), "first ; second");
  EXPECT_EQ(Comment(3), std::string(66, 'x') + " ;" + std::string(10, 'y'));
}

// Tag values with double quotes and backslashes are written escaped and
// read back whole; files written without escapes read as before.
TEST(PgnWriter, EscapesQuotesAndBackslashesInTags) {
  TempDir dir;
  NewGame();
  ASSERT_EQ(CL_PerformMove(Coord("e2e4")), 0);
  std::strcpy(pgn_header.Event, "The \"Immortal\" game");
  std::strcpy(pgn_header.White, "C:\\games\\");
  std::strcpy(pgn_header.Black, "\\\"");
  std::strcpy(pgn_header.Site, "\"");
  const tPGNHEADER tags = pgn_header;
  const std::string out = dir.Path("escaped.pgn");
  CL_SavePGN(out.c_str(), 0);
  const std::string text = ReadFile(out);
  EXPECT_NE(text.find("[Event \"The \\\"Immortal\\\" game\"]\n"), std::string::npos) << text;
  EXPECT_NE(text.find("[Site \"\\\"\"]\n"), std::string::npos) << text;
  EXPECT_NE(text.find("[White \"C:\\\\games\\\\\"]\n"), std::string::npos) << text;
  EXPECT_NE(text.find("[Black \"\\\\\\\"\"]\n"), std::string::npos) << text;
  CL_InitGame(CL_STARTPOS, 15, -1);
  ASSERT_EQ(CL_LoadPGN(out.c_str(), 1), 1);
  EXPECT_EQ(std::memcmp(&tags, &pgn_header, sizeof tags), 0)
      << pgn_header.Event << " | " << pgn_header.Site << " | " << pgn_header.White << " | " << pgn_header.Black;
  EXPECT_EQ(Game->ply, 1);

  // Values as files without escapes hold them.
  struct Case {
    const char* line;
    const char* value;
  } cases[] = {
      {"[White \"C:\\\"]", "C:\\"},               // a value ending in a backslash
      {"[White \"C:\\games\\\"]", "C:\\games\\"},
      {"[White \"a\\b\"]", "a\\b"},                // a backslash before another character
      {"[White \"Bob \"X\" Smith\"]", "Bob "},       // an unescaped quote ends the value
      {"[White \"a\\\\b\"]", "a\\b"},              // an escaped backslash
      {"[White \"say \\\"hi\\\"\"]", "say \"hi\""},
      {"[White \"open\\\"", "open\\"},             // no closing quote at all
  };
  for (const Case& c : cases) {
    const std::string file = dir.Write("old.pgn", std::string("[Event \"e\"]\n") + c.line + "\n\n1. e4 *\n");
    ASSERT_EQ(CL_LoadPGN(file.c_str(), 1), 1) << c.line;
    EXPECT_STREQ(pgn_header.White, c.value) << c.line;
  }
}

// Every game written loads back as the same game, whatever its tags hold:
// a value with a whole tag line in it ("[Event \"x\"]") opens no game.
TEST(PgnWriter, TagsHoldingTagLinesLoadBack) {
  TempDir dir;
  const std::string out = dir.Path("tags.pgn");
  const char* events[] = {"[Event \"x\"]", "a [Event \"y\"] \\ ]["};
  for (const char* event : events) {
    NewGame();
    for (const char* m : {"d2d4", "g8f6", "c2c4"}) {
      CL_GenerateMoveList(Game->side);
      ASSERT_EQ(CL_PerformMove(Coord(m)), 0) << m;
    }
    std::strcpy(pgn_header.Event, event);
    std::strcpy(pgn_header.White, "[Event \"w\"]");
    std::strcpy(pgn_header.Black, "]\\[\"");
    CL_SavePGN(out.c_str(), 0);
  }
  for (int n = 1; n <= 2; n++) {
    CL_InitGame(CL_STARTPOS, 15, -1);
    ASSERT_EQ(CL_LoadPGN(out.c_str(), n), 1) << n;
    EXPECT_STREQ(pgn_header.Event, events[n - 1]);
    EXPECT_STREQ(pgn_header.White, "[Event \"w\"]");
    EXPECT_STREQ(pgn_header.Black, "]\\[\"");
    EXPECT_EQ(Game->ply, 3);
  }
  EXPECT_EQ(CL_LoadPGN(out.c_str(), 3), CL_LOAD_NO_GAME);
}

// The move text ends in one of the four game termination markers, whatever
// the Result tag holds; the tag itself is kept.
TEST(PgnWriter, EndsTheMoveTextWithAResult) {
  TempDir dir;
  const struct {
    const char* result;
    const char* marker;
  } cases[] = {{"1-0", "1-0"}, {"0-1", "0-1"}, {"1/2-1/2", "1/2-1/2"}, {"*", "*"},
               {"", "*"},      {"?", "*"},     {"1-0 (time)", "*"}};
  for (const auto& c : cases) {
    NewGame();
    ASSERT_EQ(CL_PerformMove(Coord("d2d4")), 0);
    std::strcpy(pgn_header.Result, c.result);
    const std::string out = dir.Path("result.pgn");
    std::remove(out.c_str());
    CL_SavePGN(out.c_str(), 0);
    const std::string text = ReadFile(out);
    EXPECT_NE(text.find(std::string("\n1. d4 ") + c.marker + "\n\n\n\n"), std::string::npos) << text;
    ASSERT_EQ(CL_LoadPGN(out.c_str(), 1), 1) << text;
    EXPECT_STREQ(pgn_header.Result, c.result);
  }
}

TEST(PgnWriter, BlackToMoveStartAndLongLines) {
  TempDir dir;
  CL_Init();
  ASSERT_EQ(CL_SetPosition("4k3/8/8/8/8/8/8/R3K3 b Q - 0 1"), 0);
  const char* moves[] = {"e8d7", "a1a2", "d7e6", "a2a3", "e6d5", "a3a4", "d5c5", "a4a5",
                         "c5b4", "a5a6", "b4b3", "a6a7", "b3c2", "a7a8", "c2d3", "a8h8"};
  for (const char* m : moves) {
    ASSERT_EQ(CL_PerformMove(Coord(m)), 0) << m;
    CL_GenerateMoveList(Game->side);
  }
  const std::string out = dir.Path("black.pgn");
  CL_SavePGN(out.c_str(), 0);
  const std::string text = ReadFile(out);
  EXPECT_NE(text.find("[FEN \"4k3/8/8/8/8/8/8/R3K3 b Q - 0 1\"]"), std::string::npos) << text;
  EXPECT_NE(text.find("\n1... Kd7 2. Ra2 Ke6 3. Ra3 "), std::string::npos) << text;
  for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    EXPECT_LE(end - start, 80u) << text.substr(start, end - start);
  ASSERT_EQ(CL_LoadPGN(out.c_str(), 1), 1);
  EXPECT_EQ(Game->ply, 16);
  EXPECT_EQ(Game->castling, 0);
  EXPECT_EQ(Game->start_castling, 2);
}

// An Event beginning with "*" writes the position: tags, FEN, its comment, result.
TEST(PgnWriter, EventStarWritesThePosition) {
  TempDir dir;
  NewGame();
  for (const char* m : {"e2e4", "c7c5"}) {
    ASSERT_EQ(CL_PerformMove(Coord(m)), 0);
    CL_GenerateMoveList(Game->side);
  }
  std::strcpy(pgn_header.Event, "*position");
  CL_SetComment(2, "Sicilian");
  const GameSnapshot before = GameSnapshot::Take();
  const std::string out = dir.Path("pos.pgn");
  CL_SavePGN(out.c_str(), 0);
  EXPECT_TRUE(GameSnapshot::Take() == before);
  const std::string text = ReadFile(out);
  EXPECT_NE(text.find("[FEN \"rnbqkbnr/pp1ppppp/8/2p5/4P3/8/PPPP1PPP/RNBQKBNR w KQkq c6 0 2\"]"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("{Sicilian}"), std::string::npos);
  EXPECT_EQ(text.find("e4"), std::string::npos) << "no moves";
}

TEST(PgnReader, EdgeCasesOfTheMoveText) {
  TempDir dir;
  struct Case {
    const char* text;
    int result;
    int plies;
    int comment_ply;
    const char* comment;
  } cases[] = {
      {"1. e4 e5 1-0", 1, 2, -1, nullptr},
      {"1. e4 e5 0-1", 1, 2, -1, nullptr},
      {"1. e4 e5 1/2-1/2", 1, 2, -1, nullptr},
      {"1. e4 e5 *", 1, 2, -1, nullptr},
      {"{first} {second} 1. e4", 1, 1, 0, "first\nsecond"},
      {"1. e4 (1. d4 d5) e5", 1, 2, 1, "(1. d4 d5 )"},
      {"1. e4 $1 e5", 1, 2, 1, "$1"},
      {"1. e4 e5 2. Nf3 ; rest of the line is ignored Nc6\n2... Nc6", 1, 4, -1, nullptr},
      {"1.e4 e5 2.Nf3 Nc6 3.Bb5 a6 4.Ba4 Nf6 5.0-0 Be7", 1, 10, -1, nullptr},
      {"1. e4 e5 2. Nf3 Nc6 3. Bb5 Qxb5 4. Nxe5", -2, 5, -1, nullptr},
      {"1. e4 e5 2. Nf5 Nc6", -2, 2, -1, nullptr},
      {"Some words before the moves 1. d4 d5", 1, 2, -1, nullptr},
      {"no moves at all", -1, 0, -1, nullptr},
      {"", -1, 0, -1, nullptr},
      {"{an open comment 1. e4 e5", -1, 0, -1, nullptr},
      // Another program wrapped a comment before a ";" or a "[": the line is
      // still comment, and moves after its "}" are read.
      {"1. e4 {see the\n; line} e5 2. Nf3", 1, 3, 1, "see the"},
      {"1. e4 {see the\n[Event \"x\"] tag} e5", 1, 2, 1, "see the [Event \"x\"] tag"},
  };
  CL_Init();
  for (const Case& c : cases) {
    const std::string file = dir.Write("edge.pgn", std::string("[Event \"e\"]\n\n") + c.text + "\n");
    EXPECT_EQ(CL_LoadPGN(file.c_str(), 1), c.result) << c.text;
    EXPECT_EQ(Game->ply, c.plies) << c.text;
    if (c.comment) {
      EXPECT_EQ(Comment(c.comment_ply), c.comment) << c.text;
    }
  }
}

TEST(PgnReader, BadInput) {
  TempDir dir;
  CL_Init();
  ASSERT_EQ(CL_LoadPGN(kGames.c_str(), 2), 1);
  const GameSnapshot before = GameSnapshot::Take();
  EXPECT_EQ(CL_LoadPGN(dir.Path("missing.pgn").c_str(), 1), 0);
  EXPECT_EQ(CL_LoadPGN(dir.Path("").c_str(), 1), 0) << "a folder";
  EXPECT_EQ(CL_LoadPGN(nullptr, 1), 0);
  EXPECT_TRUE(GameSnapshot::Take() == before) << "the current game is kept";

  // A tag without its closing quote runs to the end of its line.
  const std::string open_tag = dir.Write("tag.pgn", "[Event \"Open\n[White \"No end]\n[Black \"B\"]\n\n1. e4 *\n");
  EXPECT_EQ(CL_LoadPGN(open_tag.c_str(), 1), 1);
  EXPECT_STREQ(pgn_header.Event, "Open");
  EXPECT_STREQ(pgn_header.White, "No end");
  EXPECT_STREQ(pgn_header.Black, "B");

  // Long tag values and comments are cut, not overrun.
  const std::string long_text(6000, 'x');
  const std::string big = dir.Write("big.pgn", "[Event \"" + long_text + "\"]\n[White \"" + long_text +
                                                   "\"]\n\n{" + long_text + " " + long_text + "} 1. e4 *\n");
  EXPECT_EQ(CL_LoadPGN(big.c_str(), 1), 1);
  EXPECT_EQ(std::strlen(pgn_header.Event), 47u);
  EXPECT_EQ(std::strlen(pgn_header.White), 31u);
  EXPECT_LE(Comment(0).size(), 3999u);

  // A bad FEN tag leaves the standard start; the moves then decide.
  const std::string bad_fen = dir.Write("fen.pgn", "[Event \"f\"]\n[FEN \"9/8 w\"]\n\n1. e4 *\n");
  EXPECT_EQ(CL_LoadPGN(bad_fen.c_str(), 1), 1);
  EXPECT_EQ(Game->ply, 1);
}

// Only a regular file is read: a device, a FIFO or a folder is refused at
// once (a FIFO without a writer would hold the reader for ever, /dev/zero
// would fill the memory), the record is kept and the reason is told.
// /dev/null stands for the devices, so that a fault here fills no memory.
TEST(PgnReader, RefusesWhatIsNoRegularFile) {
  TempDir dir;
  TestFifo fifo(dir.Path("fifo.pgn"));
  ASSERT_TRUE(fifo.made());
  struct Case {
    std::string name, message;  // "" for no message
  };
  const Case cases[] = {
      {"/dev/null", "cannot open /dev/null: not a regular file\n"},
      {fifo.path(), "cannot open " + fifo.path() + ": not a regular file\n"},
      {dir.Path(""), "cannot open " + dir.Path("") + ": it is a folder\n"},
      {dir.Path("missing.pgn"), ""},
  };
  CL_Init();
  ASSERT_EQ(CL_LoadPGN(kGames.c_str(), 2), 1);
  const GameSnapshot before = GameSnapshot::Take();
  for (const Case& c : cases) {
    OutputSink sink;
    EXPECT_EQ(CL_LoadPGN(c.name.c_str(), 1), 0) << c.name;
    EXPECT_EQ(OutputSink::Text(), c.message) << c.name;
    EXPECT_TRUE(GameSnapshot::Take() == before) << c.name << ": the current game is kept";
    const std::string copy = dir.Path("copy.pgn");
    EXPECT_EQ(CL_CopyPGN(c.name.c_str(), copy.c_str(), 1, 9), 0) << c.name;
    EXPECT_EQ(ReadFile(copy), "") << c.name;
  }
}

// Lines end with LF or CR LF, the last one may have none, and a UTF-8
// byte-order mark at the start of the file is no part of the first line.
TEST(PgnReader, ByteOrderMarkAndLineEnds) {
  TempDir dir;
  const std::string games = "[Event \"A\"]\n[White \"Ann\"]\n\n1. e4 e5 *\n\n[Event \"B\"]\n[White \"Bob\"]\n\n1. d4 *\n\n"
                            "[Event \"C\"]\n[White \"Cid\"]\n\n1. c4 c5 2. Nc3";
  std::string crlf;
  for (char c : games) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  const std::string bom = "\xEF\xBB\xBF";
  const std::string files[] = {dir.Write("lf.pgn", games), dir.Write("crlf.pgn", crlf),
                               dir.Write("bom.pgn", bom + games), dir.Write("bomcrlf.pgn", bom + crlf)};
  CL_Init();
  for (const std::string& f : files) {
    const char* white[] = {"Ann", "Bob", "Cid"};
    const int plies[] = {2, 1, 3};
    for (int n = 1; n <= 3; n++) {
      ASSERT_EQ(CL_LoadPGN(f.c_str(), n), 1) << f << " game " << n;
      EXPECT_STREQ(pgn_header.White, white[n - 1]) << f << " game " << n;
      EXPECT_EQ(Game->ply, plies[n - 1]) << f << " game " << n;
    }
    EXPECT_EQ(CL_LoadPGN(f.c_str(), 4), CL_LOAD_NO_GAME) << f;
    const std::string copy = dir.Path("copy.pgn");
    std::remove(copy.c_str());
    EXPECT_EQ(CL_CopyPGN(f.c_str(), copy.c_str(), 2, 2), 1) << f;
    EXPECT_EQ(ReadFile(copy), "[Event \"B\"]\n[White \"Bob\"]\n\n1. d4 *\n\n") << f;
  }
}

// A line longer than the readers take (a file that is no text) is passed
// over with a message, without being held whole: it opens no comment and
// holds no move. The copier refuses to copy around it, so that no game
// loses a line. A line of exactly CL_LINE_MAX characters is read.
TEST(PgnReader, PassesOverLinesTooLongToBeText) {
  TempDir dir;
  const std::string too_long(CL_LINE_MAX + 1, 'x');
  const std::string brace = dir.Write("brace.pgn", "[Event \"A\"]\n\n{" + too_long + "\n1. e4 e5 *\n");
  const std::string moves = dir.Write("moves.pgn", "[Event \"A\"]\n\n1. e4\r\n" + too_long + "\r\ne5 *\n");
  const std::string tag = dir.Write("tag.pgn", "[Event \"A\"]\n\n1. e4 *\n\n[Event \"" + too_long + "\"]\n\n"
                                               "[Event \"C\"]\n\n1. c4 *\n");
  const std::string skipped = " skipped: longer than " + std::to_string(CL_LINE_MAX) + " characters\n";
  CL_Init();
  for (const auto& [f, line] : {std::pair{brace, 3}, std::pair{moves, 4}}) {
    OutputSink sink;
    ASSERT_EQ(CL_LoadPGN(f.c_str(), 1), 1) << f;
    EXPECT_EQ(Game->ply, 2) << f;
    EXPECT_EQ(OutputSink::Text(), f + ": line " + std::to_string(line) + skipped);
  }
  {
    OutputSink sink;
    ASSERT_EQ(CL_LoadPGN(tag.c_str(), 2), 1) << "the long tag line opens no game";
  }
  EXPECT_STREQ(pgn_header.Event, "C");

  // The copier stops at the line and reports a failure.
  const std::string copy = dir.Path("copy.pgn");
  {
    OutputSink sink;
    EXPECT_EQ(CL_CopyPGN(moves.c_str(), copy.c_str(), 1, 1), -1);
    EXPECT_EQ(OutputSink::Text(), moves + ": line 4 stops the copy: longer than " + std::to_string(CL_LINE_MAX) +
                                      " characters\n");
  }

  // The longest line that is read, with CR LF: a comment, cut to its size.
  std::string words;
  while (words.size() < CL_LINE_MAX - 2) words += "yes ";
  const std::string longest = "{" + words.substr(0, CL_LINE_MAX - 2) + "}";
  const std::string whole = dir.Write("whole.pgn", "[Event \"A\"]\r\n\r\n" + longest + "\r\r\n1. e4 *\r\n");
  OutputSink sink;
  ASSERT_EQ(CL_LoadPGN(whole.c_str(), 1), 1);
  EXPECT_EQ(Game->ply, 1);
  EXPECT_EQ(Comment(0).substr(0, 8), "yes yes ");
  EXPECT_GT(Comment(0).size(), 3990u);
  std::remove(copy.c_str());
  EXPECT_EQ(CL_CopyPGN(whole.c_str(), copy.c_str(), 1, 1), 1);
  EXPECT_TRUE(ReadFile(copy) == "[Event \"A\"]\n\n" + longest + "\n1. e4 *\n") << "copied whole, with LF";
  EXPECT_EQ(OutputSink::Text(), "");
}

// The quick-save file: a header line, coordinate moves ten to a line.
TEST(PgnReader, ReadsTheQuickSaveFile) {
  TempDir dir;
  const std::string file = dir.Write("chess.000",
                                     "$ Velmor quick-save format\n"
                                     "e2e4 e7e5 g1f3 b8c6 f1b5 a7a6 b5c6 d7c6 e1g1 f7f6 \n"
                                     "d2d4 e5d4 f3d4 c6c5 d4b3 d8d1 f1d1 c8g4 f2f3 g4e6 \n\n");
  CL_Init();
  ASSERT_EQ(CL_LoadPGN(file.c_str(), 1), 1);
  EXPECT_EQ(Game->ply, 20);
  EXPECT_EQ(Comment(0), "$");
  EXPECT_STREQ(pgn_header.Event, "?");
  const std::string promo = dir.Write("promo.000", "$ Velmor quick-save format\n"
                                                   "e2e4 d7d5 e4d5 c7c6 d5c6 d8d7 c6b7 d7d2 e1d2 e8d8 b7a8N \n\n");
  ASSERT_EQ(CL_LoadPGN(promo.c_str(), 1), 1);
  EXPECT_EQ(Game->ply, 11);
  EXPECT_EQ(Game->board[0x70], 0x212) << "a white knight on a8";
}

TEST(PgnCopy, CopiesARangeOfGames) {
  TempDir dir;
  const std::string out = dir.Path("copy.pgn");
  CL_CopyPGN(kGames.c_str(), out.c_str(), 2, 3);
  CL_Init();
  ASSERT_EQ(CL_LoadPGN(out.c_str(), 1), 1);
  EXPECT_STREQ(pgn_header.Black, "Lionel Kieseritzky");
  ASSERT_EQ(CL_LoadPGN(out.c_str(), 2), 1);
  EXPECT_STREQ(pgn_header.Black, "Jean Dufresne");
  EXPECT_EQ(CL_LoadPGN(out.c_str(), 3), CL_LOAD_NO_GAME);
  EXPECT_EQ(ReadFile(out).rfind("[Event \"London\"]", 0), 0u) << "copying starts at the Event line";
  // From 0: the lines before the first game too; a missing source copies nothing.
  const std::string all = dir.Path("all.pgn");
  CL_CopyPGN(kGames.c_str(), all.c_str(), 0, 100);
  std::string original = ReadFile(kGames);
  EXPECT_EQ(ReadFile(all), original);
  CL_CopyPGN(dir.Path("none.pgn").c_str(), all.c_str(), 1, 2);
  EXPECT_EQ(ReadFile(all), original);

  // A comment line beginning with "[Event " opens no game, for the copier
  // and for the reader looking for a later game.
  const std::string wrapped =
      dir.Write("wrapped.pgn",
                "[Event \"one\"]\n\n1. e4 {a comment that\n[Event \"x\"] wraps\n; here} e5 *\n\n"
                "[Event \"two\"]\n\n1. d4 *\n\n[Event \"three\"]\n\n1. c4 *\n");
  const std::string second = dir.Path("second.pgn");
  CL_CopyPGN(wrapped.c_str(), second.c_str(), 2, 2);
  EXPECT_EQ(ReadFile(second), "[Event \"two\"]\n\n1. d4 *\n\n");
  ASSERT_EQ(CL_LoadPGN(wrapped.c_str(), 2), 1);
  EXPECT_STREQ(pgn_header.Event, "two");
  ASSERT_EQ(CL_LoadPGN(wrapped.c_str(), 3), 1);
  EXPECT_STREQ(pgn_header.Event, "three");
  EXPECT_EQ(CL_LoadPGN(wrapped.c_str(), 4), CL_LOAD_NO_GAME);
}
