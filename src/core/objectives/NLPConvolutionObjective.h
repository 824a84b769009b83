#pragma once

#include "objectives/NLPObjective.h"

namespace karven {

// The evaluator of constrained and global runs on a multicriteria problem: the
// constraint values followed by the convolution of the objectives at index m.
// Status, count and progress as NLPObjective, of which it is a kind, so that
// the methods take either through one reference.
class NLPConvolutionObjective : public NLPObjective {
 public:
  using NLPObjective::NLPObjective;
  bool HasVectorGradient() const override;

 protected:
  void FillVector(const double* x, double* out) override;
  bool FillVectorGradient(const double* x, double* out, double* jacobian) override;
};

}  // namespace karven
