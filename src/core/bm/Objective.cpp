/*
 * Defaults that ignore their arguments and leave status and out unchanged.
 */
#include "bm/Objective.h"

namespace karven {

void Objective::EvaluateVector(const double*, double*) {}
double Objective::Evaluate(const double*) { return 0.0; }
double Objective::EvaluateAlong(double) { return 0.0; }

}  // namespace karven
