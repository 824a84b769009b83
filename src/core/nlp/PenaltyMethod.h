#pragma once

#include <memory>
#include <vector>

#include "bm/LineSearch.h"
#include "bm/StatusTexts.h"

namespace karven {

class DirectSearch;
class PenaltyFunction;
class RandomSource;
class RunMonitor;
struct MethodSettings;

// The penalty function method: the constrained problem is replaced by a
// sequence of box-constrained auxiliary problems "objective + r * penalty",
// each minimised from the last point by the unconstrained method chosen by
// "Unconstarined method for NLP" (0 conjugate gradients, 1 direct search,
// 2 Powell's method; any other value direct search). After an auxiliary
// problem whose weighted violation w*V exceeds the accuracy, r grows by the
// "Penalty multiplier"; otherwise the accuracy base shrinks by U. The run ends
// when T = |f_prev - f| / (|f_prev| + 1) + w*V is at most the accuracy, after
// M + 1 auxiliary problems, or when r reaches 1e20.
//
// Construction takes the settings (read again when Run starts), the run
// monitor (the stop flag the auxiliary functions read, the trace mark the
// method keeps) and the random source that Powell's method draws from; the
// method knows nothing of the problem. iterationLimit (M) and
// unconstrainedIterationLimit (M_u) are read from the settings at construction
// and may be changed before Run. The caller sets evaluator before Run. Every
// point is evaluated through the evaluator, so a stop or an evaluation error
// shows at the next problem vector.
class PenaltyMethod : public LineSearch {
 public:
  enum Status {
    kOk = 0,               // T fell to the accuracy within the iteration limit
    kStopped = 1,          // the stop flag was seen by the evaluator
    kEvaluationError = 2,  // a function evaluation reported an error
    kBadBox = 2,           // an upper bound below its lower bound, sizes out of range, no evaluator
    kNoMemory = 3,         // the work objects could not be allocated
    kIterationLimit = 8,   // k reached M
    kPenaltyOverflow = 11,  // r reached 1e20
  };
  // The text of every code above, and of one code.
  static StatusTable StatusTexts();
  static const char* StatusText(int code);

  static constexpr double kSmoothingWidth = 1e-4;  // delta of the smooth penalty
  static constexpr double kPenaltyCeiling = 1e20;

  PenaltyMethod(const MethodSettings& settings, RunMonitor& monitor, RandomSource& random);
  ~PenaltyMethod() override;

  // Forwards to the evaluator and takes over its status.
  void EvaluateVector(const double* point, double* out) override;

  // x (n doubles) is the start point and receives the result point; the box is
  // lower/upper; multipliers receives m doubles, vector the m + 1 doubles of
  // the problem vector at the result point. Returns the status.
  virtual int Run(int n, int m, int a, double* x, const double* lower, const double* upper,
                  double accuracy, double startAccuracy, double* multipliers, double* vector);
  // Destroys the inner method and the auxiliary function and frees F; safe to repeat.
  virtual void Release();

  // The end of the last run in the codes of this method, given what Run
  // returned: 0 only for an end whose convergence test was met (the code
  // itself here; the Lagrange method ends every normal run with 1).
  virtual int EndStatus(int returned) const { return returned; }

  // V(F) = sum_{i<a} |F_i| + sum_{a<=j<m} max(0, F_j).
  static double Violation(const double* F, int a, int m);
  // Multipliers of the smooth penalty at F: 2 r h_i per equality; per
  // inequality 0 for g < 0, r g^2/delta for 0 <= g < delta, r (2g - delta)
  // beyond (the derivative of the penalty term).
  static void EstimateMultipliers(const double* F, int a, int m, double r, double delta,
                                  double* multipliers);

  // The run's problem-vector objective (not owned): its EvaluateVector fills
  // the m + 1 values of F, its status tells a stop (1) or a failed evaluation (2).
  Objective* evaluator = nullptr;
  int unconstrainedIterationLimit = 0;  // M_u: iteration limit of every auxiliary minimisation
  int m = 0;                            // constraints
  int a = 0;                            // equalities
  // iterationLimit (M) and iterationCounter (k) are those of the run record.

 protected:
  // The inner method chosen by the settings, or null when it cannot be had.
  // Virtual so that a test can watch each auxiliary minimisation.
  virtual std::unique_ptr<DirectSearch> CreateUnconstrainedMethod();
  // Allocates F for m + 1 values (m taken within 0 ... 100); false when that fails.
  bool AllocateVector(int m);
  // Checks the sizes and the box before anything is evaluated.
  bool ArgumentsValid(int n, int m, int a, const double* lower, const double* upper) const;
  void CopyVector(double* vector) const;
  // The common start of a run, once the caller has made its auxiliary function
  // (functionMade false when that failed): the inner method and F, then the
  // check of the sizes and the box before anything is evaluated, then the run
  // record. Returns kOk, or the refusal (kNoMemory, kBadBox) after Release; the
  // caller's point and both out vectors stay as they were on a refusal.
  int BeginRun(bool functionMade, int nVariables, int mConstraints, int aEqualities, double* point,
               const double* lowerBound, const double* upperBound, double eps);

  const MethodSettings& settings_;
  RunMonitor& monitor_;
  RandomSource& random_;
  std::unique_ptr<DirectSearch> inner_;
  std::vector<double> F_;

 private:
  std::unique_ptr<PenaltyFunction> function_;
};

}  // namespace karven
