// The runs of the interpreter's steps: the code of every step of the step
// list, as threaded code (each step jumps to the next one's code) or as one
// switch, in two runs: one for steps that never call the mathematical
// library and one for all.

#include <cmath>

#include "eval/Interpreter.h"
#include "eval/StepList.h"

namespace karven {

// Threaded dispatch where the compiler has labels as values (each step jumps
// straight to the next one's code), else one switch in a loop.
#if defined(__GNUC__) && !defined(KARVEN_PORTABLE_DISPATCH)
#define KARVEN_THREADED_STEPS 1
#else
// In this branch StepCode gives nullptr, Compile leaves the code addresses null, and a step is
// found by its op.
#define KARVEN_THREADED_STEPS 0
#endif

// The two leaves of a pair.
#define KARVEN_LEFT_VV values[s->a]
#define KARVEN_RIGHT_VV values[s->b]
// A pair with one constant keeps its variable in s->a whichever side it stands on. x2 - 3 and 3 -
// x2 both have a = 2 and c = 3, and only VC or CV tells them apart.
#define KARVEN_LEFT_VC values[s->a]
#define KARVEN_RIGHT_VC s->c
#define KARVEN_LEFT_CV s->c
#define KARVEN_RIGHT_CV values[s->a]
// The accumulator and its partner, as left and right operand.
#define KARVEN_LEFT_V acc
#define KARVEN_RIGHT_V values[s->a]
#define KARVEN_LEFT_C acc
#define KARVEN_RIGHT_C s->c
// RV and RC put the accumulator on the right, which matters for subtraction and division: with acc
// = 2 and c = 10, SubC gives 2 - 10 = -8 and SubRC gives 10 - 2 = 8, neither touching the stack.
#define KARVEN_LEFT_RV values[s->a]
#define KARVEN_RIGHT_RV acc
#define KARVEN_LEFT_RC s->c
#define KARVEN_RIGHT_RC acc
// Reading this operand also moves sp, so a step body must expand it exactly once for each value it
// takes off the stack.
#define KARVEN_LEFT_Pop *--sp
#define KARVEN_RIGHT_Pop acc

#if KARVEN_THREADED_STEPS
#define KARVEN_STEP(name) L##name:
// s moves on first, because the address jumped to is the one held by the next step.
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
// The argument is checked before acc is spilled, and acc is overwritten last, so the old top of
// the stack is kept below the new value.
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
// With the Pop partner the spilled value is the left operand, as it was computed first: 7 on the
// stack and 2 in acc give 5 for SubPop, and one place is freed.
#define KARVEN_BODY_ACC(x, op, partner)                                  \
  KARVEN_STEP(op##partner) {                                             \
    const double r = KARVEN_RIGHT_##partner;                             \
    KARVEN_CHECK_##op(r) acc = KARVEN_OP_##op(KARVEN_LEFT_##partner, r); \
  }                                                                      \
  KARVEN_NEXT;
#define KARVEN_BODIES_ACC(x, op) KARVEN_STEP_PARTNERS(KARVEN_BODY_ACC, x, op)
// Computes the inner pair without a push, then applies op to acc: acc = 10 less the product of 2
// and 3 gives 4. The inner divisor is checked before the outer one, in the order in which the code
// string meets them.
#define KARVEN_BODY_ACC_PAIR(x, op, inner, pair)                                         \
  KARVEN_STEP(op##inner##pair) {                                                         \
    const double ir = KARVEN_RIGHT_##pair;                                               \
    KARVEN_CHECK_##inner(ir) const double r = KARVEN_OP_##inner(KARVEN_LEFT_##pair, ir); \
    KARVEN_CHECK_##op(r) acc = KARVEN_OP_##op(acc, r);                                   \
  }                                                                                      \
  KARVEN_NEXT;
#define KARVEN_BODIES_ACC_PAIR_INNER(x, op, inner) \
  KARVEN_STEP_PAIRS(KARVEN_BODY_ACC_PAIR, x, op, inner)
// The list used inside KARVEN_STEP_BINARY needs a name of its own, since the preprocessor does not
// expand a macro again within its own expansion.
#define KARVEN_BODIES_ACC_PAIR(x, op) KARVEN_STEP_BINARY_INNER(KARVEN_BODIES_ACC_PAIR_INNER, x, op)
// The function's argument is checked before its result is checked as a divisor. For acc / ln(x), x
// = 0 ends as a logarithm error, while x = 1 gives ln(x) = 0 and ends as a division by zero.
#define KARVEN_BODY_ACC_FN(x, op, f)                        \
  KARVEN_STEP(op##f) {                                      \
    const double t = values[s->a];                          \
    KARVEN_FCHECK_##f(t) const double r = KARVEN_FN_##f(t); \
    KARVEN_CHECK_##op(r) acc = KARVEN_OP_##op(acc, r);      \
  }                                                         \
  KARVEN_NEXT;
#define KARVEN_BODIES_ACC_FN_INLINE(x, op) KARVEN_STEP_UNARY_INLINE(KARVEN_BODY_ACC_FN, x, op)
#define KARVEN_BODIES_ACC_FN_CALLS(x, op) KARVEN_STEP_UNARY_CALLS(KARVEN_BODY_ACC_FN, x, op)

// The inner operation gets no divisor check here, so the list that supplies it must not hold
// division.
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
// Neither the inner operation nor op is checked for a zero divisor, so both must come from lists
// without division; the function's argument is still checked.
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

// The product is taken from left to right, (c * a) * b. Regrouping the factors could round
// differently and break the bit for bit agreement with the code string.
#define KARVEN_TRIPLE_CVV s->c* values[s->a] * values[s->b]
#define KARVEN_TRIPLE_VVV values[s->a] * values[s->b] * values[s->d]
#define KARVEN_BODY_PUSH_TRIPLE(x, triple)   \
  KARVEN_STEP(Push##triple) {                \
    const double r = KARVEN_TRIPLE_##triple; \
    *sp++ = acc;                             \
    acc = r;                                 \
  }                                          \
  KARVEN_NEXT;
// The triple is finished in r before op uses it, so a division is by the whole product. The check
// must see the product too: 1e-200 * 1e-200 underflows to 0 though no factor is 0.
#define KARVEN_BODY_ACC_TRIPLE(x, op, triple)          \
  KARVEN_STEP(op##triple) {                            \
    const double r = KARVEN_TRIPLE_##triple;           \
    KARVEN_CHECK_##op(r) acc = KARVEN_OP_##op(acc, r); \
  }                                                    \
  KARVEN_NEXT;
#define KARVEN_BODIES_ACC_TRIPLE(x, op) KARVEN_STEP_TRIPLES(KARVEN_BODY_ACC_TRIPLE, x, op)
// Two pending operations close in one step, the topmost left operand first. With 10 and 7 on the
// stack and acc = 2, two subtractions give 7 - 2 = 5, then 10 - 5 = 5. Separate statements fix the
// order of the two pops.
#define KARVEN_BODY_POP_POP(x, op, op2)                              \
  KARVEN_STEP(op##Pop##op2##Pop) {                                   \
    const double r = acc;                                            \
    KARVEN_CHECK_##op(r) const double r2 = KARVEN_OP_##op(*--sp, r); \
    KARVEN_CHECK_##op2(r2) acc = KARVEN_OP_##op2(*--sp, r2);         \
  }                                                                  \
  KARVEN_NEXT;
#define KARVEN_BODIES_POP_POP(x, op) KARVEN_STEP_BINARY_INNER(KARVEN_BODY_POP_POP, x, op)
// Applies the function to acc, then uses the result as the right operand of the popped value. With
// 1 on the stack and acc = 0, a square root passes its own check and the division then stops on
// the zero.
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
// The remainder stands here because fmod is a library function. Its one step takes the left
// operand from the stack and shares the divisor check of division.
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
// Operands of ## are not macro-expanded, so this extra level lets calls become a plain 0 or 1
// before it is pasted.
#define KARVEN_STEP_LABEL_INLINE_(name, calls) KARVEN_STEP_LABEL_INLINE_##calls(name)
#define KARVEN_STEP_LABEL_INLINE_0(name) &&L##name,
// The entry is filled rather than left out because the table is indexed by op: a gap would shift
// the address of each later step.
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
// Label addresses can be taken only inside the function that holds the labels, hence a table in
// each run. The first goto enters step 0; from there each step jumps on by itself until End
// returns.
#define KARVEN_RUN(LABEL, STEPS)                            \
  static const void* const kCode[] = {KARVEN_STEPS(LABEL)}; \
  KARVEN_RUN_START(kCode)                                   \
  goto * s->code;                                           \
  STEPS
#else
// The default also covers the ops of library steps, for which RunInline has no case.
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
// Kept apart from the other two errors because RunInline has no such label: a step that can jump
// here belongs in the list of library steps.
#define KARVEN_RUN_LOG_ERROR \
  nonPositiveLog:            \
  *error = kNonPositiveLog;  \
  return 0.0;

#if KARVEN_THREADED_STEPS
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpedantic"  // labels as values
#endif
// *error is written only when a run fails, so the caller has to clear it first, as Evaluate does.
double Interpreter::RunInline(const Step* s, const double* values, int* error,
                              const void* const** labels) {
  KARVEN_RUN(KARVEN_STEP_LABEL_INLINE, KARVEN_STEPS_INLINE)
  KARVEN_RUN_ERRORS
}

// Holds the inline steps as well, since a text that mixes both kinds must run in one function:
// acc, sp and the stack are its locals.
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
  // Filled once, on the first call. With s null the run returns before it reads values or error,
  // so null does for those too.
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
  // The flag must be the one by which Evaluate picks the run: an address from one function's table
  // is not valid as a jump target in the other.
  return calls ? callsCode : inlineCode;
}

}  // namespace karven
