#pragma once

#include <cstddef>
#include <vector>

#include "base/RunObserver.h"

namespace karven {

// The path a run took through its variables, read from its evaluations as an
// observer of the run (or from a trace replayed to it):
//   - a run of its own (no phase): one leg. Unconstrained, its records: every
//     evaluation that improved on the best value so far, which passes through
//     every base point of direct search and every line-search end of Powell's
//     method and of conjugate gradients. A penalty or Lagrange run: the start
//     and the start of every auxiliary problem, which is where the one before
//     ended (the trace has the objective and the violation, not the auxiliary
//     function that each problem minimised). A constrained run without
//     auxiliary problems: its records by violation first (within the
//     tolerance every point is feasible), then by value.
//   - a global run: its samples (the random points, the centres of the boxes),
//     at most kMaxSamples of them; and one leg per local search, from its
//     start through the starts of its auxiliary problems to its end.
//   - the run's end point (its final evaluation) is kept; it also closes the
//     run's own leg (a global run's end is where one of its local searches
//     ended).
// Evaluations whose functions failed are never points of the path; a point
// equal to the one before it on its leg is not repeated.
class RunPath : public RunObserver {
 public:
  static constexpr std::size_t kMaxSamples = 20000;

  struct Leg {
    bool localSearch = false;
    std::vector<long long> numbers;  // the evaluation of each point
    std::vector<double> points;      // variableCount values per point
    std::size_t Size() const { return numbers.size(); }
  };

  // The violation up to which a constrained run's point counts as feasible.
  void SetFeasibilityTolerance(double tolerance) { tolerance_ = tolerance; }

  void RunStarted(int variableCount) override;
  void Evaluated(const EvaluationRecord& record) override;

  void Clear(int variableCount = 0);
  int VariableCount() const { return n_; }
  bool Empty() const { return legs_.empty() && sampleNumbers_.empty() && !hasEnd_; }
  const std::vector<Leg>& Legs() const { return legs_; }
  // Point i of a leg.
  const double* PointOf(const Leg& leg, std::size_t i) const {
    return leg.points.data() + i * static_cast<std::size_t>(n_);
  }
  // The samples kept, and how many the run made.
  std::size_t SampleCount() const { return sampleNumbers_.size(); }
  std::size_t SamplesSeen() const { return samplesSeen_; }
  long long SampleNumber(std::size_t i) const { return sampleNumbers_[i]; }
  const double* SampleAt(std::size_t i) const {
    return samples_.data() + i * static_cast<std::size_t>(n_);
  }
  // The point of the run's final evaluation, when there was one.
  bool HasEnd() const { return hasEnd_; }
  const double* End() const { return end_.data(); }
  long long EndNumber() const { return endNumber_; }

 private:
  void StartLeg(bool localSearch);
  void AddPoint(const EvaluationRecord& record);
  // Whether the record beats the best of the leg so far (and becomes it).
  bool IsRecord(const EvaluationRecord& record);

  int n_ = 0;
  double tolerance_ = 0.0;
  std::vector<Leg> legs_;
  bool legOpen_ = false;
  static constexpr int kNoAuxiliary = -2;  // before the first row of a leg
  int lastAuxiliary_ = kNoAuxiliary;
  bool auxiliaryStartPending_ = false;  // its first row failed: the next one
  bool hasBest_ = false;
  bool bestFeasible_ = false;
  double bestValue_ = 0.0;
  double bestViolation_ = 0.0;
  std::vector<long long> sampleNumbers_;
  std::vector<double> samples_;
  std::size_t samplesSeen_ = 0;
  bool hasEnd_ = false;
  long long endNumber_ = 0;
  std::vector<double> end_;
};

}  // namespace karven
