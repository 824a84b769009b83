#include "eval/Interpreter.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <system_error>

#include "base/Notifier.h"

namespace karven {

namespace {

// Room for the compile of any text of at most 99 characters: no character of
// text yields more than three characters of code (a one-digit number becomes
// "#kk"), and a text holds at most 50 numbers. The limits of the finished code
// are checked after the parse.
constexpr int kScratchCodeSize = 512;
constexpr int kScratchConstants = 64;

// One operand while it is compiled. A constant or a bare variable is kept
// unwritten, so that it can still fold with a neighbour; once written, the
// operand's code is scratch.code[start, end of code).
struct Operand {
  bool constant = false;
  double value = 0.0;
  int variable = 0;
  bool written = false;
  int start = 0;
};

// Recursive descent over the text, writing the postfix code into a scratch
// area; the interpreter takes the result only when the whole text compiled.
class Compiler {
 public:
  explicit Compiler(const char* text) : text_(text) {}

  char code[kScratchCodeSize] = {};
  int length = 0;
  double constants[kScratchConstants] = {};
  int constantCount = 0;
  bool overflow = false;  // the scratch area ran out (only possible beyond the limits)
  int declaredCount = 0;
  // Index of the character at which the text stopped making sense (the
  // length of the text when it ended too early); -1 while no fault was met.
  // The descent never backs up, so the first fault met is where it stopped.
  int fault = -1;

  bool Compile() {
    if (!Header()) return false;
    Operand result;
    if (!Expression(result)) return false;
    SkipSpaces();
    if (text_[pos_] != '\0') return Fail(pos_);  // text left over
    if (!result.written) Write(result);
    return true;
  }

 private:
  // Notes the fault at index at (the first one only) and gives false.
  bool Fail(int at) {
    if (fault < 0) fault = at;
    return false;
  }
  // The fault at the reading position, after its spaces.
  bool FailHere() {
    SkipSpaces();
    return Fail(pos_);
  }

  void SkipSpaces() {
    while (text_[pos_] == ' ') ++pos_;
  }

  // Skips spaces, then takes the token if the text continues with it.
  bool Match(const char* token) {
    SkipSpaces();
    const std::size_t n = std::strlen(token);
    if (std::strncmp(text_ + pos_, token, n) != 0) return false;
    pos_ += static_cast<int>(n);
    return true;
  }

  static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

  // The digit run at the reading position, read directly (no spaces skipped).
  int DigitRun() {
    const int begin = pos_;
    while (IsDigit(text_[pos_])) ++pos_;
    return pos_ - begin;
  }

  // '(' x0 ',' x1 ... ')' '='; the k-th name is "x" and k in decimal, no
  // leading zeros, so the list always reads x0, x1, ... in order.
  bool Header() {
    const char* open = std::strchr(text_, '(');
    if (open == nullptr) return Fail(0);
    pos_ = static_cast<int>(open - text_) + 1;
    int count = 0;
    if (!Match(")")) {
      for (;;) {
        if (count >= Interpreter::kMaxVariables) return FailHere();
        if (!Match("x")) return FailHere();
        const int begin = pos_;
        const int digits = DigitRun();
        char expected[4];
        const auto r = std::to_chars(expected, expected + sizeof expected, count);
        const int expectedDigits = static_cast<int>(r.ptr - expected);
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

  bool Expression(Operand& out) {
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
      Combine(out, right, op);
    }
  }

  bool Term(Operand& out) {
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

  bool Unary(Operand& out) {
    if (Match("-")) {
      if (!Unary(out)) return false;
      Apply(out, '~');
      return true;
    }
    // "sqrt" before "sqr": the names are taken as prefixes of the text.
    static constexpr struct {
      const char* name;
      char token;
    } kFunctions[] = {{"cos", 'a'}, {"sin", 'b'}, {"sqrt", 'c'}, {"sqr", 'd'},
                      {"ln", 'e'},  {"exp", 'f'}, {"atan", 'g'}};
    for (const auto& f : kFunctions) {
      if (Match(f.name)) {
        if (!Match("(")) return FailHere();
        if (!Expression(out)) return false;
        if (!Match(")")) return FailHere();
        Apply(out, f.token);
        return true;
      }
    }
    return Primary(out);
  }

  bool Primary(Operand& out) {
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

  static double Fold(char op, double left, double right) {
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

  static double Fold(char op, double t) {
    switch (op) {
      case '~':
        return -t;
      case 'a':
        return std::cos(t);
      case 'b':
        return std::sin(t);
      case 'c':
        return std::sqrt(t);
      case 'd':
        return t * t;
      case 'e':
        return std::log(t);
      case 'f':
        return std::exp(t);
      default:
        return std::atan(t);
    }
  }

  // Unary minus or a function: folds a constant, else writes the operand and the token.
  void Apply(Operand& operand, char token) {
    if (operand.constant) {
      operand.value = Fold(token, operand.value);
      return;
    }
    if (!operand.written) Write(operand);
    Put(length, &token, 1);
  }

  // left op right. The code reads left, right, op; an unwritten left operand
  // wrote nothing, so its code goes in where the right operand's code begins.
  void Combine(Operand& left, Operand& right, char op) {
    if (left.constant && right.constant) {
      left.value = Fold(op, left.value, right.value);
      return;
    }
    if (!left.written) Write(left);
    if (!right.written) {
      right.start = length;
      Write(right);
    }
    Put(length, &op, 1);
    left.constant = false;
    left.written = true;
  }

  // Writes "#k" (a new constant) or "$k" at the operand's start.
  void Write(Operand& operand) {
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

  // Inserts n characters at position at of the code.
  void Put(int at, const char* chars, int n) {
    if (length + n >= kScratchCodeSize) {
      overflow = true;
      return;
    }
    std::memmove(code + at + n, code + at, length - at);
    std::memcpy(code + at, chars, n);
    length += n;
  }

  const char* text_;
  int pos_ = 0;
};

}  // namespace

Interpreter::Interpreter() = default;

void Interpreter::SetText(std::string_view text) {
  sourceTooLong_ = text.size() > kSourceSize - 1;
  sourceHasNul_ = text.find('\0') != std::string_view::npos;
  const std::size_t n = sourceTooLong_ ? kSourceSize - 1 : text.size();
  std::memcpy(source_, text.data(), n);
  source_[n] = '\0';
}

bool Interpreter::Compile() {
  errorPosition_ = -1;
  if (sourceTooLong_) {
    errorCode_ = kTooComplex;
    return false;
  }
  if (sourceHasNul_) {
    errorCode_ = kSyntaxError;
    errorPosition_ = static_cast<int>(std::strlen(source_));  // where the NUL stands
    return false;
  }
  Compiler compiler(source_);
  if (!compiler.Compile()) {
    errorCode_ = kSyntaxError;
    errorPosition_ = compiler.fault >= 0 ? compiler.fault : 0;
    return false;
  }
  if (compiler.overflow || compiler.constantCount > kMaxConstants ||
      compiler.length > kCodeSize - 1) {
    errorCode_ = kTooComplex;
    return false;
  }

  // Decode the code into tokens and find the deepest the stack gets.
  Token tokens[kCodeSize];
  int count = 0;
  int depth = 0;
  int maxDepth = 0;
  for (int i = 0; i < compiler.length;) {
    const char c = compiler.code[i++];
    Token t{};
    if (c == '#' || c == '$') {
      int index = 0;
      while (i < compiler.length && compiler.code[i] >= '0' && compiler.code[i] <= '9') {
        index = index * 10 + (compiler.code[i++] - '0');
      }
      t.op = c == '#' ? Op::kConstant : Op::kVariable;
      t.index = static_cast<unsigned char>(index);
      ++depth;
    } else {
      switch (c) {
        case '+':
          t.op = Op::kAdd;
          break;
        case '-':
          t.op = Op::kSubtract;
          break;
        case '*':
          t.op = Op::kMultiply;
          break;
        case '/':
          t.op = Op::kDivide;
          break;
        case '%':
          t.op = Op::kRemainder;
          break;
        case '~':
          t.op = Op::kNegate;
          break;
        case 'a':
          t.op = Op::kCos;
          break;
        case 'b':
          t.op = Op::kSin;
          break;
        case 'c':
          t.op = Op::kSqrt;
          break;
        case 'd':
          t.op = Op::kSquare;
          break;
        case 'e':
          t.op = Op::kLog;
          break;
        case 'f':
          t.op = Op::kExp;
          break;
        default:
          t.op = Op::kAtan;
          break;
      }
      if (t.op <= Op::kRemainder) --depth;
    }
    if (depth > maxDepth) maxDepth = depth;
    tokens[count++] = t;
  }
  if (maxDepth > kStackSize) {
    errorCode_ = kTooComplex;
    return false;
  }

  // Fuse each push that is followed by a binary operator into the operator.
  int fused = 0;
  for (int i = 0; i < count; ++i) {
    const Token t = tokens[i];
    const bool push = t.op == Op::kConstant || t.op == Op::kVariable;
    if (push && i + 1 < count && tokens[i + 1].op >= Op::kAdd &&
        tokens[i + 1].op <= Op::kRemainder) {
      const int base =
          static_cast<int>(t.op == Op::kConstant ? Op::kAddConstant : Op::kAddVariable);
      const int offset = static_cast<int>(tokens[i + 1].op) - static_cast<int>(Op::kAdd);
      tokens[fused++] = Token{static_cast<Op>(base + offset), t.index};
      ++i;
    } else {
      tokens[fused++] = t;
    }
  }
  count = fused;

  errorCode_ = kNoError;
  declaredCount_ = compiler.declaredCount;
  std::memcpy(code_, compiler.code, compiler.length);
  code_[compiler.length] = '\0';
  constantCount_ = compiler.constantCount;
  for (int k = 0; k < kMaxConstants; ++k) {
    constants_[k] = k < constantCount_ ? compiler.constants[k] : 0.0;
  }
  std::memcpy(tokens_, tokens, sizeof(Token) * count);
  tokenCount_ = count;
  return true;
}

double Interpreter::Evaluate() {
  errorCode_ = kNoError;
  if (tokenCount_ == 0) return 0.0;
  // The top of the stack is kept in top; below it the stack holds the rest.
  // Compile has checked that the code never needs more than kStackSize
  // places; the first push spills the empty top into stack[0].
  double stack[kStackSize];
  double* below = stack;
  double top = 0.0;
  const double* constants = constants_;
  const double* values = values_;
  for (const Token *t = tokens_, *end = tokens_ + tokenCount_; t != end; ++t) {
    switch (t->op) {
      case Op::kConstant:
        *below++ = top;
        top = constants[t->index];
        break;
      case Op::kVariable:
        *below++ = top;
        top = values[t->index];
        break;
      case Op::kAdd:
        top = *--below + top;
        break;
      case Op::kSubtract:
        top = *--below - top;
        break;
      case Op::kMultiply:
        top = *--below * top;
        break;
      case Op::kDivide:
        if (top == 0.0) goto divideByZero;  // +0 and -0 alike
        top = *--below / top;
        break;
      case Op::kRemainder:
        if (top == 0.0) goto divideByZero;
        top = std::fmod(*--below, top);
        break;
      case Op::kAddConstant:
        top += constants[t->index];
        break;
      case Op::kSubtractConstant:
        top -= constants[t->index];
        break;
      case Op::kMultiplyConstant:
        top *= constants[t->index];
        break;
      case Op::kDivideConstant:
        if (constants[t->index] == 0.0) goto divideByZero;
        top /= constants[t->index];
        break;
      case Op::kRemainderConstant:
        if (constants[t->index] == 0.0) goto divideByZero;
        top = std::fmod(top, constants[t->index]);
        break;
      case Op::kAddVariable:
        top += values[t->index];
        break;
      case Op::kSubtractVariable:
        top -= values[t->index];
        break;
      case Op::kMultiplyVariable:
        top *= values[t->index];
        break;
      case Op::kDivideVariable:
        if (values[t->index] == 0.0) goto divideByZero;
        top /= values[t->index];
        break;
      case Op::kRemainderVariable:
        if (values[t->index] == 0.0) goto divideByZero;
        top = std::fmod(top, values[t->index]);
        break;
      case Op::kNegate:
        top = -top;
        break;
      case Op::kCos:
        top = std::cos(top);
        break;
      case Op::kSin:
        top = std::sin(top);
        break;
      case Op::kSqrt:
        if (top < 0.0) {  // a NaN passes and gives NaN
          errorCode_ = kNegativeRoot;
          return 0.0;
        }
        top = std::sqrt(top);
        break;
      case Op::kSquare:
        top *= top;
        break;
      case Op::kLog:
        if (top <= 0.0) {
          errorCode_ = kNonPositiveLog;
          return 0.0;
        }
        top = std::log(top);
        break;
      case Op::kExp:
        top = std::exp(top);
        break;
      case Op::kAtan:
        top = std::atan(top);
        break;
    }
  }
  return top;

divideByZero:
  errorCode_ = kDivideByZero;
  return 0.0;
}

const char* Interpreter::ErrorText(int code) {
  switch (code) {
    case kSyntaxError:
      return "Syntax error";
    case kNegativeRoot:
      return "Root square, negative argument";
    case kNonPositiveLog:
      return "Logarithm, nonpositive argument ";
    case kDivideByZero:
      return "Divide by zero";
    case kTooComplex:
      return "Expression too complex";
    default:
      return "";
  }
}

std::string Interpreter::ErrorPlace() const {
  if (ErrorPosition() < 0) return std::string();
  const std::string_view rest = std::string_view(source_).substr(
      std::min(static_cast<std::size_t>(errorPosition_), std::strlen(source_)));
  if (rest.empty()) return "at the end of the text";
  std::string place = "at character " + std::to_string(errorPosition_ + 1) + " (\"";
  place += rest.substr(0, kPlaceExcerpt);
  if (rest.size() > kPlaceExcerpt) place += "...";
  return place + "\")";
}

std::string Interpreter::ErrorMessage() const {
  const std::string place = ErrorPlace();
  return place.empty() ? std::string(ErrorText()) : std::string(ErrorText()) + " " + place;
}

void Interpreter::ShowError(Notifier& notifier) const {
  if (errorCode_ == kNoError) return;
  notifier.Notify("Error message", ErrorText(), Notifier::Icon::Error);
}

}  // namespace karven
