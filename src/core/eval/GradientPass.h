#pragma once

#include <cstdint>

namespace karven {

// The gradient of a compiled text with its value, by reverse mode over the
// code string (Griewank and Walther, "Evaluating Derivatives", 2008). Build
// reads the postfix code once into operations on registers: the constants,
// the variables the text uses, and one register for each operation's value.
// Run sweeps them forward, doing the code string's operations in its order on
// the same operands (so the value and the error are those of the code string,
// bit for bit) and keeping each operation's partial derivatives; then sweeps
// them back, carrying the adjoints from the value to the variables. Its cost
// is a small multiple of the value's, whatever the number of variables.
class GradientPass {
 public:
  // Registers: at most 202 characters of code hold at most 202 leaves and
  // operations together; one more register takes what a unary operation
  // would give to a right operand it does not have.
  static constexpr int kRegisters = 204;

  // Reads the well-formed postfix code of length characters; constants[k]
  // is the value of "#k".
  void Build(const char* code, int length, const double* constants, int constantCount);

  // The value of the code at values (variable k at values[k]); on an
  // evaluation error *error is set to the interpreter's code and 0.0 given.
  // gradient[0 .. size-1] gets the partial derivatives (0 for a variable the
  // text does not use). *defined is false after an error, where a rule has no
  // derivative (sqrt at 0, the remainder where it jumps) and where a
  // component is not finite.
  double Run(const double* values, double* gradient, int size, int* error, bool* defined) const;

 private:
  struct Operation {
    std::uint8_t op;        // binary operation or function, see GradientPass.cpp
    std::uint8_t left;      // register of the (left) operand
    std::uint8_t right;     // register of the right operand, or the spare one
    std::uint8_t previous;  // which operand is the operation before, see GradientPass.cpp
  };

  static constexpr int kConstants = 20;  // the most constants of a code string

  double constants_[kConstants] = {};
  std::uint8_t variables_[kRegisters] = {};  // the variable of each variable register
  Operation operations_[kRegisters] = {};
  int constantCount_ = 0;
  int variableCount_ = 0;   // variable registers, after the constants
  int operationCount_ = 0;  // operation registers, after the variables
  int root_ = -1;           // register of the value; -1 for the empty code
  // The backward sweep writes what operation i hands to its operands into the
  // slots 2i (left) and 2i + 1 (right): the slot where each operation's
  // adjoint is found, and the slots each variable register sums,
  // uses_[useStart_[u] ... useStart_[u + 1] - 1].
  std::uint16_t adjointSlot_[kRegisters] = {};
  std::uint16_t uses_[kRegisters] = {};
  std::uint16_t useStart_[kRegisters + 1] = {};
};

}  // namespace karven
