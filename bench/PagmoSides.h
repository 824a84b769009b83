#pragma once

// pagmo2's algorithms called directly, as the peers of the workbench's runs of
// them: the single-objective ones on a trial (as NLopt's peers are), and the
// multi-objective ones on the objectives of a multicriteria problem.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "BenchSides.h"

namespace karven::bench {

// The single-objective algorithms of the comparison, by pagmo's names.
const std::vector<std::string>& PagmoGlobalAlgorithms();

// The population of an algorithm on n variables: 10 n within [20, 100]; 20
// for the harmony search and the annealing, which change one point at a time.
int PagmoPopulationSize(const std::string& algorithm, int n);

// One of them as a peer ("pagmo de"): the first population random in the box
// with the start as its first member, the seed the run's, as many generations
// as the trial's budget holds; the run ends when the budget is spent or the
// algorithm's own tests end it. The end point is the best point evaluated.
Side Pagmo(const std::string& algorithm);

// A multi-objective run of pagmo's nsga2, moead or nspso: objectives(x, f)
// evaluates the q objectives at the variables x in [lower, upper]; the run
// makes `evaluations` evaluations at most (the first population and the
// generations that the rest holds, one new point per member each) and returns
// the objective vectors of its final population.
struct FrontRun {
  std::vector<std::vector<double>> front;
  long evaluations = 0;
};
FrontRun PagmoFront(const std::string& algorithm, int q, const std::vector<double>& lower,
                    const std::vector<double>& upper, long evaluations, std::uint32_t seed,
                    const std::function<void(const double* x, double* f)>& objectives);

// The population of a multi-objective run with q objectives: 100 for two;
// for three 231 for moead (its grid of weights takes C(H + 2, 2) of them, H =
// 20) and 232 for the others (nsga2 takes a multiple of 4). A front of three
// objectives needs that many: 120 points spread evenly over DTLZ2's front
// hold only about 0.93 of its hypervolume.
int PagmoFrontPopulation(const std::string& algorithm, int q);

}  // namespace karven::bench
