#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "base/RunObserver.h"

namespace karven {

class RunTrace;
class TraceReader;

// The two series of a run's convergence plot, gathered from its evaluations
// with bounded memory, so that a run of millions of evaluations is drawn from
// a few hundred points:
//   - best: the best value so far, one point (evaluation number, new best) at
//     every improvement, the first and then the last in each bucket of
//     best-stride evaluations (1 ... s, s + 1 ... 2 s, ...); when the capacity
//     is passed the buckets double, so the points stay spread over the run;
//   - current: the value of every stride-th evaluation (numbers 1, 1 + stride,
//     1 + 2 stride, ...); when the capacity is reached every other point is
//     dropped and the stride doubles.
// Only values of the run objective count: an evaluation that failed (status
// not 0) or gave no finite number is left out, and so is, in a run whose
// evaluations carry constraint violations, one without (the final value of
// the selected objective alone). An evaluation with a violation above the
// feasibility tolerance shows in the current series but cannot be the best.
// Whatever the records (numbers that repeat or go down, numbers beyond
// 2^53, which the series leaves out), the series stay within their capacity.
class ConvergenceSeries : public RunObserver {
 public:
  static constexpr std::size_t kDefaultCapacity = 400;

  struct Point {
    double number = 0.0;  // the evaluation's number
    double value = 0.0;
  };

  explicit ConvergenceSeries(std::size_t capacity = kDefaultCapacity);

  void RunStarted(int variableCount) override;
  void Evaluated(const EvaluationRecord& record) override;
  void Clear();

  // V at most this makes a point feasible (default 0: only exact feasibility).
  void SetFeasibilityTolerance(double tolerance) { tolerance_ = tolerance; }

  // The series of a recorded run. A trace does not hold the problem's
  // accuracy: a point is feasible when it violates the constraints no more
  // than the run's end point (its last evaluation with a violation) does.
  void TakeTrace(const RunTrace& trace);
  // The same from a trace read as a stream, in two passes (the first finds
  // the end point's violation); false with *message on a fault in the trace,
  // the series then empty.
  bool TakeTrace(TraceReader& reader, std::string* message);

  const std::vector<Point>& Best() const { return best_; }
  const std::vector<Point>& Current() const { return current_; }
  // The number of the latest evaluation seen, counted or not; 0 before any.
  long long LastNumber() const { return lastNumber_; }
  bool HasBest() const { return !best_.empty(); }
  double BestValue() const { return bestValue_; }
  // Whether every value taken so far is above 0 (true before any), so that a
  // logarithmic axis can show them all.
  bool AllPositive() const { return allPositive_; }
  // The least and greatest value taken so far (of both series, dropped points
  // included); meaningful once a value has been taken.
  double MinValue() const { return minValue_; }
  double MaxValue() const { return maxValue_; }
  bool Empty() const { return best_.empty() && current_.empty(); }
  long long Stride() const { return stride_; }
  long long BestStride() const { return bestStride_; }

 private:
  void TakeCurrent(long long number, double value);
  void TakeBest(long long number, double value);

  std::size_t capacity_;
  double tolerance_ = 0.0;
  std::vector<Point> best_;
  std::vector<Point> current_;
  long long stride_ = 1;
  long long bestStride_ = 1;
  long long lastNumber_ = 0;
  double bestValue_ = 0.0;
  double minValue_ = 0.0;
  double maxValue_ = 0.0;
  bool anyValue_ = false;
  bool allPositive_ = true;
  bool sawViolation_ = false;
};

}  // namespace karven
