#pragma once

#include "nlp/NLPObjective.h"

namespace karven {

// The evaluator of a run of several objectives on a multicriteria problem:
// the constraint values followed by every objective from index m (m + q
// doubles, q = objectiveCount). Status, count and progress (the first
// objective) as NLPObjective, of which it is a kind.
class NLPFullObjective : public NLPObjective {
 public:
  using NLPObjective::NLPObjective;

 protected:
  void FillVector(const double* x, double* out) override;
};

}  // namespace karven
