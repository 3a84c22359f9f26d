// The hash formula: table form, expressions, and malformed expressions.
#include <gtest/gtest.h>

#include "adapter/calculator.h"

using namespace tolvex;

TEST(TolvexHash, FormulaTable) {
  struct Case {
    const char *formula;
    int hash;
    int want;
  } cases[] = {
      {"HASH*1024", 64, 65536},
      {"(HASH+1)/2", 10, 5},  // 5.5 truncated
      {"HASH/0", 64, 0},
      {"0|0|16", 1, 16},
      {"0|0|16", 1000, 16},
      {"", 77, 77},
      {"0|16|8;17|64|32;65|0|128", 10, 8},
      {"0|16|8;17|64|32;65|0|128", 40, 32},
      {"0|16|8;17|64|32;65|0|128", 500, 128},
      {"10|20|5", 3, 0},  // no row matches
      {"HASH*2+1", 8, 17},
      {"2+3*4", 0, 14},   // precedence
      {"(2+3)*4", 0, 20},
      {"HASH-HASH/2*2", 7, 0},  // left to right: 7 - 3.5*2
      {"-HASH", 5, -5},
      {"--HASH", 5, 5},
      {"HASH/4/2", 64, 8},
      {"X=HASH*2;X+1", 5, 11},
      {"HASH*1e12", 64, 2147483647},  // clamped to the int range
      {"-(HASH)*1e12", 64, -2147483647 - 1},
      {"1.5+1.5", 0, 3},
      {"HASH*1E3", 2, 2000},
      {".5*HASH", 10, 5},
  };
  for (const Case &c : cases) EXPECT_EQ(HashFromFormula(c.formula, c.hash), c.want) << c.formula << " with " << c.hash;
}

TEST(TolvexHash, MalformedExpressionsGiveAValueAndAnError) {
  struct Case {
    const char *formula;
    int want;
  } cases[] = {
      {"(HASH+1", 0},    // missing parenthesis: the primary is 0
      {"HASH+", 64},     // missing operand counts as 0
      {"*", 0},          // nothing usable: the statement is 0
      {")", 0},          // a statement of a stray ")" is 0
      {"HASH $ 2", 2},   // an unknown character ends the statement
      {".", 0},
      {"UNKNOWN+1", 1},  // unknown names read as 0
      {"+5", 5},         // a missing primary is 0 and the "+" still adds
      {"HASH*+2", 2},    // HASH*0, then +2
      {"-", 0},
      {"0X10", 0},       // numbers are decimal: 0, then a stray name
  };
  for (const Case &c : cases) {
    std::string error;
    EXPECT_EQ(HashFromFormula(c.formula, 64, &error), c.want) << c.formula;
    EXPECT_FALSE(error.empty()) << c.formula;
  }
  std::string error;
  EXPECT_EQ(HashFromFormula("HASH*2", 64, &error), 128);
  EXPECT_TRUE(error.empty());
}

TEST(TolvexHash, DeepNestingDoesNotCrash) {
  std::string deep(100000, '(');
  std::string error;
  EXPECT_EQ(HashFromFormula(deep + "HASH", 64, &error), 0);
  EXPECT_NE(error.find("nested"), std::string::npos);
  std::string minus(100000, '-');
  EXPECT_EQ(HashFromFormula(minus + "1", 64, &error), 0);
}

TEST(TolvexHash, VariablesKeepTheirValues) {
  Calculator calc;
  EXPECT_DOUBLE_EQ(calc.Evaluate("A=3\nB=A*2"), 6);
  EXPECT_DOUBLE_EQ(calc.Evaluate("A+B"), 9);
  EXPECT_DOUBLE_EQ(calc.Variable("B"), 6);
  EXPECT_DOUBLE_EQ(calc.Evaluate(";;"), 0);
}
