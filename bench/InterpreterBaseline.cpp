/*
 * Turns postfix code into a compact token array once, then evaluates that array as often as asked.
 * The constructor copies the constants, decodes the characters and fuses operand pushes with the
 * operators after them, so evaluation needs neither the string nor the interpreter again. Between
 * evaluations only the variable values and the error code change. A caller sets the variables,
 * evaluates, and then reads the error code, because a failed evaluation returns 0.0, which is also
 * a valid result.
 */
#include "InterpreterBaseline.h"

#include <cmath>
#include <cstring>

namespace karven::bench {

BaselineInterpreter::BaselineInterpreter(const Interpreter& interpreter) {
  for (int k = 0; k < interpreter.ConstantCount(); ++k) constants_[k] = interpreter.Constant(k);
  const char* code = interpreter.Code();
  const int length = static_cast<int>(std::strlen(code));

  // Decode the code into tokens.
  Token tokens[Interpreter::kCodeSize];
  // Each token consumes at least one character, so count cannot pass length and the array needs no
  // more room than the code string.
  int count = 0;
  for (int i = 0; i < length;) {
    const char c = code[i++];
    Token t{};
    if (c == '#' || c == '$') {
      int index = 0;
      // Reads a decimal index of one or more digits: "#12" gives 1, then 1 * 10 + 2 = 12.
      while (i < length && code[i] >= '0' && code[i] <= '9') {
        index = index * 10 + (code[i++] - '0');
      }
      t.op = c == '#' ? Op::kConstant : Op::kVariable;
      t.index = static_cast<unsigned char>(index);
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
        // Any character without a case above decodes as the arctangent, so an operator letter
        // added to the interpreter needs its own case here.
        default:
          t.op = Op::kAtan;
          break;
      }
    }
    tokens[count++] = t;
  }

  // Fuse each push that is followed by a binary operator into the operator.
  int fused = 0;
  // Fusing works in place: fused never overtakes i, and t is copied before its slot can be
  // overwritten. For "$0$1#2*+" the five tokens become four: push x0, push x1, multiply by
  // constant 2, add.
  for (int i = 0; i < count; ++i) {
    const Token t = tokens[i];
    const bool push = t.op == Op::kConstant || t.op == Op::kVariable;
    if (push && i + 1 < count && tokens[i + 1].op >= Op::kAdd &&
        tokens[i + 1].op <= Op::kRemainder) {
      const int base =
          static_cast<int>(t.op == Op::kConstant ? Op::kAddConstant : Op::kAddVariable);
      // Relies on Op listing the five operators in the same order in its plain, constant and
      // variable groups. Multiply lies 2 after kAdd, so with a constant it becomes kAddConstant +
      // 2, which is kMultiplyConstant.
      const int offset = static_cast<int>(tokens[i + 1].op) - static_cast<int>(Op::kAdd);
      tokens[fused++] = Token{static_cast<Op>(base + offset), t.index};
      ++i;
    } else {
      tokens[fused++] = t;
    }
  }
  std::memcpy(tokens_, tokens, sizeof(Token) * fused);
  tokenCount_ = fused;
}

double BaselineInterpreter::Evaluate() {
  errorCode_ = Interpreter::kNoError;
  if (tokenCount_ == 0) return 0.0;
  double stack[Interpreter::kStackSize];
  // The topmost value lives in top and only those under it in the array. The first push therefore
  // stores the unused initial 0.0 in stack[0]. With x0 = 5, x1 = 3 and constant 2 equal to 4,
  // "$0$1#2*+" leaves 5 in stack[1], makes top 3, then 12, and the addition pops 5 to give 17.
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
        // The popped value is the left operand and top the right one, which matters for
        // subtraction, division and remainder.
        top = *--below - top;
        break;
      case Op::kMultiply:
        top = *--below * top;
        break;
      case Op::kDivide:
        // The divisor is tested before anything is popped. Negative zero compares equal to 0.0 and
        // is refused as well.
        if (top == 0.0) goto divideByZero;
        top = *--below / top;
        break;
      case Op::kRemainder:
        if (top == 0.0) goto divideByZero;
        top = std::fmod(*--below, top);
        break;
      // In the fused forms top is the left operand already, so the array is not touched.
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
        if (top < 0.0) {
          errorCode_ = Interpreter::kNegativeRoot;
          return 0.0;
        }
        top = std::sqrt(top);
        break;
      case Op::kSquare:
        top *= top;
        break;
      case Op::kLog:
        // Zero is refused here, whereas the square root accepts it. A NaN passes both tests and
        // carries on through the expression without an error code.
        if (top <= 0.0) {
          errorCode_ = Interpreter::kNonPositiveLog;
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
  errorCode_ = Interpreter::kDivideByZero;
  return 0.0;
}

}  // namespace karven::bench
