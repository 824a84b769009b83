#include "global/CoveringMethod.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "nlp/LagrangeMethod.h"
#include "nlp/NLPObjective.h"
#include "nlp/PenaltyMethod.h"
#include "problem/Limits.h"
#include "workbench/Workbench.h"

namespace karven {

constexpr StatusEntry kCoveringTexts[] = {
    {CoveringMethod::kCovered, "the whole box was covered"},
    {CoveringMethod::kNoMemory,  // = kDepthLimit
     "the run data could not be allocated, or the depth limit (level 15) was reached"},
    {CoveringMethod::kBadBox,  // = kBadSizes
     "an upper bound is below its lower bound, or the sizes are out of range"},
    {CoveringMethod::kBoxLimit, "the number of boxes reached \"Maximum iterations number\""},
    {CoveringMethod::kNoFeasiblePoint,
     "the whole box was covered, but no feasible point was found"},
    {CoveringMethod::kBadConstant, "a Lipschitz constant is negative or not a number"},
    {CoveringMethod::kNoEvaluator, "no evaluator was given to the run: nothing was evaluated"},
    {CoveringMethod::kStopped, "stopped by the user"},
};

StatusTable CoveringMethod::StatusTexts() { return kCoveringTexts; }

const char* CoveringMethod::StatusText(int code) { return StatusTextIn(kCoveringTexts, code); }

CoveringMethod::CoveringMethod(Workbench& workbench, RandomSource& random)
    : workbench_(workbench), random_(random) {}

CoveringMethod::~CoveringMethod() { Release(); }

void CoveringMethod::EvaluateVector(const double* point, double* out) {
  if (evaluator == nullptr) {
    status = PenaltyMethod::kEvaluationError;
    return;
  }
  evaluator->EvaluateVector(point, out);
  status = evaluator->status;
}

int CoveringMethod::LocalResult(int returned) const { return local_->EndStatus(returned); }

bool CoveringMethod::Stopped() const {
  return evaluator != nullptr && evaluator->status == PenaltyMethod::kStopped;
}

void CoveringMethod::Release() {
  local_.reset();
  odometer_.Free();
  for (std::vector<double>* v :
       {&boxLower_, &boxUpper_, &centre_, &parentLower_, &parentUpper_, &bestPoint_, &vector_}) {
    std::vector<double>().swap(*v);
  }
}

double CoveringMethod::ExamineBox() {
  double* F = vector_.data();
  RunMonitor::TraceMark& mark = workbench_.monitor.traceMark;
  mark.phase = RunPhase::kSample;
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
    mark.phase = RunPhase::kLocalSearch;
    haveRecord_ = true;
    bestValue_ = F[m_];
    std::copy(centre_.begin(), centre_.end(), bestPoint_.begin());
    const int result = LocalResult(local_->Run(n_, m_, a_, bestPoint_.data(), lower_, upper_,
                                               accuracy_, accuracy_, multipliers_, F));
    local_->Release();
    ++localSearches;
    // Only a search that ended normally is trusted with the value; otherwise the
    // record keeps the centre's value while the point is where the search left it.
    if (result == 0) {
      EvaluateVector(bestPoint_.data(), F);
      bestValue_ = F[m_];
    }
  }
  return radius;
}

int CoveringMethod::Run(int n, int m, int a, double accuracy, const double* lower,
                        const double* upper, const double* constants, double* x, double* vectorOut,
                        double* multipliersOut) {
  Release();
  boxCount = 0;
  topLevel = 0;
  deepestLevel = 0;
  localSearches = 0;
  if (evaluator == nullptr) {
    status = kNoEvaluator;
    return status;
  }
  if (n < 0 || n > kMaxVariables || m < 0 || m > kMaxConstraints || a < 0 || a > m) {
    status = kBadSizes;
    return status;
  }

  n_ = n;
  m_ = m;
  a_ = a;
  accuracy_ = accuracy;
  constants_ = constants;
  lower_ = lower;
  upper_ = upper;
  multipliers_ = multipliersOut;
  this->n = n;
  this->accuracy = accuracy;
  this->x = x;
  this->lower = lower;
  this->upper = upper;
  this->objective = evaluator;

  const MethodSettings& settings = workbench_.settings;
  const int maxBoxes = settings.globalMaxIterations;  // 0 (never reached): no limit
  this->iterationLimit = maxBoxes;

  try {
    if (!odometer_.Allocate(n)) throw std::bad_alloc();
    for (std::vector<double>* v :
         {&boxLower_, &boxUpper_, &centre_, &parentLower_, &parentUpper_, &bestPoint_}) {
      v->assign(static_cast<std::size_t>(n), 0.0);
    }
    vector_.assign(static_cast<std::size_t>(m) + 1, 0.0);
    if (settings.globalLocalMethod == 0) {
      local_ = std::make_unique<LagrangeMethod>(workbench_, random_);
    } else {
      local_ = std::make_unique<PenaltyMethod>(workbench_, random_);
    }
  } catch (const std::bad_alloc&) {
    Release();
    status = kNoMemory;
    return status;
  }
  local_->evaluator = evaluator;
  status = 0;

  for (int j = 0; j < n; ++j) {
    if (upper[j] < lower[j]) {
      Release();
      status = kBadBox;
      return status;
    }
  }
  // A negative or NaN constant would make the safe radius negative or
  // meaningless; 0 is a valid constant (of a constant function).
  for (int i = 0; i <= m; ++i) {
    if (!(constants[i] >= 0.0)) {
      Release();
      status = kBadConstant;
      return status;
    }
  }

  delta_ = accuracy / constants[m];

  // First local search, from a copy of the start point. The record's point
  // always comes from a local search, and so does its last evaluation below.
  TraceMarkScope mark(workbench_.monitor);
  workbench_.monitor.traceMark.phase = RunPhase::kLocalSearch;
  double* F = vector_.data();
  std::copy(x, x + n, bestPoint_.begin());
  const int first = LocalResult(
      local_->Run(n, m, a, bestPoint_.data(), lower, upper, accuracy, accuracy, multipliersOut, F));
  local_->Release();
  ++localSearches;
  status = first;
  haveRecord_ = first == 0;
  EvaluateVector(bestPoint_.data(), F);
  bestValue_ = F[m];

  std::copy(lower, lower + n, boxLower_.begin());
  std::copy(upper, upper + n, boxUpper_.begin());
  double sum = 0.0;
  for (int j = 0; j < n; ++j) sum += (upper[j] - lower[j]) * (upper[j] - lower[j]);
  const double rho0 = 0.5 * std::sqrt(sum);
  topLevel = TernaryOdometer::FloorLog3(rho0 / delta_);
  // Every level starts "not started" (Allocate). Only levels 0 .. K + 1 can be
  // reached, since R >= delta keeps rho0/R <= rho0/delta.

  int level = 0;  // u
  bool depthLimit = false;
  for (;;) {
    // A stop seen by any evaluation so far (the first local search's included)
    // ends the search before the next box.
    if (Stopped()) break;
    for (int j = 0; j < n; ++j) centre_[j] = 0.5 * (boxLower_[j] + boxUpper_[j]);
    ++boxCount;
    deepestLevel = std::max(deepestLevel, level);
    const double radius = ExamineBox();

    // The box (half-diagonal rho0/3^u) lies in the ball when rho0/R <= 3^u. The
    // test and the level of the jump are both made on the one quotient
    // q = rho0/R against exact powers of 3, so they always agree: a box that is
    // not covered has q > 3^u and therefore a jump level u' >= u + 1. A radius
    // that is negative or NaN (a negative accuracy) covers nothing, so the
    // search goes to the depth limit; a box of size 0 is always covered.
    const double q = rho0 / radius;
    const bool covered = rho0 == 0.0 || (q >= 0.0 && q <= TernaryOdometer::PowerOf3(level));
    if (!covered) {
      // u' = floor(log3(q)) + 1: the first level whose boxes have a
      // half-diagonal below R, so its middle box around z is covered.
      const int next =
          q > 0.0 ? TernaryOdometer::FloorLog3(q) + 1 : TernaryOdometer::kAboveEveryLevel;
      if (next >= TernaryOdometer::kLevels) {
        depthLimit = true;
        break;
      }
      // P = the box of level u' - 1 centred at z.
      const double scale = 2.0 * TernaryOdometer::PowerOf3(next - 1);
      for (int j = 0; j < n; ++j) {
        const double h = (upper[j] - lower[j]) / scale;
        parentLower_[j] = centre_[j] - h;
        parentUpper_[j] = centre_[j] + h;
      }
      level = next;
      odometer_.Step(level);
    } else {
      odometer_.Step(level);
      if (level >= 1) {
        while (odometer_.IsExhausted(level)) {
          odometer_.Reset(level);
          if (level == 1) {
            level = 0;
            break;
          }
          odometer_.WidenParent(level, parentLower_.data(), parentUpper_.data());
          --level;
          odometer_.Step(level);
        }
      }
    }
    if (level >= 1) {
      odometer_.ChildBox(level, parentLower_.data(), parentUpper_.data(), boxLower_.data(),
                         boxUpper_.data());
    }
    if (level < 1 || boxCount == maxBoxes) break;
  }

  int result = haveRecord_ ? kCovered : kNoFeasiblePoint;
  if (boxCount == maxBoxes) result = kBoxLimit;
  if (depthLimit) result = kDepthLimit;
  if (Stopped()) result = kStopped;

  std::copy(bestPoint_.begin(), bestPoint_.end(), x);
  workbench_.monitor.traceMark.phase = RunPhase::kLocalSearch;
  EvaluateVector(x, vectorOut);
  Release();
  status = result;
  return status;
}

}  // namespace karven
