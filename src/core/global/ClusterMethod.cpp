#include "global/ClusterMethod.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "base/RunMonitor.h"
#include "bm/RandomSource.h"
#include "nlp/PenaltyMethod.h"
#include "settings/MethodSettings.h"

namespace karven {

// The codes of the last local search, read as LocalSearch reads them, and the
// codes this method adds.
constexpr StatusEntry kClusterTexts[] = {
    {PenaltyMethod::kOk, "finished (status of the last local search)"},
    {ClusterMethod::kStopped, "stopped by the user", StatusCase::kStopSeen},
    {ClusterMethod::kNoMemory, "no memory for the run data: nothing was evaluated"},
    {PenaltyMethod::kEvaluationError,
     "the last local search met a failed evaluation or a reversed bound"},
    {PenaltyMethod::kNoMemory, "the last local search ran out of memory"},
    {PenaltyMethod::kIterationLimit, "the last local search reached its iteration limit"},
    {PenaltyMethod::kPenaltyOverflow, "the last local search's penalty coefficient reached 1e20"},
    {ClusterMethod::kNoSeeds, "no seed points (\"Seeds number\" is 0)"},
    {ClusterMethod::kNoEvaluator, "no evaluator was given to the run: nothing was evaluated"},
    {ClusterMethod::kBadSizes,
     "the numbers of variables or constraints are out of range: nothing was evaluated"},
};

StatusTable ClusterMethod::StatusTexts() { return kClusterTexts; }

const char* ClusterMethod::StatusText(int code) { return StatusTextIn(kClusterTexts, code); }

ClusterMethod::ClusterMethod(const MethodSettings& settings, RunMonitor& monitor,
                             RandomSource& random)
    : GlobalSearch(settings, monitor, random) {}

ClusterMethod::~ClusterMethod() { Release(); }

void ClusterMethod::Release() {
  ReleaseLocalSearch();
  store_.Free();
  std::vector<double>().swap(point_);
}

double ClusterMethod::Penalised(const double* vector) const {
  return vector[m_] + penalty_ * PenaltyMethod::Violation(vector, a_, m_);
}

void ClusterMethod::LocalSearchFrom(int place, bool shortSearch) {
  std::copy(store_.Coordinates(place), store_.Coordinates(place) + n_, point_.begin());
  if (shortSearch) {
    const MethodSettings& settings = settings_;
    local_->iterationLimit = settings.clusterNlpIterations;
    local_->unconstrainedIterationLimit = settings.clusterUcmIterations;
  }
  lastLocalStatus_ = LocalSearch(point_.data(), vector_.data());
  if (shortSearch) {
    local_->iterationLimit = normalOuterLimit_;
    local_->unconstrainedIterationLimit = normalInnerLimit_;
  }
  EvaluateVector(point_.data(), vector_.data());
  store_.Store(place, point_.data(), vector_.data(), Penalised(vector_.data()));
}

int ClusterMethod::Run(int n, int m, int a, double accuracy, const double* lower,
                       const double* upper, double* x, double* vectorOut, double* multipliersOut) {
  (void)vectorOut;  // the caller evaluates the problem vector at the result point
  Release();
  outerIterations = 0;
  localSearches = 0;
  finalPointCount = 0;

  if (Refused(n, m, a, kNoEvaluator, kBadSizes)) return status;
  const MethodSettings& settings = settings_;
  const int seeds = settings.clusterSeeds;
  // Without seed points there is nothing to start from: return at once.
  if (seeds <= 0) {
    status = kNoSeeds;
    return status;
  }

  BeginRecord(n, m, a, accuracy, lower, upper, x, multipliersOut);
  penalty_ = settings.clusterPenalty;

  if (!store_.Allocate(seeds, n, m + 1)) {
    Release();
    status = kNoMemory;
    return status;
  }
  try {
    point_.assign(static_cast<std::size_t>(n), 0.0);
    CreateLocalSearch();
  } catch (const std::bad_alloc&) {
    Release();
    status = kNoMemory;
    return status;
  }
  normalOuterLimit_ = local_->iterationLimit;
  normalInnerLimit_ = local_->unconstrainedIterationLimit;

  status = 0;
  int iterations = 1;  // E
  const int maxIterations = settings.globalMaxIterations;

  TraceMarkScope mark(monitor_);
  monitor_.traceMark.phase = RunPhase::kSample;
  // Samples: point by point, coordinates in index order.
  for (int s = 0; s < seeds; ++s) {
    for (int j = 0; j < n; ++j) {
      const int r = random_.Next();
      point_[j] = lower[j] + (upper[j] - lower[j]) * r / static_cast<double>(RandomSource::kMax);
    }
    EvaluateVector(point_.data(), vector_.data());
    store_.Store(s, point_.data(), vector_.data(), Penalised(vector_.data()));
    // A stop while sampling keeps the samples drawn so far.
    if (Stopped()) {
      store_.KeepFirst(s + 1);
      break;
    }
  }

  // After a stop no further local search starts (the one that saw it has ended
  // at once), and the best point stored so far is the result.
  double best = store_.Value(store_.Best());
  double previous = best;
  do {
    previous = best;
    store_.SortByValue();
    store_.MergeClose(kMergeDistance);
    ++outerIterations;
    // Critical distance: the mean pair distance halved once per outer
    // iteration. A single live point is its own centre whatever the distance.
    const double critical =
        store_.Count() > 1 ? std::ldexp(store_.MeanDistance(), -outerIterations) : 0.0;
    store_.MarkCentres(critical);
    store_.KeepCentres();
    for (int s = 0; s < store_.Count() && !Stopped(); ++s) LocalSearchFrom(s, true);
    ++iterations;
    best = store_.Value(store_.Best());
  } while (!Stopped() && previous - best > accuracy && iterations < maxIterations);
  iterationCounter = iterations;

  finalPointCount = Stopped() ? 0 : store_.Count();
  for (int s = 0; s < finalPointCount && !Stopped(); ++s) LocalSearchFrom(s, false);

  const int winner = store_.Best();
  std::copy(store_.Coordinates(winner), store_.Coordinates(winner) + n, x);

  const int result = Stopped() ? kStopped : lastLocalStatus_;
  Release();
  status = result;
  return status;
}

}  // namespace karven
