#include "eval/Interpreter.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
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
        if (count >= kMaxVariables) return FailHere();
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

// The steps that Evaluate runs. Each step works on an accumulator that holds
// the value on top of the code's stack; a step "Push..." first spills the
// accumulator onto the stack below, "...Pop" takes its left operand from it.
// A leaf (a constant or a variable) is never pushed alone when an operation can
// take it inline, and the right operand of an operation on the accumulator may
// be a pair of leaves, a function of a variable or of a pair, or a product of
// three leaves, computed in the same step. The steps do the operations of the
// code string in the order the code does them, each with the same operands;
// only the reading of a leaf moves, which changes nothing.
//
// Families (op is Add, Sub, Mul, Div; pair is VV for variables a and b, VC for
// variable a and constant c, CV for constant c and variable a; f is a function):
//   End                    the accumulator is the value
//   PushV, PushC           push variable a, constant c
//   PopRem                 acc = fmod(popped, acc)
//   Push<op><pair>         push (left op right)
//   Push<f>                push f(variable a)
//   <f>                    acc = f(acc)
//   <op>V, <op>C           acc = acc op variable a, acc op constant c
//   <op>RV, <op>RC         acc = variable a op acc, constant c op acc
//   <op>Pop                acc = popped op acc
//   <op><op2><pair>        acc = acc op (left op2 right)
//   <op><f>                acc = acc op f(variable a)
//   Push<f><op2><pair>     push f(left op2 right), op2 one of Add, Sub, Mul
//   <op><f><op2><pair>     acc = acc op f(left op2 right), op also one of those
//   Push<triple>           push a product of three leaves: CVV c*a*b, VVV a*b*d
//   <op><triple>           acc = acc op (the product)
//   <op>Pop<op2>Pop        two pops: acc = popped op2 (popped op acc)
//   <f><op>Pop             acc = popped op f(acc)
// clang-format off
#define KARVEN_STEP_BINARY(M, ...) \
  M(__VA_ARGS__, Add) M(__VA_ARGS__, Sub) M(__VA_ARGS__, Mul) M(__VA_ARGS__, Div)
#define KARVEN_STEP_BINARY_INNER(M, ...) \
  M(__VA_ARGS__, Add) M(__VA_ARGS__, Sub) M(__VA_ARGS__, Mul) M(__VA_ARGS__, Div)
#define KARVEN_STEP_UNARY(M, ...)                                                    \
  M(__VA_ARGS__, Neg) M(__VA_ARGS__, Cos) M(__VA_ARGS__, Sin) M(__VA_ARGS__, Sqrt) \
  M(__VA_ARGS__, Sqr) M(__VA_ARGS__, Ln) M(__VA_ARGS__, Exp) M(__VA_ARGS__, Atan)
#define KARVEN_STEP_ASM(M, ...) M(__VA_ARGS__, Add) M(__VA_ARGS__, Sub) M(__VA_ARGS__, Mul)
#define KARVEN_STEP_ASM_INNER(M, ...) M(__VA_ARGS__, Add) M(__VA_ARGS__, Sub) M(__VA_ARGS__, Mul)
#define KARVEN_STEP_TRIPLES(M, ...) M(__VA_ARGS__, CVV) M(__VA_ARGS__, VVV)
#define KARVEN_STEP_PAIRS(M, ...) M(__VA_ARGS__, VV) M(__VA_ARGS__, VC) M(__VA_ARGS__, CV)
#define KARVEN_STEP_PARTNERS(M, ...) \
  M(__VA_ARGS__, V) M(__VA_ARGS__, C) M(__VA_ARGS__, RV) M(__VA_ARGS__, RC) M(__VA_ARGS__, Pop)

// Every step, in the order of its number: X(name, calls) for each, calls 1
// when the step calls the mathematical library.
#define KARVEN_STEPS(X)                                \
  X(End, 0) X(PushV, 0) X(PushC, 0) X(PopRem, 1)       \
  KARVEN_STEP_BINARY(KARVEN_STEP_NAMES_PAIR, X)        \
  KARVEN_STEP_UNARY(KARVEN_STEP_NAME_PUSH_FN, X)       \
  KARVEN_STEP_UNARY(KARVEN_STEP_NAME_FN, X)            \
  KARVEN_STEP_BINARY(KARVEN_STEP_NAMES_ACC, X)         \
  KARVEN_STEP_BINARY(KARVEN_STEP_NAMES_ACC_PAIR, X)    \
  KARVEN_STEP_BINARY(KARVEN_STEP_NAMES_ACC_FN, X)      \
  KARVEN_STEP_UNARY(KARVEN_STEP_NAMES_PUSH_FN_PAIR, X) \
  KARVEN_STEP_ASM(KARVEN_STEP_NAMES_ACC_FN_PAIR, X)    \
  KARVEN_STEP_TRIPLES(KARVEN_STEP_NAME_PUSH_TRIPLE, X) \
  KARVEN_STEP_BINARY(KARVEN_STEP_NAMES_ACC_TRIPLE, X)  \
  KARVEN_STEP_BINARY(KARVEN_STEP_NAMES_POP_POP, X)     \
  KARVEN_STEP_UNARY(KARVEN_STEP_NAMES_FN_POP, X)
#define KARVEN_STEP_NAMES_FN_POP(X, f) KARVEN_STEP_BINARY_INNER(KARVEN_STEP_NAME_FN_POP, X, f)
#define KARVEN_STEP_NAME_FN_POP(X, f, op) X(f##op##Pop, KARVEN_CALLS_##f)
#define KARVEN_STEP_NAME_PUSH_TRIPLE(X, triple) X(Push##triple, 0)
#define KARVEN_STEP_NAMES_ACC_TRIPLE(X, op) KARVEN_STEP_TRIPLES(KARVEN_STEP_NAME_ACC_TRIPLE, X, op)
#define KARVEN_STEP_NAME_ACC_TRIPLE(X, op, triple) X(op##triple, 0)
#define KARVEN_STEP_NAMES_POP_POP(X, op) KARVEN_STEP_BINARY_INNER(KARVEN_STEP_NAME_POP_POP, X, op)
#define KARVEN_STEP_NAME_POP_POP(X, op, op2) X(op##Pop##op2##Pop, 0)
#define KARVEN_STEP_NAMES_PAIR(X, op) KARVEN_STEP_PAIRS(KARVEN_STEP_NAME_PAIR, X, op)
#define KARVEN_STEP_NAME_PAIR(X, op, pair) X(Push##op##pair, 0)
#define KARVEN_STEP_NAME_PUSH_FN(X, f) X(Push##f, KARVEN_CALLS_##f)
#define KARVEN_STEP_NAME_FN(X, f) X(f, KARVEN_CALLS_##f)
#define KARVEN_STEP_NAMES_ACC(X, op) KARVEN_STEP_PARTNERS(KARVEN_STEP_NAME_ACC, X, op)
#define KARVEN_STEP_NAME_ACC(X, op, partner) X(op##partner, 0)
#define KARVEN_STEP_NAMES_ACC_PAIR(X, op) \
  KARVEN_STEP_BINARY_INNER(KARVEN_STEP_NAMES_ACC_PAIR_INNER, X, op)
#define KARVEN_STEP_NAMES_ACC_PAIR_INNER(X, op, inner) \
  KARVEN_STEP_PAIRS(KARVEN_STEP_NAME_ACC_PAIR, X, op, inner)
#define KARVEN_STEP_NAME_ACC_PAIR(X, op, inner, pair) X(op##inner##pair, 0)
#define KARVEN_STEP_NAMES_ACC_FN(X, op) KARVEN_STEP_UNARY(KARVEN_STEP_NAME_ACC_FN, X, op)
#define KARVEN_STEP_NAME_ACC_FN(X, op, f) X(op##f, KARVEN_CALLS_##f)
#define KARVEN_STEP_NAMES_PUSH_FN_PAIR(X, f) \
  KARVEN_STEP_ASM_INNER(KARVEN_STEP_NAMES_PUSH_FN_PAIR_INNER, X, f)
#define KARVEN_STEP_NAMES_PUSH_FN_PAIR_INNER(X, f, inner) \
  KARVEN_STEP_PAIRS(KARVEN_STEP_NAME_PUSH_FN_PAIR, X, f, inner)
#define KARVEN_STEP_NAME_PUSH_FN_PAIR(X, f, inner, pair) X(Push##f##inner##pair, KARVEN_CALLS_##f)
#define KARVEN_STEP_NAMES_ACC_FN_PAIR(X, op) \
  KARVEN_STEP_UNARY(KARVEN_STEP_NAMES_ACC_FN_PAIR_F, X, op)
#define KARVEN_STEP_NAMES_ACC_FN_PAIR_F(X, op, f) \
  KARVEN_STEP_ASM_INNER(KARVEN_STEP_NAMES_ACC_FN_PAIR_INNER, X, op, f)
#define KARVEN_STEP_NAMES_ACC_FN_PAIR_INNER(X, op, f, inner) \
  KARVEN_STEP_PAIRS(KARVEN_STEP_NAME_ACC_FN_PAIR, X, op, f, inner)
#define KARVEN_STEP_NAME_ACC_FN_PAIR(X, op, f, inner, pair) \
  X(op##f##inner##pair, KARVEN_CALLS_##f)
// clang-format on
// The functions that are library calls; the others are done inline (the
// square root is one instruction, as math errno is off for this file).
#define KARVEN_CALLS_Neg 0
#define KARVEN_CALLS_Cos 1
#define KARVEN_CALLS_Sin 1
#define KARVEN_CALLS_Sqrt 0
#define KARVEN_CALLS_Sqr 0
#define KARVEN_CALLS_Ln 1
#define KARVEN_CALLS_Exp 1
#define KARVEN_CALLS_Atan 1
// The same lists split by that.
#define KARVEN_STEP_UNARY_INLINE(M, ...) \
  M(__VA_ARGS__, Neg) M(__VA_ARGS__, Sqrt) M(__VA_ARGS__, Sqr)
#define KARVEN_STEP_UNARY_CALLS(M, ...) \
  M(__VA_ARGS__, Cos)                   \
  M(__VA_ARGS__, Sin) M(__VA_ARGS__, Ln) M(__VA_ARGS__, Exp) M(__VA_ARGS__, Atan)

namespace step {
#define KARVEN_STEP_ENUM(name, calls) k##name,
enum : std::uint16_t { KARVEN_STEPS(KARVEN_STEP_ENUM) kCount };
#undef KARVEN_STEP_ENUM
#define KARVEN_STEP_CALLS(name, calls) calls != 0,
constexpr bool kCalls[] = {KARVEN_STEPS(KARVEN_STEP_CALLS)};
#undef KARVEN_STEP_CALLS

// The families are numbered in runs, so a step's number is computed from its
// family's first: binary operations in the order + - * /, pairs VV VC CV,
// partners V C RV RC Pop, functions ~ a b c d e f g; inside a function of a
// pair and outside it, + - * only.
constexpr int kPairs = 3;
constexpr int kPartners = 5;
constexpr int kFunctions = 8;
constexpr int kFunctionPairs = 3 * kPairs;  // pairs under + - *
static_assert(kEnd == 0, "a zeroed step ends the evaluation");
static_assert(kPushDivCV == kPushAddVV + 3 * kPairs + 2);
static_assert(kPushAtan == kPushNeg + kFunctions - 1);
static_assert(kAtan == kNeg + kFunctions - 1);
static_assert(kDivPop == kAddV + 3 * kPartners + 4);
static_assert(kDivDivCV == kAddAddVV + (3 * 4 + 3) * kPairs + 2);
static_assert(kDivAtan == kAddNeg + 3 * kFunctions + kFunctions - 1);
static_assert(kPushAtanMulCV == kPushNegAddVV + kFunctions * kFunctionPairs - 1);
static_assert(kMulAtanMulCV == kAddNegAddVV + 3 * kFunctions * kFunctionPairs - 1);
static_assert(kPushVVV == kPushCVV + 1);
static_assert(kDivVVV == kAddCVV + 3 * 2 + 1);
static_assert(kDivPopDivPop == kAddPopAddPop + 3 * 4 + 3);
static_assert(kAtanDivPop == kNegAddPop + kFunctions * 4 - 1);
static_assert(kCount == kAtanDivPop + 1);
}  // namespace step

}  // namespace

// Reads the postfix code into a tree and writes the steps for it.
class StepCompiler {
 public:
  using Step = Interpreter::Step;

  // code: a well-formed postfix code of length characters.
  StepCompiler(const char* code, int length, const double* constants) : constants_(constants) {
    int stack[Interpreter::kCodeSize];
    int top = 0;
    for (int i = 0; i < length;) {
      Node node{code[i++], 0, -1, -1};
      if (node.token == '#' || node.token == '$') {
        while (i < length && code[i] >= '0' && code[i] <= '9') {
          node.index = node.index * 10 + (code[i++] - '0');
        }
      } else if (IsUnary(node.token)) {
        node.left = stack[--top];
      } else {
        node.right = stack[--top];
        node.left = stack[--top];
      }
      nodes_[count_] = node;
      stack[top++] = count_++;
      codeDepth_ = std::max(codeDepth_, top);
    }
    root_ = top == 1 ? stack[0] : -1;
  }

  // The most values the code's stack holds.
  int CodeDepth() const { return codeDepth_; }
  // The most values the steps' stack holds, accumulator included; never more
  // than the code's, as the steps push no leaf that the code would not.
  int StepDepth() const { return maxDepth_; }

  // Writes the steps and the closing End into steps (room for kCodeSize);
  // returns their number, End not counted.
  int Write(Step* steps) {
    steps_ = steps;
    stepCount_ = 0;
    if (root_ >= 0) Emit(root_);
    steps_[stepCount_] = Step{};
    return stepCount_;
  }

 private:
  struct Node {
    char token;  // '#', '$' or the operator
    int index;   // of the constant or variable
    int left;    // operand of a unary operator; left operand of a binary one
    int right;
  };

  static bool IsUnary(char token) { return token == '~' || (token >= 'a' && token <= 'g'); }
  static int Function(char token) { return token == '~' ? 0 : token - 'a' + 1; }
  static int Binary(char token) {
    switch (token) {
      case '+':
        return 0;
      case '-':
        return 1;
      case '*':
        return 2;
      default:
        return 3;
    }
  }
  bool IsLeaf(int n) const { return nodes_[n].token == '#' || nodes_[n].token == '$'; }
  bool IsVariable(int n) const { return nodes_[n].token == '$'; }
  bool IsBinary(int n) const { return !IsLeaf(n) && !IsUnary(nodes_[n].token); }
  // Two leaves under + - * /, not both constants.
  bool IsPair(int n) const {
    const Node& node = nodes_[n];
    return IsBinary(n) && node.token != '%' && IsLeaf(node.left) && IsLeaf(node.right) &&
           (IsVariable(node.left) || IsVariable(node.right));
  }
  // A product of three leaves, (c*a)*b or (a*b)*d: its number among CVV, VVV,
  // or -1.
  int TripleKind(int n) const {
    const Node& node = nodes_[n];
    if (node.token != '*' || !IsVariable(node.right) || !IsPair(node.left)) return -1;
    const Node& product = nodes_[node.left];
    if (product.token != '*' || !IsVariable(product.right)) return -1;
    return IsVariable(product.left) ? 1 : 0;
  }
  void Triple(int n) {
    const Node& node = nodes_[n];
    const Node& product = nodes_[node.left];
    Step& s = steps_[stepCount_ - 1];
    if (IsVariable(product.left)) {
      s.a = static_cast<std::uint8_t>(nodes_[product.left].index);
      s.b = static_cast<std::uint8_t>(nodes_[product.right].index);
      s.d = static_cast<std::uint8_t>(nodes_[node.right].index);
    } else {
      s.c = constants_[nodes_[product.left].index];
      s.a = static_cast<std::uint8_t>(nodes_[product.right].index);
      s.b = static_cast<std::uint8_t>(nodes_[node.right].index);
    }
  }

  // A function of a variable.
  bool IsFunctionOfVariable(int n) const {
    return IsUnary(nodes_[n].token) && IsVariable(nodes_[n].left);
  }
  static bool IsAddSubMul(char token) { return token == '+' || token == '-' || token == '*'; }
  // A function of a pair under + - *.
  bool IsFunctionOfPair(int n) const {
    const Node& node = nodes_[n];
    return IsUnary(node.token) && IsPair(node.left) && IsAddSubMul(nodes_[node.left].token);
  }
  // The number of the function of a pair among those of its function.
  int FunctionPairKind(int n) const {
    const int pair = nodes_[n].left;
    return Binary(nodes_[pair].token) * step::kPairs + PairKind(pair);
  }

  void Put(int op, int pushes) {
    Step& s = steps_[stepCount_++];
    s = Step{};
    s.op = static_cast<std::uint16_t>(op);
    depth_ += pushes;
    maxDepth_ = std::max(maxDepth_, depth_);
  }
  // The leaf n as the step's operand: variable a or constant c.
  void Leaf(int n) {
    Step& s = steps_[stepCount_ - 1];
    if (IsVariable(n)) {
      s.a = static_cast<std::uint8_t>(nodes_[n].index);
    } else {
      s.c = constants_[nodes_[n].index];
    }
  }
  // The pair n as the step's operands; its number among VV, VC, CV.
  int PairKind(int n) const {
    const Node& node = nodes_[n];
    return IsVariable(node.left) ? (IsVariable(node.right) ? 0 : 1) : 2;
  }
  void Pair(int n) {
    const Node& node = nodes_[n];
    Step& s = steps_[stepCount_ - 1];
    if (IsVariable(node.left) && IsVariable(node.right)) {
      s.a = static_cast<std::uint8_t>(nodes_[node.left].index);
      s.b = static_cast<std::uint8_t>(nodes_[node.right].index);
    } else {
      Leaf(node.left);
      Leaf(node.right);
    }
  }

  // Steps that leave the value of node n in the accumulator, the value that
  // was there pushed below it.
  void Emit(int n) {
    const Node& node = nodes_[n];
    if (IsLeaf(n)) {
      Put(IsVariable(n) ? step::kPushV : step::kPushC, 1);
      Leaf(n);
      return;
    }
    if (IsUnary(node.token)) {
      if (IsVariable(node.left)) {
        Put(step::kPushNeg + Function(node.token), 1);
        Leaf(node.left);
      } else if (IsFunctionOfPair(n)) {
        Put(step::kPushNegAddVV + Function(node.token) * step::kFunctionPairs + FunctionPairKind(n),
            1);
        Pair(node.left);
      } else {
        Emit(node.left);
        Put(step::kNeg + Function(node.token), 0);
      }
      return;
    }
    if (node.token == '%') {
      Emit(node.left);
      Emit(node.right);
      Put(step::kPopRem, -1);
      return;
    }
    const int op = Binary(node.token);
    const int left = node.left;
    const int right = node.right;
    if (IsPair(n)) {
      Put(step::kPushAddVV + op * step::kPairs + PairKind(n), 1);
      Pair(n);
    } else if (TripleKind(n) >= 0) {
      Put(step::kPushCVV + TripleKind(n), 1);
      Triple(n);
    } else if (TripleKind(right) >= 0) {
      Emit(left);
      Put(step::kAddCVV + op * 2 + TripleKind(right), 0);
      Triple(right);
    } else if (IsLeaf(right)) {
      Emit(left);
      Put(step::kAddV + op * step::kPartners + (IsVariable(right) ? 0 : 1), 0);
      Leaf(right);
    } else if (IsPair(right)) {
      Emit(left);
      const int inner = Binary(nodes_[right].token);
      Put(step::kAddAddVV + (op * 4 + inner) * step::kPairs + PairKind(right), 0);
      Pair(right);
    } else if (IsFunctionOfVariable(right)) {
      Emit(left);
      Put(step::kAddNeg + op * step::kFunctions + Function(nodes_[right].token), 0);
      Leaf(nodes_[right].left);
    } else if (IsAddSubMul(node.token) && IsFunctionOfPair(right)) {
      Emit(left);
      Put(step::kAddNegAddVV +
              (op * step::kFunctions + Function(nodes_[right].token)) * step::kFunctionPairs +
              FunctionPairKind(right),
          0);
      Pair(nodes_[right].left);
    } else if (IsLeaf(left)) {
      // The right operand first, then the leaf: reading it later changes nothing.
      Emit(right);
      Put(step::kAddV + op * step::kPartners + (IsVariable(left) ? 2 : 3), 0);
      Leaf(left);
    } else {
      Emit(left);
      Emit(right);
      const int previous = stepCount_ - 1;
      const int pop = steps_[previous].op - step::kAddPop;
      const int function = steps_[previous].op - step::kNeg;
      if (pop >= 0 && pop < 3 * step::kPartners + 1 && pop % step::kPartners == 0) {
        // The right operand ended with a pop: both pops in one step.
        steps_[previous].op =
            static_cast<std::uint16_t>(step::kAddPopAddPop + (pop / step::kPartners) * 4 + op);
        depth_ -= 1;
      } else if (function >= 0 && function < step::kFunctions) {
        // The right operand ended with a function of the accumulator.
        steps_[previous].op = static_cast<std::uint16_t>(step::kNegAddPop + function * 4 + op);
        depth_ -= 1;
      } else {
        Put(step::kAddV + op * step::kPartners + 4, -1);
      }
    }
  }

  const double* constants_;
  Node nodes_[Interpreter::kCodeSize];
  int count_ = 0;
  int root_ = -1;
  int codeDepth_ = 0;
  Step* steps_ = nullptr;
  int stepCount_ = 0;
  int depth_ = 0;
  int maxDepth_ = 0;
};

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

  // The steps, and the deepest the stack gets.
  StepCompiler steps(compiler.code, compiler.length, compiler.constants);
  if (std::max(steps.CodeDepth(), steps.StepDepth()) > kStackSize) {
    errorCode_ = kTooComplex;
    return false;
  }

  errorCode_ = kNoError;
  declaredCount_ = compiler.declaredCount;
  std::memcpy(code_, compiler.code, compiler.length);
  code_[compiler.length] = '\0';
  constantCount_ = compiler.constantCount;
  for (int k = 0; k < kMaxConstants; ++k) {
    constants_[k] = k < constantCount_ ? compiler.constants[k] : 0.0;
  }
  stepCount_ = steps.Write(steps_);
  callsLibrary_ = false;
  for (int i = 0; i < stepCount_; ++i) callsLibrary_ = callsLibrary_ || step::kCalls[steps_[i].op];
  const void* const* code = StepCode(callsLibrary_);
  for (int i = 0; i <= stepCount_; ++i) steps_[i].code = code ? code[steps_[i].op] : nullptr;
  return true;
}

// Threaded dispatch where the compiler has labels as values (each step jumps
// straight to the next one's code), else one switch in a loop.
#if defined(__GNUC__) && !defined(KARVEN_PORTABLE_DISPATCH)
#define KARVEN_THREADED_STEPS 1
#else
#define KARVEN_THREADED_STEPS 0
#endif

#define KARVEN_OP_Add(l, r) ((l) + (r))
#define KARVEN_OP_Sub(l, r) ((l) - (r))
#define KARVEN_OP_Mul(l, r) ((l) * (r))
#define KARVEN_OP_Div(l, r) ((l) / (r))
#define KARVEN_CHECK_Add(r)
#define KARVEN_CHECK_Sub(r)
#define KARVEN_CHECK_Mul(r)
#define KARVEN_CHECK_Div(r) \
  if ((r) == 0.0) goto divideByZero;  // +0 and -0 alike
#define KARVEN_FN_Neg(t) (-(t))
#define KARVEN_FN_Cos(t) std::cos(t)
#define KARVEN_FN_Sin(t) std::sin(t)
#define KARVEN_FN_Sqrt(t) std::sqrt(t)
#define KARVEN_FN_Sqr(t) ((t) * (t))
#define KARVEN_FN_Ln(t) std::log(t)
#define KARVEN_FN_Exp(t) std::exp(t)
#define KARVEN_FN_Atan(t) std::atan(t)
#define KARVEN_FCHECK_Neg(t)
#define KARVEN_FCHECK_Cos(t)
#define KARVEN_FCHECK_Sin(t)
#define KARVEN_FCHECK_Sqrt(t) \
  if ((t) < 0.0) goto negativeRoot;  // a NaN passes and gives NaN
#define KARVEN_FCHECK_Sqr(t)
#define KARVEN_FCHECK_Ln(t) \
  if ((t) <= 0.0) goto nonPositiveLog;
#define KARVEN_FCHECK_Exp(t)
#define KARVEN_FCHECK_Atan(t)
// The two leaves of a pair.
#define KARVEN_LEFT_VV values[s->a]
#define KARVEN_RIGHT_VV values[s->b]
#define KARVEN_LEFT_VC values[s->a]
#define KARVEN_RIGHT_VC s->c
#define KARVEN_LEFT_CV s->c
#define KARVEN_RIGHT_CV values[s->a]
// The accumulator and its partner, as left and right operand.
#define KARVEN_LEFT_V acc
#define KARVEN_RIGHT_V values[s->a]
#define KARVEN_LEFT_C acc
#define KARVEN_RIGHT_C s->c
#define KARVEN_LEFT_RV values[s->a]
#define KARVEN_RIGHT_RV acc
#define KARVEN_LEFT_RC s->c
#define KARVEN_RIGHT_RC acc
#define KARVEN_LEFT_Pop *--sp
#define KARVEN_RIGHT_Pop acc

#if KARVEN_THREADED_STEPS
#define KARVEN_STEP(name) L##name:
#define KARVEN_NEXT \
  ++s;              \
  goto * s->code
#else
#define KARVEN_STEP(name) case step::k##name:
#define KARVEN_NEXT \
  ++s;              \
  continue
#endif

// The code of each family of steps.
#define KARVEN_BODY_PAIR(x, op, pair)            \
  KARVEN_STEP(Push##op##pair) {                  \
    const double r = KARVEN_RIGHT_##pair;        \
    KARVEN_CHECK_##op(r)* sp++ = acc;            \
    acc = KARVEN_OP_##op(KARVEN_LEFT_##pair, r); \
  }                                              \
  KARVEN_NEXT;
#define KARVEN_BODIES_PAIR(x, op) KARVEN_STEP_PAIRS(KARVEN_BODY_PAIR, x, op)
#define KARVEN_BODY_PUSH_FN(x, f)     \
  KARVEN_STEP(Push##f) {              \
    const double t = values[s->a];    \
    KARVEN_FCHECK_##f(t)* sp++ = acc; \
    acc = KARVEN_FN_##f(t);           \
  }                                   \
  KARVEN_NEXT;
#define KARVEN_BODY_FN(x, f)                     \
  KARVEN_STEP(f) {                               \
    const double t = acc;                        \
    KARVEN_FCHECK_##f(t) acc = KARVEN_FN_##f(t); \
  }                                              \
  KARVEN_NEXT;
#define KARVEN_BODY_ACC(x, op, partner)                                  \
  KARVEN_STEP(op##partner) {                                             \
    const double r = KARVEN_RIGHT_##partner;                             \
    KARVEN_CHECK_##op(r) acc = KARVEN_OP_##op(KARVEN_LEFT_##partner, r); \
  }                                                                      \
  KARVEN_NEXT;
#define KARVEN_BODIES_ACC(x, op) KARVEN_STEP_PARTNERS(KARVEN_BODY_ACC, x, op)
#define KARVEN_BODY_ACC_PAIR(x, op, inner, pair)                                         \
  KARVEN_STEP(op##inner##pair) {                                                         \
    const double ir = KARVEN_RIGHT_##pair;                                               \
    KARVEN_CHECK_##inner(ir) const double r = KARVEN_OP_##inner(KARVEN_LEFT_##pair, ir); \
    KARVEN_CHECK_##op(r) acc = KARVEN_OP_##op(acc, r);                                   \
  }                                                                                      \
  KARVEN_NEXT;
#define KARVEN_BODIES_ACC_PAIR_INNER(x, op, inner) \
  KARVEN_STEP_PAIRS(KARVEN_BODY_ACC_PAIR, x, op, inner)
#define KARVEN_BODIES_ACC_PAIR(x, op) KARVEN_STEP_BINARY_INNER(KARVEN_BODIES_ACC_PAIR_INNER, x, op)
#define KARVEN_BODY_ACC_FN(x, op, f)                        \
  KARVEN_STEP(op##f) {                                      \
    const double t = values[s->a];                          \
    KARVEN_FCHECK_##f(t) const double r = KARVEN_FN_##f(t); \
    KARVEN_CHECK_##op(r) acc = KARVEN_OP_##op(acc, r);      \
  }                                                         \
  KARVEN_NEXT;
#define KARVEN_BODIES_ACC_FN_INLINE(x, op) KARVEN_STEP_UNARY_INLINE(KARVEN_BODY_ACC_FN, x, op)
#define KARVEN_BODIES_ACC_FN_CALLS(x, op) KARVEN_STEP_UNARY_CALLS(KARVEN_BODY_ACC_FN, x, op)

#define KARVEN_BODY_PUSH_FN_PAIR(x, f, inner, pair)                              \
  KARVEN_STEP(Push##f##inner##pair) {                                            \
    const double t = KARVEN_OP_##inner(KARVEN_LEFT_##pair, KARVEN_RIGHT_##pair); \
    KARVEN_FCHECK_##f(t)* sp++ = acc;                                            \
    acc = KARVEN_FN_##f(t);                                                      \
  }                                                                              \
  KARVEN_NEXT;
#define KARVEN_BODIES_PUSH_FN_PAIR_INNER(x, f, inner) \
  KARVEN_STEP_PAIRS(KARVEN_BODY_PUSH_FN_PAIR, x, f, inner)
#define KARVEN_BODIES_PUSH_FN_PAIR(x, f) \
  KARVEN_STEP_ASM_INNER(KARVEN_BODIES_PUSH_FN_PAIR_INNER, x, f)
#define KARVEN_BODY_ACC_FN_PAIR(x, op, f, inner, pair)                           \
  KARVEN_STEP(op##f##inner##pair) {                                              \
    const double t = KARVEN_OP_##inner(KARVEN_LEFT_##pair, KARVEN_RIGHT_##pair); \
    KARVEN_FCHECK_##f(t) acc = KARVEN_OP_##op(acc, KARVEN_FN_##f(t));            \
  }                                                                              \
  KARVEN_NEXT;
#define KARVEN_BODIES_ACC_FN_PAIR_INNER(x, op, f, inner) \
  KARVEN_STEP_PAIRS(KARVEN_BODY_ACC_FN_PAIR, x, op, f, inner)
#define KARVEN_BODIES_ACC_FN_PAIR_F(x, op, f) \
  KARVEN_STEP_ASM_INNER(KARVEN_BODIES_ACC_FN_PAIR_INNER, x, op, f)
#define KARVEN_BODIES_ACC_FN_PAIR_INLINE(x, op) \
  KARVEN_STEP_UNARY_INLINE(KARVEN_BODIES_ACC_FN_PAIR_F, x, op)
#define KARVEN_BODIES_ACC_FN_PAIR_CALLS(x, op) \
  KARVEN_STEP_UNARY_CALLS(KARVEN_BODIES_ACC_FN_PAIR_F, x, op)

#define KARVEN_TRIPLE_CVV s->c* values[s->a] * values[s->b]
#define KARVEN_TRIPLE_VVV values[s->a] * values[s->b] * values[s->d]
#define KARVEN_BODY_PUSH_TRIPLE(x, triple)   \
  KARVEN_STEP(Push##triple) {                \
    const double r = KARVEN_TRIPLE_##triple; \
    *sp++ = acc;                             \
    acc = r;                                 \
  }                                          \
  KARVEN_NEXT;
#define KARVEN_BODY_ACC_TRIPLE(x, op, triple)          \
  KARVEN_STEP(op##triple) {                            \
    const double r = KARVEN_TRIPLE_##triple;           \
    KARVEN_CHECK_##op(r) acc = KARVEN_OP_##op(acc, r); \
  }                                                    \
  KARVEN_NEXT;
#define KARVEN_BODIES_ACC_TRIPLE(x, op) KARVEN_STEP_TRIPLES(KARVEN_BODY_ACC_TRIPLE, x, op)
#define KARVEN_BODY_POP_POP(x, op, op2)                              \
  KARVEN_STEP(op##Pop##op2##Pop) {                                   \
    const double r = acc;                                            \
    KARVEN_CHECK_##op(r) const double r2 = KARVEN_OP_##op(*--sp, r); \
    KARVEN_CHECK_##op2(r2) acc = KARVEN_OP_##op2(*--sp, r2);         \
  }                                                                  \
  KARVEN_NEXT;
#define KARVEN_BODIES_POP_POP(x, op) KARVEN_STEP_BINARY_INNER(KARVEN_BODY_POP_POP, x, op)
#define KARVEN_BODY_FN_POP(x, f, op)                        \
  KARVEN_STEP(f##op##Pop) {                                 \
    const double t = acc;                                   \
    KARVEN_FCHECK_##f(t) const double r = KARVEN_FN_##f(t); \
    KARVEN_CHECK_##op(r) acc = KARVEN_OP_##op(*--sp, r);    \
  }                                                         \
  KARVEN_NEXT;
#define KARVEN_BODIES_FN_POP(x, f) KARVEN_STEP_BINARY_INNER(KARVEN_BODY_FN_POP, x, f)

// The steps that do not call the library, and those that do.
#define KARVEN_STEPS_INLINE                               \
  KARVEN_STEP(End) return acc;                            \
  KARVEN_STEP(PushV)* sp++ = acc;                         \
  acc = values[s->a];                                     \
  KARVEN_NEXT;                                            \
  KARVEN_STEP(PushC)* sp++ = acc;                         \
  acc = s->c;                                             \
  KARVEN_NEXT;                                            \
  KARVEN_STEP_BINARY(KARVEN_BODIES_PAIR, x)               \
  KARVEN_STEP_UNARY_INLINE(KARVEN_BODY_PUSH_FN, x)        \
  KARVEN_STEP_UNARY_INLINE(KARVEN_BODY_FN, x)             \
  KARVEN_STEP_BINARY(KARVEN_BODIES_ACC, x)                \
  KARVEN_STEP_BINARY(KARVEN_BODIES_ACC_PAIR, x)           \
  KARVEN_STEP_BINARY(KARVEN_BODIES_ACC_FN_INLINE, x)      \
  KARVEN_STEP_UNARY_INLINE(KARVEN_BODIES_PUSH_FN_PAIR, x) \
  KARVEN_STEP_ASM(KARVEN_BODIES_ACC_FN_PAIR_INLINE, x)    \
  KARVEN_STEP_TRIPLES(KARVEN_BODY_PUSH_TRIPLE, x)         \
  KARVEN_STEP_BINARY(KARVEN_BODIES_ACC_TRIPLE, x)         \
  KARVEN_STEP_BINARY(KARVEN_BODIES_POP_POP, x)            \
  KARVEN_STEP_UNARY_INLINE(KARVEN_BODIES_FN_POP, x)
#define KARVEN_STEPS_CALLS                               \
  KARVEN_STEP(PopRem) {                                  \
    const double r = acc;                                \
    KARVEN_CHECK_Div(r) acc = std::fmod(*--sp, r);       \
  }                                                      \
  KARVEN_NEXT;                                           \
  KARVEN_STEP_UNARY_CALLS(KARVEN_BODY_PUSH_FN, x)        \
  KARVEN_STEP_UNARY_CALLS(KARVEN_BODY_FN, x)             \
  KARVEN_STEP_BINARY(KARVEN_BODIES_ACC_FN_CALLS, x)      \
  KARVEN_STEP_UNARY_CALLS(KARVEN_BODIES_PUSH_FN_PAIR, x) \
  KARVEN_STEP_ASM(KARVEN_BODIES_ACC_FN_PAIR_CALLS, x)    \
  KARVEN_STEP_UNARY_CALLS(KARVEN_BODIES_FN_POP, x)

// Where each step's code begins: RunInline points the steps that call the
// library, which it never runs, at its End.
#define KARVEN_STEP_LABEL_INLINE(name, calls) KARVEN_STEP_LABEL_INLINE_(name, calls)
#define KARVEN_STEP_LABEL_INLINE_(name, calls) KARVEN_STEP_LABEL_INLINE_##calls(name)
#define KARVEN_STEP_LABEL_INLINE_0(name) &&L##name,
#define KARVEN_STEP_LABEL_INLINE_1(name) &&LEnd,
#define KARVEN_STEP_LABEL(name, calls) &&L##name,

// The start of a run, then the steps. acc is the top of the stack; below it
// the stack holds the rest. Compile has checked that the steps never need
// more than kStackSize places; the first push spills the empty accumulator
// into stack[0].
#define KARVEN_RUN_START(CODE) \
  if (s == nullptr) {          \
    *labels = CODE;            \
    return 0.0;                \
  }                            \
  double stack[kStackSize];    \
  double* sp = stack;          \
  double acc = 0.0;
#if KARVEN_THREADED_STEPS
#define KARVEN_RUN(LABEL, STEPS)                            \
  static const void* const kCode[] = {KARVEN_STEPS(LABEL)}; \
  KARVEN_RUN_START(kCode)                                   \
  goto * s->code;                                           \
  STEPS
#else
#define KARVEN_RUN(LABEL, STEPS) \
  KARVEN_RUN_START(nullptr)      \
  for (;;) {                     \
    switch (s->op) {             \
      STEPS                      \
      default:                   \
        return acc;              \
    }                            \
  }
#endif

// Where an evaluation error ends the run.
#define KARVEN_RUN_ERRORS \
  divideByZero:           \
  *error = kDivideByZero; \
  return 0.0;             \
  negativeRoot:           \
  *error = kNegativeRoot; \
  return 0.0;
#define KARVEN_RUN_LOG_ERROR \
  nonPositiveLog:            \
  *error = kNonPositiveLog;  \
  return 0.0;

#if KARVEN_THREADED_STEPS
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpedantic"  // labels as values
#endif
double Interpreter::RunInline(const Step* s, const double* values, int* error,
                              const void* const** labels) {
  KARVEN_RUN(KARVEN_STEP_LABEL_INLINE, KARVEN_STEPS_INLINE)
  KARVEN_RUN_ERRORS
}

double Interpreter::RunCalls(const Step* s, const double* values, int* error,
                             const void* const** labels) {
  KARVEN_RUN(KARVEN_STEP_LABEL, KARVEN_STEPS_INLINE KARVEN_STEPS_CALLS)
  KARVEN_RUN_ERRORS
  KARVEN_RUN_LOG_ERROR
}
#if KARVEN_THREADED_STEPS
#pragma GCC diagnostic pop
#endif

const void* const* Interpreter::StepCode(bool calls) {
  static const void* const* const inlineCode = [] {
    const void* const* code = nullptr;
    RunInline(nullptr, nullptr, nullptr, &code);
    return code;
  }();
  static const void* const* const callsCode = [] {
    const void* const* code = nullptr;
    RunCalls(nullptr, nullptr, nullptr, &code);
    return code;
  }();
  return calls ? callsCode : inlineCode;
}

Interpreter::Interpreter() {
  // The empty code: End alone, evaluating to 0.0.
  const void* const* code = StepCode(false);
  steps_[0].code = code ? code[step::kEnd] : nullptr;
}

double Interpreter::EvaluateCode() {
  errorCode_ = kNoError;
  double stack[kStackSize];
  int depth = 0;
  for (const char* p = code_; *p != '\0';) {
    const char c = *p++;
    if (c == '#' || c == '$') {
      int k = 0;
      while (*p >= '0' && *p <= '9') k = k * 10 + (*p++ - '0');
      stack[depth++] = c == '#' ? constants_[k] : values_[k];
      continue;
    }
    double& t = stack[depth - 1];
    switch (c) {
      case '+':
      case '-':
      case '*':
      case '/':
      case '%': {
        const double right = stack[--depth];
        double& left = stack[depth - 1];
        if ((c == '/' || c == '%') && right == 0.0) {
          errorCode_ = kDivideByZero;
          return 0.0;
        }
        if (c == '+') left = left + right;
        if (c == '-') left = left - right;
        if (c == '*') left = left * right;
        if (c == '/') left = left / right;
        if (c == '%') left = std::fmod(left, right);
        break;
      }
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
        if (t < 0.0) {
          errorCode_ = kNegativeRoot;
          return 0.0;
        }
        t = std::sqrt(t);
        break;
      case 'd':
        t = t * t;
        break;
      case 'e':
        if (t <= 0.0) {
          errorCode_ = kNonPositiveLog;
          return 0.0;
        }
        t = std::log(t);
        break;
      case 'f':
        t = std::exp(t);
        break;
      default:
        t = std::atan(t);
        break;
    }
  }
  return depth == 0 ? 0.0 : stack[0];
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
