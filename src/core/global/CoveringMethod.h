#pragma once

#include <memory>
#include <vector>

#include "bm/StatusTexts.h"
#include "global/GlobalSearch.h"
#include "global/TernaryOdometer.h"

namespace karven {

// Covering method of global optimisation for Lipschitz functions (a non-uniform
// covering in the manner of Evtushenko, with ternary subdivision). Boxes are
// examined at their centres. From the problem vector at a centre z and the
// Lipschitz constants L (one per function of the problem vector) comes a safe
// radius R: inside the ball of radius R around z every point violates a
// constraint or has an objective of at least f_best - eps. A box inside that
// ball is finished; any other box is split into 3^n children, the middle one of
// which shares the centre and is never evaluated again. The search runs depth
// first and jumps straight to the first level whose boxes (half-diagonal
// rho0/3^k) lie inside the ball. A feasible centre better than the record
// becomes the record and starts a constrained local search.
//
// A stop (the evaluator's status 1) ends the search before the next box: the
// result is the record found so far, with status kStopped.
class CoveringMethod : public GlobalSearch {
 public:
  enum Status {
    kCovered = 0,          // the whole box was covered and a trusted record exists
    kNoMemory = 1,         // the run data could not be allocated ...
    kDepthLimit = 1,       // ... or a box of level 15 would have been needed
    kBadBox = 2,           // an upper bound is below its lower bound ...
    kBadSizes = 2,         // ... or n, m or a is out of range (0 <= n <= 100, 0 <= a <= m <= 100)
    kBoxLimit = 3,         // the box counter reached "Maximum iterations number"
    kNoFeasiblePoint = 4,  // covered, but no eps-feasible centre and no trusted first search
    kBadConstant = 5,      // a Lipschitz constant of the problem is negative or NaN
    kNoEvaluator = 6,      // Run was called without an evaluator
    kStopped = 7,          // the user stopped the run: the record found before the next box
    kEndPointFailed = 8,   // the problem vector could not be evaluated at the best point
  };
  // The text of every code above, and of one code.
  static StatusTable StatusTexts();
  static const char* StatusText(int code);

  // Reads the global settings when Run starts and marks its phases in the
  // monitor's trace mark; random is handed to the local search (Powell's
  // method draws from it).
  CoveringMethod(const MethodSettings& settings, RunMonitor& monitor, RandomSource& random);
  ~CoveringMethod() override;

  // n variables, m constraints of which a equalities; the box; constants the
  // m + 1 Lipschitz constants (constraints, then the objective at index m); x the
  // start point of the first local search, which receives the best point;
  // vectorOut (m + 1 doubles) the problem vector there; multipliersOut (m
  // doubles) is handed to every local search.
  int Run(int n, int m, int a, double accuracy, const double* lower, const double* upper,
          const double* constants, double* x, double* vectorOut, double* multipliersOut);
  // Destroys the local search and frees the run data; safe to call twice.
  void Release();

  // What the last run did, for tests and reports (and localSearches: the
  // first local search and those from new records).
  int boxCount = 0;      // boxes examined (the box counter)
  int topLevel = 0;      // K = floor(log3(rho0/delta)); levels 0 .. min(K + 1, 14) prepared
  int deepestLevel = 0;  // the deepest level whose boxes were examined

 private:
  // Evaluates the centre, updates the record (with a local search from a new
  // record) and returns the safe radius.
  double ExamineBox();

  // The steps of Run. kBadBox for an upper bound below its lower bound,
  // kBadConstant for a negative or NaN constant, else kCovered (0).
  int BoxRefusal() const;
  // The first local search, from a copy of x: the record (trusted when the
  // search ended with 0) and its value.
  void FirstLocalSearch(const double* x);
  // The current box the whole box; rho0 and K (topLevel).
  void PrepareLevels();
  // The loop over the boxes, from level 0, until the whole box is covered, the
  // box counter reaches maxBoxes or a stop is seen (true), or until a box of
  // level 15 would be needed (false, the depth limit).
  bool Search(int maxBoxes);
  // The box of level u lies in the ball of its centre's safe radius R, with
  // q = rho0/R.
  bool Covered(double q, int level) const;
  // A box not covered: jump to the first level u' whose boxes around the
  // centre are covered, with P the box of level u' - 1 centred there, and take
  // its first child; false when u' would be 15 or more.
  bool Descend(double q, int& level);
  // A box covered: the next child of its level, climbing past every level
  // whose children are all examined (level 0 when the whole box is done).
  void Advance(int& level);

  TernaryOdometer odometer_;
  std::vector<double> boxLower_, boxUpper_, centre_;
  std::vector<double> parentLower_, parentUpper_;
  std::vector<double> bestPoint_;
  double delta_ = 0.0;
  double rho0_ = 0.0;  // half-diagonal of the whole box
  const double* constants_ = nullptr;
  bool haveRecord_ = false;
  double bestValue_ = 0.0;
};

}  // namespace karven
