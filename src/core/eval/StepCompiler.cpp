/*
 * Turns a postfix code string into a shorter list of steps by fusing neighbouring operations. The
 * constructor parses the string into nodes_, operands ahead of the node that uses them, and Write
 * walks that tree from root_ through the recursive Emit. At each node Emit tries fused forms
 * before falling back to separate steps, and the operands a step reads are put right after it.
 */
#include "eval/StepCompiler.h"

#include <algorithm>

#include "eval/StepList.h"

namespace karven {

StepCompiler::StepCompiler(const char* code, int length, const double* constants)
    : constants_(constants) {
  // Holds node indices, not values: for "#0$1+" the leaves become nodes 0 and 1, and node 2 gets
  // left 0 and right 1.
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
      // The right operand was pushed last, so it comes off first; swapping these would reverse -
      // and /.
      node.right = stack[--top];
      node.left = stack[--top];
    }
    nodes_[count_] = node;
    stack[top++] = count_++;
    codeDepth_ = std::max(codeDepth_, top);
  }
  // Empty code leaves no root, and Write then emits only the terminator.
  root_ = top == 1 ? stack[0] : -1;
}

int StepCompiler::Write(Step* steps) {
  steps_ = steps;
  stepCount_ = 0;
  if (root_ >= 0) Emit(root_);
  // The terminator is not in the returned count, so steps needs room for one more.
  steps_[stepCount_] = Step{};
  return stepCount_;
}

void StepCompiler::Emit(int n) {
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
    // Partners 2 and 3 mark the leaf as the left operand, which matters for - and /.
    Put(step::kAddV + op * step::kPartners + (IsVariable(left) ? 2 : 3), 0);
    Leaf(left);
  } else {
    Emit(left);
    Emit(right);
    const int previous = stepCount_ - 1;
    const int pop = steps_[previous].op - step::kAddPop;
    const int function = steps_[previous].op - step::kNeg;
    // Only multiples of kPartners are pop forms. With pop = 2 * kPartners and op = 1 the merged
    // step is kAddPopAddPop + 9.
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

}  // namespace karven
