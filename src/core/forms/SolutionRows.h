#pragma once

#include <string>
#include <string_view>

namespace karven {

// The rows of the current-solution dialog: n variable rows, a equality rows,
// m - a inequality rows and the objective, T = n + m + 1 in all, shown five at
// a time. Labels count from 0 within each group. Only the variable rows are
// taken back from the dialog; the others show the last run's results.
class SolutionRows {
 public:
  static constexpr int kShownRows = 5;
  static constexpr int kWorkingSize = 100;  // values of the working point

  enum class Kind { kVariable, kEquality, kInequality, kObjective, kNone };

  // Counts beyond what the point and the result vector hold (a damaged file,
  // a constraint count the problem dialog let through) are cut down to them:
  // 0 <= n <= 100, 0 <= m <= 100, 0 <= a <= m.
  SolutionRows(int variableCount, int equalityCount, int constraintCount);

  int Count() const { return n_ + m_ + 1; }
  Kind KindOf(int t) const;
  // "Variable %2i", "Equality %2i", "Inequality %2i" or "Objective"; empty for
  // a row that does not exist.
  std::string Label(int t) const;
  // The working point's value t, resultVector[t - n] for a constraint row,
  // currentValue for the objective, 0 for a row that does not exist.
  double Value(int t, const double* working, const double* resultVector, double currentValue) const;

  // The multiplier of a constraint row, multipliers[t - n], as the last
  // constrained or global run left it (the Lagrange method's multipliers, the
  // penalty method's estimates of them); false, with nothing written, for
  // the other rows.
  bool Multiplier(int t, const double* multipliers, double* value) const;

  // A value as the dialog shows it: up to 15 significant digits, "." as the
  // decimal mark.
  static std::string ValueText(double value);
  static constexpr int kValueDigits = 15;
  // A field's text as a number: one word, blanks around it allowed, read as
  // "%lf" reads it. False for an empty field or anything else.
  static bool ParseField(std::string_view text, double* value);

 private:
  int n_;
  int a_;
  int m_;
};

}  // namespace karven
