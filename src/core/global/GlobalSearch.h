#pragma once

#include <memory>
#include <vector>

#include "bm/LineSearch.h"

namespace karven {

class Objective;
class PenaltyMethod;
class RandomSource;
class RunMonitor;
struct MethodSettings;

// What the cluster and covering methods share: the evaluator they forward to,
// the run's sizes and box, and the constrained local search they start from
// their points. The local search is the penalty method or the modified Lagrange
// method, as "NLP method for global optimization" says (0 Lagrange, 1
// penalty); its evaluator is the global method's. Like the local search, a
// global method is made from the settings, the run monitor and the random
// source, and knows nothing of the problem beyond its evaluator.
class GlobalSearch : public LineSearch {
 public:
  GlobalSearch(const MethodSettings& settings, RunMonitor& monitor, RandomSource& random);
  ~GlobalSearch() override;

  // Forwards to the evaluator and takes over its status (without an evaluator:
  // status 2, an evaluation error, and out is not written).
  void EvaluateVector(const double* point, double* out) override;

  // The run's problem-vector objective (not owned): its EvaluateVector fills
  // the m + 1 values of F, its status tells a stop (1) or a failed evaluation (2).
  Objective* evaluator = nullptr;

  int localSearches = 0;  // local searches made by the last run

 protected:
  // A run without an evaluator, or with sizes outside 0 <= n <= 100 and
  // 0 <= a <= m <= 100 (the evaluator fills m + 1 values, and the violation
  // reads a equalities among them), is refused before anything is evaluated:
  // status becomes the method's code for it and the result is true.
  bool Refused(int n, int m, int a, int noEvaluatorCode, int badSizesCode);
  // Keeps the run's sizes, accuracy, box and multipliers for the local
  // searches and fills the run record (n, accuracy, x, box, objective the
  // evaluator, iterationLimit the global "Maximum iterations number").
  void BeginRecord(int n, int m, int a, double accuracy, const double* lower, const double* upper,
                   double* x, double* multipliers);
  // Makes the work vector F (m_ + 1 doubles) and the local search of the
  // settings, with its normal limits and the evaluator; throws std::bad_alloc
  // when either cannot be had.
  void CreateLocalSearch();
  // Destroys the local search and frees F.
  void ReleaseLocalSearch();
  // One local search from point, in place, with F (m + 1 doubles) as its
  // vector, then its Release. Returns its end as this method reads it: 0 only
  // for an end that met the search's convergence test (the penalty method's 0;
  // a normal end of the Lagrange method, which returns 1, when |T| fell to the
  // accuracy, otherwise its iteration limit, 8).
  int LocalSearch(double* point, double* F);
  // The evaluator has seen the stop button (its status 1, which stays).
  bool Stopped() const;

  const MethodSettings& settings_;
  RunMonitor& monitor_;
  RandomSource& random_;
  std::unique_ptr<PenaltyMethod> local_;
  std::vector<double> vector_;  // work problem vector F
  int n_ = 0, m_ = 0, a_ = 0;
  double accuracy_ = 0.0;
  const double* lower_ = nullptr;
  const double* upper_ = nullptr;
  double* multipliers_ = nullptr;
};

}  // namespace karven
