// Text helpers, the escape decoder, booleans, the stopwatch and count-down.
#include <gtest/gtest.h>

#include "adapter/text.h"
#include "adapter/timers.h"
#include "platform/clock.h"

using namespace tolvex;

// Tokens are counted from 1, and a run of delimiters counts as one break, so token 2 of "a,,b," is
// "b". Asking for a token past the last one gives an empty string, as with token 3 of "  a  b".
TEST(TolvexText, GetTokenAndTrim) {
  struct Case {
    const char *text;
    int n;
    const char *delims;
    const char *want;
  } cases[] = {
      {"  a  b", 2, kWhite, "b"},
      {"  a  b", 3, kWhite, ""},
      {"  a  b", 1, kWhite, "a"},
      {"", 1, kWhite, ""},
      {"a,,b,", 2, ",", "b"},
      {"\t\r\nx\v\f", 1, kWhite, "x"},
      {"setoption name Hash value 64", 5, kWhite, "64"},
  };
  // The failure message names the text and the token number, so a failing row of the table can be
  // told apart.
  for (const Case &c : cases) EXPECT_EQ(GetToken(c.text, c.n, c.delims), c.want) << c.text << " #" << c.n;
  EXPECT_EQ(SplitTokens("a||b c|", "|"), (std::vector<std::string>{"a", "b c"}));
  EXPECT_TRUE(SplitTokens(" \t ").empty());
  // JoinTokens joins the tokens from the given number on with single blanks; "none 2100 computer"
  // has only three tokens, so starting at 4 gives "".
  EXPECT_EQ(JoinTokens("  Deep   Blue\tII ", 1), "Deep Blue II");
  EXPECT_EQ(JoinTokens("none 2100 computer Big  Engine", 4), "Big Engine");
  EXPECT_EQ(JoinTokens("none 2100 computer", 4), "");
  EXPECT_EQ(Trim(" \t\r\n\v\fab c \r\n"), "ab c");
  EXPECT_EQ(Trim(" \t "), "");
  EXPECT_EQ(ToUpper("HashFormula(x)1"), "HASHFORMULA(X)1");
}

TEST(TolvexText, BaseName) {
  EXPECT_EQ(BaseName("/usr/games/tolvex"), "tolvex");
  EXPECT_EQ(BaseName("C:\\Chess\\Tolvex.exe"), "Tolvex");
  // Only the folder and the last extension are dropped: "name.tar.gz" keeps ".tar", and a
  // backslash separates folders as a slash does.
  EXPECT_EQ(BaseName("dir/sub/name.tar.gz"), "name.tar");
  EXPECT_EQ(BaseName("plain"), "plain");
  // A dot in a folder name is no extension of the file.
  EXPECT_EQ(BaseName("/opt/tolvex.d/tolvex"), "tolvex");
  // A path that ends in a separator has an empty name.
  EXPECT_EQ(BaseName("dir/"), "");
}

TEST(TolvexText, DecodeEscapes) {
  struct Case {
    const char *in;
    std::string want;
  } cases[] = {
      {"a\\tb", "a\tb"},
      {"\\x41", "A"},
      {"\\x4a\\x4A", "JJ"},
      {"\\x141", "A"},  // all hex digits are taken; the low 8 bits count
      {"\\xg", "\\xg"},
      {"\\101", "A"},
      {"\\q", "\\q"},
      {"end\\", "end\\"},
      {"\\\\n", "\\n"},
      {"\\\"\\'\\?", "\"'?"},
      {"\\a\\b\\f\\n\\r\\v", "\a\b\f\n\r\v"},
      {"new\\nforce", "new\nforce"},
      {"cut\\0here", "cut"},  // a decoded NUL ends the text
      {"", ""},
  };
  // Each case is run through both decoders; the 64-byte buffer holds the longest input, and the
  // in-place result must match the copy, including the cut at a decoded NUL.
  for (const Case &c : cases) {
    EXPECT_EQ(DecodeEscapes(c.in), c.want) << c.in;
    char buf[64];
    strcpy(buf, c.in);
    EXPECT_EQ(std::string(DecodeEscapesInPlace(buf)), c.want) << c.in;
  }
}

TEST(TolvexText, ParseBoolAndNumbers) {
  struct Case {
    const char *in;
    bool want;
  } cases[] = {{"true", true}, {"Yes", false}, {"on", true},  {"0", false},  {"7", true},  {"off", false},
               {"", false},    {"T", true},    {"false", false}, {"ON", true}, {"onx", false}, {"10", true}};
  // "on" is true but "onx" is false, so the whole word is matched; "Yes" is false, while nonzero
  // numbers such as "7" and "10" are true.
  for (const Case &c : cases) EXPECT_EQ(ParseBool(c.in), c.want) << c.in;
  EXPECT_EQ(ReadInt("64"), 64);
  // Leading blanks are skipped and reading stops at the first non-digit; text with no digits gives
  // 0, and a value too big for an int clamps to INT_MAX.
  EXPECT_EQ(ReadInt(" -1x"), -1);
  EXPECT_EQ(ReadInt("abc"), 0);
  EXPECT_EQ(ReadInt("99999999999999"), INT_MAX);
  EXPECT_DOUBLE_EQ(ReadReal("37.5"), 37.5);
  EXPECT_DOUBLE_EQ(ReadReal("nan."), 0.0);
  EXPECT_TRUE(IsOneOf('q', "KQkq-"));
  // The NUL that ends the set is not a member, so 0 is never found.
  EXPECT_FALSE(IsOneOf(0, "KQkq-"));
}

// The timers read fake_now through SetClockSource; TearDown hands the clock back with nullptr.
static int64_t fake_now = 0;
static int64_t FakeNow() { return fake_now; }

class TolvexTimers : public ::testing::Test {
 protected:
  void SetUp() override { plat::SetClockSource(FakeNow); }
  void TearDown() override { plat::SetClockSource(nullptr); }
};

TEST_F(TolvexTimers, StopWatchAcrossTickWrap) {
  // 4294967286 plus 20 passes 2^32, yet the watch must still read 20 elapsed ms.
  fake_now = 0xFFFFFFFFLL - 9;  // 10 ms before the 32-bit tick wraps
  StopWatch w;
  w.Start();
  fake_now += 20;
  EXPECT_EQ(w.Read(), 20u);
  fake_now += 5;
  // Stop returns the total; the 100 ms that pass while it is stopped do not count.
  EXPECT_EQ(w.Stop(), 25u);
  fake_now += 100;
  EXPECT_EQ(w.Read(), 25u);  // stopped
  w.Resume();
  fake_now += 5;
  EXPECT_EQ(w.Read(), 30u);
  // A negative Set reads as 0; Set(1000) replaces the elapsed time and keeps the watch running, so
  // 1 ms later it reads 1001.
  w.Set(-7);
  EXPECT_EQ(w.Read(), 0u);
  w.Set(1000);
  fake_now += 1;
  EXPECT_EQ(w.Read(), 1001u);
  w.Reset();
  EXPECT_FALSE(w.Running());
  EXPECT_EQ(w.Read(), 0u);
}

TEST_F(TolvexTimers, CountDown) {
  fake_now = 5000;
  CountDown c;
  c.Start();
  c.Set(1000);
  EXPECT_EQ(c.Limit(), 1000u);
  fake_now += 400;
  // Read gives the limit minus the elapsed time: 1000 - 400 = 600. Past the limit (1000 - 1500) it
  // reads 0, not a negative value.
  EXPECT_EQ(c.Read(), 600u);
  fake_now += 1100;
  EXPECT_EQ(c.Read(), 0u);  // read after 1500 ms
  c.Reset();
  EXPECT_EQ(c.Limit(), 0u);
  EXPECT_EQ(c.Read(), 0u);
  // Set on a count-down that is not running leaves it reset with a limit of 0.
  c.Set(-5);  // not running: reset, limit 0
  EXPECT_FALSE(c.Running());
  EXPECT_EQ(c.Limit(), 0u);
}
