/*
 * Samples the constraint and objective functions over the problem's box and turns the steepest
 * slope found for each into a proposed constant. LipschitzEstimate::Run lists the entries,
 * evaluates all of them at each base point and once more per free side, and joins the difference
 * quotients into gradient lengths. The results run parallel to the entries, so index i means the
 * same function from its evaluation through to functionConstants[i]. Proposals are made only after
 * the last base point, so a stopped run leaves ApplyTo nothing to write.
 */
#include "objectives/LipschitzEstimate.h"

#include <algorithm>
#include <cmath>

#include "base/RunMonitor.h"
#include "problem/FunctionEvaluator.h"
#include "problem/Problem.h"

namespace karven {

namespace {

// The first count primes: the sides' irrational steps sqrt(p) of Richtmyer's
// sequence are then independent over the rationals.
std::vector<int> FirstPrimes(int count) {
  std::vector<int> primes;
  for (int candidate = 2; static_cast<int>(primes.size()) < count; ++candidate) {
    bool prime = true;
    for (int p : primes) {
      // A composite candidate has a prime factor no larger than its square root, and all smaller
      // primes are already listed. So 11 is accepted on reaching 5, since 25 > 11 and neither 2
      // nor 3 divides it.
      if (p * p > candidate) break;
      if (candidate % p == 0) {
        prime = false;
        break;
      }
    }
    if (prime) primes.push_back(candidate);
  }
  return primes;
}

// Evaluates the entries' functions at points, each on its own, so that one
// that fails leaves the others their slopes.
class EntryValues {
 public:
  EntryValues(Problem& problem, const std::vector<LipschitzEntry>& entries)
      : problem_(problem), evaluator_(problem), entries_(entries) {}

  // values[i] and ok[i] for every entry at x.
  void At(const double* x, std::vector<double>& values, std::vector<char>& ok) {
    // Both vectors must already hold one element per entry. Where ok[i] is 0, values[i] may still
    // be left from an earlier point, so read ok first.
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      ok[i] = Value(entries_[i], x, &values[i]) ? 1 : 0;
    }
  }

 private:
  bool Slot(FunctionSlot& slot, const double* x, double* value) {
    // Reset before each call, so that a failure of one entry is not charged to the next.
    evaluator_.status = FunctionEvaluator::kOk;
    *value = evaluator_.EvaluateSlot(slot, x);
    return evaluator_.status == FunctionEvaluator::kOk && std::isfinite(*value);
  }

  bool Value(const LipschitzEntry& entry, const double* x, double* value) {
    if (entry.convolution) {
      // As the runs convolve: the first q active objective slots, weighted.
      const int q = std::clamp(problem_.objectiveCount, 0, kObjectiveSlots);
      double sum = 0.0;
      int k = 0;
      for (FunctionSlot& slot : problem_.objectives) {
        // k counts active slots, not slot positions: with slots 0 and 2 active and q = 2, they
        // take multipliers 0 and 1.
        if (k >= q) break;
        if (slot.active == 0) continue;
        double f = 0.0;
        if (!Slot(slot, x, &f)) return false;
        sum += problem_.convolutionMultipliers[k] * f;
        ++k;
      }
      *value = sum;
      // Finite terms can still overflow in the sum.
      return std::isfinite(sum);
    }
    if (entry.slot < 0) return false;
    switch (entry.kind) {
      case LipschitzEntry::Kind::kEquality:
        return Slot(problem_.equalities[entry.slot], x, value);
      case LipschitzEntry::Kind::kInequality:
        return Slot(problem_.inequalities[entry.slot], x, value);
      case LipschitzEntry::Kind::kObjective:
        return Slot(problem_.objectives[entry.slot], x, value);
    }
    return false;
  }

  Problem& problem_;
  FunctionEvaluator evaluator_;  // its own: the workbench's status stays as the last run left it
  const std::vector<LipschitzEntry>& entries_;
};

// The index-th active slot of a group (from 0), or -1.
template <typename Slots>
int ActiveSlot(const Slots& slots, int index) {
  // With active flags 1, 0, 1, index 1 gives slot 2.
  int seen = 0;
  for (int k = 0; k < static_cast<int>(slots.size()); ++k) {
    if (slots[k].active == 0) continue;
    if (seen == index) return k;
    ++seen;
  }
  return -1;
}

// Every point the estimate evaluates: its best one, and the observers.
class PointWatch {
 public:
  PointWatch(LipschitzEstimate& estimate, const Problem& problem, RunMonitor* monitor)
      : estimate_(estimate),
        accuracy_(problem.accuracy),
        monitor_(monitor),
        n_(std::clamp(problem.variableCount, 0, kMaxVariables)) {
    // The objective is the last entry, so the constraints are one fewer than the entries.
    const int m = static_cast<int>(estimate.entries.size()) - 1;
    for (int i = 0; i < m; ++i) equality_.push_back(i < problem.equalityCount ? 1 : 0);
  }

  void Seen(const double* x, const std::vector<double>& values, const std::vector<char>& ok) {
    // Failed points are numbered too, so the observers see no gaps.
    ++number_;
    const std::size_t m = equality_.size();
    const bool valid = std::all_of(ok.begin(), ok.end(), [](char c) { return c != 0; });
    double violation = 0.0;
    // Testing valid in the loop condition keeps the values of failed entries out of the sum.
    for (std::size_t i = 0; i < m && valid; ++i)
      violation += equality_[i] ? std::fabs(values[i]) : std::max(0.0, values[i]);
    if (valid) Keep(x, values[m], violation);
    if (monitor_ == nullptr || !monitor_->Observed()) return;
    EvaluationRecord record;
    record.number = number_;
    record.point = x;
    record.variableCount = n_;
    record.value = ok[m] != 0 ? values[m] : 0.0;
    record.hasViolation = m > 0;
    record.violation = valid ? violation : 0.0;
    record.phase = RunPhase::kEstimate;
    record.status = valid ? FunctionEvaluator::kOk : FunctionEvaluator::kInterpreterError;
    monitor_->NotifyEvaluated(record);
  }

 private:
  // Feasibility is compared first, and value or violation only between points of the same kind.
  // With accuracy 0.01, value 5 at violation 0 beats value 1 at violation 0.5. The strict
  // comparisons keep the earlier point on a tie.
  void Keep(const double* x, double value, double violation) {
    const bool feasible = violation <= accuracy_;
    bool better = estimate_.bestPoint.empty();
    if (!better && feasible != bestFeasible_) better = feasible;
    if (!better && feasible == bestFeasible_)
      better = feasible ? value < estimate_.bestValue : violation < estimate_.bestViolation;
    if (!better) return;
    estimate_.bestPoint.assign(x, x + n_);
    estimate_.bestValue = value;
    estimate_.bestViolation = violation;
    bestFeasible_ = feasible;
  }

  LipschitzEstimate& estimate_;
  double accuracy_;
  RunMonitor* monitor_;
  int n_;
  std::vector<char> equality_;  // per constraint entry
  long long number_ = 0;
  bool bestFeasible_ = false;
};

}  // namespace

std::vector<LipschitzEntry> LipschitzEntries(const Problem& problem) {
  const int m = std::clamp(problem.constraintCount, 0, kMaxConstraints);
  // Clamped against the clamped m, so the equalities never outnumber the constraints. With m = 5
  // and a = 2, entry 3 is inequality number 1.
  const int a = std::clamp(problem.equalityCount, 0, m);
  std::vector<LipschitzEntry> entries;
  for (int i = 0; i < m; ++i) {
    LipschitzEntry entry;
    const bool equality = i < a;
    entry.kind = equality ? LipschitzEntry::Kind::kEquality : LipschitzEntry::Kind::kInequality;
    entry.number = equality ? i : i - a;
    entry.slot = equality ? ActiveSlot(problem.equalities, entry.number)
                          : ActiveSlot(problem.inequalities, entry.number);
    entries.push_back(entry);
  }
  LipschitzEntry objective;
  if (problem.problemType == kMultiCriteria) {
    objective.convolution = true;
  } else if (problem.selectedObjective >= 0 && problem.selectedObjective < kObjectiveSlots) {
    objective.slot = problem.selectedObjective;
  }
  // Added even when its slot stayed -1, so that the objective is at index m in every case.
  entries.push_back(objective);
  return entries;
}

int LipschitzEstimate::BasePointCount(int freeSides) {
  // 2 free sides give 2000 / 3 = 666, cut to 500; 9 give 200; 150 give 13, raised to 20, which
  // then costs 20 * 151 = 3020 evaluations.
  return std::clamp(kEvaluationBudget / (freeSides + 1), kMinBasePoints, kMaxBasePoints);
}

LipschitzEstimate LipschitzEstimate::Run(Problem& problem, const Progress& progress,
                                         RunMonitor* monitor) {
  LipschitzEstimate estimate;
  estimate.entries = LipschitzEntries(problem);
  const std::size_t count = estimate.entries.size();
  estimate.results.assign(count, Result{});

  const int n = std::clamp(problem.variableCount, 0, kMaxVariables);
  std::vector<int> free;  // the sides of positive length
  for (int j = 0; j < n; ++j) {
    const double width = problem.upperBounds[j] - problem.lowerBounds[j];
    // Written as a negation so that a NaN width is rejected as well.
    if (!(width >= 0.0)) {
      estimate.boxValid = false;
      return estimate;
    }
    if (width > 0.0) free.push_back(j);
  }
  if (free.empty()) return estimate;  // a point: no slope to measure

  const int sides = static_cast<int>(free.size());
  const int total = BasePointCount(sides);
  // The test on sides keeps the shift within an int. Six sides are the most that get corners: 64
  // <= 285 / 4 = 71, while seven would need 128 <= 62.
  const bool corners = sides < 30 && (1 << sides) <= total / 4;
  const std::vector<int> primes = FirstPrimes(sides);
  std::vector<double> steps(sides);
  for (int s = 0; s < sides; ++s) steps[s] = std::sqrt(static_cast<double>(primes[s]));

  EntryValues values(problem, estimate.entries);
  PointWatch watch(estimate, problem, monitor);
  // Sides of zero length stay at their lower bound throughout; only the free ones are overwritten
  // below.
  std::vector<double> base(problem.lowerBounds.begin(), problem.lowerBounds.begin() + n);
  std::vector<double> at(count), moved(count);
  std::vector<char> okAt(count), okMoved(count);
  std::vector<double> squares(count);
  std::vector<char> measured(count);

  for (int k = 0; k < total; ++k) {
    // The k-th base point: the centre, the corners, then the sequence.
    const int cornerCount = corners ? 1 << sides : 0;
    for (int s = 0; s < sides; ++s) {
      const int j = free[s];
      const double lower = problem.lowerBounds[j];
      const double width = problem.upperBounds[j] - lower;
      double t = 0.5;
      if (k >= 1 && k <= cornerCount) {
        // Bit s of k - 1 picks the end of side s: with two sides, k = 3 gives binary 10, side 0 at
        // its lower and side 1 at its upper bound.
        t = ((k - 1) >> s) & 1 ? 1.0 : 0.0;
      } else if (k > cornerCount) {
        // The sequence starts at 1 after the corners; its first two values on side 0 are 0.414 and
        // 0.828, from sqrt(2).
        const double r = static_cast<double>(k - cornerCount) * steps[s];
        t = r - std::floor(r);
      }
      // The upper bound is copied, because lower + width can round to a slightly different number.
      base[j] = t == 1.0 ? problem.upperBounds[j] : lower + t * width;
    }

    values.At(base.data(), at, okAt);
    watch.Seen(base.data(), at, okAt);
    std::fill(squares.begin(), squares.end(), 0.0);
    // An entry counts at this base point only if the point itself and every step from it gave a
    // value.
    std::copy(okAt.begin(), okAt.end(), measured.begin());
    for (int s = 0; s < sides; ++s) {
      const int j = free[s];
      const double width = problem.upperBounds[j] - problem.lowerBounds[j];
      double h = kRelativeStep * width;
      if (base[j] + h > problem.upperBounds[j]) h = -h;
      const double kept = base[j];
      base[j] = kept + h;
      const double step = base[j] - kept;  // the step as the point holds it
      values.At(base.data(), moved, okMoved);
      watch.Seen(base.data(), moved, okMoved);
      // Restored so that each moved point differs from the base point in one coordinate only.
      base[j] = kept;
      for (std::size_t i = 0; i < count; ++i) {
        // The step is 0 when h is too small to change a coordinate of large magnitude; dividing by
        // it would give no slope.
        if (okMoved[i] == 0 || step == 0.0) {
          measured[i] = 0;
          continue;
        }
        // An inward step is negative, but so is its difference, and the sign is lost in the square
        // anyway. An entry that failed at the base point gets a meaningless slope here, discarded
        // because measured is already 0.
        const double slope = (moved[i] - at[i]) / step;
        squares[i] += slope * slope;
      }
    }
    estimate.evaluations += sides + 1;
    for (std::size_t i = 0; i < count; ++i) {
      if (measured[i] == 0) continue;
      const double slope = std::sqrt(squares[i]);
      // The squares can overflow although each value was finite.
      if (!std::isfinite(slope)) continue;
      Result& result = estimate.results[i];
      ++result.measured;
      result.slope = std::max(result.slope, slope);
    }
    estimate.basePoints = k + 1;
    // Also called after the last base point, where false still discards the proposals.
    if (progress && !progress(k + 1, total)) {
      estimate.stopped = true;
      return estimate;
    }
  }
  for (Result& result : estimate.results) {
    result.estimated = result.measured > 0 && result.slope > 0.0;
    result.constant = result.estimated ? result.slope * kSafetyFactor : 0.0;
  }
  return estimate;
}

bool LipschitzEstimate::Estimated(int i) const {
  // The range is tested before the index is used, so any i may be passed.
  return !stopped && boxValid && i >= 0 && i < static_cast<int>(results.size()) &&
         results[static_cast<std::size_t>(i)].estimated;
}

int LipschitzEstimate::ApplyTo(Problem& problem) const {
  int written = 0;
  for (int i = 0; i < static_cast<int>(results.size()) && i < kFunctionConstantCount; ++i) {
    if (!Estimated(i)) continue;
    problem.functionConstants[static_cast<std::size_t>(i)] =
        results[static_cast<std::size_t>(i)].constant;
    ++written;
  }
  return written;
}

}  // namespace karven
