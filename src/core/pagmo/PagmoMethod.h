#pragma once

#include <string>
#include <vector>

#include "bm/StatusTexts.h"

namespace karven {

struct MethodSettings;
struct PagmoAlgorithm;
class Objective;
class RandomSource;
class RunMonitor;

// A run of one of pagmo2's algorithms (the "Population methods" settings
// choose it) on the problem vector: m constraint values, the equalities
// first, then the objective at index m (or, for an algorithm of several
// objectives, the objectiveCount objectives from index m), evaluated through
// the evaluator as NLopt's algorithms evaluate it. The first population holds
// the start point and population - 1 points drawn uniformly in the box; the
// algorithm evolves it one generation at a time (simulated annealing: one
// annealing from the best individual a generation), so that a stop between two
// generations is seen at once. A stop within a generation ends the run at the
// next evaluation: the generation it interrupted is dropped, its evaluations
// stay counted. A point whose function gives no value is ranked last (its
// values the largest double) and the run goes on.
class PagmoMethod {
 public:
  enum Status {
    kGenerationsDone = 0,  // every generation of the settings evolved
    kConverged = 1,        // the population came together (see Run)
    kStopped = 2,          // the stop flag (the user, or a budget)
    kFailure = -1,         // pagmo ended the run with an error (its message in detail)
    kInvalidArguments = -2,
  };
  static StatusTable StatusTexts();

  // Why the chosen algorithm cannot run on a problem of n variables, m
  // constraints of which a are equalities, q objectives (1 for a
  // single-objective problem) and this box; "" when it can. A run refused
  // here evaluates nothing.
  static std::string Refusal(const MethodSettings& settings, int n, int m, int a, int q,
                             const double* lower, const double* upper);

  // Reads the settings at each run; random gives the seeds of a run (four
  // draws: the first population's generator, then the algorithm's seed).
  PagmoMethod(const MethodSettings& settings, RandomSource& random);
  ~PagmoMethod();

  // Runs the chosen algorithm from x, brought into its box first (a
  // coordinate that is not a number to the box's centre), and leaves the end
  // point in x. A single-objective algorithm ends at the best point it
  // evaluated: a feasible one (V <= accuracy) by its objective before the
  // infeasible ones by their violation; the start when nothing was
  // evaluated. It has converged when, after a generation, the objective values
  // of the population lie within accuracy squared of each other and each
  // variable within accuracy. An algorithm of several objectives leaves its
  // front (below) and ends at the front's point nearest the weights'
  // direction (Nearest). Returns the status.
  int Run(int n, int m, int a, double* x, const double* lower, const double* upper,
          double accuracy);
  // Frees the work vectors (the front stays until the next run); repeating
  // it does nothing.
  void Release();

  // The front point whose objectives, each scaled to [0, 1] over the front
  // (a constant objective to 0), have the least weighted largest value
  // max_k w_k * f_k (the Tchebycheff distance from the front's ideal point):
  // the point where the ray from the ideal point in the direction (1/w_k)
  // meets the front, convex or not. Weights that are not positive numbers
  // count as 0; all of them 0 weigh the objectives equally. -1 for an empty
  // front.
  static int Nearest(const std::vector<std::vector<double>>& objectives,
                     const std::vector<double>& weights);

  Objective* evaluator = nullptr;  // fills the m + objectiveCount values of the problem vector
  RunMonitor* monitor = nullptr;   // the run's monitor (may be null): its stop flag ends the run
  // The objectives of an algorithm of several objectives (the problem's
  // objectiveCount) and their weights for the end point; 1 otherwise.
  int objectiveCount = 1;
  std::vector<double> weights;

  // One point of the front: its variables, its m constraint values and its
  // objectives, and whether it is feasible (V <= accuracy).
  struct FrontPoint {
    std::vector<double> x;
    std::vector<double> constraints;
    std::vector<double> objectives;
    bool feasible = true;
  };

  // Of the last run: the evaluations of the problem vector, the calls of the
  // problem's fitness that pagmo counted (equal to them, but for the calls of
  // a generation a stop dropped, which pagmo's count loses), the generations
  // evolved, the points without a value, the seeds drawn and what the
  // algorithm and the run said beyond the status.
  long long evaluations = 0;
  long long fitnessCalls = 0;
  int generations = 0;
  long long failedPoints = 0;
  long long clampedPoints = 0;
  unsigned populationSeed = 0;
  unsigned algorithmSeed = 0;
  std::string detail;
  // An algorithm of several objectives: the non-dominated points of the last
  // population, the feasible ones first (the non-dominated among the
  // infeasible ones after them), no point twice; the hypervolume the feasible
  // ones dominate up to the reference point: in each objective the front's
  // largest value plus a tenth of the objective's range over the front (plus
  // 1 for a constant objective). NaN without a feasible point.
  std::vector<FrontPoint> front;
  double hypervolume = 0.0;
  std::vector<double> reference;

 private:
  struct Udp;
  friend struct Udp;
  // The values pagmo asks for at x: the objectives, the equalities, the
  // inequalities.
  std::vector<double> Fitness(const std::vector<double>& x);
  void KeepIfBest(const double* x, const double* values);
  void BuildFront(const std::vector<std::vector<double>>& xs,
                  const std::vector<std::vector<double>>& fs);

  const MethodSettings& settings_;
  RandomSource& random_;
  int n_ = 0;
  int m_ = 0;
  int a_ = 0;
  double accuracy_ = 0.0;
  const double* lower_ = nullptr;
  const double* upper_ = nullptr;
  std::vector<double> inBox_, values_;
  std::vector<double> best_;
  bool haveBest_ = false;
  bool bestFeasible_ = false;
  double bestObjective_ = 0.0;
  double bestViolation_ = 0.0;
};

}  // namespace karven
