#pragma once

#include <functional>
#include <vector>

namespace karven {

class Problem;
class RunMonitor;

// The functions whose Lipschitz constants the covering method reads, and an
// estimate of those constants from samples of the functions over the box.
//
// The covering method divides function differences by the constants to get
// the radius of a ball that cannot hold a better feasible point, so a
// constant must bound the slope of its function in the Euclidean norm: the
// largest gradient length over the box. The estimate measures that length at
// sample points of the box and proposes the largest one found times a safety
// factor (see LipschitzEstimate).

// One function of the problem vector. functionConstants[i] belongs to entry i.
struct LipschitzEntry {
  enum class Kind { kEquality, kInequality, kObjective };
  Kind kind = Kind::kObjective;
  int number = 0;  // counts from 0 within the equalities, within the inequalities
  // The function slot of the entry (an equality, inequality or objective slot
  // index), or -1: no active slot fills this constraint position, the
  // selected objective is out of range, or the objective is the convolution.
  int slot = -1;
  bool convolution = false;  // the objective of a multicriteria problem
};

// Entries 0 ... m - 1 are the constraints at their positions in the problem
// vector (the first a active equality slots in slot order, then the first
// m - a active inequality slots), entry m the objective of a run: the
// selected objective slot, or the convolution of the objectives of a
// multicriteria problem. m = constraintCount (clamped to the store).
std::vector<LipschitzEntry> LipschitzEntries(const Problem& problem);

// The estimate of every entry's constant.
//
// Sampling: base points in the box, at each the gradient of every function by
// forward differences (a step of kRelativeStep of the box side, taken inwards
// at an upper bound), its Euclidean length the slope found there. The base
// points are the centre, the corners when there are few (2^n' at most a
// quarter of the base points, n' the sides of positive length), and then the
// points of Richtmyer's additive sequence (k·sqrt(p_j) modulo 1, p_j the j-th
// prime), which spreads evenly in any dimension and gives the same points at
// every call. The corners are there because the slope of a bowl, the most
// common shape, is largest at them. The number of base points keeps the
// evaluations near kEvaluationBudget: clamp(budget / (n' + 1), kMinBasePoints,
// kMaxBasePoints).
//
// Factor: a sample finds a slope at most as large as the largest one, never
// larger (up to the differencing error), so the proposal is the largest
// slope found times kSafetyFactor = 2. A constant below the true one lets the
// covering discard a box that holds a better point; one above it only makes
// the covering finer: twice the constant halves the safe radii, which costs
// at most log3(2) < 1 level of subdivision more.
//
// A function that fails to evaluate (an undefined library, an evaluation
// error, a value that is not a finite number) at a base point or one of its
// steps gives no slope there; an entry without any slope, or whose slopes
// were all 0 (a constant function), is not estimated.
class LipschitzEstimate {
 public:
  static constexpr double kSafetyFactor = 2.0;
  static constexpr double kRelativeStep = 1e-6;
  static constexpr int kEvaluationBudget = 2000;
  static constexpr int kMinBasePoints = 20;
  static constexpr int kMaxBasePoints = 500;

  struct Result {
    double slope = 0.0;  // the largest slope found
    int measured = 0;    // base points at which the slope was measured
    bool estimated = false;
    double constant = 0.0;  // slope × kSafetyFactor when estimated
  };

  // Called after every base point with the number done and the number in
  // all; returning false stops the estimate, which then proposes nothing.
  using Progress = std::function<bool(int done, int total)>;

  // Samples the problem's functions (entries as LipschitzEntries) over its
  // box. Evaluates through the slots' own interpreters and libraries; the
  // problem's points, results and constants are left as they are. With a
  // monitor, its observers are told every point evaluated (numbered from 1
  // among the estimate's evaluations, the phase RunPhase::kEstimate, the
  // objective entry's value and the violation of the constraint entries).
  static LipschitzEstimate Run(Problem& problem, const Progress& progress = {},
                               RunMonitor* monitor = nullptr);

  // The base points for n' free sides.
  static int BasePointCount(int freeSides);

  std::vector<LipschitzEntry> entries;
  std::vector<Result> results;  // one per entry
  int basePoints = 0;           // base points evaluated
  long long evaluations = 0;    // points at which every function was evaluated
  bool boxValid = true;         // false: an upper bound below its lower bound; nothing sampled
  bool stopped = false;         // the progress callback stopped it
  // The best point evaluated: of those where every function gave a value, a
  // feasible one (violation <= the problem's accuracy) by its objective, else
  // by its violation; empty when there is none.
  std::vector<double> bestPoint;
  double bestValue = 0.0;
  double bestViolation = 0.0;

  // Whether entry i has a proposal (never after a stop or on a bad box).
  bool Estimated(int i) const;
  // Writes the proposed constants into problem.functionConstants; the others
  // stay. Returns how many were written.
  int ApplyTo(Problem& problem) const;
};

}  // namespace karven
