#pragma once

#include "bm/Objective.h"

namespace karven {

class Workbench;

// The objective of a single-objective unconstrained run: the value of the
// problem's selected objective. It counts its evaluations and reports the value
// ("%9lf") and the count ("%5i") to the run monitor's progress display, so the
// progress window's "Iterations number" is the number of objective evaluations.
class UCMObjective : public Objective {
 public:
  explicit UCMObjective(Workbench& workbench) : workbench_(workbench) {}

  double Evaluate(const double* x) override;

  int evaluationCount = 0;

 private:
  Workbench& workbench_;
};

}  // namespace karven
