/*
 * Supplies neutral defaults so a derived class overrides just what it needs; the gradient default
 * still dispatches to the derived EvaluateVector.
 */
#include "bm/Objective.h"

namespace karven {

void Objective::EvaluateVector(const double*, double*) {}
double Objective::Evaluate(const double*) { return 0.0; }
double Objective::EvaluateAlong(double) { return 0.0; }
bool Objective::HasVectorGradient() const { return false; }
bool Objective::EvaluateVectorGradient(const double* x, double* out, double*) {
  EvaluateVector(x, out);
  return false;
}

}  // namespace karven
