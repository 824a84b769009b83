#include "base/RunPath.h"

#include <algorithm>
#include <cmath>

namespace karven {

void RunPath::Clear(int variableCount) {
  n_ = std::max(variableCount, 0);
  // The largest leg's storage serves the next run's first leg: a run of many
  // records then neither grows it again nor touches new memory.
  for (Leg& leg : legs_) {
    if (leg.points.capacity() > spare_.capacity()) spare_.swap(leg.points);
    if (leg.numbers.capacity() > spareNumbers_.capacity()) spareNumbers_.swap(leg.numbers);
  }
  legs_.clear();
  legOpen_ = false;
  lastAuxiliary_ = kNoAuxiliary;
  auxiliaryStartPending_ = false;
  hasBest_ = false;
  sampleNumbers_.clear();
  samples_.clear();
  samplesSeen_ = 0;
  hasEnd_ = false;
  endNumber_ = 0;
  end_.clear();
}

void RunPath::RunStarted(int variableCount) { Clear(variableCount); }

void RunPath::StartLeg(bool localSearch) {
  legs_.push_back(Leg{});
  Leg& leg = legs_.back();
  leg.localSearch = localSearch;
  leg.points.swap(spare_);
  leg.points.clear();
  leg.numbers.swap(spareNumbers_);
  leg.numbers.clear();
  legOpen_ = true;
  lastAuxiliary_ = kNoAuxiliary;
  auxiliaryStartPending_ = false;
  hasBest_ = false;
}

// Needs at least one leg, since it writes to the last. The comparison is exact and looks only at
// the last point: A, A, B, A is stored as A, B, A.
void RunPath::AddPoint(const EvaluationRecord& record) {
  Leg& leg = legs_.back();
  const std::size_t n = static_cast<std::size_t>(n_);
  if (leg.Size() > 0 &&
      std::equal(record.point, record.point + n, leg.points.end() - static_cast<long>(n)))
    return;
  leg.numbers.push_back(record.number);
  leg.points.insert(leg.points.end(), record.point, record.point + n);
}

// Calling this changes the best, so a record may be tested only once. With tolerance 0.1,
// violation 0.05 and value 9 beats violation 2 and value 1, because feasibility is compared before
// value.
bool RunPath::IsRecord(const EvaluationRecord& record) {
  if (record.status != 0 || std::isnan(record.value)) return false;
  if (record.hasViolation && std::isnan(record.violation)) return false;
  const bool feasible = !record.hasViolation || record.violation <= tolerance_;
  const double violation = record.hasViolation ? record.violation : 0.0;
  bool better = !hasBest_;
  if (!better && feasible != bestFeasible_) better = feasible;
  if (!better && feasible == bestFeasible_) {
    better = feasible ? record.value < bestValue_
                      : violation < bestViolation_ ||
                            (violation == bestViolation_ && record.value < bestValue_);
  }
  if (better) {
    hasBest_ = true;
    bestFeasible_ = feasible;
    bestValue_ = record.value;
    bestViolation_ = violation;
  }
  return better;
}

void RunPath::Evaluated(const EvaluationRecord& record) {
  if (record.point == nullptr || record.variableCount != n_ || n_ == 0) return;
  if (record.phase == RunPhase::kEstimate) return;  // the estimate's points are not the path
  const std::size_t n = static_cast<std::size_t>(n_);
  if (record.phase == RunPhase::kFinal) {
    hasEnd_ = true;
    endNumber_ = record.number;
    end_.assign(record.point, record.point + n);
    if (legOpen_ && !legs_.back().localSearch && record.status == 0) AddPoint(record);
    return;
  }
  if (record.phase == RunPhase::kSample) {
    ++samplesSeen_;
    if (record.status == 0 && sampleNumbers_.size() < kMaxSamples) {
      sampleNumbers_.push_back(record.number);
      samples_.insert(samples_.end(), record.point, record.point + n);
    }
    legOpen_ = false;  // what follows the samples is a leg of its own
    return;
  }
  const bool local = record.phase == RunPhase::kLocalSearch;
  const int auxiliary = record.auxiliaryProblem;
  // A leg begins with the run, after samples, where the run's own evaluations
  // and a local search take turns, and where a local search begins (its
  // auxiliary problem 0 after others).
  if (!legOpen_ || legs_.back().localSearch != local ||
      (local && auxiliary == 0 && lastAuxiliary_ != 0 && lastAuxiliary_ != kNoAuxiliary))
    StartLeg(local);
  if (auxiliary >= 0) {
    // The first row of each auxiliary problem, where the one before ended.
    if (auxiliary != lastAuxiliary_) auxiliaryStartPending_ = true;
    if (auxiliaryStartPending_ && record.status == 0) {
      AddPoint(record);
      auxiliaryStartPending_ = false;
    }
  } else if (local) {
    // The local search's evaluation of where it ended closes its leg.
    if (record.status == 0) AddPoint(record);
    legOpen_ = false;
  } else if (IsRecord(record)) {
    AddPoint(record);
  }
  lastAuxiliary_ = auxiliary;
}

}  // namespace karven
