#pragma once

#include "eval/Interpreter.h"

namespace karven {

// Recursive descent over the text, writing the postfix code into a scratch
// area; the interpreter takes the result only when the whole text compiled.
class TextCompiler {
 public:
  // Room for the compile of any text of at most 99 characters: no character of
  // text yields more than three characters of code (a one-digit number becomes
  // "#kk"), and a text holds at most 50 numbers. The limits of the finished code
  // are checked after the parse.
  static constexpr int kScratchCodeSize = 512;
  static constexpr int kScratchConstants = 64;

  // One operand while it is compiled. A constant or a bare variable is kept
  // unwritten, so that it can still fold with a neighbour; once written, the
  // operand's code is scratch.code[start, end of code).
  struct Operand {
    bool constant = false;
    double value = 0.0;
    int variable = 0;
    bool written = false;
    int start = 0;
  };

  explicit TextCompiler(const char* text) : text_(text) {}

  char code[kScratchCodeSize] = {};
  int length = 0;
  double constants[kScratchConstants] = {};
  int constantCount = 0;
  bool overflow = false;  // the scratch area ran out (only possible beyond the limits)
  int declaredCount = 0;
  // Index of the character at which the text stopped making sense (the
  // length of the text when it ended too early); -1 while no fault was met.
  // The descent never backs up, so the first fault met is where it stopped.
  int fault = -1;

  bool Compile();

 private:
  // Notes the fault at index at (the first one only) and gives false.
  bool Fail(int at);
  // The fault at the reading position, after its spaces.
  bool FailHere();

  void SkipSpaces();

  // Skips spaces, then takes the token if the text continues with it.
  bool Match(const char* token);

  static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

  // The digit run at the reading position, read directly (no spaces skipped).
  int DigitRun();

  // '(' x0 ',' x1 ... ')' '='; the k-th name is "x" and k in decimal, no
  // leading zeros, so the list always reads x0, x1, ... in order.
  bool Header();

  bool Expression(Operand& out);

  bool Term(Operand& out);

  bool Unary(Operand& out);

  bool Primary(Operand& out);

  static double Fold(char op, double left, double right);

  static double Fold(char op, double t);

  // Unary minus or a function: folds a constant, else writes the operand and the token.
  void Apply(Operand& operand, char token);

  // left op right. The code reads left, right, op; an unwritten left operand
  // wrote nothing, so its code goes in where the right operand's code begins.
  void Combine(Operand& left, Operand& right, char op);

  // Writes "#k" (a new constant) or "$k" at the operand's start.
  void Write(Operand& operand);

  // Inserts n characters at position at of the code.
  void Put(int at, const char* chars, int n);

  const char* text_;
  int pos_ = 0;
};

}  // namespace karven
