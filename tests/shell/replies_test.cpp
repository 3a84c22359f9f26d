// The reader of the shell's replies that every client uses (shell/replies.h):
// keywords, key-value fields, numbers, the report, the mate coding, the
// board and the square values. Built against the client interface alone.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <set>
#include <string>

#include "shell/replies.h"

namespace {

TEST(ShellReplies, EveryKindHasItsOwnKeyword) {
  std::set<std::string> names;
  for (int k = REPLY_OTHER + 1; k < REPLY_KINDS; k++) {
    const auto kind = static_cast<ShellReplyKind>(k);
    const std::string name = ShellReplyName(kind);
    EXPECT_FALSE(name.empty()) << k;
    EXPECT_EQ(ShellReplyKindOf(name), kind) << name;
    names.insert(name);
  }
  EXPECT_EQ(names.size(), static_cast<size_t>(REPLY_KINDS - 1));
  EXPECT_STREQ(ShellReplyName(REPLY_OTHER), "");
  // Keywords match whole and with case.
  for (const char* word : {"", "Report", "repor", "reports", "ply ", "REPLY"})
    EXPECT_EQ(ShellReplyKindOf(word), REPLY_OTHER) << word;
}

TEST(ShellReplies, LinesTakenApart) {
  struct Case {
    const char* line;
    ShellReplyKind kind;
    const char* keyword;
    const char* text;
  } cases[] = {
      {"report ce 5; pv e2e4;", REPLY_REPORT, "report", "ce 5; pv e2e4;"},
      {"solution 2.5 12345\n", REPLY_SOLUTION, "solution", "2.5 12345"},
      {"comment two  blanks kept", REPLY_COMMENT, "comment", "two  blanks kept"},
      {"comment  leading blank kept", REPLY_COMMENT, "comment", " leading blank kept"},
      {"comment", REPLY_COMMENT, "comment", ""},
      {"book_moves ", REPLY_BOOK_MOVES, "book_moves", ""},
      {"idle\r\n", REPLY_IDLE, "idle", ""},
      {"  idle", REPLY_IDLE, "idle", ""},
      {"Ply 3", REPLY_OTHER, "Ply", "3"},
      {"   ", REPLY_OTHER, "", ""},
      {"", REPLY_OTHER, "", ""},
  };
  for (const Case& c : cases) {
    const ShellReply r = ShellSplitReply(c.line);
    EXPECT_EQ(r.kind, c.kind) << c.line;
    EXPECT_EQ(r.keyword, c.keyword) << c.line;
    EXPECT_EQ(r.text, c.text) << c.line;
  }
  EXPECT_EQ(ShellReplyLine("solution 2.5 12345\n"), "solution 2.5 12345");
  EXPECT_EQ(ShellReplyLine("idle\r\n\n"), "idle");
  EXPECT_EQ(ShellReplyLine(nullptr), "");
}

TEST(ShellReplies, Words) {
  struct Case {
    const char* text;
    int n;
    const char* word;
  } cases[] = {
      {"Nf3 g1f3", 0, "Nf3"}, {"Nf3 g1f3", 1, "g1f3"}, {"Nf3 g1f3", 2, ""}, {"  12.5   -3.0 ", 1, "-3.0"}, {"", 0, ""},
      {"   ", 0, ""},         {"e4", 0, "e4"},
  };
  for (const Case& c : cases) EXPECT_EQ(ShellReplyWord(c.text, c.n), c.word) << c.text << " " << c.n;
}

TEST(ShellReplies, Fields) {
  struct Case {
    const char* src;
    const char* key;
    bool found;
    const char* value;
  } cases[] = {
      {"Event \"Open\"; Site \"Here\";", "Site", true, "Here"},
      {"Event \"White Black Round\"; White \"Anna\";", "White", true, "Anna"},
      {"Title \"Event Site\"; Event \"x\";", "Event", true, "x"},
      {"Event \"a; b\"; Round \"3\";", "Event", true, "a; b"},
      {"Event \"say \"hi\"\"; Round \"3\";", "Event", true, "say \"hi\""},
      {"White \"\"; Black \"B\";", "White", true, ""},
      {"ce 25; it -1; pv e2e4 e7e5;", "pv", true, "e2e4 e7e5"},
      {"ce 25; it -1; pv ;", "pv", true, ""},
      {"ce 25; it -1;", "it", true, "-1"},
      {"Whitey \"x\";", "White", false, ""},
      {"Event \"x\"", "Event", true, "x"},
      {"Event \"unclosed", "Event", true, "unclosed"},
      {"", "Event", false, ""},
      {"event \"x\";", "Event", false, ""},
  };
  for (const Case& c : cases) {
    std::string v = "stale";
    EXPECT_EQ(ShellReplyField(c.src, c.key, &v), c.found) << c.src;
    EXPECT_EQ(v, c.value) << c.src;
  }
}

// What cannot be read is 0; beyond the range of the result, the number is
// held to it (a client converts it further without overflow).
TEST(ShellReplies, Numbers) {
  struct IntCase {
    const char* text;
    int value;
  } ints[] = {
      {"17", 17},
      {"-5", -5},
      {" 7", 7},
      {"12abc", 12},
      {"", 0},
      {"x", 0},
      {"-", 0},
      {"99999999999", INT_MAX},
      {"-99999999999", INT_MIN},
      {"99999999999999999999999", INT_MAX},
  };
  for (const IntCase& c : ints) EXPECT_EQ(ShellReplyInt(c.text), c.value) << c.text;

  EXPECT_EQ(ShellReplyCount("123456789012"), INT64_C(123456789012));
  EXPECT_EQ(ShellReplyCount("99999999999999999999"), INT64_MAX);
  EXPECT_EQ(ShellReplyCount("-99999999999999999999"), INT64_MIN);
  EXPECT_EQ(ShellReplyCount("none"), 0);

  struct SecondsCase {
    const char* text;
    double value;
  } seconds[] = {
      {"3725.9", 3725.9},
      {"2.5 12345", 2.5},
      {"-3.0", -3.0},
      {"12", 12.0},
      {"", 0.0},
      {"x", 0.0},
      {"nan", 0.0},
      {"-nan", 0.0},
      {"inf", SHELL_SECONDS_MAX},
      {"-inf", -SHELL_SECONDS_MAX},
      {"1e400", SHELL_SECONDS_MAX},
      {"1e300", SHELL_SECONDS_MAX},
      {"-1e300", -SHELL_SECONDS_MAX},
      {"2147483648.0", SHELL_SECONDS_MAX},
  };
  for (const SecondsCase& c : seconds) EXPECT_EQ(ShellReplySeconds(c.text), c.value) << c.text;
}

TEST(ShellReplies, ReportFields) {
  const ShellReport r = ShellReadReport(
      "ce 31768; se -12; it -1; acd 7; acs 75.0; mvn 254; mvc 31; acn 1234567890123; acq 11; ace 12; "
      "achp 13; ach 14; acl 15; acttf 42; pv d2d4 g8f6;");
  EXPECT_EQ(r.ce, 31768);
  EXPECT_EQ(r.se, -12);
  EXPECT_EQ(r.it, REPORT_FINAL);
  EXPECT_EQ(r.acd, 7);
  EXPECT_EQ(r.acs, 75.0);
  EXPECT_EQ(r.mvn, REPORT_MVN_FAIL_LOW);
  EXPECT_EQ(r.mvc, 31);
  EXPECT_EQ(r.acn, INT64_C(1234567890123));
  EXPECT_EQ(r.acq, 11);
  EXPECT_EQ(r.ace, 12);
  EXPECT_EQ(r.achp, 13);
  EXPECT_EQ(r.ach, 14);
  EXPECT_EQ(r.acl, 15);
  EXPECT_EQ(r.acttf, 42);
  EXPECT_EQ(r.pv, "d2d4 g8f6");

  // Missing fields read as 0, an empty variation as empty; numbers are held
  // to their range, and search time is never less than none.
  const ShellReport odd = ShellReadReport("ce 99999999999; acs -5.0; acn 99999999999999999999; pv ;");
  EXPECT_EQ(odd.ce, INT_MAX);
  EXPECT_EQ(odd.acs, 0.0);
  EXPECT_EQ(odd.acn, INT64_MAX);
  EXPECT_EQ(odd.it, 0);
  EXPECT_EQ(odd.acd, 0);
  EXPECT_EQ(odd.pv, "");
  for (const char* acs : {"nan", "-nan", "-inf", "-1e300"}) {
    EXPECT_EQ(ShellReadReport(std::string("acs ") + acs + ";").acs, 0.0) << acs;
  }
  EXPECT_EQ(ShellReadReport("acs inf;").acs, SHELL_SECONDS_MAX);
  EXPECT_EQ(ShellReadReport("").pv, "");
}

TEST(ShellReplies, MateCoding) {
  struct Case {
    int score;
    int sent;
  } cases[] = {
      {9998, 32766}, {-9998, -32766}, {-12000, 0},      {9000, 9000}, {-9000, -9000},
      {9001, 31769}, {-9001, -31769}, {-10000, -32768}, {0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ShellCodeScore(c.score), c.sent) << c.score;
    EXPECT_EQ(ShellScoreOfCode(c.sent), c.score == -12000 ? 0 : c.score) << c.sent;
  }
  // Every score the engine can send comes back as it was.
  for (int s = SHELL_MATED_LOW; s <= 9999; s++) ASSERT_EQ(ShellScoreOfCode(ShellCodeScore(s)), s) << s;
  // The edge of the coding stays as it is; any int is taken.
  EXPECT_EQ(ShellScoreOfCode(SHELL_MATE_CODED), SHELL_MATE_CODED);
  EXPECT_EQ(ShellScoreOfCode(-SHELL_MATE_CODED), -SHELL_MATE_CODED);
  EXPECT_EQ(ShellScoreOfCode(INT_MAX), INT_MAX - SHELL_MATE_SHIFT);
  EXPECT_EQ(ShellScoreOfCode(INT_MIN), INT_MIN + SHELL_MATE_SHIFT);
}

TEST(ShellReplies, Board) {
  char board[64];
  EXPECT_EQ(ShellReadBoard("8/8/8/8/8/8/8/K6k b - -", board), 17u);
  for (int sq = 0; sq < 64; sq++) EXPECT_EQ(board[sq], sq == 0 ? 'K' : sq == 7 ? 'k' : ' ') << sq;

  ShellReadBoard("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", board);
  EXPECT_EQ(std::string(board, 64), "RNBQKBNRPPPPPPPP" + std::string(32, ' ') + "pppppppprnbqkbnr");

  // A digit 9 leaves nine squares empty; other characters are passed over.
  ShellReadBoard("9/7?/8/8/8/8/8/7K w", board);
  EXPECT_EQ(std::string(board, 64), "       K" + std::string(56, ' '));

  // Malformed fields: too many squares on a rank, a rank too many, digits
  // past the end; nothing lands outside the board, and what lands inside is
  // where the walk put it.
  struct Case {
    const char* epd;
    int pieces;
  } cases[] = {
      {"rnbqkbnrrrrrrrrrrrrrrrrrrr/8 w - -", 8},  // a8..h8, then past h8
      {"8/8/8/8/8/8/8/8/8/8/8/KKKK w - -", 0},    // below a1
      {"9999999999/p w - -", 0},                  // past the board, then the rank below it is past too
      {"////////////////////PPP w - -", 0},
      {"K", 1},
  };
  for (const Case& c : cases) {
    std::string with_guards(66, '#');
    ShellReadBoard(c.epd, &with_guards[1]);
    EXPECT_EQ(with_guards.front(), '#') << c.epd;
    EXPECT_EQ(with_guards.back(), '#') << c.epd;
    int pieces = 0;
    for (int sq = 1; sq <= 64; sq++) pieces += with_guards[sq] != ' ';
    EXPECT_EQ(pieces, c.pieces) << c.epd;
  }
}

TEST(ShellReplies, SquareValues) {
  int values[64];
  for (int& v : values) v = -16;
  EXPECT_EQ(ShellReadSquareValues("5 -7 9", values), 3);
  EXPECT_EQ(values[0], 5);
  EXPECT_EQ(values[1], -7);
  EXPECT_EQ(values[2], 9);
  EXPECT_EQ(values[3], -16);  // left as it was

  EXPECT_EQ(ShellReadSquareValues(" 4  x - ", values), 3);
  EXPECT_EQ(values[0], 4);
  EXPECT_EQ(values[1], 0);
  EXPECT_EQ(values[2], 0);

  EXPECT_EQ(ShellReadSquareValues("99999999999 -99999999999", values), 2);
  EXPECT_EQ(values[0], INT_MAX);
  EXPECT_EQ(values[1], INT_MIN);

  std::string many;
  for (int i = 0; i < 70; i++) many += std::to_string(i) + " ";
  EXPECT_EQ(ShellReadSquareValues(many, values), 64);
  EXPECT_EQ(values[63], 63);
}

}  // namespace
