#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/Limits.h"
#include "eval/GradientPass.h"
#include "eval/MachineCode.h"

namespace karven {

class Notifier;

// Compiles a function text '(x0,x1,...)=expression' once into a postfix code
// string with constant folding, and evaluates that code at the values set with
// SetVariable. Evaluation runs machine code or steps compiled from the code
// string once, at compile time, with a fixed stack: it parses nothing and
// allocates nothing. The stages: TextCompiler reads and folds the text into
// the code string, StepList.h lists the operations, functions and steps,
// StepCompiler writes the fused steps, InterpreterRun.cpp runs them,
// MachineCode generates x86-64 code from the code string where it can (the
// steps are the portable path), GradientPass gives the gradient with the
// value.
//
// Postfix tokens: "#k" push constants[k], "$k" push values[k], "+ - * / %"
// binary operators, "~" negation, "a".."g" cos, sin, sqrt, sqr, ln, exp, atan.
class Interpreter {
 public:
  static constexpr int kSourceSize = 100;  // at most 99 characters of text
  static constexpr int kCodeSize = 203;    // at most 202 code characters
  static constexpr int kMaxConstants = 20;
  static constexpr int kStackSize = 15;

  enum Error {
    kNoError = 0,
    kSyntaxError = 1,     // "Syntax error"
    kNegativeRoot = 2,    // "Root square, negative argument"
    kNonPositiveLog = 3,  // "Logarithm, nonpositive argument "
    kDivideByZero = 4,    // "Divide by zero"
    kTooComplex = 5,      // "Expression too complex"
  };

  Interpreter();

  // Copies the function text into the source. A text longer than 99 characters
  // is remembered as too long and refused by the next Compile (error 5).
  void SetText(std::string_view text);

  // Compiles the source. On failure errorCode is 1 (or 5 for the limits) and
  // the previously compiled state stays in force; after a syntax error
  // ErrorPosition says where the text stopped making sense.
  bool Compile();

  // values[k] = value for 0 <= k < 100; other k are ignored.
  void SetVariable(int k, double value) {
    if (k >= 0 && k < kMaxVariables) values_[k] = value;
  }

  // Value of the compiled code at the current values. errorCode is set to 0
  // first and to 2, 3 or 4 on an evaluation error, in which case 0.0 is returned.
  double Evaluate() {
    errorCode_ = kNoError;
    if (machineEntry_ != nullptr) return machineEntry_(values_, &errorCode_);
    return callsLibrary_ ? RunCalls(steps_, values_, &errorCode_, nullptr)
                         : RunInline(steps_, values_, &errorCode_, nullptr);
  }

  // The value and the error of Evaluate, bit for bit, and the gradient at the
  // current values: gradient[k] for 0 <= k < DeclaredCount() (k < 100), in
  // one pass over the code string (GradientPass). GradientDefined() then
  // tells whether the gradient holds; it does not after an evaluation error,
  // where a derivative is not defined (sqrt at 0, % where it jumps) and where
  // a component is not finite.
  double EvaluateWithGradient(double* gradient) {
    errorCode_ = kNoError;
    return gradient_.Run(values_, gradient, declaredCount_, &errorCode_, &gradientDefined_);
  }
  bool GradientDefined() const { return gradientDefined_; }

  // The same value and error as Evaluate, from a plain reading of the code
  // string, character by character: the yardstick that the compiled steps
  // are checked against.
  double EvaluateCode();

  int ErrorCode() const { return errorCode_; }
  const char* ErrorText() const { return ErrorText(errorCode_); }
  static const char* ErrorText(int code);

  // After a syntax error of Compile: the index (from 0) of the character of
  // the source at which the fault was found (the length of the source when
  // the text ended too early); -1 after any other outcome.
  int ErrorPosition() const { return errorCode_ == kSyntaxError ? errorPosition_ : -1; }
  // Where the syntax error is, for the user: "at character 9 ("*2")" with the
  // character counted from 1 and the text from there (at most kPlaceExcerpt
  // characters, then "..."), or "at the end of the text". Empty unless the
  // error code is 1 with a known position.
  std::string ErrorPlace() const;
  // The error text, followed by its place when there is one:
  // "Syntax error at character 9 ("*2")".
  std::string ErrorMessage() const;
  static constexpr std::size_t kPlaceExcerpt = 12;

  // Shows the error text through the notifier, caption "Error message", error icon.
  void ShowError(Notifier& notifier) const;

  const char* Source() const { return source_; }
  const char* Code() const { return code_; }
  int DeclaredCount() const { return declaredCount_; }
  int ConstantCount() const { return constantCount_; }
  double Constant(int k) const { return constants_[k]; }
  double Variable(int k) const { return values_[k]; }
  // Number of steps that Evaluate runs.
  int StepCount() const { return stepCount_; }

  // Whether the next Compile generates machine code where this build can
  // (on by default); off, Evaluate runs the steps. The value and the error
  // are the same bit for bit either way.
  void UseMachineCode(bool use) { useMachineCode_ = use; }
  // Whether Evaluate runs machine code for the compiled text.
  bool RunsMachineCode() const { return machineEntry_ != nullptr; }

 private:
  friend class StepCompiler;

  // The code string compiled once more, by Compile, into the steps that
  // Evaluate runs: an accumulator machine whose steps carry their operands
  // inline (variable index, constant value) and take a constant or a variable,
  // or a product or function of them, straight into the operation that uses
  // it. The operations are those of the code string, in its order, so the
  // value and the error are the same bit for bit. A step holds the address of
  // its own code, where the compiler can jump to one (the same in every
  // copy); the last step is End, op 0.
  struct Step {
    const void* code;  // where the step's code begins, or nullptr
    double c;          // constant value
    std::uint16_t op;
    std::uint8_t a;  // variable index
    std::uint8_t b;  // second variable index
    std::uint8_t d;  // third variable index
  };

  // Run the steps from s at values; on an evaluation error they set *error
  // and give 0.0. RunInline has no steps that call the mathematical library,
  // and so needs no registers saved. Called with s == nullptr, they only tell
  // (through labels) where the code of each step is: nullptr where steps are
  // found by their op.
  static double RunInline(const Step* s, const double* values, int* error,
                          const void* const** labels);
  static double RunCalls(const Step* s, const double* values, int* error,
                         const void* const** labels);
  static const void* const* StepCode(bool calls);

  int errorCode_ = 0;
  int errorPosition_ = -1;
  int declaredCount_ = 0;
  bool sourceTooLong_ = false;  // the last SetText was over 99 characters
  bool sourceHasNul_ = false;   // the last SetText held a NUL character
  double values_[kMaxVariables] = {};
  char source_[kSourceSize] = {};
  char code_[kCodeSize] = {};
  double constants_[kMaxConstants] = {};
  int constantCount_ = 0;
  Step steps_[kCodeSize] = {};
  int stepCount_ = 0;          // the closing step not counted
  bool callsLibrary_ = false;  // a step calls the mathematical library: RunCalls
  bool useMachineCode_ = true;
  MachineCode machine_;  // the compiled text as machine code, or none
  MachineCode::Function machineEntry_ = nullptr;
  GradientPass gradient_;
  bool gradientDefined_ = false;  // the last EvaluateWithGradient gave a gradient
};

}  // namespace karven
