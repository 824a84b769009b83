#pragma once

#include "bm/Objective.h"

namespace karven {

class Workbench;

// The evaluator of every constrained and global run on a single-objective
// problem: EvaluateVector fills the problem vector F of m + 1 doubles
// (equality values, inequality values, then the selected objective at index m).
// After each evaluation it applies the status rule (stop flag 1 first, then an
// evaluation error 2), counts the evaluation and reports F[objectiveIndex]
// ("%9lf") and the count ("%5i") to the run monitor's progress display.
//
// The methods take it as a plain Objective (they know nothing of the
// problem), so the index of the objective shown is the problem's own m unless
// the caller names another.
class NLPObjective : public Objective {
 public:
  explicit NLPObjective(Workbench& workbench) : workbench_(workbench) {}

  void EvaluateVector(const double* x, double* out) override;
  // F with its derivatives (rows of n), where every function of the problem
  // has them; status, count and progress as EvaluateVector.
  bool HasVectorGradient() const override;
  bool EvaluateVectorGradient(const double* x, double* out, double* jacobian) override;

  // Position in F of the value shown as progress; -1: m, the problem's
  // constraint count (taken at each evaluation), where the objective stands.
  int objectiveIndex = -1;
  int evaluationCount = 0;

 protected:
  // Fills out; the convolution objective replaces the objective by F.
  virtual void FillVector(const double* x, double* out);
  virtual bool FillVectorGradient(const double* x, double* out, double* jacobian);
  // The status rule, the count and the progress after an evaluation.
  void AfterEvaluation(const double* out);

  Workbench& workbench_;
};

}  // namespace karven
