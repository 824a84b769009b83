/*
 * Runs one of pagmo's algorithms on a bounded, possibly constrained problem, one generation per
 * evolve call. Run refuses arguments the chosen algorithm can't take, builds a pagmo problem whose
 * copies all point back to the one method object, fills the first population and evolves it. Each
 * point pagmo proposes comes back through Fitness, which evaluates it, reorders its values and,
 * with one objective, keeps the best point seen. With several objectives the last population is
 * reduced to a front instead. The bounds, counts and work vectors are shared through members, so
 * Run must set them before pagmo's problem is built.
 */
#include "pagmo/PagmoMethod.h"

#include <algorithm>
#include <cmath>
#include <limits>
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
#include <pagmo/utils/generic.hpp>
#include <pagmo/utils/hypervolume.hpp>
#include <pagmo/utils/multi_objective.hpp>
#include <random>
#include <sstream>
#include <utility>

#include "bm/Objective.h"
#include "bm/RandomSource.h"
#include "pagmo/PagmoAlgorithms.h"
#include "settings/MethodSettings.h"
#include "workbench/RunMonitor.h"

namespace karven {

namespace {

// kStopped has two rows, told apart by their StatusCase: the one marked kStopSeen names the user,
// the other only says that the run stopped.
constexpr StatusEntry kPagmoTexts[] = {
    {PagmoMethod::kGenerationsDone, "every generation of the settings evolved"},
    {PagmoMethod::kConverged,
     "the population came together: its values within the accuracy squared, its points "
     "within the accuracy"},
    {PagmoMethod::kStopped, "stopped by the user", StatusCase::kStopSeen},
    {PagmoMethod::kStopped, "stopped"},
    {PagmoMethod::kFailure, "pagmo ended the run with an error"},
    {PagmoMethod::kInvalidArguments, "the run's arguments were refused"},
};

// Thrown from the fitness once the stop flag is set: it leaves pagmo's evolve
// at once, and the population of the last whole generation stays.
struct StopRun {};

// The value of a point that has none: worse than every value a function gives.
constexpr double kNoValue = std::numeric_limits<double>::max();

// "an inequality" / "2 inequalities".
std::string Count(int count, const char* one, const char* many) {
  // The caller supplies both forms because the plural isn't built from the singular: 1 gives "1
  // equality", 2 gives "2 equalities".
  return count == 1 ? std::string("1 ") + one : std::to_string(count) + " " + many;
}

// Lists the algorithms that take every kind of constraint asked for, in table order and separated
// by commas. A flag left false puts no condition on the entry, so equalities alone also lists
// algorithms that refuse inequalities.
std::string TakersOf(bool equalities, bool inequalities) {
  std::string list;
  for (const PagmoAlgorithm& algorithm : PagmoAlgorithms()) {
    if ((equalities && !algorithm.facts.equalities) ||
        (inequalities && !algorithm.facts.inequalities))
      continue;
    list += (list.empty() ? "" : ", ") + std::string(algorithm.name);
  }
  return list;
}

// Orders values with NaN behind every number: Below(3, NaN) is true and Below(NaN, 3) false. Equal
// values, and two NaNs, are not below each other, so a tie keeps the point already held.
bool Below(double a, double b) { return a < b || (std::isnan(b) && !std::isnan(a)); }

// Sums the constraint violation. The first a values are equalities and count by size; the rest are
// inequalities g <= 0 and count only when positive. With a = 1 and values -0.2, 0.5, -1 the sum is
// 0.2 + 0.5 + 0 = 0.7.
double Violation(const double* values, int a, int m) {
  double v = 0.0;
  for (int i = 0; i < a; ++i) v += std::fabs(values[i]);
  for (int j = a; j < m; ++j) v += std::max(0.0, values[j]);
  return v;
}

// The algorithm of the settings, set to evolve one generation a call and to
// keep what it adapts between the calls.
pagmo::algorithm MakeAlgorithm(const PagmoAlgorithm& chosen, const MethodSettings& s,
                               int population, unsigned seed) {
  const std::string_view name = chosen.name;
  const auto pop = static_cast<unsigned>(population);
  const auto variant = static_cast<unsigned>(s.pagmoVariant);
  // The two zeros after the variant are pagmo's tolerances on values and points. They are 0 here
  // and in the other algorithms that take them, because Run makes the convergence test itself,
  // after each generation.
  if (name == "de")
    return pagmo::algorithm(
        pagmo::de(1u, s.pagmoWeight, s.pagmoCrossover, variant, 0.0, 0.0, seed));
  if (name == "sade") return pagmo::algorithm(pagmo::sade(1u, variant, 1u, 0.0, 0.0, true, seed));
  if (name == "de1220")
    return pagmo::algorithm(
        pagmo::de1220(1u, pagmo::de1220_statics<void>::allowed_variants, 1u, 0.0, 0.0, true, seed));
  // The four -1 arguments leave these coefficients for pagmo to work out; only the initial step
  // comes from the settings, and Refusal has kept it above 0 and at most 1.
  if (name == "cmaes")
    return pagmo::algorithm(
        pagmo::cmaes(1u, -1, -1, -1, -1, s.pagmoSigma0, 0.0, 0.0, true, true, seed));
  if (name == "xnes")
    return pagmo::algorithm(pagmo::xnes(1u, -1, -1, -1, -1, 0.0, 0.0, true, true, seed));
  // A neighbourhood never larger than the swarm.
  const unsigned neighbours = std::min(4u, std::max(1u, pop - 1u));
  // The neighbourhood is 4 or one less than the swarm, whichever is smaller, and at least 1: a
  // swarm of 3 gets 2, a swarm of 10 gets 4.
  if (name == "pso")
    return pagmo::algorithm(
        pagmo::pso(1u, 0.7298, 2.05, 2.05, 0.5, 5u, 2u, neighbours, true, seed));
  if (name == "pso_gen")
    return pagmo::algorithm(
        pagmo::pso_gen(1u, 0.7298, 2.05, 2.05, 0.5, 5u, 2u, neighbours, true, seed));
  // There is no generation count to pass: one evolve call is one whole annealing from the start to
  // the final temperature, and Run counts it as a generation.
  if (name == "simulated_annealing")
    return pagmo::algorithm(pagmo::simulated_annealing(
        s.pagmoStartTemperature, s.pagmoFinalTemperature, 10u, 1u, 20u, 1.0, seed));
  if (name == "bee_colony") return pagmo::algorithm(pagmo::bee_colony(1u, 20u, seed));
  // The archive of solutions no larger than the colony.
  if (name == "gaco")
    return pagmo::algorithm(pagmo::gaco(1u, std::min(63u, pop), 1.0, 0.0, 0.01, 1u, 7u, 100000u,
                                        100000u, 0.0, true, seed));
  if (name == "ihs") return pagmo::algorithm(pagmo::ihs(1u, 0.85, 0.35, 0.99, 1e-5, 1.0, seed));
  if (name == "nsga2") return pagmo::algorithm(pagmo::nsga2(1u, 0.95, 10.0, 0.01, 50.0, seed));
  // The neighbours are taken from the other individuals, hence the limit of one less than the
  // population: 10 individuals give 9, and from 21 on it stays 20.
  if (name == "moead")
    return pagmo::algorithm(pagmo::moead(1u, "low discrepancy", "tchebycheff",
                                         std::min(20u, pop - 1u), 1.0, 0.5, 20.0, 0.9, 2u, true,
                                         seed));
  // Reached by every name without a branch above, so a new entry in the algorithm table needs its
  // own branch before this line or it runs as nspso.
  return pagmo::algorithm(
      pagmo::nspso(1u, 0.6, 2.0, 2.0, 1.0, 0.5, 60u, "crowding distance", true, seed));
}

// The algorithm's own description, one line: its name and its parameters,
// without those the run sets itself (a generation a call, the seed, the
// tolerances it does not use, the verbosity, the memory).
std::string AlgorithmText(const pagmo::algorithm& algorithm) {
  std::string text = algorithm.get_name();
  // Some names end in a colon ("NSGA-II:").
  while (!text.empty() && (text.back() == ':' || text.back() == ' ')) text.pop_back();
  std::istringstream lines(algorithm.get_extra_info());
  std::string line;
  while (std::getline(lines, line)) {
    const std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos) continue;
    line = line.substr(first);
    static constexpr std::string_view kLeftOut[] = {
        "Generations", "Seed", "Verbosity", "Memory", "Stopping", "ftol", "xtol", "Force bounds"};
    // The keys match anywhere in the line, not just at its start, so a parameter line that
    // contains one of these words for another reason is left out too.
    if (std::any_of(std::begin(kLeftOut), std::end(kLeftOut),
                    [&line](std::string_view key) { return line.find(key) != std::string::npos; }))
      continue;
    text += "; " + line;
  }
  return text;
}

// The first line of pagmo's message that says what went wrong.
std::string PagmoMessage(const std::exception& error) {
  const std::string message = error.what();
  const std::size_t what = message.find("what: ");
  // The 6 is the length of "what: ". A message "...what: bad value" followed by more lines becomes
  // "bad value"; without the marker the first line of the whole message is used.
  std::string text = what == std::string::npos ? message : message.substr(what + 6);
  const std::size_t end = text.find('\n');
  return end == std::string::npos ? text : text.substr(0, end);
}

}  // namespace

// The problem pagmo sees: the box, the counts and the fitness, all from the
// method. pagmo copies it into each population; every copy reaches the one
// method.
struct PagmoMethod::Udp {
  // Not owned. Copies of this struct inside pagmo keep the same pointer, so the method must
  // outlive every problem and population of the run; in Run they are locals.
  PagmoMethod* method = nullptr;
  unsigned objectives = 1;
  unsigned equalities = 0;
  unsigned inequalities = 0;

  pagmo::vector_double fitness(const pagmo::vector_double& x) const { return method->Fitness(x); }
  // pagmo asks for the bounds while its problem is being constructed, so lower_, upper_ and n_
  // must already be set by then.
  std::pair<pagmo::vector_double, pagmo::vector_double> get_bounds() const {
    return {pagmo::vector_double(method->lower_, method->lower_ + method->n_),
            pagmo::vector_double(method->upper_, method->upper_ + method->n_)};
  }
  pagmo::vector_double::size_type get_nobj() const { return objectives; }
  pagmo::vector_double::size_type get_nec() const { return equalities; }
  pagmo::vector_double::size_type get_nic() const { return inequalities; }
  std::string get_name() const { return "KARVEN problem"; }
};

StatusTable PagmoMethod::StatusTexts() { return kPagmoTexts; }

// The checks go from the algorithm itself to the box, and the first that fails gives the text. Run
// calls this before anything else uses the settings, and relies on it: a passed check means the
// selected algorithm isn't null and the bounds are finite and ordered.
std::string PagmoMethod::Refusal(const MethodSettings& settings, int n, int m, int a, int q,
                                 const double* lower, const double* upper) {
  const PagmoAlgorithm* algorithm = SelectedPagmoAlgorithm(settings);
  if (algorithm == nullptr)
    return "The population algorithm setting holds none of pagmo's algorithms.";
  const std::string name(algorithm->name);
  if (n < algorithm->minVariables)
    return name + " needs at least " + std::to_string(algorithm->minVariables) + " variables.";
  if (TakesSeveralObjectives(*algorithm) && q < 2)
    return name +
           " optimises several objectives: it needs a multicriteria problem with at "
           "least 2 objectives; the problem has " +
           std::to_string(q) + ".";
  const int population = settings.pagmoPopulation;
  // For a minimum of 5 and a multiple of 4, a population of 6 fails on the multiple and 4 fails on
  // the minimum, while 8 passes.
  if (population < algorithm->minPopulation || population % algorithm->populationMultiple != 0) {
    std::string needs =
        name + " needs a population of at least " + std::to_string(algorithm->minPopulation);
    if (algorithm->populationMultiple > 1)
      needs += ", a multiple of " + std::to_string(algorithm->populationMultiple);
    return needs + "; the settings give " + std::to_string(population) + ".";
  }
  const int inequalities = m - a;
  if ((a > 0 && !algorithm->facts.equalities) ||
      (inequalities > 0 && !algorithm->facts.inequalities)) {
    std::string constraints;
    if (a > 0) constraints = Count(a, "equality", "equalities");
    if (inequalities > 0)
      constraints +=
          (constraints.empty() ? "" : " and ") + Count(inequalities, "inequality", "inequalities");
    // Asks only for the kinds of constraint this problem has, so the suggested algorithms can take
    // all of them together.
    const std::string takers = TakersOf(a > 0, inequalities > 0);
    return name + " takes no constraints besides the box; the problem has " + constraints +
           ". Population methods that take them: " + (takers.empty() ? "none" : takers) + ".";
  }
  if (name == "de" && settings.pagmoVariant > 10)
    return "de takes the variants 1 to 10; the settings give " +
           std::to_string(settings.pagmoVariant) + ".";
  // Written as a negated range so that a NaN step, which fails every comparison, is refused as
  // well. The temperature and box checks below use the same form.
  if (name == "cmaes" && !(settings.pagmoSigma0 > 0.0 && settings.pagmoSigma0 <= 1.0))
    return "cmaes needs an initial step sigma0 above 0 and at most 1.";
  if (name == "simulated_annealing" &&
      !(settings.pagmoFinalTemperature > 0.0 &&
        settings.pagmoStartTemperature > settings.pagmoFinalTemperature &&
        std::isfinite(settings.pagmoStartTemperature)))
    return "simulated_annealing needs a start temperature above the final one, and both above 0.";
  for (int i = 0; i < n; ++i) {
    // Equal bounds pass, which lets a variable be fixed.
    if (!(lower[i] <= upper[i]))
      return "The box of variable " + std::to_string(i) +
             " is empty: its upper bound is below its lower bound.";
    if (!(std::isfinite(lower[i]) && std::isfinite(upper[i])))
      return name + " searches the whole box, and the box of variable " + std::to_string(i) +
             " is not finite.";
  }
  return "";
}

PagmoMethod::PagmoMethod(const MethodSettings& settings, RandomSource& random)
    : settings_(settings), random_(random) {}

PagmoMethod::~PagmoMethod() { Release(); }

// Run sizes these vectors again with assign, so another run may follow a release. shrink_to_fit is
// there because clear alone keeps the capacity.
void PagmoMethod::Release() {
  for (std::vector<double>* store : {&inBox_, &values_, &best_}) {
    store->clear();
    store->shrink_to_fit();
  }
}

std::vector<double> PagmoMethod::Fitness(const std::vector<double>& proposed) {
  // Every algorithm keeps its points in the box; one a rounding outside it is
  // brought in before it is evaluated.
  bool moved = false;
  for (int i = 0; i < n_; ++i) {
    const double v = std::clamp(proposed[i], lower_[i], upper_[i]);
    // The flag covers the whole point, so clampedPoints goes up by one however many coordinates
    // were moved.
    moved = moved || v != proposed[i];
    inBox_[i] = v;
  }
  if (moved) ++clampedPoints;
  std::fill(values_.begin(), values_.end(), 0.0);
  evaluator->EvaluateVector(inBox_.data(), values_.data());
  ++evaluations;
  // The stop is looked at after the evaluation was counted but before its values are used, so the
  // point that meets a stop is in evaluations and yet can't become the best point. An evaluator
  // status of 1 ends the run the same way.
  if (monitor != nullptr && monitor->stopRequested != 0) throw StopRun{};
  if (evaluator->status == 1) throw StopRun{};
  const int q = objectiveCount;
  std::vector<double> f(q + m_);
  if (evaluator->status != 0) {
    // No value: ranked after every point that has one, and the run goes on.
    ++failedPoints;
    // Any status other than 0 and 1 means this point has no value. The status is cleared so that
    // the failure stays with this point.
    evaluator->status = 0;
    std::fill(f.begin(), f.end(), kNoValue);
    return f;
  }
  // pagmo's order: the objectives, the equalities, the inequalities (g <= 0).
  std::copy_n(values_.begin() + m_, q, f.begin());
  // The evaluator puts constraints first, pagmo wants objectives first. With one equality e, two
  // inequalities and two objectives, e g1 g2 f1 f2 becomes f1 f2 e g1 g2.
  std::copy_n(values_.begin(), m_, f.begin() + q);
  // The point is stored as evaluated, after it was brought into the box, together with the values
  // that belong to it.
  if (q == 1) KeepIfBest(inBox_.data(), values_.data());
  return f;
}

// Keeps the best point apart from pagmo's population, so it survives a generation dropped by a
// stop. Feasibility decides first, then the objective among feasible points or the violation among
// infeasible ones: a feasible point with objective 5 replaces an infeasible one with objective 1.
void PagmoMethod::KeepIfBest(const double* x, const double* values) {
  const double objective = values[m_];
  const double violation = Violation(values, a_, m_);
  const bool feasible = violation <= accuracy_;
  bool better = !haveBest_;
  if (haveBest_) {
    if (feasible != bestFeasible_)
      better = feasible;
    else if (feasible)
      better = Below(objective, bestObjective_);
    else
      better = Below(violation, bestViolation_);
  }
  if (!better) return;
  haveBest_ = true;
  bestFeasible_ = feasible;
  bestObjective_ = objective;
  bestViolation_ = violation;
  std::copy_n(x, n_, best_.begin());
}

// Scales each objective by its range, takes each point's largest weighted value and returns the
// index of the smallest. For (0,10), (4,4), (10,0) with equal weights the largest values are 1,
// 0.4 and 1, so index 1 wins; weights 3 and 1 give 1, 1.2 and 3, so index 0 wins. The first of
// equal points is returned.
int PagmoMethod::Nearest(const std::vector<std::vector<double>>& objectives,
                         const std::vector<double>& weights) {
  if (objectives.empty()) return -1;
  const std::size_t q = objectives.front().size();
  std::vector<double> low(q, std::numeric_limits<double>::infinity());
  std::vector<double> high(q, -std::numeric_limits<double>::infinity());
  for (const std::vector<double>& f : objectives) {
    for (std::size_t k = 0; k < q; ++k) {
      low[k] = std::min(low[k], f[k]);
      high[k] = std::max(high[k], f[k]);
    }
  }
  std::vector<double> w(q, 0.0);
  double total = 0.0;
  // Weights may be fewer or more than the objectives: missing ones stay 0 and surplus ones are
  // ignored.
  for (std::size_t k = 0; k < q && k < weights.size(); ++k) {
    w[k] = weights[k] > 0.0 && std::isfinite(weights[k]) ? weights[k] : 0.0;
    total += w[k];
  }
  if (!(total > 0.0)) std::fill(w.begin(), w.end(), 1.0);
  int nearest = 0;
  double least = std::numeric_limits<double>::infinity();
  for (std::size_t p = 0; p < objectives.size(); ++p) {
    double largest = 0.0;
    for (std::size_t k = 0; k < q; ++k) {
      const double range = high[k] - low[k];
      // An objective with the same value at every point has range 0; it contributes 0 instead of a
      // division by zero.
      const double scaled = range > 0.0 ? (objectives[p][k] - low[k]) / range : 0.0;
      largest = std::max(largest, w[k] * scaled);
    }
    if (largest < least) {
      least = largest;
      nearest = static_cast<int>(p);
    }
  }
  return nearest;
}

// Turns the last population into the front, then measures it. It appends to front, which Run has
// emptied beforehand. xs and fs run in parallel, with each f in pagmo's order: q objectives, then
// the constraints.
void PagmoMethod::BuildFront(const std::vector<std::vector<double>>& xs,
                             const std::vector<std::vector<double>>& fs) {
  const int q = objectiveCount;
  std::vector<FrontPoint> points;
  for (std::size_t p = 0; p < xs.size(); ++p) {
    const std::vector<double>& f = fs[p];
    // Points that Fitness marked as having no value are dropped here, so they can't stretch the
    // ranges used for the reference point.
    if (std::any_of(f.begin(), f.begin() + q, [](double v) { return v == kNoValue; })) continue;
    FrontPoint point;
    point.x = xs[p];
    point.objectives.assign(f.begin(), f.begin() + q);
    point.constraints.assign(f.begin() + q, f.end());
    point.feasible = Violation(point.constraints.data(), a_, m_) <= accuracy_;
    // The same point twice (an individual copied into the next generation)
    // is one point of the front.
    if (std::none_of(points.begin(), points.end(),
                     [&point](const FrontPoint& other) { return other.x == point.x; }))
      points.push_back(std::move(point));
  }
  // The non-dominated among the feasible points, then among the infeasible.
  for (bool feasible : {true, false}) {
    std::vector<std::vector<double>> objectives;
    // These pointers lead into points, which must not grow or be reordered while a group is in
    // use.
    std::vector<const FrontPoint*> group;
    for (const FrontPoint& point : points) {
      if (point.feasible != feasible) continue;
      group.push_back(&point);
      objectives.push_back(point.objectives);
    }
    if (group.empty()) continue;
    for (std::size_t i = 0; i < group.size(); ++i) {
      bool dominated = false;
      // Compares every pair within the group and stops at the first dominator. Two different
      // points with equal objectives don't dominate each other, so both stay.
      for (std::size_t j = 0; j < group.size() && !dominated; ++j)
        dominated = j != i && pagmo::pareto_dominance(objectives[j], objectives[i]);
      if (!dominated) front.push_back(*group[i]);
    }
  }
  hypervolume = std::nan("");
  reference.clear();
  std::vector<std::vector<double>> feasible;
  for (const FrontPoint& point : front)
    if (point.feasible) feasible.push_back(point.objectives);
  // Without a feasible point the hypervolume stays NaN and the reference empty.
  if (feasible.empty()) return;
  reference.assign(q, 0.0);
  for (int k = 0; k < q; ++k) {
    double low = feasible.front()[k], high = low;
    for (const std::vector<double>& f : feasible) {
      low = std::min(low, f[k]);
      high = std::max(high, f[k]);
    }
    // The reference must lie beyond every feasible point in each objective for the volume to be
    // defined. Values from 2 to 7 give 7 + 0.5 = 7.5; a constant 3 gives 4.
    reference[k] = high + (high > low ? 0.1 * (high - low) : 1.0);
  }
  try {
    hypervolume = pagmo::hypervolume(feasible, false).compute(reference);
  } catch (const std::exception&) {
    // A failure in pagmo's computation costs only this number; the front and the reference remain.
    hypervolume = std::nan("");
  }
}

int PagmoMethod::Run(int n, int m, int a, double* x, const double* lower, const double* upper,
                     double accuracy) {
  // The results of the previous run are cleared before the refusal check, so a refused run reports
  // no evaluations and an empty front. It also leaves x as it was and draws no seeds.
  evaluations = 0;
  fitnessCalls = 0;
  generations = 0;
  failedPoints = 0;
  clampedPoints = 0;
  detail.clear();
  front.clear();
  hypervolume = 0.0;
  reference.clear();
  haveBest_ = false;
  const int q = std::max(1, objectiveCount);
  if (!Refusal(settings_, n, m, a, q, lower, upper).empty()) return kInvalidArguments;
  const PagmoAlgorithm& chosen = *SelectedPagmoAlgorithm(settings_);
  n_ = n;
  m_ = m;
  a_ = a;
  // A zero, negative, NaN or infinite accuracy becomes 0. Feasibility then needs a violation of
  // exactly 0, and convergence a population that coincides.
  accuracy_ = accuracy > 0.0 && std::isfinite(accuracy) ? accuracy : 0.0;
  lower_ = lower;
  upper_ = upper;
  inBox_.assign(n, 0.0);
  values_.assign(m + q, 0.0);
  best_.assign(n, 0.0);
  for (int i = 0; i < n; ++i)
    x[i] = std::isnan(x[i]) ? 0.5 * (lower[i] + upper[i]) : std::clamp(x[i], lower[i], upper[i]);

  // Two seeds of 30 bits, each from two draws of the run's source.
  const auto draw = [this] {
    // One draw fills the upper 15 bits and the other the lower 15: an upper 3 and a lower 5 give 3
    // * 32768 + 5 = 98309.
    return (static_cast<unsigned>(random_.Next()) << 15) | static_cast<unsigned>(random_.Next());
  };
  // The order of these two lines decides which draws feed which seed; swapping them changes the
  // result of a run repeated from the same random source.
  populationSeed = draw();
  algorithmSeed = draw();

  Udp udp;
  udp.method = this;
  udp.objectives = static_cast<unsigned>(q);
  udp.equalities = static_cast<unsigned>(a);
  udp.inequalities = static_cast<unsigned>(m - a);
  pagmo::problem problem(udp);
  if (m > 0) problem.set_c_tol(pagmo::vector_double(m, accuracy_));
  pagmo::algorithm algorithm =
      MakeAlgorithm(chosen, settings_, settings_.pagmoPopulation, algorithmSeed);
  // Starts with no individuals, so that the start point becomes the first one and its evaluation
  // happens inside the try below, where a stop can be caught.
  pagmo::population population(problem, 0u, populationSeed);

  int status = kGenerationsDone;
  try {
    population.push_back(pagmo::vector_double(x, x + n));
    std::mt19937 engine(populationSeed);
    while (static_cast<int>(population.size()) < settings_.pagmoPopulation)
      population.push_back(pagmo::random_decision_vector(population.get_problem(), engine));
  } catch (const StopRun&) {
    status = kStopped;
  }
  // Measures how far the population is spread: the largest distance of an objective value from the
  // first individual's, and the widest range of any one variable. It reads the first individual,
  // so the population must not be empty.
  const auto spread = [&population, n] {
    const auto& fs = population.get_f();
    const auto& xs = population.get_x();
    double f = 0.0, dx = 0.0;
    for (const auto& v : fs) f = std::max(f, std::fabs(v[0] - fs.front()[0]));
    for (int i = 0; i < n; ++i) {
      double low = xs.front()[i], high = low;
      for (const auto& v : xs) {
        low = std::min(low, v[i]);
        high = std::max(high, v[i]);
      }
      dx = std::max(dx, high - low);
    }
    return std::pair<double, double>(f, dx);
  };
  // The status doubles as the loop condition: kConverged, set at the end of a pass, ends the loop
  // just as a stop during the first population keeps it from starting.
  while (status == kGenerationsDone && generations < settings_.pagmoGenerations) {
    if (monitor != nullptr && monitor->stopRequested != 0) {
      status = kStopped;
      break;
    }
    try {
      // If evolve throws, the assignment doesn't happen and population still holds the last
      // complete generation, which the code after the loop uses.
      population = algorithm.evolve(population);
    } catch (const StopRun&) {
      status = kStopped;
      break;
    } catch (const std::exception& error) {
      detail = "pagmo: " + PagmoMessage(error);
      status = kFailure;
      break;
    }
    ++generations;
    // A single individual has no spread and would count as converged after its first generation,
    // so it is left out of the test.
    if (q == 1 && population.size() > 1) {
      const auto [f, dx] = spread();
      // With an accuracy of 1e-4 the values must agree within 1e-8 and each variable within 1e-4;
      // both are required, since equal values alone can occur at distant points.
      if (f <= accuracy_ * accuracy_ && dx <= accuracy_) status = kConverged;
    }
  }
  // pagmo's own count, of the last whole population's problem: a generation
  // dropped by a stop took its calls with it.
  fitnessCalls = static_cast<long long>(population.get_problem().get_fevals());

  const std::string own = AlgorithmText(algorithm);
  std::string said = own + "; " + std::to_string(generations) + " of " +
                     std::to_string(settings_.pagmoGenerations) + " generations";
  if (failedPoints > 0)
    said += "; " + std::to_string(failedPoints) + " points without a value ranked last";
  // An error message from pagmo goes last, after the algorithm's description and the counts.
  detail = detail.empty() ? said : said + "; " + detail;

  if (q == 1) {
    // If no evaluation gave a value, x keeps the start point as it was brought into the box above.
    if (haveBest_) std::copy(best_.begin(), best_.end(), x);
  } else {
    std::vector<std::vector<double>> xs(population.get_x().begin(), population.get_x().end());
    std::vector<std::vector<double>> fs(population.get_f().begin(), population.get_f().end());
    BuildFront(xs, fs);
    std::vector<std::vector<double>> objectives;
    std::size_t feasibleCount = 0;
    for (const FrontPoint& point : front) {
      // Only feasible points compete for the end point when there are any; otherwise all the
      // infeasible ones do. The feasible ones stand first in front, so position i in objectives is
      // also position i in front, and the index from Nearest can be used there directly.
      if (!point.feasible && feasibleCount > 0) break;
      if (point.feasible) ++feasibleCount;
      objectives.push_back(point.objectives);
    }
    const int nearest = Nearest(objectives, weights);
    // An empty front gives -1, for example after a stop at the first evaluation, and x stays at
    // the start.
    if (nearest >= 0) std::copy(front[nearest].x.begin(), front[nearest].x.end(), x);
  }
  return status;
}

}  // namespace karven
