// Studies on several cores: a sweep of 240 runs and a comparison over 60
// seeds, each at 1, 2, 4, 8 jobs and every core, through the study module as
// karven-cli sweep --jobs and compare --jobs run them. Every side's results
// are checked against those of one job (end points, evaluations, statuses),
// and the speed-up is the time of one job over the time of N.

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "BenchReport.h"
#include "bm/RandomSource.h"
#include "multi/ParetoSet.h"
#include "run/MethodComparison.h"
#include "run/Study.h"
#include "workbench/Workbench.h"

namespace karven::bench {
namespace {

// Three objectives of six variables, each a bowl with ripples: a text the
// interpreter evaluates in about a microsecond, so that a run of the cluster
// method takes milliseconds.
void MakeProblem(Workbench& workbench) {
  workbench.New();
  Problem& p = workbench.problem;
  p.variableCount = 6;
  p.accuracy = 1e-6;
  for (int i = 0; i < p.variableCount; ++i) {
    p.lowerBounds[i] = -3;
    p.upperBounds[i] = 3;
    // The start lies away from all three bowls' centres, which have a single coordinate at 1 and
    // the others at 0.
    p.currentPoint[i] = 0.5;
  }
  const char* texts[] = {
      "(x0,x1,x2,x3,x4,x5)=sqr(x0-1)+sqr(x1)+sqr(x2)+sqr(x3)+sqr(x4)+sqr(x5)+0.1*sin(3*x0)*"
      "cos(2*x1)",
      "(x0,x1,x2,x3,x4,x5)=sqr(x0)+sqr(x1-1)+sqr(x2)+sqr(x3)+sqr(x4)+sqr(x5)+0.1*sin(3*x1)*"
      "cos(2*x2)",
      "(x0,x1,x2,x3,x4,x5)=sqr(x0)+sqr(x1)+sqr(x2-1)+sqr(x3)+sqr(x4)+sqr(x5)+0.1*sin(3*x2)*"
      "cos(2*x0)"};
  p.problemType = kMultiCriteria;
  p.objectiveCount = 3;
  for (int k = 0; k < 3; ++k) {
    p.objectives[k].AssignText(texts[k]);
    p.objectives[k].active = 1;
  }
  // The set is prepared last because PrepareSetForRuns is given the problem, which by now has its
  // type and its three objectives.
  workbench.paretoSet.Clear();
  PrepareSetForRuns(workbench.paretoSet, p, 1000);
}

// What a study gave, run by run, to compare sides bit for bit.
struct Outcome {
  // The three lists run in parallel, one entry per run in the order the results arrive, so
  // equality also demands the same number and order of runs.
  std::vector<std::vector<double>> points;
  std::vector<long long> evaluations;
  std::vector<int> statuses;
  bool operator==(const Outcome&) const = default;
};

Outcome Sweep(int jobs, int runs) {
  Workbench workbench;
  MakeProblem(workbench);
  // The weights are triples of steps of 1/20 that sum to 1, which makes 22 * 21 / 2 = 231 of them.
  // For 240 runs the loop below adds the vectors 0 to 8 again; for 48 it adds none and the resize
  // cuts the grid short.
  std::vector<Weights> grid = GridWeights(3, 20);  // 231 weight vectors
  while (static_cast<int>(grid.size()) < runs) grid.push_back(grid[grid.size() % 231]);
  grid.resize(runs);
  std::vector<StudyRun> list;
  for (int i = 0; i < runs; ++i) {
    StudyRun& run = list.emplace_back();
    run.method = FindMethod("cluster");
    run.weights = grid[i];
    run.start.assign(6, 0.5);
    // The seed comes from the run's place in the list and not from the job that takes it, so the
    // number of jobs cannot change a run's random numbers.
    run.seed = StudySeed(1, static_cast<std::uint64_t>(i));
  }
  Study::Options options;
  options.jobs = jobs;
  Outcome outcome;
  // The callback appends without a lock and ignores the index, so it relies on getting the results
  // one at a time and in the order of the list. Any other order would show up as a different
  // output.
  Study::Run(workbench, list, options, [&](std::size_t, StudyResult& result) {
    outcome.points.push_back(result.report.point);
    outcome.evaluations.push_back(result.report.evaluations);
    outcome.statuses.push_back(result.report.status);
    return true;
  });
  return outcome;
}

Outcome Compare(int jobs, int seeds) {
  Workbench workbench;
  MakeProblem(workbench);
  // MakeProblem leaves a problem of three objectives, so the type and count are changed here,
  // before the comparison gets the workbench.
  workbench.problem.problemType = kSingleObjective;
  workbench.problem.objectiveCount = 0;
  std::vector<const MethodEntry*> methods;
  std::string error;
  MethodComparison::ParseMethods("cluster,nlopt:GN_CRS2_LM", &methods, &error);
  workbench.settings.nloptMaxEvaluations = 3000;
  MethodComparison::Options options;
  // The seeds count per method: 60 seeds with two methods give 120 runs, the 2 * seeds that the
  // section uses for the time per run.
  options.seeds = seeds;
  options.seeded = true;
  options.seed = 2;
  options.jobs = jobs;
  Outcome outcome;
  for (const ComparisonRow& row : MethodComparison(workbench, nullptr).Run(methods, options)) {
    for (const ComparisonRun& run : row.runs) {
      outcome.points.push_back(run.report.point);
      outcome.evaluations.push_back(run.report.evaluations);
      outcome.statuses.push_back(run.report.status);
    }
  }
  return outcome;
}

// The load average of the last minute, as the kernel tells it.
double LoadAverage() {
  std::ifstream in("/proc/loadavg");
  // Stays -1 when the file cannot be opened, as on a system without /proc.
  double load = -1.0;
  in >> load;
  return load;
}

void StudySection(const Options& options, Report& report) {
  // Read before any study starts, so that the figure does not include the section's own threads.
  const double load = LoadAverage();
  // hardware_concurrency may return 0 when the number is not known.
  const int cores = std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
  std::vector<int> jobs = {1, 2, 4, 8, cores};
  // Sorting puts 1 first, which the speed-up relies on, and brings equal values together, since
  // unique drops only neighbours. With 6 cores the list is 1, 2, 4, 6, 8; with 8 cores the second
  // 8 goes.
  std::sort(jobs.begin(), jobs.end());
  jobs.erase(std::unique(jobs.begin(), jobs.end()), jobs.end());
  const int sweepRuns = options.quick ? 48 : 240;
  const int seeds = options.quick ? 12 : 60;

  report.Heading("Studies");
  struct StudyCase {
    const char* name;
    int runs;
    Outcome (*run)(int jobs, int size);
    int size;
  };
  const StudyCase studies[] = {
      {"sweep", sweepRuns, Sweep, sweepRuns},
      {"compare", 2 * seeds, Compare, seeds},
  };
  std::string verdicts;
  for (const StudyCase& study : studies) {
    // A separate run with one job, outside the timed rounds, is the reference for all sides, the
    // one-job side included.
    const Outcome reference = study.run(1, study.size);
    std::vector<std::function<void()>> sides;
    std::vector<bool> same(jobs.size(), true);
    for (std::size_t s = 0; s < jobs.size(); ++s) {
      // s is captured by value because the loop variable is gone when the side runs. The flag is
      // only ever cleared, so one differing round is enough for a "NO".
      sides.push_back([&, s] {
        if (!(study.run(jobs[s], study.size) == reference)) same[s] = false;
      });
    }
    const std::vector<double> seconds = InterleavedMedians(options.rounds, sides);
    Table table({"jobs", "seconds", "ms per run", "speed-up", "0.8 x N", "same output"});
    for (std::size_t s = 0; s < jobs.size(); ++s) {
      // Over 240 runs, 6 s with one job and 1 s with 8 give a speed-up of 6, below 0.8 * 8 = 6.4,
      // so "not met"; the time per run is 1000 * 1 * 8 / 240 = 33.33 ms against 25 ms with one
      // job.
      const double speedUp = seconds[0] / seconds[s];
      const bool met = speedUp >= 0.8 * jobs[s];
      table.Add({std::to_string(jobs[s]), Format("%.3f", seconds[s]),
                 Format("%.2f", 1000.0 * seconds[s] * jobs[s] / study.runs),
                 Format("%.2f", speedUp), met ? "met" : "not met", same[s] ? "yes" : "NO"});
    }
    report.Subheading(Format("%s: %d runs", study.name, study.runs));
    report.Add(table);
  }
  report.Paragraph(Format(
      "The sweep: the cluster method over 240 weight vectors of a three-objective problem of "
      "six variables given as texts (the grid of 20 divisions, 231 vectors, and its first 9 "
      "again); the compare: the cluster method and NLopt's GN_CRS2_LM over 60 seeds of the "
      "first objective. Each side runs the whole study through the study module (Study::Run, "
      "MethodComparison with its jobs), as karven-cli sweep --jobs and compare --jobs do; "
      "seconds are medians over %d interleaved rounds, ms per run the seconds times the jobs "
      "over the runs (the cost of a run on a busy core). same output: every run's end point, "
      "evaluations and status equal those of one job, bit for bit. Target: a speed-up of at "
      "least 0.8 x N up to the machine's %d cores, for runs of a millisecond or more. The "
      "machine is shared: other builds on it take cores from the larger sides (the load "
      "average was %.1f when the section began). The study "
      "module replaced the sweep's grid and run loop of karven-cli sweep, the Python sweep's "
      "own loop and Lipschitz request, and the comparison's run loop.",
      options.rounds, cores, load));
}

}  // namespace

KARVEN_BENCH_SECTION(95, "Studies", StudySection);

}  // namespace karven::bench
