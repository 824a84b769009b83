#pragma once

#include "bm/Objective.h"

namespace karven {

class Workbench;

// The objective of a multicriteria unconstrained run: the convolution of the
// problem's objectives with the convolution multipliers. It follows the status
// rule of the single-objective one but neither counts nor reports progress.
class UCMConvolutionObjective : public Objective {
 public:
  explicit UCMConvolutionObjective(Workbench& workbench) : workbench_(workbench) {}

  double Evaluate(const double* x) override;

 private:
  Workbench& workbench_;
};

}  // namespace karven
