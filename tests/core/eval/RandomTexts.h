#pragma once

// Random function texts within the interpreter's limits and the points to
// evaluate them at, shared by the tests of the steps and of the gradient.

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace karven::test {

inline constexpr double kInf = std::numeric_limits<double>::infinity();
inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Random texts of the function syntax: numbers with and without fraction or
// sign runs, variables up to x11, the seven functions, unary minus, the five
// operators, parentheses or none, spaces where the syntax allows them. Some
// texts nest to the right (for a deep stack), some are mostly numbers (for
// many constants).
class TextMaker {
 public:
  explicit TextMaker(unsigned seed) : random_(seed) {}

  std::string Make() {
    variables_ = Pick(4) == 0 ? 12 : 1 + Pick(4);
    deepRight_ = Pick(4) == 0;
    numbers_ = Pick(4) == 0 ? 2 : 1;
    std::string text = Pick(5) == 0 ? "f(" : "(";
    for (int k = 0; k < variables_; ++k) {
      if (k > 0) text += Space() + ",";
      text += Space() + "x" + std::to_string(k);
    }
    text += Space() + ")" + Space() + "=";
    return text + (Pick(5) == 0 ? Chain(99 - text.size()) : Expression(0));
  }

 private:
  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
  std::string Space() { return Pick(8) == 0 ? " " : ""; }

  std::string Number() {
    static const char* const kNumbers[] = {"0",   "1",     "2", "3",   "0.5", "10",  "2.25",
                                           "100", "0.001", "7", "1.5", "5.",  "0.0", "12345"};
    std::string signs;
    if (Pick(5) == 0) signs = Pick(2) == 0 ? "-" : "+-";
    if (Pick(3) == 0) return signs + std::to_string(Pick(1000)) + "." + std::to_string(Pick(100));
    return signs + kNumbers[Pick(sizeof kNumbers / sizeof kNumbers[0])];
  }

  std::string Leaf() {
    if (Pick(3) < numbers_) return Number();
    return "x" + std::to_string(Pick(variables_));
  }

  // Leaves and operators without parentheses, up to room characters; two in
  // three leaves are numbers, and + - come most often, so that the constants, which
  // do not fold after a variable, run up to the limit and beyond.
  std::string Chain(std::size_t room) {
    static const char kOperators[] = "+-+-*/%";
    const std::size_t length = room / 2 + Pick(static_cast<int>(room / 2));
    std::string chain = Leaf();
    while (chain.size() + 4 <= length) {
      chain += Space() + kOperators[Pick(7)] + Space();
      chain += Pick(3) != 0 ? std::to_string(Pick(10)) : "x" + std::to_string(Pick(variables_));
    }
    return chain;
  }

  std::string Expression(int depth, bool right = false) {
    const bool deeper = deepRight_ && right && depth <= 16 && Pick(6) != 0;
    const int choice = deeper ? 9 : depth > 4 ? 0 : Pick(10);
    if (choice <= 2) return Space() + Leaf();
    if (choice == 3) return Space() + "-" + Expression(depth + 1);
    if (choice <= 5) {
      static const char* const kFunctions[] = {"cos", "sin", "sqrt", "sqr", "ln", "exp", "atan"};
      return Space() + kFunctions[Pick(7)] + Space() + "(" + Expression(depth + 1) + Space() + ")";
    }
    static const char kOperators[] = "+-*/%";
    if (deepRight_) {
      // A leaf on the left, the rest in parentheses on the right.
      return Space() + Leaf() + Space() + kOperators[Pick(5)] + Space() + "(" +
             Expression(depth + 1, true) + Space() + ")";
    }
    const std::string inner =
        Expression(depth + 1) + Space() + kOperators[Pick(5)] + Expression(depth + 1);
    return Pick(2) == 0 ? Space() + "(" + inner + Space() + ")" : inner;
  }

  std::mt19937 random_;
  int variables_ = 1;
  bool deepRight_ = false;
  int numbers_ = 1;  // in 3 leaves
};

// The points: values that reach the errors (zero of either sign, negatives),
// overflow, NaN and the infinities, and ordinary ones.
inline double PointValue(std::mt19937& random) {
  static const double kValues[] = {0.0,   -0.0,   1.0,    -1.0, 2.0,   0.5,  -3.75,
                                   1e300, -1e300, 1e-300, kInf, -kInf, kNaN, 3.0};
  const int pick = std::uniform_int_distribution<int>(0, 19)(random);
  if (pick < 14) return kValues[pick];
  return std::uniform_real_distribution<double>(-5.0, 5.0)(random);
}

inline bool SameBits(double a, double b) {
  return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace karven::test
