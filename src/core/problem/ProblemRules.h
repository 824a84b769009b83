#pragma once

#include <string>

namespace karven {

// What a box and an accuracy must be for a run to mean anything: every bound
// a finite number, every width upper - lower a finite number (a box of
// -1e308 ... 1e308 has none: its centre and every sample overflow), and an
// accuracy greater than 0 (the stopping tests of every method compare with
// it; one of 0 or below is never met). A lower bound above its upper bound is
// no concern here: the methods refuse it by their own status codes. Each rule
// returns "" when the input passes, otherwise the sentence that says why not;
// define, the box dialog, Python and the run protocol all use them.
class ProblemRules {
 public:
  // The bounds of variable i (from 0; -1 for the bounds of every variable).
  static std::string BoundsRefusal(int i, double lower, double upper);
  // The first of n variables whose bounds BoundsRefusal refuses.
  static std::string BoxRefusal(int n, const double* lower, const double* upper);
  static std::string AccuracyRefusal(double accuracy);
};

}  // namespace karven
