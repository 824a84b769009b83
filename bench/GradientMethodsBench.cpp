// The methods with gradients, given the functions' exact derivatives and
// given central differences, against NLopt's own algorithms whose caller
// writes central differences: problems solved, evaluations to the first
// point within 1e-6 (1 + |f*|) of f* (feasible within 1e-6 and in the box),
// and the time of a run.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "BenchProblems.h"
#include "BenchReport.h"
#include "BenchSides.h"
#include "run/MethodCatalogue.h"
#include "workbench/Workbench.h"

namespace karven::bench {
namespace {

// One method in its three forms: exact gradients, differences, the peer.
struct GradientMethod {
  std::string name;  // as the command line names it
  Side exact;
  Side differences;
  bool peer;  // NLopt's own algorithm of that name runs beside them
};

// Builds the forms of each method to compare. The name must keep its "nlopt:" prefix wherever peer
// is true, because the section cuts six characters off it to find NLopt's algorithm. Without a
// peer, ipopt gives two sides where the others give three.
std::vector<GradientMethod> Methods() {
  std::vector<GradientMethod> methods;
  for (const char* algorithm : {"LD_SLSQP", "LD_LBFGS", "LD_MMA"})
    methods.push_back({std::string("nlopt:") + algorithm, KarvenNlopt(algorithm, "", "exact"),
                       KarvenNlopt(algorithm, "", "differences"), true});
  methods.push_back({"ipopt", KarvenIpopt("exact"), KarvenIpopt("differences"), false});
  return methods;
}

// A method takes a problem when it takes its constraints.
bool Takes(const std::string& method, const BenchProblem& p) {
  // A method absent from the catalogue takes no problem, so its sides are never run and its rows
  // show 0/0.
  const MethodEntry* entry = FindMethod(method);
  return entry != nullptr && (p.a() == 0 || entry->facts.equalities) &&
         (p.m() == p.a() || entry->facts.inequalities);
}

// One function without a text, in the objective or in either group of constraints, is enough for
// false. With both groups empty the objective alone decides.
bool AllTexts(const BenchProblem& p) {
  if (p.objective.text.empty()) return false;
  for (const auto* group : {&p.equalities, &p.inequalities})
    for (const FunctionDefinition& f : *group)
      if (f.text.empty()) return false;
  return true;
}

// One side on the problems it takes: the first success's evaluation (-1 for
// none) and the median seconds of each.
struct Column {
  // Both vectors are indexed like the section's list of problems. Entries of problems that were
  // not run keep -1 and 0.0, so readers pass a mask of the problems that count.
  std::vector<long> hits;
  std::vector<double> seconds;
};

// Gives "solved/taken": hits of {12, -1, 40} with the last problem not taken give "1/2".
std::string Solved(const Column& c, const std::vector<bool>& taken) {
  int solved = 0, count = 0;
  for (std::size_t i = 0; i < taken.size(); ++i) {
    if (!taken[i]) continue;
    ++count;
    solved += c.hits[i] > 0;
  }
  return Format("%d/%d", solved, count);
}

// The numerator of Solved as a number, for comparing two columns.
int SolvedCount(const Column& c, const std::vector<bool>& in) {
  int solved = 0;
  for (std::size_t i = 0; i < in.size(); ++i) solved += in[i] && c.hits[i] > 0;
  return solved;
}

// Unsolved problems are left out, so this has to be read beside the solved count. 0 means that
// none was solved.
double MedianHits(const Column& c, const std::vector<bool>& taken) {
  std::vector<double> v;
  for (std::size_t i = 0; i < taken.size(); ++i)
    if (taken[i] && c.hits[i] > 0) v.push_back(static_cast<double>(c.hits[i]));
  return v.empty() ? 0.0 : Median(v);
}

// Unlike MedianHits, this keeps the time of runs that found no solution.
double MedianSeconds(const Column& c, const std::vector<bool>& taken) {
  std::vector<double> v;
  for (std::size_t i = 0; i < taken.size(); ++i)
    if (taken[i]) v.push_back(c.seconds[i]);
  return v.empty() ? 0.0 : Median(v);
}

// The median of exact / differences over the problems in `in` that both solved.
double MedianRatio(const Column& exact, const Column& differences, const std::vector<bool>& in) {
  // A hit at evaluation 40 against one at 200 gives 0.2. A problem that only one of the two solved
  // has no ratio; SolvedCount is what accounts for it.
  std::vector<double> v;
  for (std::size_t i = 0; i < in.size(); ++i)
    if (in[i] && exact.hits[i] > 0 && differences.hits[i] > 0)
      v.push_back(static_cast<double>(exact.hits[i]) / differences.hits[i]);
  // NAN when no problem was solved by both: the comparison with 0.5 is then false, so a target
  // without evidence counts as not met.
  return v.empty() ? NAN : Median(v);
}

// Flattens the methods into one list of sides, runs every side on the problems its method takes,
// and then reads the resulting columns twice: side by side for the first table, and as pairs of
// exact and differences for the target.
void GradientMethodsSection(const Options& options, Report& report) {
  report.Heading("Gradient methods: exact gradients against differences");
  const long budget = options.quick ? 3000 : 20000;
  std::vector<const BenchProblem*> problems;
  for (const BenchProblem& p : Problems())
    if (p.kind != ProblemKind::kGlobal) problems.push_back(&p);
  if (options.quick && problems.size() > 6) problems.resize(6);
  const std::vector<GradientMethod> methods = Methods();
  // Points into methods and peers, so neither may move its elements while the sides are in use.
  std::vector<const Side*> sides;
  std::vector<std::string> sideMethod;
  std::vector<Side> peers;
  // Needed because sides keeps the address of peers.back(): without the reserved room a later
  // push_back could reallocate and leave those pointers dangling.
  peers.reserve(methods.size());
  for (const GradientMethod& m : methods) {
    sides.push_back(&m.exact);
    sides.push_back(&m.differences);
    sideMethod.insert(sideMethod.end(), 2, m.name);
    if (m.peer) {
      // Drops "nlopt:", so "nlopt:LD_MMA" becomes "LD_MMA".
      peers.push_back(Nlopt(m.name.substr(6)));
      sides.push_back(&peers.back());
      // The peer is filed under the workbench's method name, so Takes gives it the same problems
      // as the two sides it is compared with.
      sideMethod.push_back(m.name);
    }
  }
  std::vector<Column> columns(sides.size());
  for (Column& c : columns) {
    c.hits.assign(problems.size(), -1);
    c.seconds.assign(problems.size(), 0.0);
  }
  std::vector<bool> texts(problems.size());
  LibraryFolder libraries;
  Workbench workbench;
  for (std::size_t pi = 0; pi < problems.size(); ++pi) {
    const BenchProblem& p = *problems[pi];
    // Set before loading, so a problem that fails to load is still classified by its functions.
    texts[pi] = AllTexts(p);
    if (const std::string error = Load(workbench, p, libraries, kAccuracy); !error.empty()) {
      Note("skipped " + error);
      continue;
    }
    BenchSettings(workbench);
    Trial trial(workbench, p, budget);
    for (std::size_t s = 0; s < sides.size(); ++s) {
      if (!Takes(sideMethod[s], p)) continue;
      std::vector<double> seconds;
      for (int round = 0; round < options.rounds; ++round) {
        // One trial serves all the sides and rounds of a problem. Resetting it before each run
        // keeps an earlier run's first hit from being read as this one's, and doing so before the
        // clock starts keeps it out of the time.
        trial.Reset();
        const double start = Now();
        sides[s]->run(trial, 1);
        seconds.push_back(Now() - start);
        // The hit comes from the first round alone; further rounds only add times to the median.
        if (round == 0) columns[s].hits[pi] = trial.firstHit;
      }
      columns[s].seconds[pi] = Median(seconds);
    }
  }

  report.Paragraph(Format(
      "Every side starts from the same point in the same box on the unconstrained and "
      "constrained problems of \"Methods against peers\" that its method takes (LD_LBFGS: "
      "box only; LD_MMA: inequalities; LD_SLSQP and ipopt: both). \"exact\" gives the method "
      "the functions' own derivatives (the interpreter's gradient pass for a text; a problem "
      "whose functions are libraries without func_grad has none, and its run takes "
      "differences), \"differences\" central differences, each displaced point one "
      "evaluation; an evaluation with its gradient counts as one. The NLopt peer is NLopt's "
      "own algorithm with central differences (the same step) written by its caller. A "
      "success is an evaluated point within 1e-6·(1 + |f*|) of f*, feasible within 1e-6 and in "
      "the box; \"evaluations to f*\" is the median over the problems solved of the first "
      "such evaluation. Budget %ld evaluations; accuracy %g (NLopt's xtol_rel, Ipopt's tol); "
      "times are medians of %d rounds, then over the problems taken. %d of the %zu problems "
      "are function texts throughout.",
      budget, kAccuracy, options.rounds,
      static_cast<int>(std::count(texts.begin(), texts.end(), true)), problems.size()));
  Table table({"side", "problems solved", "of the texts", "evaluations to f* (median)",
               "time ms (median)"});
  for (std::size_t s = 0; s < sides.size(); ++s) {
    std::vector<bool> taken(problems.size()), takenTexts(problems.size());
    for (std::size_t pi = 0; pi < problems.size(); ++pi) {
      taken[pi] = Takes(sideMethod[s], *problems[pi]);
      takenTexts[pi] = taken[pi] && texts[pi];
    }
    table.Add({sides[s]->name, Solved(columns[s], taken), Solved(columns[s], takenTexts),
               Format("%.0f", MedianHits(columns[s], taken)),
               Format("%.3f", 1e3 * MedianSeconds(columns[s], taken))});
  }
  report.Add(table);

  // The target: with exact gradients each method solves at least as many
  // problems as with differences, with at most half the evaluations in the median.
  Table target({"method", "solved exact / differences",
                "evaluations exact / differences (median ratio)", "on the texts: solved",
                "on the texts: ratio", "target (all)", "target (texts)"});
  // Walks the columns in the order in which the sides were pushed: three for a method with a peer,
  // two without, so the methods start at columns 0, 3, 6 and 9. A change in that order must be
  // made here too.
  std::size_t s = 0;
  bool allMet = true, textsMet = true;
  for (const GradientMethod& m : methods) {
    const Column& exact = columns[s];
    const Column& differences = columns[s + 1];
    s += m.peer ? 3 : 2;
    std::vector<bool> taken(problems.size()), takenTexts(problems.size());
    for (std::size_t pi = 0; pi < problems.size(); ++pi) {
      taken[pi] = Takes(m.name, *problems[pi]);
      takenTexts[pi] = taken[pi] && texts[pi];
    }
    const int solvedExact = SolvedCount(exact, taken);
    const int solvedDifferences = SolvedCount(differences, taken);
    const double ratio = MedianRatio(exact, differences, taken);
    const double textRatio = MedianRatio(exact, differences, takenTexts);
    const int textsExact = SolvedCount(exact, takenTexts);
    const int textsDifferences = SolvedCount(differences, takenTexts);
    // Both halves are required: 5 solved against 5 with a ratio of 0.30 meets the target, 4
    // against 5 with the same ratio does not.
    const bool met = solvedExact >= solvedDifferences && ratio <= 0.5;
    const bool metTexts = textsExact >= textsDifferences && textRatio <= 0.5;
    allMet = allMet && met;
    textsMet = textsMet && metTexts;
    target.Add({m.name, Format("%d / %d", solvedExact, solvedDifferences), Format("%.2f", ratio),
                Format("%d / %d", textsExact, textsDifferences), Format("%.2f", textRatio),
                met ? "met" : "not met", metTexts ? "met" : "not met"});
  }
  report.Subheading("The target");
  report.Add(target);
  // Each verdict needs every method to meet its target, so a single row marked "not met" changes
  // the sentence.
  report.Paragraph(
      Format("On the problems whose functions are all texts the target is %s. Over all the "
             "problems it is %s: a problem whose functions are libraries without func_grad has no "
             "exact gradient, and its runs with \"exact\" take the same differences as those with "
             "\"differences\" (a ratio of 1), which moves the median of the methods that take "
             "mostly such problems.",
             textsMet ? "met by every method" : "not met by every method (see the rows)",
             allMet ? "met by every method" : "not met by every method (see the rows)"));
}

}  // namespace

KARVEN_BENCH_SECTION(35, "Gradient methods", GradientMethodsSection);

}  // namespace karven::bench
