// Fuzz target for the expression interpreter: compile any text, evaluate it,
// and check what must hold for every text.
//
// Input: the function text, optionally followed by '\n' and raw bytes that give
// the variable values, 8 bytes (one double, NaN and infinities included) each.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "eval/Interpreter.h"

using karven::Interpreter;
using karven::kMaxVariables;

namespace {

// The abort is what makes libFuzzer report the input as a crash and keep it; the message tells
// which rule broke.
void Check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "interpreter invariant broken: %s\n", what);
    std::abort();
  }
}

bool Same(double a, double b) {
  return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0;
}

// Reads an index after '#' or '$' at code[i]; moves i past it.
int ReadIndex(const char* code, int& i) {
  int index = 0;
  Check(code[i] >= '0' && code[i] <= '9', "index without digits");
  // "#0" passes and "#01" does not, so each index has one spelling. Reading code[i + 1] is in
  // bounds because code[i] is a digit, not the terminator.
  Check(!(code[i] == '0' && code[i + 1] >= '0' && code[i + 1] <= '9'), "index with leading zero");
  while (code[i] >= '0' && code[i] <= '9') index = index * 10 + (code[i++] - '0');
  return index;
}

// Checks the code string's form: known tokens, indexes in range, every
// constant written exactly once, the stack within bounds and one value at the end.
void CheckCode(const Interpreter& in) {
  const char* code = in.Code();
  Check(std::strlen(code) <= Interpreter::kCodeSize - 1, "code too long");
  Check(in.ConstantCount() <= Interpreter::kMaxConstants, "too many constants");
  int uses[Interpreter::kMaxConstants] = {};
  // Only the height of the stack is followed, not its values: "$0#0*#1+" goes 1, 2, 1, 2, 1.
  int depth = 0;
  for (int i = 0; code[i] != '\0';) {
    const char c = code[i++];
    if (c == '#') {
      const int k = ReadIndex(code, i);
      // Together with the limit on ConstantCount above, this keeps the write to uses[k] inside the
      // array.
      Check(k < in.ConstantCount(), "constant index out of range");
      ++uses[k];
      ++depth;
    } else if (c == '$') {
      Check(ReadIndex(code, i) < in.DeclaredCount(), "variable index not declared");
      ++depth;
    } else if (std::strchr("+-*/%", c) != nullptr) {
      Check(depth >= 2, "binary operator without two operands");
      --depth;
    } else {
      // strchr would also find the terminating NUL, but the loop ends before c can be one.
      Check(std::strchr("~abcdefg", c) != nullptr, "unknown token");
      Check(depth >= 1, "unary operator without an operand");
    }
    Check(depth <= Interpreter::kStackSize, "stack overrun");
  }
  // This also refuses an empty code string, whose depth stays 0.
  Check(depth == 1, "code does not leave one value");
  for (int k = 0; k < in.ConstantCount(); ++k) Check(uses[k] == 1, "constant not used once");
}

// An independent reading of the code string, straight from its characters.
double Reference(const Interpreter& in, int& error) {
  const char* code = in.Code();
  // Pushes and pops below have no bounds tests: CheckCode must have passed on the same code first.
  double s[Interpreter::kStackSize];
  int top = -1;
  error = 0;
  for (int i = 0; code[i] != '\0';) {
    const char c = code[i++];
    if (c == '#' || c == '$') {
      const int k = ReadIndex(code, i);
      s[++top] = c == '#' ? in.Constant(k) : in.Variable(k);
      continue;
    }
    if (std::strchr("+-*/%", c) != nullptr) {
      const double r = s[top--];
      double& l = s[top];
      // The comparison holds for -0.0 as well, while a NaN divisor goes through and gives NaN
      // without an error.
      if ((c == '/' || c == '%') && r == 0.0) {
        error = 4;
        return 0.0;
      }
      l = c == '+'   ? l + r
          : c == '-' ? l - r
          : c == '*' ? l * r
          : c == '/' ? l / r
                     : std::fmod(l, r);
      continue;
    }
    double& t = s[top];
    // A NaN operand fails this comparison, and the one for 'e', so it reaches the function and no
    // error is set.
    if (c == 'c' && t < 0.0) {
      error = 2;
      return 0.0;
    }
    if (c == 'e' && t <= 0.0) {
      error = 3;
      return 0.0;
    }
    switch (c) {
      case '~':
        t = -t;
        break;
      case 'a':
        t = std::cos(t);
        break;
      case 'b':
        t = std::sin(t);
        break;
      case 'c':
        t = std::sqrt(t);
        break;
      case 'd':
        t = t * t;
        break;
      case 'e':
        t = std::log(t);
        break;
      case 'f':
        t = std::exp(t);
        break;
      // Only 'g' can arrive here, as CheckCode admits no other token.
      default:
        t = std::atan(t);
        break;
    }
  }
  return top < 0 ? 0.0 : s[0];
}

// A second reading of the text itself, evaluating while it parses, with no
// code and no constant table: a sub-expression made only of numbers is
// computed without error checks, any other one with them, and the first error
// met in left-to-right order wins, as in the postfix code.
class DirectReading {
 public:
  // Keeps the pointers without copying, so text and values must outlive the object. Run does not
  // reset the declared count or the error, so an object serves for one Run.
  DirectReading(const char* text, const double* values) : s_(text), x_(values) {}

  // False when the text does not compile.
  bool Run(double& value, int& error) {
    // Whatever stands before the first parenthesis is skipped unread.
    const char* open = std::strchr(s_, '(');
    if (open == nullptr) return false;
    p_ = open + 1;
    if (!Take(")")) {
      for (;;) {
        // The parameters must be x0, x1, x2 and so on, in that order without gaps; "()" declares
        // none.
        if (declared_ == kMaxVariables || !Take("x")) return false;
        char name[8];
        std::snprintf(name, sizeof name, "%d", declared_);
        const std::size_t n = std::strlen(name);
        // The digit test refuses "x10" where "x1" is expected, which the prefix comparison alone
        // would let through.
        if (std::strncmp(p_, name, n) != 0 || (p_[n] >= '0' && p_[n] <= '9')) return false;
        p_ += n;
        ++declared_;
        if (Take(",")) continue;
        if (Take(")")) break;
        return false;
      }
    }
    Value v;
    if (!Take("=") || !Sum(v)) return false;
    while (*p_ == ' ') ++p_;
    if (*p_ != '\0') return false;
    value = error_ != 0 ? 0.0 : v.v;
    error = error_;
    return true;
  }

 private:
  struct Value {
    double v = 0.0;
    // Survives negation and function calls; Binary clears it once either operand depends on a
    // variable.
    bool constant = false;
  };

  // Blanks are skipped even when the token does not match, so a failed Take may still move p_ past
  // them. Within a token no blank is allowed.
  bool Take(const char* token) {
    while (*p_ == ' ') ++p_;
    const std::size_t n = std::strlen(token);
    if (std::strncmp(p_, token, n) != 0) return false;
    p_ += n;
    return true;
  }

  // Later errors are dropped, which gives the first one in reading order.
  void Fail(int code) {
    if (error_ == 0) error_ = code;
  }

  void Binary(Value& l, const Value& r, char op) {
    // "1/0" is infinity without an error, while "x0/0" sets error 4. Parsing goes on after an
    // error, because a syntax fault further right still decides whether the text compiles.
    if (!l.constant || !r.constant) {
      if ((op == '/' || op == '%') && r.v == 0.0) Fail(4);
      l.constant = false;
    }
    switch (op) {
      case '+':
        l.v = l.v + r.v;
        break;
      case '-':
        l.v = l.v - r.v;
        break;
      case '*':
        l.v = l.v * r.v;
        break;
      case '/':
        l.v = l.v / r.v;
        break;
      default:
        l.v = std::fmod(l.v, r.v);
        break;
    }
  }

  // Folding each term into v at once makes the operators left-associative: "8-3-2" is 5-2 = 3.
  // Product does the same for its operators.
  bool Sum(Value& v) {
    if (!Product(v)) return false;
    for (;;) {
      const char op = Take("+") ? '+' : Take("-") ? '-' : 0;
      if (op == 0) return true;
      Value r;
      if (!Product(r)) return false;
      Binary(v, r, op);
    }
  }

  bool Product(Value& v) {
    if (!Factor(v)) return false;
    for (;;) {
      const char op = Take("*") ? '*' : Take("/") ? '/' : Take("%") ? '%' : 0;
      if (op == 0) return true;
      Value r;
      if (!Factor(r)) return false;
      Binary(v, r, op);
    }
  }

  bool Factor(Value& v) {
    // The minus takes just the next factor, so "-x0*x1" negates x0 before multiplying.
    if (Take("-")) {
      if (!Factor(v)) return false;
      v.v = -v.v;
      return true;
    }
    // "sqrt" has to come before "sqr": the shorter name would match the start of "sqrt(" and then
    // fail on the "t". The tests and results below go by position in this list.
    static const char* const kNames[] = {"cos", "sin", "sqrt", "sqr", "ln", "exp", "atan"};
    for (int f = 0; f < 7; ++f) {
      if (!Take(kNames[f])) continue;
      if (!Take("(") || !Sum(v) || !Take(")")) return false;
      if (!v.constant && f == 2 && v.v < 0.0) Fail(2);
      if (!v.constant && f == 4 && v.v <= 0.0) Fail(3);
      const double t = v.v;
      // All seven are computed and one is used, so a NaN from a function that was not asked for
      // does no harm.
      const double results[] = {std::cos(t), std::sin(t), std::sqrt(t), t * t,
                                std::log(t), std::exp(t), std::atan(t)};
      v.v = results[f];
      return true;
    }
    if (Take("(")) return Sum(v) && Take(")");
    if (Take("x")) {
      if (!(*p_ >= '0' && *p_ <= '9')) return false;
      long index = 0;
      while (*p_ >= '0' && *p_ <= '9') {
        index = index * 10 + (*p_++ - '0');
        // Testing after each digit keeps index from overflowing on a long run of digits, and x_
        // from being read past the declared variables.
        if (index >= declared_) return false;
      }
      v.v = x_[index];
      v.constant = false;
      return true;
    }
    int minus = 0;
    for (;;) {
      // A leading minus was already taken at the top of Factor, so signs are counted here only
      // after a plus: "+-2" is -2, and "+-x0" is refused for want of digits.
      if (Take("+")) continue;
      if (Take("-")) {
        ++minus;
        continue;
      }
      break;
    }
    std::string digits;
    while (*p_ >= '0' && *p_ <= '9') digits += *p_++;
    if (digits.empty()) return false;
    // "1." and "1 .5" are read as numbers, ".5" is not, and "1. 5" leaves the 5 over, which makes
    // the text fail.
    if (Take(".")) {
      digits += '.';
      while (*p_ >= '0' && *p_ <= '9') digits += *p_++;
    }
    v.v = std::strtod(digits.c_str(), nullptr);
    if (minus % 2 == 1) v.v = -v.v;
    v.constant = true;
    return true;
  }

  const char* s_;
  const char* p_ = nullptr;
  const double* x_;
  int declared_ = 0;
  int error_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const char* chars = reinterpret_cast<const char*>(data);
  const std::string_view input(chars, size);
  const std::size_t newline = input.find('\n');
  // Without a newline find gives npos, and substr then takes the whole input as text.
  const std::string_view text = input.substr(0, newline);

  auto* in = new Interpreter;
  // Gives the interpreter a known compiled state, against which a refused text is checked further
  // down.
  in->SetText("(x0)=x0*2+1");
  Check(in->Compile(), "known text does not compile");

  in->SetText(text);
  const bool compiled = in->Compile();
  if (text.size() > 99) Check(!compiled && in->ErrorCode() == 5, "too long text compiled");
  // The direct reading sees the text as it was given, NUL characters and all.
  const std::string source(text.substr(0, text.find('\0')));
  // A C string ends at the first NUL, so the direct reading could accept a mere prefix; such a
  // text counts as refused instead.
  const bool hasNul = source.size() != text.size();
  double values[kMaxVariables];
  for (int k = 0; k < kMaxVariables; ++k) {
    values[k] = 0.5 * k - 1.0;
    // A value is replaced only if all its 8 bytes are there: with the newline at 10, values[1]
    // takes bytes 19 to 26 and needs a size of at least 27. The rest keep -1.0, -0.5, 0.0 and so
    // on.
    if (newline != std::string_view::npos && newline + 1 + 8 * (k + 1) <= size) {
      std::memcpy(&values[k], data + newline + 1 + 8 * k, sizeof values[k]);
    }
  }
  double direct = 0.0;
  int directError = 0;
  const bool directCompiled =
      !hasNul && DirectReading(source.c_str(), values).Run(direct, directError);
  // Refusals with code 5 are left out, because the direct reading has no such limits to compare.
  if (text.size() <= 99 && (compiled || in->ErrorCode() == 1)) {
    Check(compiled == directCompiled, "compile differs from the direct reading");
  }

  if (!compiled) {
    Check(in->ErrorCode() == 1 || in->ErrorCode() == 5, "compile error code");
    Check(std::strcmp(in->Code(), "$0#0*#1+") == 0 && in->DeclaredCount() == 1 &&
              in->ConstantCount() == 2 && in->Constant(0) == 2.0,
          "failed compile changed the compiled state");
    delete in;
    return 0;
  }
  Check(in->ErrorCode() == 0, "compiled with an error code");
  CheckCode(*in);

  for (int k = 0; k < kMaxVariables; ++k) in->SetVariable(k, values[k]);
  const double first = in->Evaluate();
  const int error = in->ErrorCode();
  Check(error == directError && Same(first, direct), "evaluation differs from the direct reading");
  Check(error == 0 || error == 2 || error == 3 || error == 4, "evaluation error code");
  Check(error == 0 || first == 0.0, "failed evaluation did not give 0.0");
  int referenceError = 0;
  const double reference = Reference(*in, referenceError);
  Check(referenceError == error && Same(reference, first), "evaluation differs from the code");
  // Nothing is set in between, so this catches an evaluation that alters its own variables or
  // code.
  Check(Same(in->Evaluate(), first) && in->ErrorCode() == error, "repeat differs");

  // The original is freed before the copy is used, so a copy still pointing into it would read
  // freed memory.
  Interpreter copy = *in;
  delete in;
  Check(Same(copy.Evaluate(), first) && copy.ErrorCode() == error, "copy differs");

  // Compiling the same text again gives the same code.
  const std::string code(copy.Code());
  Check(copy.Compile() && code == copy.Code(), "recompile differs");
  return 0;
}
