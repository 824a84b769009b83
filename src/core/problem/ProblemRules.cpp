/*
 * Checks a box and an accuracy and words the refusal; BoxRefusal walks the variables and leaves
 * each test to BoundsRefusal, so its sentence names the lowest failing index.
 */
#include "problem/ProblemRules.h"

#include <cmath>

#include "base/NumberText.h"

namespace karven {

std::string ProblemRules::BoundsRefusal(int i, double lower, double upper) {
  const std::string box = i < 0 ? "The box" : "The box of variable " + std::to_string(i);
  const std::string bounds = FormatDouble("%g", lower) + " and " + FormatDouble("%g", upper);
  // Tested first, because an infinite or NaN bound also fails the width test and would get the
  // wrong sentence.
  if (!std::isfinite(lower) || !std::isfinite(upper))
    return box + " is not finite: its bounds are " + bounds + ".";
  if (!std::isfinite(upper - lower))
    return box + " is too wide: the width between its bounds " + bounds +
           " is not a finite number.";
  return "";
}

std::string ProblemRules::BoxRefusal(int n, const double* lower, const double* upper) {
  for (int i = 0; i < n; ++i) {
    std::string why = BoundsRefusal(i, lower[i], upper[i]);
    if (!why.empty()) return why;
  }
  return "";
}

std::string ProblemRules::AccuracyRefusal(double accuracy) {
  // NaN fails the comparison; infinity passes it but fails isfinite.
  if (accuracy > 0.0 && std::isfinite(accuracy)) return "";
  return "The accuracy " + FormatDouble("%g", accuracy) + " is not a finite number greater than 0.";
}

}  // namespace karven
