/*
 * Turns the text of a formula into postfix code in one forward pass. Header checks the parameter
 * list up to "=", then Expression, Term, Unary and Primary descend by precedence, each handing its
 * result up as an Operand that Combine and Apply join. Constants and bare variables stay unwritten
 * as long as possible, so that constant parts fold to a single number. A false from a level below
 * has to be passed straight up, as fault already holds the place.
 */
#include "eval/TextCompiler.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <system_error>

#include "eval/StepList.h"

namespace karven {

bool TextCompiler::Compile() {
  if (!Header()) return false;
  Operand result;
  if (!Expression(result)) return false;
  SkipSpaces();
  if (text_[pos_] != '\0') return Fail(pos_);  // text left over
  // A text that is a single constant or variable has written nothing yet: "2+3" folds to 5 and
  // only here becomes "#0". Running out of scratch room does not make the result false; overflow
  // tells of it separately.
  if (!result.written) Write(result);
  return true;
}

bool TextCompiler::Fail(int at) {
  if (fault < 0) fault = at;
  return false;
}

bool TextCompiler::FailHere() {
  SkipSpaces();
  return Fail(pos_);
}

void TextCompiler::SkipSpaces() {
  while (text_[pos_] == ' ') ++pos_;
}

bool TextCompiler::Match(const char* token) {
  SkipSpaces();
  const std::size_t n = std::strlen(token);
  if (std::strncmp(text_ + pos_, token, n) != 0) return false;
  pos_ += static_cast<int>(n);
  return true;
}

int TextCompiler::DigitRun() {
  const int begin = pos_;
  while (IsDigit(text_[pos_])) ++pos_;
  return pos_ - begin;
}

bool TextCompiler::Header() {
  const char* open = std::strchr(text_, '(');
  if (open == nullptr) return Fail(0);
  pos_ = static_cast<int>(open - text_) + 1;
  int count = 0;
  if (!Match(")")) {
    for (;;) {
      if (count >= kMaxVariables) return FailHere();
      if (!Match("x")) return FailHere();
      const int begin = pos_;
      const int digits = DigitRun();
      char expected[4];
      const auto r = std::to_chars(expected, expected + sizeof expected, count);
      const int expectedDigits = static_cast<int>(r.ptr - expected);
      // The length is compared too, so "x01" is refused where x1 is due, although it has the same
      // value.
      if (digits != expectedDigits || std::strncmp(text_ + begin, expected, digits) != 0) {
        return Fail(begin - 1);  // the name that is not the next one
      }
      ++count;
      if (Match(",")) continue;
      if (Match(")")) break;
      return FailHere();
    }
  }
  if (!Match("=")) return FailHere();
  declaredCount = count;
  return true;
}

bool TextCompiler::Expression(Operand& out) {
  if (!Term(out)) return false;
  for (;;) {
    char op;
    if (Match("+")) {
      op = '+';
    } else if (Match("-")) {
      op = '-';
    } else {
      return true;
    }
    Operand right;
    if (!Term(right)) return false;
    // out takes in each right operand in turn, so the operators group from the left: "8-3-2" is
    // (8-3)-2 = 3.
    Combine(out, right, op);
  }
}

bool TextCompiler::Term(Operand& out) {
  if (!Unary(out)) return false;
  for (;;) {
    char op;
    if (Match("*")) {
      op = '*';
    } else if (Match("/")) {
      op = '/';
    } else if (Match("%")) {
      op = '%';
    } else {
      return true;
    }
    Operand right;
    if (!Unary(right)) return false;
    Combine(out, right, op);
  }
}

bool TextCompiler::Unary(Operand& out) {
  if (Match("-")) {
    // The recursion takes a run of minus signs, and each binds tighter than * / %: "-x0*x1"
    // becomes "$0~$1*".
    if (!Unary(out)) return false;
    Apply(out, '~');
    return true;
  }
  // The functions of the step list, the names taken as prefixes of the text
  // in the list's order; the unary minus has no name.
#define KARVEN_FUNCTION_ENTRY(name, token, text, calls) {text, token},
  static constexpr struct {
    const char* name;
    char token;
  } kFunctions[] = {KARVEN_FUNCTIONS(KARVEN_FUNCTION_ENTRY)};
#undef KARVEN_FUNCTION_ENTRY
  for (const auto& f : kFunctions) {
    if (f.name[0] != '\0' && Match(f.name)) {
      if (!Match("(")) return FailHere();
      if (!Expression(out)) return false;
      if (!Match(")")) return FailHere();
      Apply(out, f.token);
      return true;
    }
  }
  return Primary(out);
}

bool TextCompiler::Primary(Operand& out) {
  if (Match("(")) {
    if (!Expression(out)) return false;
    return Match(")") || FailHere();
  }
  if (Match("x")) {
    const int begin = pos_;
    const int digits = DigitRun();
    if (digits == 0) return Fail(begin - 1);
    int index = 0;
    for (int i = begin; i < pos_; ++i) {
      index = index * 10 + (text_[i] - '0');
      // An undeclared variable; this also keeps index from overflowing.
      if (index >= declaredCount) return Fail(begin - 1);
    }
    out = Operand{};
    out.variable = index;
    out.start = length;
    return true;
  }
  // Number: a run of signs, digits, optionally "." and digits; no exponent.
  // An odd number of "-" makes it negative, as the signs would in arithmetic.
  bool negative = false;
  // Unary has already taken any leading "-", so a minus gets here only behind a "+": "+-3" gives
  // -3. The run must end in a digit, so "+x0" is a fault at the x.
  for (;;) {
    if (Match("+")) continue;
    if (Match("-")) {
      negative = !negative;
      continue;
    }
    break;
  }
  char digits[Interpreter::kSourceSize + 2];
  int n = 0;
  const int integerBegin = pos_;
  const int integerDigits = DigitRun();
  if (integerDigits == 0) return FailHere();
  std::memcpy(digits, text_ + integerBegin, integerDigits);
  n = integerDigits;
  // Match allows spaces before the point, but DigitRun allows none after it. The copy closes the
  // gap, so "1 .5" is converted as "1.5". A point without digits, as in "2.", is taken and
  // dropped.
  if (Match(".")) {
    const int fractionBegin = pos_;
    const int fractionDigits = DigitRun();
    if (fractionDigits > 0) {
      digits[n++] = '.';
      std::memcpy(digits + n, text_ + fractionBegin, fractionDigits);
      n += fractionDigits;
    }
  }
  // The decimal digits are converted with correct rounding, at any length.
  double value = 0.0;
  if (std::from_chars(digits, digits + n, value).ec == std::errc::result_out_of_range) {
    value = HUGE_VAL;  // more digits than a double holds; not reachable in 99 characters
  }
  out = Operand{};
  out.constant = true;
  out.value = negative ? -value : value;
  out.start = length;
  return true;
}

double TextCompiler::Fold(char op, double left, double right) {
  switch (op) {
    case '+':
      return left + right;
    case '-':
      return left - right;
    case '*':
      return left * right;
    case '/':
      return left / right;
    default:
      return std::fmod(left, right);
  }
}

double TextCompiler::Fold(char op, double t) {
#define KARVEN_FUNCTION_FOLD(name, token, text, calls) \
  if (op == token) return KARVEN_FN_##name(t);
  KARVEN_FUNCTIONS(KARVEN_FUNCTION_FOLD)
#undef KARVEN_FUNCTION_FOLD
  return t;  // not reached: op is a function's token
}

void TextCompiler::Apply(Operand& operand, char token) {
  if (operand.constant) {
    operand.value = Fold(token, operand.value);
    return;
  }
  if (!operand.written) Write(operand);
  Put(length, &token, 1);
}

void TextCompiler::Combine(Operand& left, Operand& right, char op) {
  if (left.constant && right.constant) {
    left.value = Fold(op, left.value, right.value);
    return;
  }
  // For "2+x0*3" the product is already there as "$0#0*" when the 2 is written: it goes in at 0,
  // giving "#1$0#0*", and the "+" follows. Constants are thus numbered in the order of writing,
  // not of the text.
  if (!left.written) Write(left);
  if (!right.written) {
    // Writing the left operand may have lengthened the code, so the start noted when the right one
    // was read can be out of date.
    right.start = length;
    Write(right);
  }
  Put(length, &op, 1);
  // The result is now code and can no longer fold: "x0+1+2" keeps both additions, while "1+2+x0"
  // is left with one.
  left.constant = false;
  left.written = true;
}

void TextCompiler::Write(Operand& operand) {
  char token[8];
  int index;
  if (operand.constant) {
    token[0] = '#';
    if (constantCount >= kScratchConstants) {
      overflow = true;
      return;
    }
    index = constantCount;
    constants[constantCount++] = operand.value;
  } else {
    token[0] = '$';
    index = operand.variable;
  }
  const auto r = std::to_chars(token + 1, token + sizeof token, index);
  Put(operand.start, token, static_cast<int>(r.ptr - token));
  operand.constant = false;
  operand.written = true;
}

void TextCompiler::Put(int at, const char* chars, int n) {
  // The >= keeps one character free, so the code, zeroed at first and only growing, still ends in
  // a zero.
  if (length + n >= kScratchCodeSize) {
    overflow = true;
    return;
  }
  std::memmove(code + at + n, code + at, length - at);
  std::memcpy(code + at, chars, n);
  length += n;
}

}  // namespace karven
