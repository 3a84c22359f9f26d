// Text helpers of the console front-end: number words, the node-count and
// variation layout of the thinking lines, move texts, move-like words and the
// position check of setboard.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "console/text.h"
#include "engine/position.h"

TEST(ConsoleText, NodeCountWidthsAndUnits) {
  struct Case {
    long long nodes;
    const char* text;
  } cases[] = {
      {1234, "    1K"},      {999999, " 1000K"},    {1000000, " 1.00M"},
      {9999999, "10.00M"},   {12345678, " 12.3M"},  {999999999, "1000.0M"},
      {1500000000, "  1.5B"}, {0, "    0K"},
  };
  for (const Case& c : cases) {
    char out[32];
    NodeCountText(c.nodes, out, sizeof out);
    EXPECT_STREQ(out, c.text) << c.nodes;
  }
}

TEST(ConsoleText, VariationWrapsAtFirstBlankFromColumn47) {
  // 60 characters: words of 9 characters and a blank.
  std::string pv;
  for (int i = 0; i < 6; ++i) pv += (i ? " " : "") + std::string("abcdefghi");
  char out[256];
  WrapVariation(pv.c_str(), out, sizeof out, WRAP_COLUMN, WRAP_INDENT);
  // The fifth word ends at column 49, the first blank at or after 47.
  std::string first = pv.substr(0, 49);
  std::string expect = first + "\n" + std::string(26, ' ') + pv.substr(50);
  EXPECT_EQ(std::string(out), expect);

  // A blank that is itself the 47th character ends the line; one that is the
  // 46th does not. Continuation lines count from their own first character.
  struct Case {
    int first_blank;  // 1-based place of the first blank
    int split;        // characters on the first line, 0 for no split
  } cases[] = {{47, 46}, {46, 0}, {48, 47}};
  for (const Case& c : cases) {
    std::string text = std::string(c.first_blank - 1, 'a') + " " + std::string(10, 'b') + " c";
    WrapVariation(text.c_str(), out, sizeof out, WRAP_COLUMN, WRAP_INDENT);
    std::string want = text;
    if (c.split) want = text.substr(0, c.split) + "\n" + std::string(26, ' ') + text.substr(c.split + 1);
    if (!c.split) {
      // The next blank, after the b's, is past the 47th character.
      size_t b = text.find(' ', c.first_blank);
      want = text.substr(0, b) + "\n" + std::string(26, ' ') + text.substr(b + 1);
    }
    EXPECT_EQ(std::string(out), want) << c.first_blank;
  }
  std::string two_wraps = std::string(46, 'a') + " " + std::string(46, 'b') + " " + std::string(46, 'c') + " d";
  WrapVariation(two_wraps.c_str(), out, sizeof out, WRAP_COLUMN, WRAP_INDENT);
  EXPECT_EQ(std::string(out), std::string(46, 'a') + "\n" + std::string(26, ' ') + std::string(46, 'b') + "\n" +
                                  std::string(26, ' ') + std::string(46, 'c') + "\n" + std::string(26, ' ') + "d");

  char shortout[8];
  WrapVariation(pv.c_str(), shortout, sizeof shortout, WRAP_COLUMN, WRAP_INDENT);
  EXPECT_EQ(std::strlen(shortout), 7u);

  // A long variation never runs past the buffer.
  std::string longpv;
  for (int i = 0; i < 60; ++i) longpv += "Nf3xe5+ ";
  char buf[255];
  std::memset(buf, 'X', sizeof buf);
  WrapVariation(longpv.c_str(), buf, sizeof buf, WRAP_COLUMN, WRAP_INDENT);
  EXPECT_LT(std::strlen(buf), sizeof buf);
}

// The number words of the time commands are taken whole or not at all.
TEST(ConsoleText, WholeNumberWordsWithinARange) {
  struct Case {
    const char* word;
    bool integer, decimal, base;  // taken by WordInteger, WordDecimal, WordLevelBase within -100..100
    double value;
  };
  const Case cases[] = {
      {"42", true, true, true, 42},          {"-7", true, true, true, -7},
      {"+3", true, true, true, 3},           {"12.5", false, true, true, 12.5},
      {".5", false, true, true, 0.5},        {"5.", false, true, true, 5},
      {"2:30", false, false, true, 2.5},     {"0:45.5", false, false, true, 0.75833333333333},
      {"101", false, false, false, 0},       {"-101", false, false, false, 0},
      {"99999999999999999999999999", false, false, false, 0},
      {"nan", false, false, false, 0},       {"inf", false, false, false, 0},
      {"-inf", false, false, false, 0},      {"1e400", false, false, false, 0},
      {"1e2", false, false, false, 0},       {"0x10", false, false, false, 0},
      {"5x", false, false, false, 0},        {"5 ", false, false, false, 0},
      {"abc", false, false, false, 0},       {"", false, false, false, 0},
      {"-", false, false, false, 0},         {".", false, false, false, 0},
      {"2:", false, false, false, 0},        {"2:-30", false, false, false, 0},
      {"2:30:10", false, false, false, 0},   {"1.2.3", false, false, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    long long i = -1;
    double d = -1, b = -1;
    EXPECT_EQ(WordInteger(c.word, -100, 100, &i), c.integer);
    EXPECT_EQ(WordDecimal(c.word, -100, 100, &d), c.decimal);
    EXPECT_EQ(WordLevelBase(c.word, -100, 100, &b), c.base);
    if (c.integer) {
      EXPECT_EQ(i, static_cast<long long>(c.value));
    }
    if (c.decimal) {
      EXPECT_DOUBLE_EQ(d, c.value);
    }
    if (c.base) {
      EXPECT_NEAR(b, c.value, 1e-9);
    }
  }
  // The bounds themselves lie within the range.
  long long i;
  double d;
  EXPECT_TRUE(WordInteger("32768", 1, SEARCH_DEPTH_MAX, &i));
  EXPECT_FALSE(WordInteger("32769", 1, SEARCH_DEPTH_MAX, &i));
  EXPECT_TRUE(WordDecimal("0.01", MOVE_SECONDS_MIN, COMMAND_SECONDS_MAX, &d));
  EXPECT_FALSE(WordDecimal("0.009", MOVE_SECONDS_MIN, COMMAND_SECONDS_MAX, &d));
  EXPECT_EQ(RangeRefusal("st", "seconds", MOVE_SECONDS_MIN, COMMAND_SECONDS_MAX, "-1"),
            "st: the seconds must be 0.01 to 1000000000, not -1");
  EXPECT_EQ(RangeRefusal("sd", "depth", 1, 32768, ""), "sd: the depth must be 1 to 32768, none given");
}

// A refused word whose value lies in the range was refused for its form, and
// the refusal says which form; any other word is out of the range or no
// number.
TEST(ConsoleText, RefusalsNameAFormThatIsNotTaken) {
  struct Case {
    const char* word;
    double lo, hi;
    const char* said;
  };
  const Case cases[] = {
      {"1e9", 0.01, 1e9, "c: the n must be 0.01 to 1000000000 written out in digits; the exponent form 1e9 is not taken"},
      {"+2.5E1", 0, 100, "c: the n must be 0 to 100 written out in digits; the exponent form +2.5E1 is not taken"},
      {"1.5", 0, 2147483647, "c: the n must be 0 to 2147483647; the fraction 1.5 is not taken"},
      {"7.", 1, 32768, "c: the n must be 1 to 32768; the fraction 7. is not taken"},
      {"1e10", 0.01, 1e9, "c: the n must be 0.01 to 1000000000, not 1e10"},
      {"1e400", 0, 1e9, "c: the n must be 0 to 1000000000, not 1e400"},
      {"-1.5", 0, 100, "c: the n must be 0 to 100, not -1.5"},
      {"inf", 0, 1e9, "c: the n must be 0 to 1000000000, not inf"},
      {"nan", 0, 1e9, "c: the n must be 0 to 1000000000, not nan"},
      {"0x1", -32768, 32767, "c: the n must be -32768 to 32767, not 0x1"},
      {"+-1", -32768, 32767, "c: the n must be -32768 to 32767, not +-1"},
      {"2x", 0, 100, "c: the n must be 0 to 100, not 2x"},
      {"", 0, 100, "c: the n must be 0 to 100, none given"},
  };
  for (const Case& c : cases) EXPECT_EQ(RangeRefusal("c", "n", c.lo, c.hi, c.word), c.said) << c.word;
}

TEST(ConsoleText, WordsAreCutAndCounted) {
  CommandWords w;
  std::string line = "level  40\t5 0 " + std::string(100, 'x') + " a b c d e f g h";
  SplitWords(line.c_str(), w);
  EXPECT_STREQ(w.w[0], "level");
  EXPECT_STREQ(w.w[1], "40");
  EXPECT_STREQ(w.w[2], "5");
  EXPECT_EQ(std::strlen(w.w[4]), static_cast<size_t>(WORD_CHARS));
  EXPECT_STREQ(w.w[9], "e");
  // A word taken whole keeps all of it; a word past the last is empty.
  EXPECT_EQ(WholeWord(line.c_str(), 2), "5");
  EXPECT_EQ(WholeWord(line.c_str(), 4), std::string(100, 'x'));
  EXPECT_EQ(WholeWord(line.c_str(), 12), "h");
  EXPECT_EQ(WholeWord(line.c_str(), 13), "");
  EXPECT_EQ(WholeWord(" \t ", 0), "");
}

TEST(ConsoleText, MoveTexts) {
  char out[8];
  MoveCoordText(0x1434, out, COORD_UPPER);  // e2e4
  EXPECT_STREQ(out, "e2e4");
  MoveCoordText(0x6474 | 0x0800, out, COORD_UPPER);
  EXPECT_STREQ(out, "e7e8Q");
  MoveCoordText(0x6474 | 0x08, out, COORD_UPPER);
  EXPECT_STREQ(out, "e7e8N");
  MoveCoordText(0x6474 | 0x80, out, COORD_UPPER);
  EXPECT_STREQ(out, "e7e8B");
  MoveCoordText(0x6474 | 0x88, out, COORD_UPPER);
  EXPECT_STREQ(out, "e7e8R");
  MoveCoordText(0x6474 | 0x0800, out, COORD_LOWER);
  EXPECT_STREQ(out, "e7e8q");
}

TEST(ConsoleText, PositionCheck) {
  const char* good[] = {
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
      "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1",
      "4k3/8/8/8/8/8/8/4K3 b - -",
      "4k3/8/8/8/8/8/8/4K3",
      "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1 bm O-O; id \"x\";",
  };
  for (const char* f : good) EXPECT_EQ(CheckPositionText(f), nullptr) << f;
  const char* bad[] = {
      "",
      "garbage",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP w KQkq - 0 1",            // seven ranks
      "rnbqkbnr/pppppppp/8/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", // nine ranks
      "rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",   // nine squares
      "rnbqkbnr/ppppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",  // nine squares
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNX w KQkq - 0 1",   // bad letter
      "rnbq1bnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQ - 0 1",     // no black king
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBKKBNR w KQkq - 0 1",   // two white kings
      "4k3/8/8/8/8/8/8/P3K3 w - - 0 1",                             // pawn on rank 1
      "4k2P/8/8/8/8/8/8/4K3 w - - 0 1",                             // pawn on rank 8
      "4k3/8/8/8/8/8/8/4K2R w - - 0 1 x",                           // fine, but:
      "4k3/8/8/8/8/8/8/4R1K1 w - - 0 1",                            // black in check, white to move
      "4k3/8/8/8/8/8/8/4K3 x - - 0 1",                              // bad side
      "4k3/8/8/8/8/8/8/4K3 w KQz - 0 1",                            // bad castling
      "4k3/8/8/8/4P3/8/8/4K3 b - e4 0 1",                           // ep square not behind a pawn
      "4k3/8/8/8/8/8/8/4K3 b - e3 0 1",                             // ep without the pawn
      "QQQQQQQQ/QQQQQQQQ/QQQk4/8/8/8/8/4K3 w - - 0 1",              // too many men
  };
  int refused = 0;
  for (const char* f : bad)
    if (CheckPositionText(f)) ++refused;
  // All but the one sound position in the list are refused.
  EXPECT_EQ(refused, static_cast<int>(sizeof bad / sizeof bad[0]) - 1);
  EXPECT_EQ(CheckPositionText("4k3/8/8/8/8/8/8/4K2R w - - 0 1 x"), nullptr);
}
