#pragma once

#include "eval/Interpreter.h"
#include "eval/StepList.h"

namespace karven {

// Reads the postfix code into a tree and writes the steps for it.
class StepCompiler {
 public:
  using Step = Interpreter::Step;

  // code: a well-formed postfix code of length characters.
  StepCompiler(const char* code, int length, const double* constants);

  // The most values the code's stack holds.
  int CodeDepth() const { return codeDepth_; }
  // The most values the steps' stack holds, accumulator included; never more
  // than the code's, as the steps push no leaf that the code would not.
  int StepDepth() const { return maxDepth_; }

  // Writes the steps and the closing End into steps (room for kCodeSize);
  // returns their number, End not counted.
  int Write(Step* steps);

 private:
  struct Node {
    char token;  // '#', '$' or the operator
    int index;   // of the constant or variable
    int left;    // operand of a unary operator; left operand of a binary one
    int right;
  };

  static bool IsUnary(char token) { return step::FunctionOfToken(token) >= 0; }
  static int Function(char token) { return step::FunctionOfToken(token); }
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
  void Emit(int n);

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

}  // namespace karven
