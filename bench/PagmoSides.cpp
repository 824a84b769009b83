/*
 * Runs pagmo's algorithms directly, either a single-objective one on a benchmark trial or a
 * multi-objective one on a given set of objectives. Both hand pagmo a small problem type that
 * holds just a pointer to a state outside it, so the results survive the copies pagmo makes. On a
 * trial the generation count is set far too high on purpose: the fitness throws when the budget is
 * spent, and the caller then returns the best point recorded in the state. A front run has no such
 * stop and works out beforehand how many generations its evaluations allow.
 */
#include "PagmoSides.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <pagmo/algorithm.hpp>
#include <pagmo/algorithms/bee_colony.hpp>
#include <pagmo/algorithms/cmaes.hpp>
#include <pagmo/algorithms/de.hpp>
#include <pagmo/algorithms/de1220.hpp>
#include <pagmo/algorithms/gaco.hpp>
#include <pagmo/algorithms/ihs.hpp>
#include <pagmo/algorithms/moead.hpp>
#include <pagmo/algorithms/nsga2.hpp>
#include <pagmo/algorithms/nspso.hpp>
#include <pagmo/algorithms/pso.hpp>
#include <pagmo/algorithms/pso_gen.hpp>
#include <pagmo/algorithms/sade.hpp>
#include <pagmo/algorithms/simulated_annealing.hpp>
#include <pagmo/algorithms/xnes.hpp>
#include <pagmo/population.hpp>
#include <pagmo/problem.hpp>

namespace karven::bench {
namespace {

// Thrown by a problem's fitness once the run's evaluations are spent: the
// evolution ends at that evaluation, whatever generation it is in.
struct BudgetSpent {};

// What a run saw: its best point so far.
struct RunState {
  Trial* trial = nullptr;
  // Infinity lets the first finite value win. A NaN compares false and is not recorded.
  double bestValue = std::numeric_limits<double>::infinity();
  std::vector<double> best;
};

// The trial's problem as pagmo sees it (a user-defined problem: copied into
// every population, so it holds only a pointer to the run's state).
struct TrialProblem {
  // The state must outlive every copy of the problem, so Pagmo declares it before the problem and
  // the population.
  RunState* state = nullptr;
  pagmo::vector_double fitness(const pagmo::vector_double& x) const {
    Trial& trial = *state->trial;
    // Tested before the evaluation, so the call that finds the budget spent does not evaluate
    // another point.
    if (trial.OverBudget()) throw BudgetSpent{};
    const double value = trial.PeerObjective(x.data());
    // Strictly less, so among equal values the point found first is kept.
    if (value < state->bestValue) {
      state->bestValue = value;
      state->best = x;
    }
    return {value};
  }
  std::pair<pagmo::vector_double, pagmo::vector_double> get_bounds() const {
    return {state->trial->problem.lower, state->trial->problem.upper};
  }
};

// The ftol and xtol of the algorithms that test them: pagmo's defaults.
constexpr double kTolerance = 1e-6;

pagmo::algorithm MakeAlgorithm(const std::string& name, int n, int population, long budget,
                               unsigned seed) {
  // As many generations as the budget could hold at one evaluation each: the
  // budget, not the generation count, ends a run.
  const unsigned gen = static_cast<unsigned>(std::max(1L, budget));
  if (name == "de")
    return pagmo::algorithm{pagmo::de(gen, 0.8, 0.9, 2u, kTolerance, kTolerance, seed)};
  if (name == "sade")
    return pagmo::algorithm{pagmo::sade(gen, 2u, 1u, kTolerance, kTolerance, false, seed)};
  if (name == "de1220")
    return pagmo::algorithm{pagmo::de1220(gen, pagmo::de1220_statics<void>::allowed_variants, 1u,
                                          kTolerance, kTolerance, false, seed)};
  if (name == "cmaes")
    return pagmo::algorithm{
        pagmo::cmaes(gen, -1, -1, -1, -1, 0.5, kTolerance, kTolerance, false, true, seed)};
  if (name == "xnes")
    return pagmo::algorithm{
        pagmo::xnes(gen, -1, -1, -1, -1, kTolerance, kTolerance, false, true, seed)};
  if (name == "pso")
    return pagmo::algorithm{pagmo::pso(gen, 0.7298, 2.05, 2.05, 0.5, 5u, 2u, 4u, false, seed)};
  if (name == "pso_gen")
    return pagmo::algorithm{pagmo::pso_gen(gen, 0.7298, 2.05, 2.05, 0.5, 5u, 2u, 4u, false, seed)};
  if (name == "simulated_annealing") {
    // n_T_adj temperature steps of bin_size · n moves each fill the budget.
    const long bin = 20;
    // The first population is paid for before the division. With a budget of 10000, a population
    // of 20 and n = 5 this gives 9980 / (20 · 5) = 99 steps, or 9900 moves. The two max calls keep
    // the divisor and the step count at 1 or more.
    const unsigned steps =
        static_cast<unsigned>(std::max(1L, (budget - population) / (bin * std::max(1, n))));
    return pagmo::algorithm{
        pagmo::simulated_annealing(10., .1, steps, 1u, static_cast<unsigned>(bin), 1., seed)};
  }
  if (name == "bee_colony") return pagmo::algorithm{pagmo::bee_colony(gen, 20u, seed)};
  // The kernel may not be larger than the population: with n = 2 the population is 20, and so is
  // the kernel.
  if (name == "gaco")
    return pagmo::algorithm{pagmo::gaco(gen, static_cast<unsigned>(std::min(63, population)), 1.0,
                                        0., 0.01, 1u, 7u, 100000u, 100000u, 0., false, seed)};
  if (name == "ihs") return pagmo::algorithm{pagmo::ihs(gen, 0.85, 0.35, 0.99, 1e-5, 1., seed)};
  // An unknown name gets pagmo's null algorithm, which leaves the population as it is.
  return pagmo::algorithm{};
}

}  // namespace

const std::vector<std::string>& PagmoGlobalAlgorithms() {
  static const std::vector<std::string> names = {
      "de",         "sade", "de1220", "cmaes", "xnes", "pso", "pso_gen", "simulated_annealing",
      "bee_colony", "gaco", "ihs"};
  return names;
}

int PagmoPopulationSize(const std::string& algorithm, int n) {
  if (algorithm == "ihs" || algorithm == "simulated_annealing") return 20;
  // n = 1 gives 20, n = 5 gives 50, and from n = 10 on it stays at 100.
  return std::clamp(10 * n, 20, 100);
}

Side Pagmo(const std::string& algorithm) {
  // The name is copied into the lambda because the side is run long after this call has returned.
  // The flag true marks the side as random, so it is run with several seeds.
  return Side{"pagmo " + algorithm, true, [algorithm](Trial& trial, std::uint32_t seed) {
                const BenchProblem& p = trial.problem;
                RunState state;
                state.trial = &trial;
                const int size = PagmoPopulationSize(algorithm, p.n);
                RunEnd end;
                // A fallback for a run that fails before any point is recorded.
                end.x = p.start;
                try {
                  pagmo::problem problem{TrialProblem{&state}};
                  // Created empty so that the start can go in as the first member. Adding a member
                  // evaluates it, so the first population counts against the budget and can itself
                  // end the run; that is why it is built inside the try block.
                  pagmo::population population{problem, 0u, seed};
                  population.push_back(p.start);
                  for (int i = 1; i < size; ++i)
                    population.push_back(population.random_decision_vector());
                  const pagmo::algorithm method =
                      MakeAlgorithm(algorithm, p.n, size, trial.budget, seed);
                  // The returned population is not needed, since the fitness has already recorded
                  // the best point.
                  method.evolve(population);
                  end.statusText = "ended by its own tests";
                } catch (const BudgetSpent&) {
                  // A normal end, so the status code is left alone; only a refusal by pagmo sets
                  // it to 1.
                  end.statusText = "budget spent";
                } catch (const std::exception& error) {
                  end.status = 1;
                  end.statusText = std::string("refused: ") + error.what();
                }
                // Reached after all three endings, so a run cut short in the middle of a
                // generation still returns its best point.
                if (!state.best.empty()) end.x = state.best;
                return end;
              }};
}

namespace {

struct FrontState {
  int q = 0;
  // Counted but not limited here; the generation count set in PagmoFront bounds it.
  long evaluations = 0;
  // Points to the caller's function, which has to last only until PagmoFront returns.
  const std::function<void(const double*, double*)>* objectives = nullptr;
  std::vector<double> lower, upper;
};

struct FrontProblem {
  FrontState* state = nullptr;
  pagmo::vector_double fitness(const pagmo::vector_double& x) const {
    ++state->evaluations;
    pagmo::vector_double f(static_cast<std::size_t>(state->q));
    (*state->objectives)(x.data(), f.data());
    return f;
  }
  // Without this method pagmo would take the problem for one with a single objective.
  pagmo::vector_double::size_type get_nobj() const {
    return static_cast<pagmo::vector_double::size_type>(state->q);
  }
  std::pair<pagmo::vector_double, pagmo::vector_double> get_bounds() const {
    return {state->lower, state->upper};
  }
};

}  // namespace

int PagmoFrontPopulation(const std::string& algorithm, int q) {
  if (q == 2) return 100;
  // For moead's grid this is 22 · 21 / 2 = 231. Every q other than 2 gets the sizes meant for
  // three objectives.
  return algorithm == "moead" ? 231 : 232;
}

FrontRun PagmoFront(const std::string& algorithm, int q, const std::vector<double>& lower,
                    const std::vector<double>& upper, long evaluations, std::uint32_t seed,
                    const std::function<void(const double* x, double* f)>& objectives) {
  FrontState state;
  state.q = q;
  state.objectives = &objectives;
  state.lower = lower;
  state.upper = upper;
  const int size = PagmoFrontPopulation(algorithm, q);
  // Every generation evaluates one new point per member: the generations that
  // the evaluations after the first population hold.
  const unsigned gen = static_cast<unsigned>(std::max(1L, (evaluations - size) / size));
  pagmo::problem problem{FrontProblem{&state}};
  pagmo::population population{problem, static_cast<pagmo::population::size_type>(size), seed};
  pagmo::algorithm method;
  if (algorithm == "nsga2")
    method = pagmo::algorithm{pagmo::nsga2(gen, 0.95, 10., 0.01, 50., seed)};
  else if (algorithm == "moead")
    method = pagmo::algorithm{
        pagmo::moead(gen, "grid", "tchebycheff", 20u, 1.0, 0.5, 20., 0.9, 2u, true, seed)};
  else if (algorithm == "nspso")
    method = pagmo::algorithm{
        pagmo::nspso(gen, 0.6, 2.0, 2.0, 1.0, 0.5, 60u, "crowding distance", false, seed)};
  population = method.evolve(population);
  FrontRun run;
  // The count is complete although pagmo worked on copies of the problem, because all of them
  // point to this state.
  run.evaluations = state.evaluations;
  // Takes every member of the final population, without sorting out dominated ones.
  for (const auto& f : population.get_f()) run.front.push_back(f);
  return run;
}

}  // namespace karven::bench
