// FEN and EPD text, diagrams and the token reader.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/gamelib/gamelib_util.h"

static std::string Fen() {
  char out[CL_FEN_SIZE];
  CL_GetPosition(out);
  return out;
}

TEST(Fen, StartPositionAndAfterADoubleStep) {
  NewGame();
  EXPECT_EQ(Fen(), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
  ASSERT_EQ(CL_PerformMove(Coord("e2e4")), 0);
  EXPECT_EQ(Fen(), "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3");
}

// Position text read and written again gives its first four fields back.
TEST(Fen, RoundTrips) {
  const char* fens[] = {
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -",
      "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -",
      "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ -",
      "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - -",
      "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6",
      "rnbqkbnr/pppp1ppp/8/8/3Pp3/8/PPP1PPPP/RNBQKBNR b Kq d3",
      "8/8/8/8/8/8/8/8 w - -",
  };
  for (const char* fen : fens) {
    CL_Init();
    ASSERT_EQ(CL_SetPosition(fen), 0) << fen;
    EXPECT_EQ(Fen(), fen);
    // Move counters, EPD operations, a line end and extra blanks are ignored.
    ASSERT_EQ(CL_SetPosition((std::string("  ") + fen + "  0 1 bm e4; id \"x\";\r\n").c_str()), 0) << fen;
    EXPECT_EQ(Fen(), fen);
  }
}

TEST(Fen, SettingAPositionStartsANewGameFromIt) {
  NewGame();
  ASSERT_EQ(CL_PerformMove(Coord("e2e4")), 0);
  CL_SetComment(1, "old");
  strcpy(pgn_header.White, "Someone");
  ASSERT_EQ(CL_SetPosition("4k3/8/8/8/8/8/8/4K2R b K - 0 1"), 0);
  EXPECT_EQ(Game->ply, 0);
  EXPECT_EQ(Game->moves[0], 0);
  EXPECT_EQ(Game->comments[1], nullptr);
  EXPECT_STREQ(pgn_header.White, "?");
  EXPECT_EQ(Game->side, 1);
  EXPECT_EQ(Game->start_side, 1);
  EXPECT_EQ(Game->start_board[0x07], 0x814);
  EXPECT_EQ(Game->legal_count, 5);
}

TEST(Fen, CastlingRightsFollowTheKingsAndRooks) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      // White's king is off e1: only black keeps its rights.
      {"r3k2r/8/8/8/8/8/8/R2K3R w KQkq -", "r3k2r/8/8/8/8/8/8/R2K3R w kq -"},
      {"r3k3/8/8/8/8/8/8/4K2R w KQkq -", "r3k3/8/8/8/8/8/8/4K2R w Kq -"},
      // Only the board: white to move, every right the pieces allow, no en passant.
      {"r3k2r/8/8/8/8/8/8/R3K2R", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -"},
      {"r3k2r/8/8/8/8/8/8/R3K2R b", "r3k2r/8/8/8/8/8/8/R3K2R b KQkq -"},
      {"r3k2r/8/8/8/8/8/8/R3K2R w qkQK", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -"},
  };
  for (const Case& c : cases) {
    CL_Init();
    ASSERT_EQ(CL_SetPosition(c.in), 0) << c.in;
    EXPECT_EQ(Fen(), c.out) << c.in;
  }
}

// Texts that are no position are refused and the record stays as it was.
TEST(Fen, MalformedTextIsRefusedAndChangesNothing) {
  const std::string too_long(3000, '/');
  const char* bad[] = {
      "",
      "   ",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/8 w KQkq -",   // nine ranks
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP w KQkq -",              // seven ranks
      "rnbqkbnr/ppppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",    // nine squares
      "rnbqkbnr/pppppppp/45/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",    // digits past the edge
      "rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
      "rnbqkbnr/pppppppp/7/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",     // seven squares
      "rnbqkbnr/pppppppp/0/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
      "rnbqkbnx/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",     // bad letter
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBN\xc3\xa9 w KQkq -",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq -",     // bad side
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR white KQkq -",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkz -",     // bad castling
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq e4",    // en passant on rank 4
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq e6",    // no black pawn passed e6
      "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e3",  // white pawn, white to move
      "rnbqkbnr/pppppppp/8/8/4P3/8/PPPPPPPP/RNBQKBNR b KQkq e3",  // e2 still holds a pawn
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq i3",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq e33",
      "////////",
      "8/8/8/8/8/8/8/8/",
      too_long.c_str(),
  };
  NewGame();
  ASSERT_EQ(CL_PerformMove(Coord("e2e4")), 0);
  CL_GenerateMoveList(Game->side);
  CL_SetComment(1, "kept");
  const GameSnapshot before = GameSnapshot::Take();
  for (const char* fen : bad) {
    EXPECT_EQ(CL_SetPosition(fen), -1) << fen;
    EXPECT_TRUE(GameSnapshot::Take() == before) << fen;
  }
  EXPECT_EQ(CL_SetPosition(nullptr), -1);
  EXPECT_STREQ(Game->comments[1], "kept");
}

TEST(Epd, ParseOperation) {
  const char* line = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - bm Nf3 Nc3; id \"test 12\";";
  char out[CL_EPD_VALUE_SIZE];
  CL_ParseOperation(line, "bm ", out);
  EXPECT_STREQ(out, "Nf3 Nc3");
  CL_ParseOperation(line, "id ", out);
  EXPECT_STREQ(out, "test 12");
  strcpy(out, "junk");
  CL_ParseOperation(line, "am ", out);
  EXPECT_STREQ(out, "");
  CL_ParseOperation("8/8/8/8/8/8/8/8 w - - id \"\"; bm ;", "id ", out);
  EXPECT_STREQ(out, "");
  CL_ParseOperation("8/8/8/8/8/8/8/8 w - - bm e4\r\n", "bm ", out);
  EXPECT_STREQ(out, "e4");
  // A line longer than the working copy is read up to its end.
  const std::string long_line = std::string(600, 'x') + " bm e4;";
  CL_ParseOperation(long_line.c_str(), "bm ", out);
  EXPECT_STREQ(out, "");
  const std::string long_value = "8/8/8/8/8/8/8/8 w - - id \"" + std::string(600, 'v') + "\";";
  CL_ParseOperation(long_value.c_str(), "id ", out);
  EXPECT_LT(std::strlen(out), static_cast<size_t>(CL_EPD_VALUE_SIZE));
}

// An opcode counts only where an operation starts: not inside another
// operation's quoted value, not at the end of a longer word. The same reader
// takes the tag lists of the PGN header ("White" without a trailing blank).
TEST(Epd, OpcodeOnlyWhereAnOperationStarts) {
  const std::string fen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - ";
  struct Case {
    std::string text;
    const char* opcode;
    const char* value;
  } cases[] = {
      {fen + "id \"bm test\"; bm e4;", "bm ", "e4"},
      {fen + "id \"bm test\"; bm e4;", "id ", "bm test"},
      {fen + "c0 \"am d4 was better\"; am e4;", "am ", "e4"},
      {fen + "c0 \"id x\"; id \"real\";", "id ", "real"},
      {fen + "id \"no bm here\";", "bm ", ""},
      {fen + "xbm d4; bm e4;", "bm ", "e4"},
      {"Event \"White Open\"; White \"Anna\";", "White", "Anna"},
      {"Event \"White Open\"; White \"Anna\";", "Event", "White Open"},
      {"Whitey \"x\"; White \"y\";", "White", "y"},
      {"Event \"White\";", "White", ""},
      {"White; Black \"B\";", "White", ""},
      {"White \"A B\";", "White", "A B"},
  };
  for (const Case& c : cases) {
    char out[CL_EPD_VALUE_SIZE] = "stale";
    CL_ParseOperation(c.text.c_str(), c.opcode, out);
    EXPECT_STREQ(out, c.value) << c.text << " / " << c.opcode;
  }
}

static std::string DiagramOfCurrentPosition() {
  FILE* f = std::tmpfile();
  CL_WriteDGM(f);
  std::rewind(f);
  std::string text;
  for (int c; (c = std::fgetc(f)) != EOF;) text += static_cast<char>(c);
  std::fclose(f);
  return text;
}

TEST(Epd, FindRecordById) {
  char folder[] = "/tmp/velmor-epd-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string file = std::string(folder) + "/test.epd";
  {
    std::FILE* f = std::fopen(file.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fprintf(f, "8/8/8/4k3/8/8/3QK3/8 w - - bm Qd5; id \"p10\";\r\n");
    std::fprintf(f, "%s id \"long\";\n", std::string(300, 'x').c_str());
    std::fprintf(f, "4k3/8/8/8/8/8/4P3/4K3 w - - id \"p1\";\n");
    std::fprintf(f, "4k3/8/8/8/8/8/4P3/3K4 w - - id \"p1\";");
    std::fclose(f);
  }
  struct Case {
    const char* id;
    int found;
    const char* record;
  } cases[] = {
      {"p1", 1, "4k3/8/8/8/8/8/4P3/4K3 w - - id \"p1\";"},  // the first, not the id it begins
      {"p10", 1, "8/8/8/4k3/8/8/3QK3/8 w - - bm Qd5; id \"p10\";"},  // without its CR LF
      {"long", 0, ""},  // a line longer than a record is none
      {"p2", 0, ""},
  };
  for (const Case& c : cases) {
    std::string record, error;
    EXPECT_EQ(CL_FindEpdRecord(file.c_str(), c.id, record, error), c.found) << c.id;
    if (c.found) {
      EXPECT_EQ(record, c.record) << c.id;
    }
  }
  std::string record, error;
  EXPECT_EQ(CL_FindEpdRecord((std::string(folder) + "/none.epd").c_str(), "p1", record, error), -1);
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(CL_FindEpdRecord(folder, "p1", record, error), -1);
  EXPECT_NE(errno, ENOENT);
  EXPECT_NE(error.find("cannot open"), std::string::npos) << error;
  std::remove(file.c_str());
  rmdir(folder);
}

TEST(Diagram, StartPositionWithDefaultAndFramedCharacters) {
  NewGame();
  EXPECT_EQ(DiagramOfCurrentPosition(),
            "\n\n"
            "; r n b q k b n r\n"
            "; p p p p p p p p\n"
            "; - - - - - - - -\n"
            "; - - - - - - - -\n"
            "; - - - - - - - -\n"
            "; - - - - - - - -\n"
            "; P P P P P P P P\n"
            "; R N B Q K B N R\n"
            "\n");
  // Light and dark squares, a frame, no blanks between squares.
  CL_SetPosition("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
  std::memcpy(dgstr, ".:PPNNBBRRQQKKppnnbbrrqqkk+#<>=_[]-  ", 38);
  EXPECT_EQ(DiagramOfCurrentPosition(),
            "\n\n"
            "; +========#\n"
            "; [.:.:k:.:]\n"
            "; [:.:.:.:.]\n"
            "; [.:.:.:.:]\n"
            "; [:.:.:.:.]\n"
            "; [.:.:.:.:]\n"
            "; [:.:.:.:.]\n"
            "; [.:.:.:.:]\n"
            "; [:.:.K.:.]\n"
            "; <________>\n"
            "\n");
  CL_Init();
}

TEST(TokenReader, SplitsMoveText) {
  std::vector<std::string> tokens;
  for (char* t = NextWord("1.e4{good}(1.d4)"); t; t = NextWord(nullptr)) tokens.push_back(t);
  EXPECT_EQ(tokens, (std::vector<std::string>{"1.e4", "{", "good", "}", "(", "1.d4", ")"}));

  // Tabs separate tokens; line ends are dropped; long and non-ASCII tokens stay whole.
  const std::string long_word(300, 'w');
  const std::string text = "e4\t\tNf3  caf\xc3\xa9 " + long_word + " Bc4\r\n";
  tokens.clear();
  for (char* t = NextWord(text.c_str()); t; t = NextWord(nullptr)) tokens.push_back(t);
  EXPECT_EQ(tokens, (std::vector<std::string>{"e4", "Nf3", "caf\xc3\xa9", long_word, "Bc4"}));

  EXPECT_EQ(NextWord(""), nullptr);
  EXPECT_EQ(NextWord(nullptr), nullptr);
}
