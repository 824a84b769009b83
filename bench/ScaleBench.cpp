// How the cost per evaluation of Powell's method, conjugate gradients and
// direct search grows with the number of variables, against NLopt's PRAXIS:
// the extended Rosenbrock function and a separable quadratic of n = 2 ... 100
// variables, each a function library.

#include <fstream>
#include <sstream>
#include <vector>

#include "BenchProblems.h"
#include "BenchReport.h"
#include "BenchSides.h"
#include "workbench/Workbench.h"

namespace karven::bench {
namespace {

// Times both functions at each size in turn and keeps one time per evaluation and one overhead per
// side and size. The detail table grows as each size finishes; the growth table gets its rows
// after the size loop, since a fit needs the values of every size that loaded.
void ScaleSection(const Options& options, Report& report) {
  const std::vector<int> sizes = {2, 5, 10, 20, 50, 100};
  const long budget = options.quick ? 2000 : 20000;
  report.Heading("Scale");
  report.Paragraph(Format(
      "Each side runs from the same start in [-12, 12]^n with a budget of %ld evaluations, "
      "the sides in turn, %d rounds (Powell and PRAXIS with seed 1); time per evaluation is the "
      "median run time divided by the evaluations, the overhead per evaluation as in the "
      "methods table. The growth exponent is the least-squares slope of log(time) against "
      "log(n) over n = 2 ... 100: a cost that grows as n^k per evaluation. The functions are "
      "libraries (the text limit is 99 characters); the extended Rosenbrock function of odd n "
      "adds (1 - x)^2 for its last coordinate, and the quadratic is sum (1 + i)(x_i - 1)^2.",
      budget, options.rounds));
  const std::vector<Side> sides = {KarvenUnconstrained("powell"), KarvenUnconstrained("cg"),
                                   KarvenUnconstrained("direct"), Nlopt("LN_PRAXIS")};
  // Declared ahead of the loops, so it outlives each Workbench that loads from it.
  LibraryFolder libraries;
  Table table({"function", "n", "side", "evaluations", "reached f*", "µs/eval", "overhead ns/eval",
               "time/eval / PRAXIS's"});
  Table growth({"function", "side", "exponent of time/eval", "exponent of overhead/eval"});
  for (bool rosenbrock : {true, false}) {
    // Indexed by side, then by size, in step with ns: a size that fails to load adds to none of
    // the three, so entry i belongs to the same n in all of them.
    std::vector<std::vector<double>> perEval(sides.size()), overhead(sides.size());
    std::vector<double> ns;
    for (int n : sizes) {
      const BenchProblem p = ScaleProblem(rosenbrock, n);
      Workbench workbench;
      const std::string error = Load(workbench, p, libraries, kAccuracy);
      if (!error.empty()) {
        Note("skipped " + error);
        continue;
      }
      BenchSettings(workbench);
      Trial trial(workbench, p, budget);
      std::vector<std::vector<double>> seconds(sides.size()), replay(sides.size());
      std::vector<long> evaluations(sides.size()), hits(sides.size());
      for (int round = 0; round < options.rounds; ++round) {
        // The sides alternate within a round, so a slow drift in the machine's speed falls on all
        // of them rather than on the one that ran last.
        for (std::size_t s = 0; s < sides.size(); ++s) {
          // Reset comes before the clock starts and ReplaySeconds after the run time is stored, so
          // neither counts towards the run.
          trial.Reset();
          const double start = Now();
          sides[s].run(trial, 1);
          seconds[s].push_back(Now() - start);
          replay[s].push_back(trial.ReplaySeconds());
          // Overwritten in each round: the table shows the last round's counts beside medians over
          // all rounds.
          evaluations[s] = trial.evaluations;
          hits[s] = trial.firstHit;
        }
      }
      ns.push_back(n);
      // PRAXIS has to stay the last entry of sides, because the ratio column divides by this
      // side's time.
      const std::size_t praxis = sides.size() - 1;
      const double praxisPerEval =
          Median(seconds[praxis]) /
          static_cast<double>(evaluations[praxis] > 0 ? evaluations[praxis] : 1);
      for (std::size_t s = 0; s < sides.size(); ++s) {
        // A side that made no evaluation divides by 1 instead of 0.
        const double e = static_cast<double>(evaluations[s] > 0 ? evaluations[s] : 1);
        const double t = Median(seconds[s]) / e;
        // With a median run of 30 ms, a median replay of 10 ms and 20000 evaluations this is 1e-6
        // s, shown as 1000 ns.
        const double o = (Median(seconds[s]) - Median(replay[s])) / e;
        perEval[s].push_back(t);
        overhead[s].push_back(o);
        table.Add({p.name, Format("%d", n), sides[s].name, Format("%ld", evaluations[s]),
                   hits[s] > 0 ? Format("at %ld", hits[s]) : "no", Format("%.3f", t * 1e6),
                   Format("%.0f", o * 1e9), Format("%.2f", t / praxisPerEval)});
      }
      Note(Format("scale %s n = %d", p.name.c_str(), n));
    }
    for (std::size_t s = 0; s < sides.size(); ++s)
      growth.Add({rosenbrock ? "Extended Rosenbrock" : "Separable quadratic", sides[s].name,
                  Format("%.2f", GrowthExponent(ns, perEval[s])),
                  Format("%.2f", GrowthExponent(ns, overhead[s]))});
  }
  report.Add(growth);
  report.Add(table);
}

// The figures of the same runs before the decomposition and Powell's method
// changed their memory order, as recorded in bench/before.md.
void BeforeSection(const Options&, Report& report) {
  // The macro has to expand to a string literal, as it is joined to the file name at compile time.
  std::ifstream in(KARVEN_BENCH_SOURCE_DIR "/before.md");
  std::stringstream text;
  text << in.rdbuf();
  report.Paragraph(text.str());
}

}  // namespace

KARVEN_BENCH_SECTION(50, "Scale", ScaleSection);
KARVEN_BENCH_SECTION(60, "Before", BeforeSection);

}  // namespace karven::bench
