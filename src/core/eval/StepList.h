#pragma once

// The step list of the interpreter: every operation and function of a text
// with its value, its check and its derivative, and the list of steps that
// Evaluate runs, generated from them. A new function of the texts is added
// here: an entry of KARVEN_FUNCTIONS, its value, check, derivative and
// library flag beside the others, and its name in the unary lists below;
// the reading of texts, the step compiler, the runs of the steps, the plain
// reading of the code string and the gradient pass all take it from here.
//
// Included by the interpreter's own files only.

#include <cmath>
#include <cstdint>

// The functions of the texts, by number (0 is the unary minus):
// F(name, token in the code string, name in the text, calls the library).
// The tokens of the functions proper run from 'a' in the order of their
// numbers. A name that is the prefix of another comes after it ("sqrt"
// before "sqr"), as names are read as prefixes of the text.
#define KARVEN_FUNCTIONS(F) \
  F(Neg, '~', "", 0)        \
  F(Cos, 'a', "cos", 1)     \
  F(Sin, 'b', "sin", 1)     \
  F(Sqrt, 'c', "sqrt", 0)   \
  F(Sqr, 'd', "sqr", 0) F(Ln, 'e', "ln", 1) F(Exp, 'f', "exp", 1) F(Atan, 'g', "atan", 1)

// The binary operations: value, check (a jump to the error's label) and the
// partial derivatives by the left and the right operand, given the operands
// l, r and the value v. The remainder has its own step (PopRem) and rule.
#define KARVEN_OP_Add(l, r) ((l) + (r))
#define KARVEN_OP_Sub(l, r) ((l) - (r))
#define KARVEN_OP_Mul(l, r) ((l) * (r))
#define KARVEN_OP_Div(l, r) ((l) / (r))
#define KARVEN_CHECK_Add(r)
#define KARVEN_CHECK_Sub(r)
#define KARVEN_CHECK_Mul(r)
#define KARVEN_CHECK_Div(r) \
  if ((r) == 0.0) goto divideByZero;  // +0 and -0 alike
#define KARVEN_DLEFT_Add(l, r, v) 1.0
#define KARVEN_DRIGHT_Add(l, r, v) 1.0
#define KARVEN_DLEFT_Sub(l, r, v) 1.0
#define KARVEN_DRIGHT_Sub(l, r, v) -1.0
#define KARVEN_DLEFT_Mul(l, r, v) (r)
#define KARVEN_DRIGHT_Mul(l, r, v) (l)
#define KARVEN_DLEFT_Div(l, r, v) (1.0 / (r))
#define KARVEN_DRIGHT_Div(l, r, v) (-(v) / (r))

// The functions: value, check, derivative at the argument t with the value v,
// and where the derivative is not defined although the value is
// (KARVEN_DUNDEF_name(t, v) true there).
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
#define KARVEN_DFN_Neg(t, v) -1.0
#define KARVEN_DFN_Cos(t, v) (-std::sin(t))
#define KARVEN_DFN_Sin(t, v) std::cos(t)
#define KARVEN_DFN_Sqrt(t, v) (0.5 / (v))
#define KARVEN_DFN_Sqr(t, v) ((t) + (t))
#define KARVEN_DFN_Ln(t, v) (1.0 / (t))
#define KARVEN_DFN_Exp(t, v) (v)
#define KARVEN_DFN_Atan(t, v) (1.0 / (1.0 + (t) * (t)))
#define KARVEN_DUNDEF_Neg(t, v) false
#define KARVEN_DUNDEF_Cos(t, v) false
#define KARVEN_DUNDEF_Sin(t, v) false
#define KARVEN_DUNDEF_Sqrt(t, v) ((t) == 0.0)  // the slope is infinite at 0
#define KARVEN_DUNDEF_Sqr(t, v) false
#define KARVEN_DUNDEF_Ln(t, v) false
#define KARVEN_DUNDEF_Exp(t, v) false
#define KARVEN_DUNDEF_Atan(t, v) false
// The functions that are library calls; the others are done inline (the
// square root is one instruction, as math errno is off for these files).
#define KARVEN_CALLS_Neg 0
#define KARVEN_CALLS_Cos 1
#define KARVEN_CALLS_Sin 1
#define KARVEN_CALLS_Sqrt 0
#define KARVEN_CALLS_Sqr 0
#define KARVEN_CALLS_Ln 1
#define KARVEN_CALLS_Exp 1
#define KARVEN_CALLS_Atan 1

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
// The functions in the order of their numbers, and split by whether they call
// the library (KARVEN_CALLS_name): the names of KARVEN_FUNCTIONS.
#define KARVEN_STEP_UNARY(M, ...)                                                    \
  M(__VA_ARGS__, Neg) M(__VA_ARGS__, Cos) M(__VA_ARGS__, Sin) M(__VA_ARGS__, Sqrt) \
  M(__VA_ARGS__, Sqr) M(__VA_ARGS__, Ln) M(__VA_ARGS__, Exp) M(__VA_ARGS__, Atan)
#define KARVEN_STEP_UNARY_INLINE(M, ...) \
  M(__VA_ARGS__, Neg) M(__VA_ARGS__, Sqrt) M(__VA_ARGS__, Sqr)
#define KARVEN_STEP_UNARY_CALLS(M, ...) \
  M(__VA_ARGS__, Cos)                   \
  M(__VA_ARGS__, Sin) M(__VA_ARGS__, Ln) M(__VA_ARGS__, Exp) M(__VA_ARGS__, Atan)
// clang-format on

namespace karven::step {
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

// The unary lists hold the functions of KARVEN_FUNCTIONS, each once.
#define KARVEN_FUNCTION_COUNT(name, token, text, calls) +1
#define KARVEN_STEP_COUNT_ONE(x, name) +1
#define KARVEN_STEP_CALLS_ONE(x, name) +KARVEN_CALLS_##name
static_assert(kFunctions == 0 KARVEN_FUNCTIONS(KARVEN_FUNCTION_COUNT));
static_assert(kFunctions == 0 KARVEN_STEP_UNARY(KARVEN_STEP_COUNT_ONE, x));
static_assert(kFunctions == 0 KARVEN_STEP_UNARY_INLINE(KARVEN_STEP_COUNT_ONE, x)
                                KARVEN_STEP_UNARY_CALLS(KARVEN_STEP_COUNT_ONE, x));
static_assert(0 KARVEN_STEP_UNARY_INLINE(KARVEN_STEP_CALLS_ONE, x) == 0);
static_assert(0 KARVEN_STEP_UNARY_CALLS(KARVEN_STEP_CALLS_ONE, x) ==
              0 KARVEN_STEP_UNARY_CALLS(KARVEN_STEP_COUNT_ONE, x));
#undef KARVEN_FUNCTION_COUNT
#undef KARVEN_STEP_COUNT_ONE
#undef KARVEN_STEP_CALLS_ONE

// The number of the function with this token in the code string, or -1.
constexpr int FunctionOfToken(char token) {
#define KARVEN_FUNCTION_TOKEN(name, t, text, calls) \
  if (token == t) return k##name - kNeg;
  KARVEN_FUNCTIONS(KARVEN_FUNCTION_TOKEN)
#undef KARVEN_FUNCTION_TOKEN
  return -1;
}

}  // namespace karven::step
