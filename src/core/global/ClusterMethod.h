#pragma once

#include <memory>
#include <vector>

#include "bm/StatusTexts.h"
#include "global/ClusterPointStore.h"
#include "global/GlobalSearch.h"

namespace karven {

// Cluster method of global optimisation (random sampling, reduction, clustering
// and local searches, after Becker-Lago and Toern). N points are drawn
// uniformly over the box; then, until the best point stops improving, the points
// are sorted by their penalised value phi = f + p*V, points within 0.01 of a
// better one are merged away, the survivors are grouped around centres with a
// critical distance that halves every outer iteration (mean pair distance /
// 2^t), and a short constrained local search is run from every centre. A last
// pass of full local searches from the surviving centres gives the result.
// Distances are taken in the space of the variables together with phi.
//
// The local search is that of GlobalSearch. A stop (the evaluator's status 1)
// ends the run once the sample or the local search that saw it has ended: the
// result is the best point stored so far, with status kStopped.
class ClusterMethod : public GlobalSearch {
 public:
  enum Status {
    // Any other value is the status of the last local search as LocalResult
    // reads it (the penalty method's codes: 0 for an end that met the
    // convergence test, 8 for a Lagrange search that ran out of iterations,
    // 1 for a stop).
    kNoMemory = 1,      // the point store or the local search could not be allocated ...
    kStopped = 1,       // ... or the user stopped the run
    kNoSeeds = 20,      // "Seeds number" is 0 (or below): nothing was sampled, x is unchanged
    kNoEvaluator = 21,  // Run was called without an evaluator: nothing evaluated, x unchanged
    kBadSizes = 22,     // n, m or a out of range (0 <= n <= 100, 0 <= a <= m <= 100): likewise
  };
  // The text of every code this method returns (its own, and those of its
  // last local search), and of one code.
  static StatusTable StatusTexts();
  static const char* StatusText(int code);

  static constexpr double kMergeDistance = 0.01;

  // Reads the global settings when Run starts and marks its phases in the
  // monitor's trace mark; the samples are drawn from random, which the caller
  // seeds (clock or given seed).
  ClusterMethod(const MethodSettings& settings, RunMonitor& monitor, RandomSource& random);
  ~ClusterMethod() override;

  // n variables, m constraints of which a equalities; the box; x the start
  // point, which receives the best point found. vectorOut is not written (the
  // caller evaluates the result point); multipliersOut (m doubles) is handed to
  // every local search and ends with the multipliers of the last one. Returns
  // the status of the last local search, or a code of Status.
  int Run(int n, int m, int a, double accuracy, const double* lower, const double* upper, double* x,
          double* vectorOut, double* multipliersOut);
  // Destroys the local search and frees the store; safe to call twice.
  void Release();

  // What the last run did, for tests and reports (and localSearches: the
  // short and final local searches together).
  int outerIterations = 0;  // t
  int finalPointCount = 0;  // live points of the final pass

 private:
  double Penalised(const double* vector) const;
  void LocalSearchFrom(int place, bool shortSearch);

  ClusterPointStore store_;
  std::vector<double> point_;  // work point x
  double penalty_ = 0.0;
  int normalOuterLimit_ = 0;
  int normalInnerLimit_ = 0;
  int lastLocalStatus_ = 0;
};

}  // namespace karven
