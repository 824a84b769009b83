// Whole fronts against weighted sums: ZDT1, ZDT2, ZDT3 and DTLZ2 (10
// variables, every objective a function library) solved by pagmo's
// multi-objective algorithms and by a sweep of weights over the workbench's
// convolution with the same number of evaluations, each measured by the
// hypervolume of its points against that of the true front.

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "BenchFunctions.h"
#include "BenchProblems.h"
#include "BenchReport.h"
#include "BenchSides.h"
#include "PagmoSides.h"
#include "bm/RandomSource.h"
#include "run/MethodCatalogue.h"
#include "settings/MethodSettings.h"
#include "workbench/Workbench.h"

namespace karven::bench {
namespace {

constexpr int kVariables = 10;
constexpr double kReference = 1.1;  // every coordinate of the reference point

struct FrontProblem {
  const char* name;
  std::vector<const char*> objectives;  // the libraries
  double pareto;                        // x_1 ... x_{n-1} on the Pareto set
  int free;                             // the variables that run along the front
  double trueVolume;                    // of the true front; 0: from a dense sample
};

const std::vector<FrontProblem>& FrontProblems() {
  static const std::vector<FrontProblem> problems = {
      // Below the front f1 = 1 - sqrt(f0) lies the area 1/3, below 1 - f0^2 2/3.
      {"ZDT1", {"zdt_f0", "zdt1_f1"}, 0.0, 1, kReference * kReference - 1.0 / 3.0},
      {"ZDT2", {"zdt_f0", "zdt2_f1"}, 0.0, 1, kReference * kReference - 2.0 / 3.0},
      {"ZDT3", {"zdt_f0", "zdt3_f1"}, 0.0, 1, 0.0},
      // The front is the unit sphere's octant, enclosing pi/6.
      {"DTLZ2",
       {"dtlz2_f0", "dtlz2_f1", "dtlz2_f2"},
       0.5,
       2,
       kReference * kReference * kReference - 3.14159265358979323846 / 6.0},
  };
  return problems;
}

// The hypervolume of the points (objective vectors of q values) up to the
// reference point r: the measure of the region they dominate within the box
// below r. Points not below r in every coordinate add nothing. Slices along
// the last coordinate, each the volume of one dimension less.
double Hypervolume(std::vector<std::vector<double>> points, int q) {
  points.erase(std::remove_if(points.begin(), points.end(),
                              [q](const std::vector<double>& f) {
                                for (int k = 0; k < q; ++k)
                                  if (!(f[k] < kReference)) return true;
                                return false;
                              }),
               points.end());
  if (points.empty()) return 0.0;
  const int last = q - 1;
  std::sort(points.begin(), points.end(),
            [last](const auto& a, const auto& b) { return a[last] < b[last]; });
  if (q == 1) return kReference - points.front()[0];
  double volume = 0.0;
  std::vector<std::vector<double>> below;
  if (q == 2) {
    // Sweep along f1: the best f0 so far bounds the slice.
    double best = kReference;
    for (std::size_t i = 0; i < points.size(); ++i) {
      best = std::min(best, points[i][0]);
      const double next = i + 1 < points.size() ? points[i + 1][1] : kReference;
      volume += (kReference - best) * (next - points[i][1]);
    }
    return volume;
  }
  for (std::size_t i = 0; i < points.size(); ++i) {
    below.push_back(points[i]);
    const double next = i + 1 < points.size() ? points[i + 1][last] : kReference;
    if (next > points[i][last]) volume += Hypervolume(below, last) * (next - points[i][last]);
  }
  return volume;
}

// The points of the Pareto set on a grid of the free variables, through the
// objectives' own functions.
std::vector<std::vector<double>> TrueFront(const FrontProblem& problem, int steps) {
  std::vector<NativeFunction> f;
  for (const char* name : problem.objectives) f.push_back(FindNativeFunction(name));
  std::vector<std::vector<double>> front;
  std::vector<double> x(kVariables, problem.pareto);
  const int total = problem.free == 1 ? steps : steps * steps;
  for (int k = 0; k < total; ++k) {
    x[0] = static_cast<double>(k % steps) / (steps - 1);
    if (problem.free == 2) x[1] = static_cast<double>(k / steps) / (steps - 1);
    std::vector<double> values;
    for (NativeFunction g : f) values.push_back(g(x.data()));
    front.push_back(values);
  }
  return front;
}

// count points spread evenly over the true front: x0 on an even grid of the
// Pareto set for two objectives; for three (DTLZ2, whose front is the unit
// sphere's octant) the directions of moead's grid of weights, w / |w|.
std::vector<std::vector<double>> EvenFront(const FrontProblem& problem, int count) {
  if (problem.objectives.size() == 2) return TrueFront(problem, count);
  int h = 1;
  while ((h + 2) * (h + 1) / 2 < count) ++h;
  std::vector<std::vector<double>> front;
  for (int i = 0; i <= h; ++i) {
    for (int j = 0; i + j <= h; ++j) {
      std::vector<double> w = {static_cast<double>(i), static_cast<double>(j),
                               static_cast<double>(h - i - j)};
      const double norm = std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
      for (double& v : w) v /= norm;
      front.push_back(w);
    }
  }
  return front;
}

long FrontBudget(const Options& options) { return options.quick ? 2000 : 25000; }

// The weights of a sweep: W vectors evenly over the simplex of q weights.
std::vector<std::vector<double>> SweepWeights(int q) {
  std::vector<std::vector<double>> weights;
  if (q == 2) {
    const int count = 20;
    for (int i = 0; i < count; ++i) {
      const double t = static_cast<double>(i) / (count - 1);
      weights.push_back({t, 1 - t});
    }
  } else {
    const int h = 5;  // 21 vectors
    for (int i = 0; i <= h; ++i)
      for (int j = 0; i + j <= h; ++j)
        weights.push_back({static_cast<double>(i) / h, static_cast<double>(j) / h,
                           static_cast<double>(h - i - j) / h});
  }
  return weights;
}

std::string LoadFront(Workbench& workbench, const FrontProblem& problem,
                      const LibraryFolder& libraries) {
  const int q = static_cast<int>(problem.objectives.size());
  BenchProblem single{problem.name,
                      "",
                      ProblemKind::kGlobal,
                      kVariables,
                      Library(problem.objectives[0]),
                      {},
                      {},
                      std::vector<double>(kVariables, 0.5),
                      std::vector<double>(kVariables, 0.0),
                      std::vector<double>(kVariables, 1.0),
                      0.0};
  std::string error = Load(workbench, single, libraries, kAccuracy);
  if (!error.empty()) return error;
  Problem& p = workbench.problem;
  for (int k = 1; k < q; ++k) {
    std::string message;
    p.objectives[k].active = 1;
    if (!p.objectives[k].AttachLibrary(libraries.Path(problem.objectives[k]), &message))
      return std::string(problem.name) + ": " + message;
  }
  p.objectiveCount = q;
  p.problemType = kMultiCriteria;
  return "";
}

struct FrontSide {
  std::string name;
  // One run: the objective vectors it delivers and its evaluations.
  std::function<FrontRun(Workbench&, int q, long budget, std::uint32_t seed)> run;
};

std::vector<double> Objectives(Workbench& workbench, const double* x, int q) {
  std::vector<double> f(static_cast<std::size_t>(q));
  workbench.evaluator.EvaluateObjectives(x, f.data());
  return f;
}

FrontSide PagmoSide(const std::string& algorithm) {
  return {"pagmo " + algorithm, [algorithm](Workbench& wb, int q, long budget, std::uint32_t seed) {
            const std::vector<double> lower(kVariables, 0.0), upper(kVariables, 1.0);
            return PagmoFront(
                algorithm, q, lower, upper, budget, seed,
                [&wb](const double* x, double* f) { wb.evaluator.EvaluateObjectives(x, f); });
          }};
}

// Runs of the workbench's method through the run protocol, each from the
// centre of the box with the given weights and budget; the points are those
// the runs put into the Pareto set.
FrontRun ProtocolRuns(Workbench& wb, const std::string& method, int q,
                      const std::vector<std::vector<double>>& weights, long budgetEach,
                      std::uint32_t seed, const std::function<void(MethodSettings&)>& adjust = {}) {
  FrontRun run;
  wb.paretoSet.Clear();
  wb.paretoSet.Resize(kVariables, q, 0, 0);
  LcgRandomSource random(seed);
  for (const std::vector<double>& w : weights) {
    for (int k = 0; k < q; ++k) wb.problem.convolutionMultipliers[k] = w[k];
    for (int i = 0; i < kVariables; ++i) wb.problem.currentPoint[i] = 0.5;
    MethodSettings settings;
    settings.ucmMaxIterations = 10000;
    wb.settings = settings;
    const RunMethod chosen = SelectMethod(*FindMethod(method), wb.settings);
    wb.settings.budgetEvaluations = static_cast<int>(budgetEach);
    if (adjust) adjust(wb.settings);
    RunReport report;
    ProtocolRun(wb, chosen, random, &report);
    run.evaluations += report.evaluations;
  }
  std::vector<double> x(kVariables);
  for (int p = 0; p < wb.paretoSet.GetPointCount(); ++p) {
    for (int i = 0; i < kVariables; ++i) x[i] = wb.paretoSet.GetVariable(i, p);
    run.front.push_back(Objectives(wb, x.data(), q));
  }
  return run;
}

FrontSide SweepSide(const std::string& method) {
  return {"sweep of " + method, [method](Workbench& wb, int q, long budget, std::uint32_t seed) {
            const auto weights = SweepWeights(q);
            return ProtocolRuns(wb, method, q, weights, budget / static_cast<long>(weights.size()),
                                seed);
          }};
}

// The workbench's own run of a multi-objective algorithm: one run, its front
// in the Pareto set.
std::unique_ptr<FrontSide> KarvenFrontSide(const std::string& name) {
  if (FindMethod(name) == nullptr) return nullptr;
  return std::make_unique<FrontSide>(FrontSide{
      "KARVEN " + name, [name](Workbench& wb, int q, long budget, std::uint32_t seed) {
        std::vector<std::vector<double>> weights = {std::vector<double>(q, 1.0 / q)};
        // pagmo's own run's population, generations until the budget is spent.
        const std::string algorithm = name.substr(name.find(':') + 1);
        return ProtocolRuns(wb, name, q, weights, budget, seed, [&](MethodSettings& settings) {
          settings.pagmoPopulation = PagmoFrontPopulation(algorithm, q);
          settings.pagmoGenerations = static_cast<int>(budget);
        });
      }});
}

int NonDominated(const std::vector<std::vector<double>>& points, int q) {
  int count = 0;
  for (const auto& a : points) {
    bool dominated = false;
    for (const auto& b : points) {
      bool noWorse = true, better = false;
      for (int k = 0; k < q; ++k) {
        noWorse = noWorse && b[k] <= a[k];
        better = better || b[k] < a[k];
      }
      if (noWorse && better) dominated = true;
    }
    count += !dominated;
  }
  return count;
}

void FrontsSection(const Options& options, Report& report) {
  report.Heading("Fronts");
  const long budget = FrontBudget(options);
  const int seeds = options.quick ? std::min(options.seeds, 2) : options.seeds;
  std::vector<FrontSide> sides;
  std::vector<std::string> absent;
  for (const char* algorithm : {"nsga2", "moead", "nspso"}) {
    if (auto side = KarvenFrontSide(std::string("pagmo:") + algorithm))
      sides.push_back(*side);
    else
      absent.push_back(std::string("pagmo:") + algorithm);
  }
  for (const char* algorithm : {"nsga2", "moead", "nspso"}) sides.push_back(PagmoSide(algorithm));
  const std::size_t sweepsFrom = sides.size();
  sides.push_back(SweepSide("powell"));
  sides.push_back(SweepSide("nlopt:GN_CRS2_LM"));

  LibraryFolder libraries;
  Workbench workbench;
  Table table({"problem", "true front's hypervolume", "side", "hypervolume / true (median)",
               "lowest", "highest", "non-dominated points (median)", "evaluations (median)"});
  Table checks({"problem", "true front's hypervolume", "from a sample of the front",
                "sample points", "points of a population",
                "those spread evenly: share of the true"});
  std::string outcome;
  bool met = true;
  for (const FrontProblem& problem : FrontProblems()) {
    const int q = static_cast<int>(problem.objectives.size());
    const int steps = q == 2 ? 20000 : 100;
    const double sampled = Hypervolume(TrueFront(problem, steps), q);
    const double truth = problem.trueVolume > 0 ? problem.trueVolume : sampled;
    const int population = PagmoFrontPopulation("moead", q);
    const double evenShare = Hypervolume(EvenFront(problem, population), q) / truth;
    checks.Add({problem.name, Format("%.6f", truth), Format("%.6f", sampled),
                Format("%d", q == 2 ? steps : steps * steps), Format("%d", population),
                Format("%.4f", evenShare)});
    const std::string error = LoadFront(workbench, problem, libraries);
    if (!error.empty()) {
      Note("skipped " + error);
      continue;
    }
    double bestEmoa = 0.0, bestSweep = 0.0;
    std::string bestEmoaName;
    for (std::size_t s = 0; s < sides.size(); ++s) {
      std::vector<double> ratios, sizes, evaluations;
      for (int seed = 1; seed <= seeds; ++seed) {
        const FrontRun run = sides[s].run(workbench, q, budget, static_cast<std::uint32_t>(seed));
        ratios.push_back(Hypervolume(run.front, q) / truth);
        sizes.push_back(NonDominated(run.front, q));
        evaluations.push_back(static_cast<double>(run.evaluations));
      }
      const double median = Median(ratios);
      if (s < sweepsFrom && median > bestEmoa) bestEmoa = median, bestEmoaName = sides[s].name;
      if (s >= sweepsFrom) bestSweep = std::max(bestSweep, median);
      table.Add({s == 0 ? problem.name : "", s == 0 ? Format("%.6f", truth) : "", sides[s].name,
                 Format("%.4f", median),
                 Format("%.4f", *std::min_element(ratios.begin(), ratios.end())),
                 Format("%.4f", *std::max_element(ratios.begin(), ratios.end())),
                 Format("%.0f", Median(sizes)), Format("%.0f", Median(evaluations))});
    }
    Note(std::string(problem.name) + " done");
    const bool reached = bestEmoa >= 0.95;
    met = met && reached;
    outcome += Format(
        "- %s: the best population method, %s, reaches %.4f of the true front's hypervolume "
        "(%s 0.95 by %.4f; %d points spread evenly over the true front reach %.4f); the better "
        "sweep %.4f.\n",
        problem.name, bestEmoaName.c_str(), bestEmoa, reached ? "above" : "below",
        std::fabs(bestEmoa - 0.95), population, evenShare, bestSweep);
  }
  report.Paragraph(Format(
      "ZDT1, ZDT2 and ZDT3 (two objectives) and DTLZ2 (three), each of %d variables in [0, 1] "
      "with every objective a function library (bench/README.md cites them). Every side has "
      "%ld evaluations a run, %d seeds: pagmo's nsga2, moead and nspso called directly "
      "(population %d for two objectives, %d for three, %d for moead's grid of weights; the first "
      "one random, pagmo's default "
      "parameters, the generations the evaluations hold), where this build has them the same "
      "as the workbench runs them (\"KARVEN pagmo:NAME\", one run through the run protocol with "
      "the same population and the evaluations as its \"Budget\", its front from the Pareto set), "
      "and two sweeps of weights through the run protocol, "
      "Powell's method and the workbench's run of NLopt's GN_CRS2_LM on the convolution: %zu "
      "weight vectors for two objectives, %zu for three (evenly over the simplex), each run "
      "from the centre of the box with an equal share of the evaluations as its \"Budget\", "
      "its end point into the Pareto set. The hypervolume is that of a side's points up to the "
      "reference point (%.1f, ..., %.1f), divided by the true front's (by its area or volume "
      "where that is known in closed form, else from a sample of the front; the last table "
      "checks the one against the other, and gives the share that as many points as a "
      "population holds reach when spread evenly over the true front (x0 evenly for ZDT, the "
      "directions of moead's weights for DTLZ2): what a final population of that size can "
      "show, where no finite set reaches 1).",
      kVariables, budget, seeds, PagmoFrontPopulation("nsga2", 2), PagmoFrontPopulation("nsga2", 3),
      PagmoFrontPopulation("moead", 3), SweepWeights(2).size(), SweepWeights(3).size(), kReference,
      kReference));
  if (!absent.empty())
    report.Paragraph(
        "Not in this build's method catalogue, so not run as the workbench runs "
        "them: " +
        [&absent] {
          std::string t;
          for (const auto& a : absent) t += (t.empty() ? "" : ", ") + a;
          return t;
        }() +
        ".");
  report.Paragraph(std::string(met ? "**Target met** on every front" : "**Target not met**") +
                   " (at least 0.95 of the true front's hypervolume):\n\n" + outcome);
  report.Add(table);
  report.Add(checks);
}

}  // namespace

KARVEN_BENCH_SECTION(36, "Fronts", FrontsSection);

}  // namespace karven::bench
