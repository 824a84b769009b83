// The landscape's map: a LandscapeGrid of 200 x 200 nodes against the same
// points evaluated once each through the bare evaluator, in turn, on the
// example problems' functions.

#include <array>
#include <memory>
#include <vector>

#include "BenchReport.h"
#include "base/RunPath.h"
#include "bm/RandomSource.h"
#include "forms/LandscapeGrid.h"
#include "run/RunCommands.h"
#include "workbench/Workbench.h"

namespace karven::bench {
namespace {

// Writes two tables of timings into the report. For the first, the texts of a MapProblem fill a
// Problem, and building and computing a grid is timed against a plain double loop over the same
// coordinates. For the second, one Powell run is repeated with no observer, with an empty one and
// with a RunPath. Both hand InterleavedMedians a list of closures that reach the problem and the
// result variables by reference, so the problem must be complete before the timing starts.
constexpr int kNodes = 200;

// The lengths of the two lists become the constraint counts, so an unconstrained problem is one
// with both lists empty.
struct MapProblem {
  const char* name;
  const char* objective;
  std::vector<const char*> equalities;
  std::vector<const char*> inequalities;
};

void LandscapeSection(const Options& options, Report& report) {
  report.Heading("Landscape map");
  report.Paragraph(
      "The window program's landscape evaluates the run objective and the constraints at "
      "200 × 200 nodes (LandscapeGrid, an evaluator of its own, node after node). The same "
      "points through the bare evaluator (EvaluateProblemVector) are the floor. Median "
      "milliseconds per map over interleaved rounds; the window computes the map in slices "
      "of about 10 ms between its events.");
  const MapProblem problems[] = {
      {"Rosenbrock", "(x0,x1)=100*sqr(x1-sqr(x0))+sqr(1-x0)", {}, {}},
      {"constrained example",
       "(x0,x1)=sqr(x0-2)+sqr(x1-1)",
       {"(x0,x1)=x0-2*x1+1"},
       {"(x0,x1)=0.25*sqr(x0)+sqr(x1)-1"}},
  };
  Table table({"problem", "map ms", "bare evaluator ms", "ratio"});
  for (const MapProblem& p : problems) {
    // A new Workbench for each problem, so that constraints set active for one row cannot carry
    // over into the next.
    auto wb = std::make_unique<Workbench>();
    wb->New();
    Problem& problem = wb->problem;
    problem.variableCount = 2;
    problem.objectives[0].AssignText(p.objective);
    problem.equalityCount = static_cast<int>(p.equalities.size());
    // constraintCount covers both kinds: the constrained example has one equality and one
    // inequality, which gives equalityCount 1 and constraintCount 2.
    problem.constraintCount = problem.equalityCount + static_cast<int>(p.inequalities.size());
    for (std::size_t j = 0; j < p.equalities.size(); ++j) {
      problem.equalities[j].AssignText(p.equalities[j]);
      problem.equalities[j].active = 1;
    }
    for (std::size_t j = 0; j < p.inequalities.size(); ++j) {
      problem.inequalities[j].AssignText(p.inequalities[j]);
      problem.inequalities[j].active = 1;
    }
    // Serves just as the source of the axis coordinates for the bare loop, so that both sides
    // evaluate the same points; Compute is not called on it.
    const LandscapeGrid shape(problem, 0, 1, kNodes, kNodes);
    double sink = 0.0;
    const std::vector<double> t =
        InterleavedMedians(std::max(3, options.rounds) * 2,
                           {[&] {
                              // Built inside the timed closure, so the grid's own setup is part of
                              // the map time, as the evaluator's is on the other side.
                              LandscapeGrid grid(problem, 0, 1, kNodes, kNodes);
                              grid.Compute(kNodes * kNodes);
                              sink += grid.Value(kNodes / 2, kNodes / 2);
                            },
                            [&] {
                              FunctionEvaluator evaluator(problem);
                              // The constraints come first and the objective follows them, hence
                              // the extra element: with 2 constraints the objective is values[2],
                              // with none it is values[0].
                              std::array<double, kMaxConstraints + 1> values{};
                              std::array<double, kMaxVariables> x{};
                              for (int r = 0; r < kNodes; ++r) {
                                x[1] = shape.Y().At(r);
                                for (int c = 0; c < kNodes; ++c) {
                                  x[0] = shape.X().At(c);
                                  evaluator.EvaluateProblemVector(x.data(), values.data());
                                  sink += values[problem.constraintCount];
                                }
                              }
                            }});
    // The medians are in seconds, so 1e3 turns them into milliseconds.
    table.Add({p.name, Format("%.2f", t[0] * 1e3), Format("%.2f", t[1] * 1e3),
               Format("%.2f", t[0] / t[1])});
    if (sink == 1.2345) Note("");  // keeps the evaluations
  }
  report.Add(table);

  // The window program's landscape observes every run for its path.
  report.Subheading("The path of a run");
  report.Paragraph(
      "The landscape reads the path of every run the window program makes as an observer "
      "of the run (RunPath). A Powell run of Rosenbrock's valley in the first four of 100 "
      "variables, by the run protocol with no display, from the same start and seed: "
      "unobserved, observed by an observer that does nothing (what telling an observer "
      "costs the run), and observed by the path. Median milliseconds over interleaved "
      "rounds; the ratios are to the unobserved run.");
  Table runs({"run", "evaluations", "path points", "unobserved ms", "empty observer ms", "ratio",
              "path ms", "ratio"});
  auto wb = std::make_unique<Workbench>();
  wb->New();
  Problem& problem = wb->problem;
  constexpr int kVariables = 100;
  problem.variableCount = kVariables;
  // The box is set for all 100 variables although the objective reads four: the method still has
  // to work in the full space.
  for (int i = 0; i < kVariables; ++i) {
    problem.lowerBounds[i] = -12.0;
    problem.upperBounds[i] = 12.0;
  }
  problem.accuracy = 1e-9;
  wb->settings.ucmMaxIterations = 10000;
  problem.objectives[0].AssignText(
      "(x0,x1,x2,x3)=100*sqr(x1-sqr(x0))+sqr(1-x0)+100*sqr(x2-sqr(x1))+sqr(1-x1)+"
      "100*sqr(x3-sqr(x2))");
  struct Empty : RunObserver {
    void Evaluated(const EvaluationRecord&) override {}
  } empty;
  RunPath path;
  long long evaluations = 0;
  // Makes the closure for one way of running. The observer is captured by value because the
  // parameter is gone once the outer lambda returns; the rest outlives the timing and is held by
  // reference.
  const auto run = [&](RunObserver* observer) {
    return [&, observer] {
      // The start point and the seed are set again before each run, so that the three ways do the
      // same search and differ in the observer alone.
      problem.currentPoint.fill(-3.0);
      LcgRandomSource random(20261220);
      RunCommands commands(*wb, nullptr, &random);
      RunReport report;
      if (observer != nullptr) wb->monitor.AddObserver(observer);
      commands.Run(RunMethod::kPowell, &report);
      // Removed after the run because the workbench is shared: left in place, it would also
      // observe the next closure's run and spoil the unobserved time.
      if (observer != nullptr) wb->monitor.RemoveObserver(observer);
      evaluations = report.evaluations;
    };
  };
  const std::vector<double> t =
      InterleavedMedians(std::max(3, options.rounds) * 2, {run(nullptr), run(&empty), run(&path)});
  // The size of the path's first leg, or 0 when no leg was recorded.
  const std::size_t points = path.Legs().empty() ? 0 : path.Legs().front().Size();
  runs.Add({"Powell, n = 100", Format("%lld", evaluations), Format("%zu", points),
            Format("%.1f", t[0] * 1e3), Format("%.1f", t[1] * 1e3), Format("%.3f", t[1] / t[0]),
            Format("%.1f", t[2] * 1e3), Format("%.3f", t[2] / t[0])});
  report.Add(runs);
}

}  // namespace

KARVEN_BENCH_SECTION(70, "Landscape", LandscapeSection);

}  // namespace karven::bench
