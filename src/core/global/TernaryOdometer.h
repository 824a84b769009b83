#pragma once

#include <vector>

namespace karven {

// The level bookkeeping of the ternary covering: every coordinate of a box is
// split into three equal parts, so a box has 3^n children. For every level 0 to
// 14 a digit vector d_0 .. d_{n-1} (values 0 to 3) says which third of the
// parent box P the current box of that level occupies in each coordinate. All
// digits 1 mark a level that has not been started (it then stands for the
// middle child, whose centre is the parent's centre).
//
// The odometer takes the children with d_0 varying fastest and skips the middle
// child; the last digit is never reset, so it reaches 3 when the level is used
// up: 3^n - 1 children per box.
class TernaryOdometer {
 public:
  static constexpr int kLevels = 15;  // levels 0 .. 14; reaching 15 is the depth limit
  static constexpr int kNotStarted = 1;
  // Sentinels of FloorLog3 for ratios without a finite logarithm.
  static constexpr int kBelowEveryLevel = -1000;
  static constexpr int kAboveEveryLevel = 1000;

  // Room for kLevels digit vectors of n digits, every level not started.
  // Returns false, with the odometer empty, when the memory cannot be had.
  bool Allocate(int n);
  void Free();
  int Dimension() const { return n_; }

  int Digit(int level, int j) const { return digits_[Index(level, j)]; }
  void SetDigit(int level, int j, int value) { digits_[Index(level, j)] = value; }

  // Every digit of the level back to 1 (not started).
  void Reset(int level);
  bool IsNotStarted(int level) const;
  // One step of the level: a level not started goes to its first child
  // (0, ..., 0); otherwise d_0 counts up with carry through the digits that
  // stand at 2 (the last digit never carries), and the middle child is passed by.
  void Step(int level);
  // The last digit has reached 3: every child of the level has been taken.
  bool IsExhausted(int level) const;

  // The box of the level inside its parent P: in every coordinate, with
  // w = (P_hi - P_lo)/3, [P_lo + d*w, P_lo + (d + 1)*w].
  void ChildBox(int level, const double* parentLower, const double* parentUpper, double* lower,
                double* upper) const;
  // Replaces the parent P of the given level (a box of level - 1) by the box of
  // level - 2 that contains it, using the digits of level - 1: with
  // w = P_hi - P_lo, P_lo -= d*w and P_hi = P_lo + 3*w.
  void WidenParent(int level, double* parentLower, double* parentUpper) const;

  // 3^k; exact for 0 <= k <= 33, where every power of 3 is a double.
  static double PowerOf3(int k);
  // floor(log3(q)) for q > 0, such that q = 3^k gives exactly k on every
  // machine. kBelowEveryLevel for q <= 0 or NaN, kAboveEveryLevel for q = +inf.
  static int FloorLog3(double q);

 private:
  int Index(int level, int j) const { return level * n_ + j; }

  int n_ = 0;
  std::vector<int> digits_;
};

}  // namespace karven
