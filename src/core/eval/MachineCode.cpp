#include "eval/MachineCode.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "eval/Interpreter.h"
#include "eval/StepList.h"

#if KARVEN_MACHINE_CODE
#include <asmjit/x86.h>
#endif

namespace karven {

#if KARVEN_MACHINE_CODE

namespace {

using asmjit::Label;
namespace x86 = asmjit::x86;

// The runtime that holds every built function; never destroyed, as
// interpreters with static storage may outlive any other object.
asmjit::JitRuntime& Runtime() {
  static asmjit::JitRuntime* runtime = new asmjit::JitRuntime();
  return *runtime;
}

// The functions the code calls, compiled with the interpreter's own options,
// so that a call gives the bits of the interpreter's step.
#define KARVEN_MACHINE_CALL(name, token, text, calls) \
  double Call##name(double t) { return KARVEN_FN_##name(t); }
KARVEN_FUNCTIONS(KARVEN_MACHINE_CALL)
#undef KARVEN_MACHINE_CALL
double CallRemainder(double l, double r) { return std::fmod(l, r); }

using Unary = double (*)(double);
#define KARVEN_MACHINE_CALL_ADDRESS(name, token, text, calls) &Call##name,
constexpr Unary kCalls[] = {KARVEN_FUNCTIONS(KARVEN_MACHINE_CALL_ADDRESS)};
#undef KARVEN_MACHINE_CALL_ADDRESS
#define KARVEN_MACHINE_CALLS(name, token, text, calls) calls != 0,
constexpr bool kCallsLibrary[] = {KARVEN_FUNCTIONS(KARVEN_MACHINE_CALLS)};
#undef KARVEN_MACHINE_CALLS

// Writes the function. Slot i of the code's stack is xmm(i + 1); xmm0 is
// scratch, argument and result. A leaf is held back until the next token:
// an operation on it takes it from memory in its own instruction (the same
// operands, so the same bits). Without library calls the values are read
// through rdi and the error written through rsi, and the variables read more
// than once wait in the registers above the deepest slot, loaded once; with
// calls through rbx and r12, and the slots below a call's operands wait in
// the frame.
class Writer {
 public:
  Writer(x86::Assembler& a, const double* constants, bool calls)
      : a_(a), constants_(constants), calls_(calls) {
    values_ = calls ? x86::rbx : x86::rdi;
    error_ = calls ? x86::r12 : x86::rsi;
  }

  bool Write(const char* code, int length) {
    for (Label& label : constantLabels_) label = a_.newLabel();
    signMask_ = a_.newLabel();
    exit_ = a_.newLabel();
    for (Label& label : errorLabels_) label = a_.newLabel();
    if (calls_) {
      a_.push(x86::rbx);
      a_.push(x86::r12);
      a_.sub(x86::rsp, kFrame);
      a_.mov(x86::rbx, x86::rdi);
      a_.mov(x86::r12, x86::rsi);
    } else {
      HoldVariables(code, length);
    }
    for (int i = 0; i < length;) {
      const char token = code[i++];
      if (token == '#' || token == '$') {
        int index = 0;
        while (i < length && code[i] >= '0' && code[i] <= '9')
          index = index * 10 + (code[i++] - '0');
        if (index >= (token == '#' ? Interpreter::kMaxConstants : kMaxVariables)) return false;
        Settle();
        leaf_ = token;
        leafIndex_ = index;
        usedConstants_[index] |= token == '#';
        continue;
      }
      const int function = step::FunctionOfToken(token);
      if (function >= 0) {
        Settle();
        if (depth_ < 1) return false;
        Function(function);
      } else {
        if (depth_ + (leaf_ != 0) < 2) return false;
        Binary(token);
      }
    }
    Settle();
    if (depth_ > 1) return false;
    if (depth_ == 1) {
      a_.movapd(x86::xmm0, Slot(0));
    } else {
      a_.xorpd(x86::xmm0, x86::xmm0);
    }
    a_.bind(exit_);
    if (calls_) {
      a_.add(x86::rsp, kFrame);
      a_.pop(x86::r12);
      a_.pop(x86::rbx);
    }
    a_.ret();
    Errors();
    Data();
    return !tooDeep_;
  }

 private:
  static constexpr int kSlots = 15;
  // 15 slots in the frame, rsp aligned to 16 at each call.
  static constexpr int kFrame = 8 * kSlots + 16;
  enum { kDivide, kRoot, kLog, kErrorCount };

  static x86::Xmm Slot(int i) { return x86::xmm(static_cast<std::uint32_t>(i + 1)); }
  asmjit::Operand LeafOperand() const {
    if (leaf_ == '$') {
      if (held_[leafIndex_] > 0) return x86::xmm(static_cast<std::uint32_t>(held_[leafIndex_]));
      return x86::qword_ptr(values_, 8 * leafIndex_);
    }
    return x86::qword_ptr(constantLabels_[leafIndex_]);
  }

  // The variables read more than once, the most read first, into the
  // registers that the code's stack never reaches.
  void HoldVariables(const char* code, int length) {
    int reads[kMaxVariables] = {};
    int depth = 0;
    int deepest = 0;
    for (int i = 0; i < length;) {
      const char token = code[i++];
      if (token == '#' || token == '$') {
        int index = 0;
        while (i < length && code[i] >= '0' && code[i] <= '9')
          index = index * 10 + (code[i++] - '0');
        if (token == '$' && index < kMaxVariables) ++reads[index];
        deepest = std::max(deepest, ++depth);
      } else if (step::FunctionOfToken(token) < 0) {
        --depth;
      }
    }
    for (int reg = kSlots; reg > deepest; --reg) {
      const int* most = std::max_element(reads, reads + kMaxVariables);
      if (*most < 2) break;
      const int k = static_cast<int>(most - reads);
      held_[k] = reg;
      reads[k] = 0;
      a_.movsd(x86::xmm(static_cast<std::uint32_t>(reg)), x86::qword_ptr(values_, 8 * k));
    }
  }

  // dst = dst op operand for the token + - * /.
  void Arithmetic(char token, const x86::Xmm& dst, const asmjit::Operand& operand) {
    const x86::Inst::Id ids[] = {x86::Inst::kIdAddsd, x86::Inst::kIdSubsd, x86::Inst::kIdMulsd,
                                 x86::Inst::kIdDivsd};
    const int op = token == '+' ? 0 : token == '-' ? 1 : token == '*' ? 2 : 3;
    a_.emit(ids[op], dst, operand);
  }

  // The held-back leaf into its slot.
  void Settle() {
    if (leaf_ == 0) return;
    if (depth_ >= kSlots) {
      tooDeep_ = true;  // never for the interpreter's codes: it checks their depth
      return;
    }
    a_.emit(x86::Inst::kIdMovsd, Slot(depth_++), LeafOperand());
    leaf_ = 0;
  }

  // Jumps to the error when x (a register) is +0 or -0; a NaN passes.
  void CheckDivisor(const x86::Xmm& x) {
    const Label pass = a_.newLabel();
    a_.xorpd(x86::xmm0, x86::xmm0);
    a_.ucomisd(x, x86::xmm0);
    a_.jne(pass);
    a_.jnp(errorLabels_[kDivide]);
    a_.bind(pass);
  }

  void Binary(char token) {
    if (token == '%') {
      Settle();
      CheckDivisor(Slot(depth_ - 1));
      Call(reinterpret_cast<const void*>(&CallRemainder), 2);
      return;
    }
    const x86::Xmm left = Slot(depth_ - (leaf_ != 0 ? 1 : 2));
    if (token == '/') {
      // A constant divisor is checked here, once; a variable one in a slot.
      const bool nonZeroConstant = leaf_ == '#' && constants_[leafIndex_] != 0.0;
      if (!nonZeroConstant) {
        Settle();
        CheckDivisor(Slot(depth_ - 1));
      }
    }
    if (leaf_ != 0) {
      Arithmetic(token, left, LeafOperand());
      leaf_ = 0;
      return;
    }
    Arithmetic(token, left, Slot(depth_ - 1));
    --depth_;
  }

  void Function(int function) {
    const x86::Xmm t = Slot(depth_ - 1);
    switch (function + step::kNeg) {
      case step::kNeg:
        a_.xorpd(t, x86::xmmword_ptr(signMask_));
        return;
      case step::kSqr:
        a_.mulsd(t, t);
        return;
      case step::kSqrt:
        // 0 > t: a NaN passes (the comparison is unordered, ja not taken).
        a_.xorpd(x86::xmm0, x86::xmm0);
        a_.ucomisd(x86::xmm0, t);
        a_.ja(errorLabels_[kRoot]);
        a_.sqrtsd(t, t);
        return;
      case step::kLn:
        // 0 >= t: a NaN passes.
        a_.xorpd(x86::xmm0, x86::xmm0);
        a_.ucomisd(x86::xmm0, t);
        a_.jae(errorLabels_[kLog]);
        break;
      default:
        break;
    }
    Call(reinterpret_cast<const void*>(kCalls[function]), 1);
  }

  // Calls the function of the top operands (one or two), its result in the
  // slot of the first; the slots below wait in the frame.
  void Call(const void* address, int operands) {
    const int first = depth_ - operands;
    for (int i = 0; i < first; ++i) a_.movsd(x86::qword_ptr(x86::rsp, 8 * i), Slot(i));
    a_.movapd(x86::xmm0, Slot(first));
    if (operands == 2) a_.movapd(x86::xmm1, Slot(first + 1));
    a_.mov(x86::rax, reinterpret_cast<std::uint64_t>(address));
    a_.call(x86::rax);
    a_.movapd(Slot(first), x86::xmm0);
    for (int i = 0; i < first; ++i) a_.movsd(Slot(i), x86::qword_ptr(x86::rsp, 8 * i));
    depth_ = first + 1;
  }

  void Errors() {
    const int codes[kErrorCount] = {Interpreter::kDivideByZero, Interpreter::kNegativeRoot,
                                    Interpreter::kNonPositiveLog};
    for (int e = 0; e < kErrorCount; ++e) {
      a_.bind(errorLabels_[e]);
      a_.mov(x86::dword_ptr(error_), codes[e]);
      a_.xorpd(x86::xmm0, x86::xmm0);
      a_.jmp(exit_);
    }
  }

  void Data() {
    a_.align(asmjit::AlignMode::kData, 16);
    a_.bind(signMask_);
    a_.embedUInt64(0x8000000000000000ull);
    a_.embedUInt64(0);
    for (int k = 0; k < Interpreter::kMaxConstants; ++k) {
      a_.bind(constantLabels_[k]);
      if (usedConstants_[k]) a_.embed(&constants_[k], sizeof(double));
    }
  }

  x86::Assembler& a_;
  const double* constants_;
  bool calls_;
  x86::Gp values_;
  x86::Gp error_;
  Label constantLabels_[Interpreter::kMaxConstants];
  bool usedConstants_[Interpreter::kMaxConstants] = {};
  Label signMask_;
  Label exit_;
  Label errorLabels_[kErrorCount];
  int depth_ = 0;
  char leaf_ = 0;  // '#' or '$' while a leaf is held back
  int leafIndex_ = 0;
  int held_[kMaxVariables] = {};  // the register holding variable k, or 0
  bool tooDeep_ = false;
};

// Whether any token of the code calls a function of the library.
bool CallsLibrary(const char* code, int length) {
  for (int i = 0; i < length; ++i) {
    if (code[i] == '%') return true;
    const int function = step::FunctionOfToken(code[i]);
    if (function >= 0 && kCallsLibrary[function]) return true;
  }
  return false;
}

}  // namespace

bool MachineCode::Available() { return true; }

bool MachineCode::Build(const char* code, int length, const double* constants) {
  Clear();
  asmjit::CodeHolder holder;
  if (holder.init(Runtime().environment()) != asmjit::kErrorOk) return false;
  x86::Assembler assembler(&holder);
  Writer writer(assembler, constants, CallsLibrary(code, length));
  if (!writer.Write(code, length)) return false;
  Function function = nullptr;
  if (Runtime().add(&function, &holder) != asmjit::kErrorOk) return false;
  code_ = std::shared_ptr<void>(reinterpret_cast<void*>(function),
                                [](void* p) { Runtime().release(p); });
  function_ = function;
  return true;
}

#else

bool MachineCode::Available() { return false; }

bool MachineCode::Build(const char*, int, const double*) {
  Clear();
  return false;
}

#endif

void MachineCode::Clear() {
  code_.reset();
  function_ = nullptr;
}

}  // namespace karven
