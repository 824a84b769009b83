// The population methods beside the workbench's global methods and NLopt's:
// on the global problems of the collections and on the global test functions
// of the literature for 2, 5 and 10 variables (centred and off-centre
// minima), every side with the same budget of evaluations and every random
// one with several seeds; a run solves a problem when it evaluates a point
// within 1e-4 of f*.

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "BenchProblems.h"
#include "BenchReport.h"
#include "BenchSides.h"
#include "PagmoSides.h"
#include "objectives/LipschitzEstimate.h"
#include "settings/MethodSettings.h"
#include "workbench/Workbench.h"

namespace karven::bench {
namespace {

// Every side runs on every problem through one shared workbench and one trial per problem, and the
// results gather in a table indexed by side and then by problem. The whole table is filled before
// anything is judged, because the verdict on the population methods depends on which problems the
// field solved. A first pass over the table therefore finds what the field solved, a second sums
// up each side and ranks the population methods, and the report is written last. The order of the
// list of sides carries through all of this: it gives the rows, the columns and the winner of a
// tie.
constexpr double kSuccess = 1e-4;  // f - f* at a success

// The workbench's pagmo runs also take this number as their count of generations, cast to int, so
// a larger budget must still fit an int.
long PopulationBudget(const Options& options) { return options.quick ? 2000 : 10000; }

struct PopulationSide {
  Side side;
  bool population;  // a population method (pagmo's), not one of the field it is held against
};

// The field (the workbench's global methods and its runs of NLopt's global
// algorithms), then the population methods: the workbench's runs of pagmo's
// algorithms where this build's catalogue has them, and pagmo's own runs.
std::vector<PopulationSide> PopulationSides(std::vector<std::string>* absent) {
  // The order here is the order of the rows and columns in the report. It also breaks ties: of two
  // field sides with equal off-centre counts, the earlier one is named as the field's best.
  std::vector<PopulationSide> sides = {
      {KarvenGlobal("cluster"), false},
      {KarvenGlobal("covering"), false},
      {KarvenNlopt("GN_DIRECT_L"), false},
      {KarvenNlopt("GN_CRS2_LM"), false},
      {KarvenNlopt("GN_MLSL_LDS", "LN_PRAXIS"), false},
      {KarvenNlopt("GN_ISRES"), false},
      {KarvenNlopt("GN_ESCH"), false},
  };
  for (const std::string& algorithm : PagmoGlobalAlgorithms()) {
    // The population of the peer's run below, and generations until the budget
    // is spent (each evaluates one point at least).
    const SettingsAdjust adjust = [algorithm](MethodSettings& settings, const Trial& trial) {
      // The lambda keeps its own copy of the algorithm's name, because it takes a Trial and so
      // runs when the side does, after this loop has moved on. The size depends on the problem's
      // n, which is known only then.
      settings.pagmoPopulation = PagmoPopulationSize(algorithm, trial.problem.n);
      settings.pagmoGenerations = static_cast<int>(trial.budget);
    };
    // A null side means the catalogue lacks the method. Its name then goes to the absent list,
    // which the report prints, so a missing row is explained and not silently dropped.
    if (std::unique_ptr<Side> side = KarvenCatalogued("pagmo:" + algorithm, adjust))
      sides.push_back({*side, true});
    else
      absent->push_back("pagmo:" + algorithm);
  }
  // A second loop, so that all the workbench's runs of pagmo stand before pagmo's own and win ties
  // in the stable sort of the verdicts.
  for (const std::string& algorithm : PagmoGlobalAlgorithms())
    sides.push_back({Pagmo(algorithm), true});
  return sides;
}

// One side on one problem over its seeds.
struct Outcome {
  // Both counts stay 0 for a problem that could not be loaded. hitEvaluations gets one entry per
  // hit, while gaps gets one per run, hit or not.
  int runs = 0, hits = 0;
  std::vector<double> hitEvaluations, gaps;
  // Doubling the hits avoids an integer division: 3 hits of 5 solve (6 >= 5), 2 of 5 do not (4 <
  // 5), 1 of 2 does. Without the test on runs, a skipped problem would count as solved, since 0 >=
  // 0.
  bool Solved() const { return runs > 0 && 2 * hits >= runs; }
};

// Three of five hits with a median of 812 evaluations read "3/5 812", a single run that hits "yes
// 812", and no hit in five with a median gap of 0.013 "0/5 (0.013)". A skipped problem gives an
// empty cell. The medians are taken only from lists that have entries: gaps once there is a run,
// hitEvaluations once there is a hit.
std::string Cell(const Outcome& o) {
  if (o.runs == 0) return "";
  const std::string share =
      o.runs == 1 ? (o.hits > 0 ? "yes" : "no") : Format("%d/%d", o.hits, o.runs);
  if (o.hits == 0) return share + Format(" (%.2g)", Median(o.gaps));
  return share + Format(" %.0f", Median(o.hitEvaluations));
}

std::string Names(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
  return text.empty() ? "none" : text;
}

void PopulationSection(const Options& options, Report& report) {
  report.Heading("Population");
  std::vector<std::string> absent;
  const std::vector<PopulationSide> sides = PopulationSides(&absent);
  std::vector<const BenchProblem*> problems;
  // Only addresses are kept, and they are used to the end of the section, so the list behind
  // PopulationProblems must outlive this loop.
  for (const BenchProblem& p : PopulationProblems()) problems.push_back(&p);
  if (options.quick) {
    std::vector<const BenchProblem*> few;
    // Keeps the problems at positions 0, 6, 12 and so on, which spreads the quick run over the
    // whole list.
    for (std::size_t i = 0; i < problems.size(); i += 6) few.push_back(problems[i]);
    problems = few;
  }
  const long budget = PopulationBudget(options);
  // A quick run lowers the number of seeds to 3 but does not raise a smaller number asked for.
  const int seeds = options.quick ? std::min(options.seeds, 3) : options.seeds;

  LibraryFolder libraries;
  Workbench workbench;
  // outcomes[side][problem]
  std::vector<std::vector<Outcome>> outcomes(sides.size(), std::vector<Outcome>(problems.size()));
  for (std::size_t pi = 0; pi < problems.size(); ++pi) {
    const BenchProblem& p = *problems[pi];
    // An empty text means the problem was loaded. After an error the outcomes of this problem keep
    // zero runs, so no side solves it and its cells stay blank, while it still counts in the
    // totals of problems.
    const std::string error = Load(workbench, p, libraries, kAccuracy);
    if (!error.empty()) {
      Note("skipped " + error);
      continue;
    }
    BenchSettings(workbench);
    // Done once per problem and before the trial is made, so the sides share one estimate and none
    // of them makes its own here.
    LipschitzEstimate::Run(workbench.problem).ApplyTo(workbench.problem);
    Trial trial(workbench, p, budget, kSuccess);
    for (std::size_t s = 0; s < sides.size(); ++s) {
      // A side that does not use random numbers would only repeat itself, so it runs once, with
      // seed 1.
      const int count = sides[s].side.random ? seeds : 1;
      Outcome& o = outcomes[s][pi];
      for (int seed = 1; seed <= count; ++seed) {
        // One trial serves all sides and seeds of the problem, and firstHit is read from it after
        // the run, so it has to be reset before each one.
        trial.Reset();
        const RunEnd end = sides[s].side.run(trial, static_cast<std::uint32_t>(seed));
        // The vector has p.m() + 1 entries and the objective is the last, at index p.m().
        // Evaluating the end point here measures the gap in the same way for every side.
        std::vector<double> F(p.m() + 1);
        workbench.evaluator.EvaluateProblemVector(end.x.data(), F.data());
        ++o.runs;
        // A hit is judged by the points met on the way, not by the end point: a run that touches
        // the minimum and ends elsewhere still counts. firstHit is then the number of evaluations
        // it took.
        if (trial.firstHit > 0) {
          ++o.hits;
          o.hitEvaluations.push_back(static_cast<double>(trial.firstHit));
        }
        o.gaps.push_back(F[p.m()] - p.fStar);
      }
    }
    Note(p.name + " done");
  }

  // The target: a population method that solves every problem some method of
  // the field solves, and more off-centre problems than any of the field.
  std::set<std::size_t> fieldSolved;
  int fieldOffCentreBest = 0;
  std::string fieldOffCentreBestName;
  for (std::size_t s = 0; s < sides.size(); ++s) {
    if (sides[s].population) continue;
    int offCentre = 0;
    for (std::size_t pi = 0; pi < problems.size(); ++pi) {
      if (!outcomes[s][pi].Solved()) continue;
      // As a set, it counts a problem once however many field sides solve it.
      fieldSolved.insert(pi);
      offCentre += problems[pi]->offCentre;
    }
    // The strict comparison keeps the first of equals: counts of 3, 5 and 5 name the second side.
    // The test for an empty name makes sure that a side is named even when none solves an
    // off-centre problem.
    if (offCentre > fieldOffCentreBest || fieldOffCentreBestName.empty()) {
      fieldOffCentreBest = offCentre;
      fieldOffCentreBestName = sides[s].side.name;
    }
  }
  int offCentreProblems = 0;
  for (const BenchProblem* p : problems) offCentreProblems += p->offCentre;

  Table summary({"side", "problems solved", "off-centre solved", "seed runs solved",
                 "median evaluations to 1e-4", "of the field's solved problems, missed"});
  struct Verdict {
    std::string name;
    std::vector<std::string> missed;
    int offCentre = 0;
  };
  std::vector<Verdict> verdicts;
  for (std::size_t s = 0; s < sides.size(); ++s) {
    int solved = 0, offCentre = 0, runs = 0, hits = 0;
    std::vector<double> evaluations;
    std::vector<std::string> missed;
    for (std::size_t pi = 0; pi < problems.size(); ++pi) {
      const Outcome& o = outcomes[s][pi];
      runs += o.runs;
      hits += o.hits;
      if (o.Solved()) {
        ++solved;
        offCentre += problems[pi]->offCentre;
        // Solved implies at least one hit, so the median has a value. Each solved problem adds one
        // number, so a problem with many hits weighs no more than one with few.
        evaluations.push_back(Median(o.hitEvaluations));
      } else if (fieldSolved.count(pi) > 0) {
        missed.push_back(problems[pi]->name);
      }
    }
    const std::string name = sides[s].side.name;
    if (sides[s].population) verdicts.push_back({name, missed, offCentre});
    summary.Add({sides[s].population ? name : name + " (field)",
                 Format("%d of %zu", solved, problems.size()),
                 Format("%d of %d", offCentre, offCentreProblems), Format("%d of %d", hits, runs),
                 evaluations.empty() ? "–" : Format("%.0f", Median(evaluations)),
                 sides[s].population ? Format("%zu", missed.size()) : ""});
  }

  // The population method nearest to the target: fewest misses, then most
  // off-centre problems solved.
  std::stable_sort(verdicts.begin(), verdicts.end(), [](const Verdict& a, const Verdict& b) {
    // Misses come first: a method with 0 misses and 2 off-centre problems stands before one with 1
    // miss and 6. Only equal misses are decided by the off-centre count, and a full tie keeps the
    // order of the sides.
    if (a.missed.size() != b.missed.size()) return a.missed.size() < b.missed.size();
    return a.offCentre > b.offCentre;
  });
  std::vector<std::string> meeting;
  for (const Verdict& v : verdicts)
    if (v.missed.empty() && v.offCentre > fieldOffCentreBest) meeting.push_back(v.name);
  std::string outcome;
  if (!meeting.empty()) {
    outcome = Format(
        "**Target met** by %s: each solves all %zu problems that some method of the field "
        "solves, and more off-centre problems than any method of the field (the best of the "
        "field, %s, solves %d of %d off-centre problems).",
        Names(meeting).c_str(), fieldSolved.size(), fieldOffCentreBestName.c_str(),
        fieldOffCentreBest, offCentreProblems);
    // The names in meeting follow the sorted order and all have no misses, so the first one has
    // the most off-centre problems of those that meet the target.
    for (const Verdict& v : verdicts)
      if (v.name == meeting.front())
        outcome += Format(" %s solves %d of them, %d more.", v.name.c_str(), v.offCentre,
                          v.offCentre - fieldOffCentreBest);
  } else if (!verdicts.empty()) {
    const Verdict& v = verdicts.front();
    outcome = Format(
        "**Target not met.** The nearest population method, %s, misses %zu of the %zu problems "
        "that some method of the field solves (%s) and solves %d off-centre problems against "
        "the field's best %d (%s).",
        v.name.c_str(), v.missed.size(), fieldSolved.size(), Names(v.missed).c_str(), v.offCentre,
        fieldOffCentreBest, fieldOffCentreBestName.c_str());
    // Starts from the nearest method and moves only to a strictly larger count, so the extra
    // sentence appears only when another method really solves more off-centre problems.
    const Verdict* most = &v;
    for (const Verdict& w : verdicts)
      if (w.offCentre > most->offCentre) most = &w;
    if (most != &v)
      outcome += Format(
          " The most off-centre problems among the population methods: %s, %d (the field's best "
          "%d), while it misses %zu of the field's problems (%s).",
          most->name.c_str(), most->offCentre, fieldOffCentreBest, most->missed.size(),
          Names(most->missed).c_str());
    // The union over all population sides can hold problems that the field did not solve, so its
    // size alone does not show whether the field is covered; the list of unsolved names does.
    std::set<std::size_t> populationSolved;
    for (std::size_t s = 0; s < sides.size(); ++s)
      for (std::size_t pi = 0; pi < problems.size(); ++pi)
        if (sides[s].population && outcomes[s][pi].Solved()) populationSolved.insert(pi);
    std::vector<std::string> unsolved;
    for (std::size_t pi : fieldSolved)
      if (populationSolved.count(pi) == 0) unsolved.push_back(problems[pi]->name);
    outcome += Format(
        " Taken together the population methods solve %zu of the %zu problems, "
        "the field %zu; of the field's, no population method solves: %s.",
        populationSolved.size(), problems.size(), fieldSolved.size(), Names(unsolved).c_str());
  }

  report.Paragraph(Format(
      "The global problems of the collections (Dixon and Szegő) and ten global test functions "
      "of the literature for n = 2, 5 and 10 (bench/README.md cites each; the \"shifted\" forms "
      "move the minimiser off the centre of the box), every run started at the centre of the "
      "box with a budget of %ld evaluations. A run solves a problem when it evaluates a point "
      "in the box within %g of f*; a side solves a problem when at least half of its runs do "
      "(the randomised sides run with %d seeds, the others once). %d of the %zu problems have "
      "their minimiser away from the centre (\"off-centre\"). The field is the workbench's "
      "cluster and covering methods and its runs of NLopt's global algorithms, with the "
      "settings of the methods comparison; the population methods are pagmo2's algorithms, "
      "called directly (\"pagmo NAME\": a first population of %s random points with the start "
      "as its first, the run's seed, pagmo's default parameters, as many generations as the "
      "budget holds) and, where this build has them, as the workbench runs them "
      "(\"KARVEN pagmo:NAME\", through the run protocol with the budget as the run's \"Budget\", "
      "the same population as pagmo's own run and generations until the budget is spent).",
      budget, kSuccess, seeds, offCentreProblems, problems.size(),
      "10·n (within 20 and 100; 20 for ihs and simulated_annealing)"));
  if (!absent.empty())
    report.Paragraph(
        "Not in this build's method catalogue, so not run as the workbench runs "
        "them: " +
        Names(absent) + ".");
  report.Paragraph(outcome);
  report.Add(summary);

  report.Subheading("Each problem");
  report.Paragraph(
      "Per side: the share of runs that solved the problem and the median evaluations to the "
      "first point within 1e-4 of f* over those runs; where no run solved it, the median of "
      "f - f* at the end points in brackets.");
  std::vector<std::string> header = {"problem", "n", "f*", "off-centre"};
  // The rows below add their cells in this same order of sides after the four fixed columns, so
  // the two loops must stay in step.
  for (const PopulationSide& s : sides) header.push_back(s.side.name);
  Table detail(header);
  for (std::size_t pi = 0; pi < problems.size(); ++pi) {
    const BenchProblem& p = *problems[pi];
    std::vector<std::string> row = {p.name + " (" + p.source + ")", Format("%d", p.n),
                                    Format("%.10g", p.fStar), p.offCentre ? "yes" : "no"};
    for (std::size_t s = 0; s < sides.size(); ++s) row.push_back(Cell(outcomes[s][pi]));
    detail.Add(row);
  }
  report.Add(detail);
}

}  // namespace

KARVEN_BENCH_SECTION(35, "Population", PopulationSection);

}  // namespace karven::bench
