#include "global/CoveringMethod.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "base/RunMonitor.h"
#include "nlp/PenaltyMethod.h"
#include "settings/MethodSettings.h"

namespace karven {

constexpr StatusEntry kCoveringTexts[] = {
    {CoveringMethod::kCovered, "the whole box was covered"},
    {CoveringMethod::kNoMemory, "the run data could not be allocated: nothing was evaluated",
     StatusCase::kNothingEvaluated},
    {CoveringMethod::kDepthLimit,
     "the depth limit was reached: a box of level 15 would have been needed"},
    {CoveringMethod::kBadBox,  // = kBadSizes
     "an upper bound is below its lower bound, or the sizes are out of range"},
    {CoveringMethod::kBoxLimit, "the number of boxes reached \"Maximum iterations number\""},
    {CoveringMethod::kNoFeasiblePoint,
     "the whole box was covered, but no feasible point was found"},
    {CoveringMethod::kBadConstant, "a Lipschitz constant is negative or not a number"},
    {CoveringMethod::kNoEvaluator, "no evaluator was given to the run: nothing was evaluated"},
    {CoveringMethod::kStopped, "stopped by the user"},
    {CoveringMethod::kEndPointFailed, "a function evaluation failed at the end point"},
};

StatusTable CoveringMethod::StatusTexts() { return kCoveringTexts; }

const char* CoveringMethod::StatusText(int code) { return StatusTextIn(kCoveringTexts, code); }

CoveringMethod::CoveringMethod(const MethodSettings& settings, RunMonitor& monitor,
                               RandomSource& random)
    : GlobalSearch(settings, monitor, random) {}

CoveringMethod::~CoveringMethod() { Release(); }

void CoveringMethod::Release() {
  ReleaseLocalSearch();
  odometer_.Free();
  for (std::vector<double>* v :
       {&boxLower_, &boxUpper_, &centre_, &parentLower_, &parentUpper_, &bestPoint_}) {
    std::vector<double>().swap(*v);
  }
}

double CoveringMethod::ExamineBox() {
  double* F = vector_.data();
  monitor_.traceMark.phase = RunPhase::kSample;
  EvaluateVector(centre_.data(), F);

  // Safe radius, with the record as it was before this box. NaN terms (0/0 of
  // a constant function with constant 0) leave R as it is; an objective or a
  // record that is not a number gives R = delta, which excludes the least.
  const double excess = F[m_] - bestValue_;
  double radius = excess > 0.0 ? (excess + accuracy_) / constants_[m_] : delta_;
  bool feasible = true;
  for (int i = 0; i < a_; ++i) {
    radius = std::max(radius, std::fabs(F[i]) / constants_[i]);
    if (!(std::fabs(F[i]) < accuracy_)) feasible = false;
  }
  for (int j = a_; j < m_; ++j) {
    radius = std::max(radius, F[j] / constants_[j]);
    if (!(F[j] < accuracy_)) feasible = false;
  }

  // An objective that is not a number is never better than the record, and
  // any number is better than a record that is not one: otherwise a NaN centre
  // taken as the first record could never be replaced.
  const double value = F[m_];
  const bool better =
      !std::isnan(value) && (!haveRecord_ || std::isnan(bestValue_) || value < bestValue_);
  if (feasible && better) {
    haveRecord_ = true;
    bestValue_ = F[m_];
    std::copy(centre_.begin(), centre_.end(), bestPoint_.begin());
    const int result = LocalSearch(bestPoint_.data(), F);
    // Only a search that ended normally is trusted with the value; otherwise the
    // record keeps the centre's value while the point is where the search left it.
    if (result == 0) {
      EvaluateVector(bestPoint_.data(), F);
      bestValue_ = F[m_];
    }
  }
  return radius;
}

int CoveringMethod::BoxRefusal() const {
  for (int j = 0; j < n_; ++j) {
    if (upper_[j] < lower_[j]) return kBadBox;
  }
  // A negative or NaN constant would make the safe radius negative or
  // meaningless; 0 is a valid constant (of a constant function).
  for (int i = 0; i <= m_; ++i) {
    if (!(constants_[i] >= 0.0)) return kBadConstant;
  }
  return kCovered;
}

void CoveringMethod::FirstLocalSearch(const double* x) {
  double* F = vector_.data();
  std::copy(x, x + n_, bestPoint_.begin());
  const int first = LocalSearch(bestPoint_.data(), F);
  status = first;
  haveRecord_ = first == 0;
  EvaluateVector(bestPoint_.data(), F);
  bestValue_ = F[m_];
}

void CoveringMethod::PrepareLevels() {
  std::copy(lower_, lower_ + n_, boxLower_.begin());
  std::copy(upper_, upper_ + n_, boxUpper_.begin());
  double sum = 0.0;
  for (int j = 0; j < n_; ++j) sum += (upper_[j] - lower_[j]) * (upper_[j] - lower_[j]);
  rho0_ = 0.5 * std::sqrt(sum);
  topLevel = TernaryOdometer::FloorLog3(rho0_ / delta_);
  // Every level starts "not started" (Allocate). Only levels 0 .. K + 1 can be
  // reached, since R >= delta keeps rho0/R <= rho0/delta.
}

bool CoveringMethod::Covered(double q, int level) const {
  return rho0_ == 0.0 || (q >= 0.0 && q <= TernaryOdometer::PowerOf3(level));
}

bool CoveringMethod::Descend(double q, int& level) {
  // u' = floor(log3(q)) + 1: the first level whose boxes have a half-diagonal
  // below R, so its middle box around z is covered.
  const int next = q > 0.0 ? TernaryOdometer::FloorLog3(q) + 1 : TernaryOdometer::kAboveEveryLevel;
  if (next >= TernaryOdometer::kLevels) return false;
  // P = the box of level u' - 1 centred at z.
  const double scale = 2.0 * TernaryOdometer::PowerOf3(next - 1);
  for (int j = 0; j < n_; ++j) {
    const double h = (upper_[j] - lower_[j]) / scale;
    parentLower_[j] = centre_[j] - h;
    parentUpper_[j] = centre_[j] + h;
  }
  level = next;
  odometer_.Step(level);
  return true;
}

void CoveringMethod::Advance(int& level) {
  odometer_.Step(level);
  if (level < 1) return;
  while (odometer_.IsExhausted(level)) {
    odometer_.Reset(level);
    if (level == 1) {
      level = 0;
      return;
    }
    odometer_.WidenParent(level, parentLower_.data(), parentUpper_.data());
    --level;
    odometer_.Step(level);
  }
}

bool CoveringMethod::Search(int maxBoxes) {
  int level = 0;  // u
  for (;;) {
    // A stop seen by any evaluation so far (the first local search's included)
    // ends the search before the next box.
    if (Stopped()) return true;
    for (int j = 0; j < n_; ++j) centre_[j] = 0.5 * (boxLower_[j] + boxUpper_[j]);
    ++boxCount;
    deepestLevel = std::max(deepestLevel, level);
    const double radius = ExamineBox();

    // The box (half-diagonal rho0/3^u) lies in the ball when rho0/R <= 3^u. The
    // test and the level of the jump are both made on the one quotient
    // q = rho0/R against exact powers of 3, so they always agree: a box that is
    // not covered has q > 3^u and therefore a jump level u' >= u + 1. A radius
    // that is negative or NaN (a negative accuracy) covers nothing, so the
    // search goes to the depth limit; a box of size 0 is always covered.
    const double q = rho0_ / radius;
    if (Covered(q, level)) {
      Advance(level);
    } else if (!Descend(q, level)) {
      return false;
    }
    if (level >= 1) {
      odometer_.ChildBox(level, parentLower_.data(), parentUpper_.data(), boxLower_.data(),
                         boxUpper_.data());
    }
    if (level < 1 || boxCount == maxBoxes) return true;
  }
}

int CoveringMethod::Run(int n, int m, int a, double accuracy, const double* lower,
                        const double* upper, const double* constants, double* x, double* vectorOut,
                        double* multipliersOut) {
  Release();
  boxCount = 0;
  topLevel = 0;
  deepestLevel = 0;
  localSearches = 0;
  if (Refused(n, m, a, kNoEvaluator, kBadSizes)) return status;

  BeginRecord(n, m, a, accuracy, lower, upper, x, multipliersOut);
  constants_ = constants;
  const int maxBoxes = iterationLimit;  // 0 (never reached): no limit

  try {
    if (!odometer_.Allocate(n)) throw std::bad_alloc();
    for (std::vector<double>* v :
         {&boxLower_, &boxUpper_, &centre_, &parentLower_, &parentUpper_, &bestPoint_}) {
      v->assign(static_cast<std::size_t>(n), 0.0);
    }
    CreateLocalSearch();
  } catch (const std::bad_alloc&) {
    Release();
    status = kNoMemory;
    return status;
  }
  status = 0;
  if (const int refusal = BoxRefusal(); refusal != kCovered) {
    Release();
    status = refusal;
    return status;
  }

  delta_ = accuracy / constants[m];
  // First local search, from a copy of the start point. The record's point
  // always comes from a local search, and so does its last evaluation below.
  TraceMarkScope mark(monitor_);
  FirstLocalSearch(x);
  PrepareLevels();
  const bool depthLimit = !Search(maxBoxes);

  int result = haveRecord_ ? kCovered : kNoFeasiblePoint;
  if (boxCount == maxBoxes) result = kBoxLimit;
  if (depthLimit) result = kDepthLimit;
  if (Stopped()) result = kStopped;

  std::copy(bestPoint_.begin(), bestPoint_.end(), x);
  monitor_.traceMark.phase = RunPhase::kLocalSearch;
  EvaluateVector(x, vectorOut);
  // An end point without values is told as the other methods tell a failed
  // evaluation, whatever ended the search.
  if (status == PenaltyMethod::kEvaluationError && result != kStopped) result = kEndPointFailed;
  Release();
  status = result;
  return status;
}

}  // namespace karven
