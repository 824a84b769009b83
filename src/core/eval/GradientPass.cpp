#include "eval/GradientPass.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/Limits.h"
#include "eval/Interpreter.h"
#include "eval/StepList.h"

namespace karven {

namespace {

static_assert(Interpreter::kMaxConstants <= 20);
static_assert(GradientPass::kRegisters <= 255 && Interpreter::kCodeSize - 1 + 2 <= 204);

// The operations: the four of the accumulator steps, the remainder, then the
// functions by their number in the step list.
enum : std::uint8_t { kAdd, kSub, kMul, kDiv, kRem, kFunction };
// Which operand is the value of the operation just before, which both sweeps
// hand on in a register.
enum : std::uint8_t { kLeftIsPrevious = 1, kRightIsPrevious = 2 };

}  // namespace

void GradientPass::Build(const char* code, int length, const double* constants, int constantCount) {
  constantCount_ = std::min(constantCount, kConstants);
  std::copy_n(constants, constantCount_, constants_);
  // The variables the code uses, in the order they first appear.
  int registerOf[kMaxVariables];
  std::fill_n(registerOf, kMaxVariables, -1);
  variableCount_ = 0;
  for (int i = 0; i < length; ++i) {
    if (code[i] != '$') continue;
    int k = 0;
    while (i + 1 < length && code[i + 1] >= '0' && code[i + 1] <= '9')
      k = k * 10 + (code[++i] - '0');
    if (registerOf[k] < 0) {
      registerOf[k] = constantCount_ + variableCount_;
      variables_[variableCount_++] = static_cast<std::uint8_t>(k);
    }
  }
  // The operations in the order of the code, each on the registers of its
  // operands; the spare register comes after the last operation.
  const int first = constantCount_ + variableCount_;
  int operations = 0;
  for (int i = 0; i < length; ++i)
    operations += code[i] != '#' && code[i] != '$' && !(code[i] >= '0' && code[i] <= '9');
  const int spare = first + operations;
  int stack[kRegisters];
  int top = 0;
  operationCount_ = 0;
  for (int i = 0; i < length;) {
    const char c = code[i++];
    if (c == '#' || c == '$') {
      int k = 0;
      while (i < length && code[i] >= '0' && code[i] <= '9') k = k * 10 + (code[i++] - '0');
      stack[top++] = c == '#' ? k : registerOf[k];
      continue;
    }
    Operation& o = operations_[operationCount_];
    const int function = step::FunctionOfToken(c);
    if (function >= 0) {
      o.op = static_cast<std::uint8_t>(kFunction + function);
      o.left = static_cast<std::uint8_t>(stack[top - 1]);
      o.right = static_cast<std::uint8_t>(spare);
    } else {
      o.op = c == '+' ? kAdd : c == '-' ? kSub : c == '*' ? kMul : c == '/' ? kDiv : kRem;
      o.right = static_cast<std::uint8_t>(stack[--top]);
      o.left = static_cast<std::uint8_t>(stack[top - 1]);
    }
    const int previous = operationCount_ > 0 ? first + operationCount_ - 1 : -1;
    o.previous = static_cast<std::uint8_t>((o.left == previous ? kLeftIsPrevious : 0) |
                                           (o.right == previous ? kRightIsPrevious : 0));
    stack[top - 1] = first + operationCount_++;
  }
  root_ = top == 1 ? stack[0] : -1;

  // The slots of the backward sweep: where each operation's adjoint is
  // handed to it, and the uses of each variable in the order of the code.
  int useCount[kRegisters] = {};
  for (int p = 0; p < operationCount_; ++p) {
    const Operation& o = operations_[p];
    const bool unary = o.right == spare;
    for (int side = 0; side < (unary ? 1 : 2); ++side) {
      const int r = side == 0 ? o.left : o.right;
      if (r >= first) {
        adjointSlot_[r - first] = static_cast<std::uint16_t>(2 * p + side);
      } else if (r >= constantCount_) {
        ++useCount[r - constantCount_];
      }
    }
  }
  useStart_[0] = 0;
  for (int u = 0; u < variableCount_; ++u) {
    useStart_[u + 1] = static_cast<std::uint16_t>(useStart_[u] + useCount[u]);
    useCount[u] = useStart_[u];
  }
  for (int p = 0; p < operationCount_; ++p) {
    const Operation& o = operations_[p];
    const bool unary = o.right == spare;
    for (int side = 0; side < (unary ? 1 : 2); ++side) {
      const int r = side == 0 ? o.left : o.right;
      if (r < first && r >= constantCount_) {
        uses_[useCount[r - constantCount_]++] = static_cast<std::uint16_t>(2 * p + side);
      }
    }
  }
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpedantic"  // labels as values
double GradientPass::Run(const double* values, double* gradient, int size, int* error,
                         bool* defined) const {
  std::fill_n(gradient, size, 0.0);
  *defined = false;
  if (root_ < 0) {
    *defined = true;
    return 0.0;
  }
  const int first = constantCount_ + variableCount_;
  const int spare = first + operationCount_;
  double value[kRegisters];
  double left[kRegisters];   // the partial derivative by the (left) operand
  double right[kRegisters];  // by the right operand; 0 for a function
  std::copy_n(constants_, constantCount_, value);
  for (int u = 0; u < variableCount_; ++u) value[constantCount_ + u] = values[variables_[u]];
  value[spare] = 0.0;

  double slot[2 * kRegisters];
  bool finite;

  // Forward: the code string's operations in its order, as threaded code:
  // each operation jumps straight to the next one's code.
  bool smooth = true;
  double* out = value + first;
  double last = 0.0;  // the value of the operation before
  int i = 0;
  const Operation* o = operations_;
  double l;
  double r;
  double v;
#define KARVEN_GRADIENT_LABEL(name, token, text, calls) &&function##name,
  static const void* const kCode[] = {&&opAdd, &&opSub, &&opMul,
                                      &&opDiv, &&opRem, KARVEN_FUNCTIONS(KARVEN_GRADIENT_LABEL)};
#undef KARVEN_GRADIENT_LABEL
#define KARVEN_GRADIENT_OPERANDS                                      \
  l = (o->previous & kLeftIsPrevious) != 0 ? last : value[o->left];   \
  r = (o->previous & kRightIsPrevious) != 0 ? last : value[o->right]; \
  goto* kCode[o->op];
#define KARVEN_GRADIENT_NEXT             \
  out[i] = v;                            \
  last = v;                              \
  if (++i == operationCount_) goto done; \
  ++o;                                   \
  KARVEN_GRADIENT_OPERANDS
  if (operationCount_ == 0) goto done;
  KARVEN_GRADIENT_OPERANDS
#define KARVEN_GRADIENT_BINARY(name)                            \
  op##name : KARVEN_CHECK_##name(r) v = KARVEN_OP_##name(l, r); \
  left[i] = KARVEN_DLEFT_##name(l, r, v);                       \
  right[i] = KARVEN_DRIGHT_##name(l, r, v);                     \
  KARVEN_GRADIENT_NEXT
  KARVEN_GRADIENT_BINARY(Add)
  KARVEN_GRADIENT_BINARY(Sub)
  KARVEN_GRADIENT_BINARY(Mul)
  KARVEN_GRADIENT_BINARY(Div)
#undef KARVEN_GRADIENT_BINARY
opRem:
  // fmod(l, r) = l - q r with q = trunc(l / r), an integer: slopes 1 and -q.
  // It jumps where l is a multiple of r other than 0, there giving 0 (on the
  // side of l's sign it is l - q r, on the other one r further).
  KARVEN_CHECK_Div(r) v = std::fmod(l, r);
  left[i] = 1.0;
  right[i] = -std::nearbyint((l - v) / r);
  if (v == 0.0 && l != 0.0) smooth = false;
  KARVEN_GRADIENT_NEXT
#define KARVEN_GRADIENT_FUNCTION(name, token, text, calls)          \
  function##name : KARVEN_FCHECK_##name(l) v = KARVEN_FN_##name(l); \
  left[i] = KARVEN_DFN_##name(l, v);                                \
  right[i] = 0.0;                                                   \
  if (KARVEN_DUNDEF_##name(l, v)) smooth = false;                   \
  KARVEN_GRADIENT_NEXT
  KARVEN_FUNCTIONS(KARVEN_GRADIENT_FUNCTION)
#undef KARVEN_GRADIENT_FUNCTION
#undef KARVEN_GRADIENT_NEXT
#undef KARVEN_GRADIENT_OPERANDS
done:

  // Backward: the adjoint of each operation's value, handed to its operands.
  // The code is a tree: an operation's value has one user, so its adjoint is
  // complete once that user is done; the root is the last operation. What a
  // variable gets is summed from its slots at the end, so that no sum waits
  // on the one before it in memory.
  if (operationCount_ == 0) {
    for (int u = 0; u < variableCount_; ++u) slot[u] = constantCount_ + u == root_ ? 1.0 : 0.0;
    for (int u = 0; u < variableCount_; ++u) {
      if (variables_[u] < size) gradient[variables_[u]] = slot[u];
    }
    *defined = true;
    return value[root_];
  }
  {
    double a = 1.0;  // the adjoint of operation i
    for (int i = operationCount_ - 1;; --i) {
      const Operation& o = operations_[i];
      const double toLeft = a * left[i];
      const double toRight = a * right[i];
      slot[2 * i] = toLeft;
      slot[2 * i + 1] = toRight;
      if (i == 0) break;
      a = (o.previous & kLeftIsPrevious) != 0    ? toLeft
          : (o.previous & kRightIsPrevious) != 0 ? toRight
                                                 : slot[adjointSlot_[i - 1]];
    }
  }
  finite = true;
  for (int u = 0; u < variableCount_; ++u) {
    double g = 0.0;
    for (int j = useStart_[u]; j < useStart_[u + 1]; ++j) g += slot[uses_[j]];
    finite = finite && std::isfinite(g);
    if (variables_[u] < size) gradient[variables_[u]] = g;
  }
  *defined = smooth && finite;
  return value[root_];

divideByZero:
  *error = Interpreter::kDivideByZero;
  return 0.0;
negativeRoot:
  *error = Interpreter::kNegativeRoot;
  return 0.0;
nonPositiveLog:
  *error = Interpreter::kNonPositiveLog;
  return 0.0;
}
#pragma GCC diagnostic pop

}  // namespace karven
