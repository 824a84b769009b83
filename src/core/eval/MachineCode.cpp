#include "eval/MachineCode.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "eval/Interpreter.h"
#include "eval/StepList.h"

#if KARVEN_MACHINE_CODE
#include <sys/mman.h>
#include <unistd.h>

#include <utility>
#include <vector>
#endif

namespace karven {

#if KARVEN_MACHINE_CODE

namespace {

// A small x86-64 assembler for the instructions the code needs: scalar double
// arithmetic (SSE2) on registers, on [base + disp32] and on the function's
// data (RIP-relative: the data stands before the code in the same block),
// conditional jumps to labels, and a call through rax.
class Assembler {
 public:
  // An operand of an SSE instruction: a register, [base + disp] or the data
  // at an offset of the block.
  struct Operand {
    enum Kind { kRegister, kMemory, kData } kind;
    int reg;   // xmm register, or base register of the memory
    int disp;  // displacement, or offset of the data
  };
  static Operand Xmm(int reg) { return {Operand::kRegister, reg, 0}; }
  static Operand Memory(int base, int disp) { return {Operand::kMemory, base, disp}; }
  static Operand Data(int offset) { return {Operand::kData, 0, offset}; }

  enum Gp { kRax = 0, kRbx = 3, kRsp = 4, kRsi = 6, kRdi = 7, kR12 = 12 };
  // The second opcode byte after 0F of the SSE instructions, and their prefix.
  enum Sse : std::uint16_t {
    kMovsd = 0xF210,
    kMovsdStore = 0xF211,
    kSqrtsd = 0xF251,
    kAddsd = 0xF258,
    kMulsd = 0xF259,
    kSubsd = 0xF25C,
    kDivsd = 0xF25E,
    kMovapd = 0x6628,
    kUcomisd = 0x662E,
    kXorpd = 0x6657,
  };
  // Conditions of the jumps (the low nibble of 0F 8x).
  enum Condition { kAbove = 0x7, kAboveOrEqual = 0x3, kNotEqual = 0x5, kNotParity = 0xB };

  explicit Assembler(int codeStart) : bytes_(static_cast<std::size_t>(codeStart), 0) {}

  std::vector<std::uint8_t>& Bytes() { return bytes_; }
  int Position() const { return static_cast<int>(bytes_.size()); }

  // reg = reg op operand; for kMovsdStore, operand = reg.
  void Op(Sse op, int reg, const Operand& rm) {
    Byte(op >> 8);
    const int extend = rm.kind == Operand::kData ? 0 : rm.reg >> 3;
    if (reg >= 8 || extend != 0) Byte(0x40 | ((reg >> 3) << 2) | extend);
    Byte(0x0F);
    Byte(op & 0xFF);
    ModRm(reg, rm);
  }

  void Push(Gp r) {
    if (r >= 8) Byte(0x41);
    Byte(0x50 + (r & 7));
  }
  void Pop(Gp r) {
    if (r >= 8) Byte(0x41);
    Byte(0x58 + (r & 7));
  }
  // rsp += bytes (a negative number subtracts).
  void AddToRsp(int bytes) {
    Byte(0x48);
    Byte(0x81);
    Byte(bytes < 0 ? 0xEC : 0xC4);
    Int32(bytes < 0 ? -bytes : bytes);
  }
  // to = from, 64 bits.
  void Move(Gp to, Gp from) {
    Byte(0x48 | ((from >> 3) << 2) | (to >> 3));
    Byte(0x89);
    Byte(0xC0 | ((from & 7) << 3) | (to & 7));
  }
  // dword [base] = value.
  void Store32(Gp base, int value) {
    if (base >= 8) Byte(0x41);
    Byte(0xC7);
    ModRm(0, Memory(base, 0));
    Int32(value);
  }
  void CallAddress(const void* address) {
    Byte(0x48);  // mov rax, imm64
    Byte(0xB8);
    const auto value = reinterpret_cast<std::uint64_t>(address);
    for (int i = 0; i < 8; ++i) Byte(static_cast<int>((value >> (8 * i)) & 0xFF));
    Byte(0xFF);  // call rax
    Byte(0xD0);
  }
  void Return() { Byte(0xC3); }

  int NewLabel() {
    labels_.push_back(-1);
    return static_cast<int>(labels_.size()) - 1;
  }
  void Bind(int label) { labels_[static_cast<std::size_t>(label)] = Position(); }
  void Jump(Condition condition, int label) {
    Byte(0x0F);
    Byte(0x80 | condition);
    Fixup(label);
  }
  void Jump(int label) {
    Byte(0xE9);
    Fixup(label);
  }

  // Writes the jumps' distances; false if a label was never bound.
  bool Finish() {
    for (const auto& [at, label] : fixups_) {
      const int target = labels_[static_cast<std::size_t>(label)];
      if (target < 0) return false;
      const int distance = target - (at + 4);
      std::memcpy(&bytes_[static_cast<std::size_t>(at)], &distance, 4);
    }
    return true;
  }

 private:
  void Byte(int b) { bytes_.push_back(static_cast<std::uint8_t>(b)); }
  void Int32(int v) {
    std::uint8_t b[4];
    std::memcpy(b, &v, 4);
    bytes_.insert(bytes_.end(), b, b + 4);
  }
  void Fixup(int label) {
    fixups_.emplace_back(Position(), label);
    Int32(0);
  }
  void ModRm(int reg, const Operand& rm) {
    switch (rm.kind) {
      case Operand::kRegister:
        Byte(0xC0 | ((reg & 7) << 3) | (rm.reg & 7));
        return;
      case Operand::kMemory:
        Byte(0x80 | ((reg & 7) << 3) | (rm.reg & 7));  // [base + disp32]
        if ((rm.reg & 7) == 4) Byte(0x24);             // rsp and r12 need the SIB byte
        Int32(rm.disp);
        return;
      case Operand::kData:
        Byte(0x05 | ((reg & 7) << 3));  // [rip + disp32], the disp32 last
        Int32(rm.disp - (Position() + 4));
        return;
    }
  }

  std::vector<std::uint8_t> bytes_;
  std::vector<int> labels_;
  std::vector<std::pair<int, int>> fixups_;  // where a distance goes, to which label
};

using Operand = Assembler::Operand;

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
  using Gp = Assembler::Gp;
  static constexpr int kCodeStart = 16 + 8 * Interpreter::kMaxConstants;  // after the data

  Writer(const double* constants, bool calls)
      : a_(kCodeStart), constants_(constants), calls_(calls) {
    values_ = calls ? Assembler::kRbx : Assembler::kRdi;
    error_ = calls ? Assembler::kR12 : Assembler::kRsi;
  }

  // The block's bytes: the data, then the code.
  std::vector<std::uint8_t>& Bytes() { return a_.Bytes(); }

  bool Write(const char* code, int length) {
    exit_ = a_.NewLabel();
    for (int& label : errorLabels_) label = a_.NewLabel();
    if (calls_) {
      a_.Push(Assembler::kRbx);
      a_.Push(Assembler::kR12);
      a_.AddToRsp(-kFrame);
      a_.Move(Assembler::kRbx, Assembler::kRdi);
      a_.Move(Assembler::kR12, Assembler::kRsi);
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
      a_.Op(Assembler::kMovapd, 0, Slot(0));
    } else {
      a_.Op(Assembler::kXorpd, 0, Assembler::Xmm(0));
    }
    a_.Bind(exit_);
    if (calls_) {
      a_.AddToRsp(kFrame);
      a_.Pop(Assembler::kR12);
      a_.Pop(Assembler::kRbx);
    }
    a_.Return();
    Errors();
    Data();
    return !tooDeep_ && a_.Finish();
  }

 private:
  static constexpr int kSlots = 15;
  // 15 slots in the frame, rsp aligned to 16 at each call.
  static constexpr int kFrame = 8 * kSlots + 16;
  // The data: the sign mask (16 bytes, aligned), then the constants.
  static constexpr int kSignMask = 0;
  static constexpr int kConstants = 16;
  static_assert(kCodeStart == kConstants + 8 * Interpreter::kMaxConstants && kCodeStart % 16 == 0);
  enum { kDivide, kRoot, kLog, kErrorCount };

  static Operand Slot(int i) { return Assembler::Xmm(i + 1); }
  static int SlotRegister(int i) { return i + 1; }
  Operand LeafOperand() const {
    if (leaf_ == '$') {
      if (held_[leafIndex_] > 0) return Assembler::Xmm(held_[leafIndex_]);
      return Assembler::Memory(values_, 8 * leafIndex_);
    }
    return Assembler::Data(kConstants + 8 * leafIndex_);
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
      a_.Op(Assembler::kMovsd, reg, Assembler::Memory(values_, 8 * k));
    }
  }

  // dst = dst op operand for the token + - * /.
  void Arithmetic(char token, int dst, const Operand& operand) {
    const Assembler::Sse ops[] = {Assembler::kAddsd, Assembler::kSubsd, Assembler::kMulsd,
                                  Assembler::kDivsd};
    a_.Op(ops[token == '+' ? 0 : token == '-' ? 1 : token == '*' ? 2 : 3], dst, operand);
  }

  // The held-back leaf into its slot.
  void Settle() {
    if (leaf_ == 0) return;
    if (depth_ >= kSlots) {
      tooDeep_ = true;  // never for the interpreter's codes: it checks their depth
      return;
    }
    a_.Op(Assembler::kMovsd, SlotRegister(depth_++), LeafOperand());
    leaf_ = 0;
  }

  // Jumps to the error when the register x is +0 or -0; a NaN passes.
  void CheckDivisor(int x) {
    const int pass = a_.NewLabel();
    a_.Op(Assembler::kXorpd, 0, Assembler::Xmm(0));
    a_.Op(Assembler::kUcomisd, x, Assembler::Xmm(0));
    a_.Jump(Assembler::kNotEqual, pass);
    a_.Jump(Assembler::kNotParity, errorLabels_[kDivide]);
    a_.Bind(pass);
  }

  void Binary(char token) {
    if (token == '%') {
      Settle();
      CheckDivisor(SlotRegister(depth_ - 1));
      Call(reinterpret_cast<const void*>(&CallRemainder), 2);
      return;
    }
    const int left = SlotRegister(depth_ - (leaf_ != 0 ? 1 : 2));
    if (token == '/') {
      // A constant divisor is checked here, once; a variable one in a slot.
      const bool nonZeroConstant = leaf_ == '#' && constants_[leafIndex_] != 0.0;
      if (!nonZeroConstant) {
        Settle();
        CheckDivisor(SlotRegister(depth_ - 1));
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
    const int t = SlotRegister(depth_ - 1);
    switch (function + step::kNeg) {
      case step::kNeg:
        a_.Op(Assembler::kXorpd, t, Assembler::Data(kSignMask));
        return;
      case step::kSqr:
        a_.Op(Assembler::kMulsd, t, Assembler::Xmm(t));
        return;
      case step::kSqrt:
        // 0 > t: a NaN passes (the comparison is unordered, ja not taken).
        a_.Op(Assembler::kXorpd, 0, Assembler::Xmm(0));
        a_.Op(Assembler::kUcomisd, 0, Assembler::Xmm(t));
        a_.Jump(Assembler::kAbove, errorLabels_[kRoot]);
        a_.Op(Assembler::kSqrtsd, t, Assembler::Xmm(t));
        return;
      case step::kLn:
        // 0 >= t: a NaN passes.
        a_.Op(Assembler::kXorpd, 0, Assembler::Xmm(0));
        a_.Op(Assembler::kUcomisd, 0, Assembler::Xmm(t));
        a_.Jump(Assembler::kAboveOrEqual, errorLabels_[kLog]);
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
    for (int i = 0; i < first; ++i) {
      a_.Op(Assembler::kMovsdStore, SlotRegister(i), Assembler::Memory(Assembler::kRsp, 8 * i));
    }
    a_.Op(Assembler::kMovapd, 0, Slot(first));
    if (operands == 2) a_.Op(Assembler::kMovapd, 1, Slot(first + 1));
    a_.CallAddress(address);
    a_.Op(Assembler::kMovapd, SlotRegister(first), Assembler::Xmm(0));
    for (int i = 0; i < first; ++i) {
      a_.Op(Assembler::kMovsd, SlotRegister(i), Assembler::Memory(Assembler::kRsp, 8 * i));
    }
    depth_ = first + 1;
  }

  void Errors() {
    const int codes[kErrorCount] = {Interpreter::kDivideByZero, Interpreter::kNegativeRoot,
                                    Interpreter::kNonPositiveLog};
    for (int e = 0; e < kErrorCount; ++e) {
      a_.Bind(errorLabels_[e]);
      a_.Store32(error_, codes[e]);
      a_.Op(Assembler::kXorpd, 0, Assembler::Xmm(0));
      a_.Jump(exit_);
    }
  }

  void Data() {
    std::uint8_t* data = a_.Bytes().data();
    const std::uint64_t sign = 0x8000000000000000ull;
    std::memcpy(data + kSignMask, &sign, sizeof sign);
    std::memcpy(data + kConstants, constants_, 8 * Interpreter::kMaxConstants);
  }

  Assembler a_;
  const double* constants_;
  bool calls_;
  Gp values_;
  Gp error_;
  int exit_ = -1;
  int errorLabels_[kErrorCount] = {};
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
  function_ = nullptr;
  Writer writer(constants, CallsLibrary(code, length));
  if (!writer.Write(code, length)) {
    Clear();
    return false;
  }
  const std::vector<std::uint8_t>& bytes = writer.Bytes();
  const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  std::size_t size = (bytes.size() + page - 1) / page * page;
  // The block of the previous function is written again when no copy shares
  // it and the code fits; else a new one is mapped.
  void* memory = code_.get();
  if (memory != nullptr && code_.use_count() == 1 && size <= size_ &&
      mprotect(memory, size_, PROT_READ | PROT_WRITE) == 0) {
    size = size_;
  } else {
    Clear();
    memory = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) return false;
    code_ = std::shared_ptr<void>(memory, [size](void* p) { munmap(p, size); });
    size_ = size;
  }
  std::memcpy(memory, bytes.data(), bytes.size());
  if (mprotect(memory, size, PROT_READ | PROT_EXEC) != 0) {
    Clear();
    return false;
  }
  function_ = reinterpret_cast<Function>(static_cast<std::uint8_t*>(memory) + Writer::kCodeStart);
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
  size_ = 0;
  function_ = nullptr;
}

}  // namespace karven
