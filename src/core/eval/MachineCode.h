#pragma once

#include <cstddef>
#include <memory>

namespace karven {

// The interpreter's code string as x86-64 machine code: the code's stack in
// the registers xmm1..xmm15 (the code never holds more than 15 values), each
// operation of the code string one instruction or one library call, in the
// code's order and with its operands, so that the value and the error are
// those of the steps bit for bit. Built on x86-64 Linux (System V calls, mmap),
// not under KARVEN_PORTABLE_DISPATCH; the interpreter runs its steps on every
// other processor, and where Build fails (no memory that may be executed).
//
// A built function is shared by the copies of its MachineCode and freed with
// the last of them; a MachineCode that shares it with none writes its next
// function into the same block.
class MachineCode {
 public:
  // values: the interpreter's variables; on an evaluation error the function
  // sets *error to the interpreter's error code and gives 0.0.
  using Function = double (*)(const double* values, int* error);

  // Whether this build can generate machine code at all.
  static bool Available();

  // Generates the function for a well-formed postfix code of length
  // characters whose stack never holds more than 15 values; false (and no
  // function) where it cannot.
  bool Build(const char* code, int length, const double* constants);
  void Clear();

  Function Entry() const { return function_; }

 private:
  std::shared_ptr<void> code_;  // the mapped block: data, then code
  std::size_t size_ = 0;        // its bytes
  Function function_ = nullptr;
};

}  // namespace karven
