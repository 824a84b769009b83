#pragma once

#include <span>
#include <string>

namespace karven {

class Problem;

// The value of the problem's selected objective at a point typed by the user.
// The selected slot is evaluated directly, whatever the problem type: no
// message pump, no evaluation counter, no change of the evaluation status that
// the runs read.
class FunctionCalculator {
 public:
  enum Status {
    kValue = 0,             // text: "Function value = %12.6lg"
    kInterpreterError = 1,  // the slot's text failed there: text is the interpreter's message
    kUndefined = 2,         // a library slot without a function: "Function is undefined"
    kNoSuchSlot = 3,        // selectedObjective outside 0 ... 9 (a damaged problem)
  };

  struct Result {
    Status status = kValue;
    double value = 0.0;
    int errorCode = 0;  // the interpreter's error code for kInterpreterError
    std::string text;   // what the user is shown
  };

  // Evaluates the selected objective at x, whose first variableCount values
  // are the point (missing values count as 0). A text slot's interpreter keeps
  // the variable values it was given.
  static Result Evaluate(Problem& problem, std::span<const double> x);

  // "Function value = %12.6lg" with the "." decimal mark.
  static std::string ValueText(double value);
};

}  // namespace karven
