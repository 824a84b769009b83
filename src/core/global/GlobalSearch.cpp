/*
 * Carries what the global methods share: checking a call, recording the run and launching
 * constrained local searches. The working order is Refused, BeginRecord, CreateLocalSearch, then
 * LocalSearch and EvaluateVector as needed, and ReleaseLocalSearch last. Both kinds of evaluation
 * use the same evaluator, so its status links them.
 */
#include "global/GlobalSearch.h"

#include "base/Limits.h"
#include "base/RunMonitor.h"
#include "nlp/LagrangeMethod.h"
#include "nlp/PenaltyMethod.h"
#include "settings/MethodSettings.h"

namespace karven {

GlobalSearch::GlobalSearch(const MethodSettings& settings, RunMonitor& monitor,
                           RandomSource& random)
    : settings_(settings), monitor_(monitor), random_(random) {}

GlobalSearch::~GlobalSearch() = default;

void GlobalSearch::EvaluateVector(const double* point, double* out) {
  if (evaluator == nullptr) {
    status = PenaltyMethod::kEvaluationError;
    return;
  }
  evaluator->EvaluateVector(point, out);
  status = evaluator->status;
}

bool GlobalSearch::Refused(int n, int m, int a, int noEvaluatorCode, int badSizesCode) {
  if (evaluator == nullptr) {
    status = noEvaluatorCode;
    return true;
  }
  if (n < 0 || n > kMaxVariables || m < 0 || m > kMaxConstraints || a < 0 || a > m) {
    status = badSizesCode;
    return true;
  }
  return false;
}

void GlobalSearch::BeginRecord(int n, int m, int a, double accuracy, const double* lower,
                               const double* upper, double* x, double* multipliers) {
  n_ = n;
  m_ = m;
  a_ = a;
  accuracy_ = accuracy;
  // Only the pointers are kept, so the caller's arrays must outlive the run.
  lower_ = lower;
  upper_ = upper;
  multipliers_ = multipliers;
  // The parameters hide the inherited members of the same name, hence this->.
  this->n = n;
  this->accuracy = accuracy;
  this->x = x;
  this->lower = lower;
  this->upper = upper;
  this->objective = evaluator;
  this->iterationLimit = settings_.globalMaxIterations;
}

void GlobalSearch::CreateLocalSearch() {
  // Needs m_ from BeginRecord: with m_ = 3, F holds constraints at 0 to 2 and the objective at 3.
  vector_.assign(static_cast<std::size_t>(m_) + 1, 0.0);
  if (settings_.globalLocalMethod == 0) {
    local_ = std::make_unique<LagrangeMethod>(settings_, monitor_, random_);
  } else {
    local_ = std::make_unique<PenaltyMethod>(settings_, monitor_, random_);
  }
  local_->evaluator = evaluator;
}

void GlobalSearch::ReleaseLocalSearch() {
  local_.reset();
  // Swapping with an empty temporary gives the memory back; clear() would keep the capacity.
  std::vector<double>().swap(vector_);
}

int GlobalSearch::LocalSearch(double* point, double* F) {
  // The search and the method's evaluation of where it ended are its phase.
  monitor_.traceMark.phase = RunPhase::kLocalSearch;
  const int returned =
      local_->Run(n_, m_, a_, point, lower_, upper_, accuracy_, accuracy_, multipliers_, F);
  const int result = local_->EndStatus(returned);
  local_->Release();
  ++localSearches;
  return result;
}

bool GlobalSearch::Stopped() const {
  // Asks the evaluator, not this object's status, which LocalSearch leaves untouched.
  return evaluator != nullptr && evaluator->status == PenaltyMethod::kStopped;
}

}  // namespace karven
