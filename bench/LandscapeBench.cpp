// The landscape's map: a LandscapeGrid of 200 x 200 nodes against the same
// points evaluated once each through the bare evaluator, in turn, on the
// example problems' functions.

#include <array>
#include <memory>
#include <vector>

#include "BenchReport.h"
#include "forms/LandscapeGrid.h"
#include "workbench/Workbench.h"

namespace karven::bench {
namespace {

constexpr int kNodes = 200;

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
    auto wb = std::make_unique<Workbench>();
    wb->New();
    Problem& problem = wb->problem;
    problem.variableCount = 2;
    problem.objectives[0].AssignText(p.objective);
    problem.equalityCount = static_cast<int>(p.equalities.size());
    problem.constraintCount = problem.equalityCount + static_cast<int>(p.inequalities.size());
    for (std::size_t j = 0; j < p.equalities.size(); ++j) {
      problem.equalities[j].AssignText(p.equalities[j]);
      problem.equalities[j].active = 1;
    }
    for (std::size_t j = 0; j < p.inequalities.size(); ++j) {
      problem.inequalities[j].AssignText(p.inequalities[j]);
      problem.inequalities[j].active = 1;
    }
    const LandscapeGrid shape(problem, 0, 1, kNodes, kNodes);
    double sink = 0.0;
    const std::vector<double> t =
        InterleavedMedians(std::max(3, options.rounds) * 2,
                           {[&] {
                              LandscapeGrid grid(problem, 0, 1, kNodes, kNodes);
                              grid.Compute(kNodes * kNodes);
                              sink += grid.Value(kNodes / 2, kNodes / 2);
                            },
                            [&] {
                              FunctionEvaluator evaluator(problem);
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
    table.Add({p.name, Format("%.2f", t[0] * 1e3), Format("%.2f", t[1] * 1e3),
               Format("%.2f", t[0] / t[1])});
    if (sink == 1.2345) Note("");  // keeps the evaluations
  }
  report.Add(table);
}

}  // namespace

KARVEN_BENCH_SECTION(70, "Landscape", LandscapeSection);

}  // namespace karven::bench
