/*
 * Turns a stored function text into the forms that evaluation runs and puts its errors into words.
 * SetText just stores the text. Compile checks the limits before it writes any compiled member,
 * then derives the steps, the gradient operations and the machine code from the one code string,
 * so that they agree. EvaluateCode walks that string directly, on the same values. Compiling and
 * evaluating both overwrite errorCode_, so an error has to be read before the next of either.
 */
#include "eval/Interpreter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "base/Notifier.h"
#include "eval/StepCompiler.h"
#include "eval/StepList.h"
#include "eval/TextCompiler.h"

namespace karven {

void Interpreter::SetText(std::string_view text) {
  sourceTooLong_ = text.size() > kSourceSize - 1;
  // The whole text is searched, since a reader of the terminated copy would stop at the NUL and
  // take the front part for the whole.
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
    // strlen stops at the first NUL, so its result is that NUL's index: 2 for "ab", NUL, "c".
    // ErrorPlace then finds nothing left to quote and says "at the end of the text".
    errorPosition_ = static_cast<int>(std::strlen(source_));  // where the NUL stands
    return false;
  }
  TextCompiler compiler(source_);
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
  // The runs do not check their fixed stacks, so both depths must fit here: the code string's for
  // EvaluateCode, the steps' for the accumulator runs.
  if (std::max(steps.CodeDepth(), steps.StepDepth()) > kStackSize) {
    errorCode_ = kTooComplex;
    return false;
  }

  // No return with an error follows, so a refused text leaves the previous compiled state whole.
  errorCode_ = kNoError;
  declaredCount_ = compiler.declaredCount;
  std::memcpy(code_, compiler.code, compiler.length);
  code_[compiler.length] = '\0';
  constantCount_ = compiler.constantCount;
  for (int k = 0; k < kMaxConstants; ++k) {
    constants_[k] = k < constantCount_ ? compiler.constants[k] : 0.0;
  }
  stepCount_ = steps.Write(steps_);
  gradient_.Build(code_, compiler.length, constants_, constantCount_);
  callsLibrary_ = false;
  // One step that calls the library sends the whole text to RunCalls, as RunInline has no code for
  // it.
  for (int i = 0; i < stepCount_; ++i) callsLibrary_ = callsLibrary_ || step::kCalls[steps_[i].op];
  const void* const* code = StepCode(callsLibrary_);
  // The bound takes in the closing End step, which is jumped to like the others.
  for (int i = 0; i <= stepCount_; ++i) steps_[i].code = code ? code[steps_[i].op] : nullptr;
  // Without new machine code the old text's must go, because Evaluate prefers any entry that is
  // not null to the steps.
  if (!useMachineCode_ || !machine_.Build(code_, compiler.length, constants_)) machine_.Clear();
  machineEntry_ = machine_.Entry();
  return true;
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
    // An operator finds its last operand on top; a function overwrites it in place, a binary
    // operator drops it and writes into the place below.
    double& t = stack[depth - 1];
    switch (c) {
#define KARVEN_CODE_BINARY(token, name)                              \
  case token: {                                                      \
    const double right = stack[--depth];                             \
    double& left = stack[depth - 1];                                 \
    KARVEN_CHECK_##name(right) left = KARVEN_OP_##name(left, right); \
    break;                                                           \
  }
      KARVEN_CODE_BINARY('+', Add)
      KARVEN_CODE_BINARY('-', Sub)
      KARVEN_CODE_BINARY('*', Mul)
      KARVEN_CODE_BINARY('/', Div)
#undef KARVEN_CODE_BINARY
      case '%': {
        const double right = stack[--depth];
        double& left = stack[depth - 1];
        KARVEN_CHECK_Div(right) left = std::fmod(left, right);
        break;
      }
#define KARVEN_CODE_FUNCTION(name, token, text, calls) \
  case token:                                          \
    KARVEN_FCHECK_##name(t) t = KARVEN_FN_##name(t);   \
    break;
        KARVEN_FUNCTIONS(KARVEN_CODE_FUNCTION)
#undef KARVEN_CODE_FUNCTION
      default:
        break;
    }
  }
  return depth == 0 ? 0.0 : stack[0];
divideByZero:
  errorCode_ = kDivideByZero;
  return 0.0;
negativeRoot:
  errorCode_ = kNegativeRoot;
  return 0.0;
nonPositiveLog:
  errorCode_ = kNonPositiveLog;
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
  // SetText may have stored a shorter text since the failed Compile; the clamp keeps substr from
  // throwing on a position past its end.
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
