/*
 * Evaluates the hash formula with a recursive-descent reader. NextToken reads one token of input_
 * at a time into token_, number_ or name_, and Expression, Term and Primary each read one level of
 * precedence, passing depth down so that deep nesting is cut off. Evaluate resets the position and
 * the error, then reads statements until the end and keeps the value of the last one. Assignments
 * write into variables_, which survive between calls. Problems never stop the reading: Fail
 * records the first one and the value in question becomes 0.
 */
#include "adapter/calculator.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "adapter/text.h"

namespace tolvex {

Calculator g_calculator;

// Deepest nesting of parentheses and signs read before giving up.
static constexpr int kMaxDepth = 200;

// Only the first problem of an evaluation is kept, so Error() names the earliest one.
void Calculator::Fail(const char *what) {
  if (error_.empty()) error_ = what;
}

// Skips blanks but stops at a line feed, because a line feed ends a statement just as ";" does.
// The token codes kName, kNumber and kEnd (0 to 2) lie below every operator character, so
// operators can be returned as their own character codes.
int Calculator::NextToken() {
  while (pos_ < input_.size()) {
    char c = input_[pos_];
    if (c == '\n' || !isspace(static_cast<unsigned char>(c))) break;
    pos_++;
  }
  // A NUL byte ends the input even when more text follows it.
  if (pos_ >= input_.size() || input_[pos_] == 0) return token_ = kEnd;
  char c = input_[pos_++];
  switch (c) {
    case '\n':
    case ';':
      return token_ = ';';
    case '+': case '-': case '*': case '/': case '=': case '(': case ')':
      return token_ = c;
    default:
      break;
  }
  // For example, "1.5e3" reads as 1500. In "2e" no digit follows the 'e', so only "2" is taken,
  // and the 'e' is read next as a name.
  if (isdigit(static_cast<unsigned char>(c)) || c == '.') {
    // A decimal number: digits, a fraction, an exponent (no hexadecimal form).
    size_t start = pos_ - 1, end = start, size = input_.size();
    auto digits = [&] {
      while (end < size && isdigit(static_cast<unsigned char>(input_[end]))) end++;
    };
    digits();
    if (end < size && input_[end] == '.') {
      end++;
      digits();
    }
    if (end < size && (input_[end] == 'e' || input_[end] == 'E')) {
      size_t e = end + 1;
      if (e < size && (input_[e] == '+' || input_[e] == '-')) e++;
      if (e < size && isdigit(static_cast<unsigned char>(input_[e]))) {
        end = e;
        digits();
      }
    }
    std::string text = input_.substr(start, end - start);
    pos_ = end;
    if (text == ".") {
      // A lone "." reads as the number 0.
      number_ = 0;
      Fail("bad number");
    } else {
      number_ = strtod(text.c_str(), nullptr);
    }
    // Overflow such as "1e999" yields infinity, which becomes 0 with an error.
    if (!std::isfinite(number_)) {
      number_ = 0;
      Fail("bad number");
    }
    return token_ = kNumber;
  }
  if (isalpha(static_cast<unsigned char>(c))) {
    name_.assign(1, c);
    while (pos_ < input_.size() && isalnum(static_cast<unsigned char>(input_[pos_]))) name_ += input_[pos_++];
    return token_ = kName;
  }
  // An unknown character ends the statement like ";". "2#3" therefore evaluates to 3, with the
  // error recorded.
  Fail("unexpected character");
  return token_ = ';';
}

double Calculator::Primary(int depth) {
  if (depth > kMaxDepth) {
    Fail("expression nested too deeply");
    // Skip the rest of the statement.
    while (token_ != kEnd && token_ != ';') NextToken();
    return 0;
  }
  switch (token_) {
    case kNumber: {
      double v = number_;
      NextToken();
      return v;
    }
    case kName: {
      std::string name = name_;
      // The right side of "=" is a whole expression, so "X=1+2" stores 3 and "A=B=2" sets both
      // names.
      if (NextToken() == '=') {
        NextToken();
        double v = Expression(depth + 1);
        variables_[name] = v;
        return v;
      }
      auto it = variables_.find(name);
      if (it == variables_.end()) {
        Fail("unknown name");
        return 0;
      }
      return it->second;
    }
    case '-':
      NextToken();
      // Unary minus takes only a primary, so "-2*3" reads as (-2)*3.
      return -Primary(depth + 1);
    case '(': {
      NextToken();
      double v = Expression(depth + 1);
      if (token_ != ')') {
        Fail("missing )");
        return 0;
      }
      NextToken();
      return v;
    }
    default:
      // A missing primary counts as 0; the token that stands in its place
      // (an operator, ";" or the end) is left to the caller, so "+5" is 5.
      Fail("missing operand");
      return 0;
  }
}

// A division by zero makes the whole term 0, but the remaining factors are still read: "6/0*2"
// gives 0. A product that is not finite, such as 1e200*1e200, also gives 0.
double Calculator::Term(int depth) {
  double left = Primary(depth);
  bool zero = false;
  for (;;) {
    if (token_ == '*') {
      NextToken();
      left *= Primary(depth);
    } else if (token_ == '/') {
      NextToken();
      double d = Primary(depth);
      if (d == 0) {
        Fail("division by zero");
        zero = true;
      } else {
        left /= d;
      }
    } else {
      break;
    }
  }
  if (zero || !std::isfinite(left)) return 0;
  return left;
}

double Calculator::Expression(int depth) {
  double left = Term(depth);
  for (;;) {
    if (token_ == '+') {
      NextToken();
      left += Term(depth);
    } else if (token_ == '-') {
      NextToken();
      left -= Term(depth);
    } else {
      break;
    }
  }
  return std::isfinite(left) ? left : 0;
}

// Empty text, or text made only of ";", gives 0. The variables are not cleared.
double Calculator::Evaluate(const std::string &text) {
  input_ = text;
  pos_ = 0;
  error_.clear();
  double value = 0;
  NextToken();
  while (token_ != kEnd) {
    if (token_ == ';') {
      NextToken();
      continue;
    }
    value = Expression(0);
    // "1)2" records the error, skips the ")" and then reads "2" as a new statement, so the result
    // is 2.
    if (token_ != ';' && token_ != kEnd) {
      // Something is left over, such as a stray ")": the statement ends here.
      Fail("unexpected text after expression");
      NextToken();
    }
  }
  return value;
}

// An unknown name gives 0 here without recording any error.
double Calculator::Variable(const std::string &name) const {
  auto it = variables_.find(name);
  return it == variables_.end() ? 0 : it->second;
}

// The NaN test (v == v) comes first, then the value is clamped. The cast truncates toward zero:
// 63.9 becomes 63 and -2.5 becomes -2.
static int TruncateToInt(double v) {
  if (!(v == v)) return 0;
  if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(v);
}

int HashFromFormula(const std::string &formula, int hash, std::string *error) {
  if (error) error->clear();
  if (formula.empty()) return hash;
  if (formula.find('|') != std::string::npos) {
    // Each ";"-row is "lo|hi|value", and the first row whose range holds hash wins. A hi of 0
    // means no upper bound. With "0|64|32;65|0|128" and hash 100, the second row matches and the
    // result is 128. An empty row ends the search.
    for (int row = 1;; row++) {
      std::string r = GetToken(formula, row, ";");
      if (r.empty()) break;
      int lo = ReadInt(GetToken(r, 1, "|"));
      int hi = ReadInt(GetToken(r, 2, "|"));
      int value = ReadInt(GetToken(r, 3, "|"));
      if (hash >= lo && (hi == 0 || hash <= hi)) return value;
    }
    if (error) *error = "no row of the table matches";
    return 0;
  }
  // HASH is assigned before the formula, so the formula can use it: with hash 128, "HASH/2" gives
  // 64. Variables set by one formula stay in g_calculator for later calls.
  double v = g_calculator.Evaluate("HASH=" + std::to_string(hash) + ";" + formula);
  if (error) *error = g_calculator.Error();
  return TruncateToInt(v);
}

}  // namespace tolvex
