#pragma once

#include "eval/Interpreter.h"

namespace karven::bench {

// The interpreter's evaluation as it was before it ran compiled steps: the
// code string decoded into one token per push or operator, a push followed
// by a binary operator fused into one token, and one switch per token. Kept
// in the benchmark only, so that the table shows the old time beside the new.
class BaselineInterpreter {
 public:
  // Decodes the compiled code of interpreter.
  explicit BaselineInterpreter(const Interpreter& interpreter);

  void SetVariable(int k, double value) {
    if (k >= 0 && k < kMaxVariables) values_[k] = value;
  }
  double Evaluate();
  int ErrorCode() const { return errorCode_; }

 private:
  enum class Op : unsigned char {
    kConstant,  // "#k"
    kVariable,  // "$k"
    kAdd,
    kSubtract,
    kMultiply,
    kDivide,
    kRemainder,
    kAddConstant,  // "#k+"
    kSubtractConstant,
    kMultiplyConstant,
    kDivideConstant,
    kRemainderConstant,
    kAddVariable,  // "$k+"
    kSubtractVariable,
    kMultiplyVariable,
    kDivideVariable,
    kRemainderVariable,
    kNegate,
    kCos,
    kSin,
    kSqrt,
    kSquare,
    kLog,
    kExp,
    kAtan,
  };
  struct Token {
    Op op;
    unsigned char index;  // constant or variable index of a push
  };

  int errorCode_ = 0;
  double values_[kMaxVariables] = {};
  double constants_[Interpreter::kMaxConstants] = {};
  Token tokens_[Interpreter::kCodeSize] = {};
  int tokenCount_ = 0;
};

}  // namespace karven::bench
