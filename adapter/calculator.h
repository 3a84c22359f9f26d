// The hash formula: turns the GUI's Hash value into the number of the
// engine's hash command, by a table of ranges or by an expression.
#pragma once
#include <map>
#include <string>

namespace tolvex {

// A small calculator: statements of + - * / with parentheses, unary minus,
// numbers and variables (assignment with =), separated by ";" or line feeds.
// Malformed input never fails: a missing operand or parenthesis counts as 0,
// a division by zero makes its term 0, an unknown name reads as 0. What went
// wrong is kept in Error() so that callers can report it.
class Calculator {
 public:
  Calculator() = default;
  virtual ~Calculator() = default;
  // The value of the last statement of text.
  double Evaluate(const std::string &text);
  // Empty when the last evaluation read cleanly, else what was wrong.
  const std::string &Error() const { return error_; }
  double Variable(const std::string &name) const;

 private:
  enum Token { kName = 0, kNumber = 1, kEnd = 2 };
  int NextToken();
  double Expression(int depth);
  double Term(int depth);
  double Primary(int depth);
  void Fail(const char *what);

  std::string input_;
  size_t pos_ = 0;
  int token_ = kEnd;
  double number_ = 0;
  std::string name_;
  std::map<std::string, double> variables_;
  std::string error_;
};

// The global evaluator; its variables live for the whole run.
extern Calculator g_calculator;

// The number for the hash command: hash itself for an empty formula, the
// table form for a formula with "|", else the expression "HASH=<hash>;"
// + formula truncated toward zero (clamped to the int range). A problem
// with the formula is described in *error when given (empty when none).
int HashFromFormula(const std::string &formula, int hash, std::string *error = nullptr);

}  // namespace tolvex
