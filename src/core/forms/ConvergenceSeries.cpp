#include "forms/ConvergenceSeries.h"

#include <algorithm>
#include <cmath>

#include "base/RunTrace.h"
#include "base/TraceReader.h"

namespace karven {

ConvergenceSeries::ConvergenceSeries(std::size_t capacity)
    : capacity_(std::max<std::size_t>(capacity, 4)) {
  best_.reserve(capacity_);
  current_.reserve(capacity_);
}

void ConvergenceSeries::RunStarted(int) { Clear(); }

void ConvergenceSeries::Clear() {
  best_.clear();
  current_.clear();
  stride_ = 1;
  bestStride_ = 1;
  lastNumber_ = 0;
  bestValue_ = 0.0;
  minValue_ = 0.0;
  maxValue_ = 0.0;
  anyValue_ = false;
  allPositive_ = true;
  sawViolation_ = false;
}

namespace {

// The violation of a run's end point: of its last evaluation with a violation.
class EndViolation : public RunObserver {
 public:
  void Evaluated(const EvaluationRecord& record) override {
    if (record.hasViolation) violation = record.violation > 0.0 ? record.violation : 0.0;
  }
  double violation = 0.0;
};

// Evaluation numbers beyond this cannot all be told apart as doubles; the
// series leaves them out (no run comes near it).
constexpr long long kLargestNumber = 1LL << 53;
// The strides stop doubling here, far beyond any run, so that they never overflow.
constexpr long long kLargestStride = 1LL << 54;

}  // namespace

void ConvergenceSeries::TakeTrace(const RunTrace& trace) {
  tolerance_ = 0.0;
  // The search runs backwards to find the last evaluation with a violation, and it must finish
  // before the replay, because Evaluated compares against tolerance_. Clear leaves tolerance_
  // alone, so a restart does not lose it.
  for (std::size_t i = trace.Size(); i-- > 0;) {
    if (trace.RowAt(i).hasViolation) {
      const double violation = trace.RowAt(i).violation;
      tolerance_ = violation > 0.0 ? violation : 0.0;
      break;
    }
  }
  trace.Replay(*this);
}

bool ConvergenceSeries::TakeTrace(TraceReader& reader, std::string* message) {
  // The first pass reads the end point's violation (and checks the whole
  // trace), the second takes the points.
  EndViolation end;
  Clear();
  if (!reader.Pass(end, message)) return false;
  tolerance_ = end.violation;
  if (reader.Pass(*this, message)) return true;
  Clear();
  return false;
}

void ConvergenceSeries::Evaluated(const EvaluationRecord& record) {
  if (record.phase == RunPhase::kEstimate) return;  // numbered among the estimate's, not the run's
  lastNumber_ = record.number;
  if (record.hasViolation) {
    sawViolation_ = true;
  } else if (sawViolation_) {
    return;  // not the run objective's value
  }
  const double value = record.value;
  if (record.status != 0 || !std::isfinite(value)) return;
  if (record.number < 1 || record.number > kLargestNumber) return;
  if (!anyValue_) {
    minValue_ = maxValue_ = value;
    anyValue_ = true;
  } else {
    minValue_ = std::min(minValue_, value);
    maxValue_ = std::max(maxValue_, value);
  }
  if (!(value > 0.0)) allPositive_ = false;
  TakeCurrent(record.number, value);
  const bool feasible = !record.hasViolation || record.violation <= tolerance_;
  if (feasible && (best_.empty() || value < bestValue_)) TakeBest(record.number, value);
}

void ConvergenceSeries::TakeCurrent(long long number, double value) {
  if ((number - 1) % stride_ != 0) return;
  // When full, the stride doubles until the points of numbers 1 + k * stride
  // leave room (once, unless evaluations were left out). Points of one number
  // (never from a run) never leave: then, at the largest stride, the new
  // point is left out.
  while (current_.size() >= capacity_) {
    if (stride_ >= kLargestStride) return;
    stride_ *= 2;
    const long long stride = stride_;
    current_.erase(std::remove_if(current_.begin(), current_.end(),
                                  [stride](const Point& p) {
                                    return (static_cast<long long>(p.number) - 1) % stride != 0;
                                  }),
                   current_.end());
  }
  if ((number - 1) % stride_ != 0) return;
  current_.push_back({static_cast<double>(number), value});
}

void ConvergenceSeries::TakeBest(long long number, double value) {
  bestValue_ = value;
  const auto bucket = [this](double n) { return (static_cast<long long>(n) - 1) / bestStride_; };
  // The first improvement stays; a later one replaces the one before it in
  // its bucket (the best is falling, so the last of a bucket is its lowest).
  if (best_.size() > 1 && bucket(best_.back().number) == bucket(static_cast<double>(number))) {
    best_.back() = {static_cast<double>(number), value};
    return;
  }
  best_.push_back({static_cast<double>(number), value});
  while (best_.size() > capacity_) {
    if (bestStride_ >= kLargestStride) {
      best_.erase(best_.end() - 2);  // never from a run: the one before the last goes
      break;
    }
    bestStride_ *= 2;
    std::size_t kept = 1;
    for (std::size_t i = 1; i < best_.size(); ++i) {
      if (kept > 1 && bucket(best_[kept - 1].number) == bucket(best_[i].number)) {
        best_[kept - 1] = best_[i];
      } else {
        best_[kept++] = best_[i];
      }
    }
    best_.resize(kept);
  }
}

}  // namespace karven
