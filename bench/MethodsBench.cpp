// KARVEN's methods against their peers on the problems of the standard
// collections: evaluations to the first point within 1e-6 (1 + |f*|) of f*
// (feasible within 1e-6 and in the box), the final value, the time, and the
// overhead per evaluation (run time minus the time of the same evaluations
// made again through the bare evaluator, per evaluation).

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "BenchProblems.h"
#include "BenchReport.h"
#include "BenchSides.h"
#include "objectives/LipschitzEstimate.h"
#include "objectives/NLPObjective.h"
#include "objectives/UCMObjective.h"
#include "workbench/Workbench.h"

namespace karven::bench {
namespace {

// One comparison: KARVEN's sides against their peers on the problems of a kind.
struct Group {
  // Serves both as the subheading in the report and as the text of the progress note once the
  // group is done.
  std::string title;
  // Decides more than which problems run: RunGroup also takes the budget, the Lipschitz estimate
  // and the extra violation column from it.
  ProblemKind kind;
  // These come before the peers in every array that RunGroup indexes by side, so a side's index
  // alone tells which list it came from.
  std::vector<Side> karven;
  // The sides that set the "best peer" of the evaluation ratios. A peer gets no ratio of its own
  // and appears in the summary with an indented name.
  std::vector<Side> peers;
  std::string note = "";  // where the method's own design decides the outcome
};

// A new side (a method of the workbench, or another peer) is one more entry.
std::vector<Group> Groups() {
  // Short names for the second field of each entry below. That kind has to suit the sides listed
  // with it, since RunGroup puts every side on every problem of the kind.
  const ProblemKind U = ProblemKind::kUnconstrained, C = ProblemKind::kConstrained,
                    G = ProblemKind::kGlobal;
  // Shared by the two constrained groups, so the penalty and the Lagrange methods are measured
  // against the same opponents.
  std::vector<Side> constrainedPeers = {Nlopt("LN_AUGLAG", "LN_PRAXIS"), Nlopt("LN_COBYLA")};
  // The fields follow the order of Group: title, kind, KARVEN's sides, peers, note. An entry that
  // stops after the peers keeps the empty note, and RunGroup then prints no paragraph for it.
  return {
      {"Powell's method",
       U,
       // LN_NEWUOA_BOUND stays out: NLopt solves each of its bounded trust-region
       // steps by nested MMA runs, and its runs on the larger problems take minutes.
       {KarvenUnconstrained("powell"), KarvenNlopt("LN_PRAXIS"), KarvenNlopt("LN_BOBYQA")},
       {Nlopt("LN_PRAXIS")},
       "Powell's method makes one inner pass per iteration (K = n, so the pass over the "
       "non-conjugate directions is never repeated) and then a decomposition; Brent's PRAXIS "
       "repeats the inner pass for K = 2 ... n before it decomposes. A pass that moves little "
       "along a curved valley counts as a quiet iteration, and two quiet iterations in a row "
       "(kt > 1) end the run: the runs below that end \"converged\" above f* are those. Started "
       "again from where they stopped, the same method lowers f again (the restarts table: "
       "Wood from 7.9 above f* to within 1e-5 of it), so the end came at a point that was not "
       "a minimum, not at one the method could not leave. The same structure "
       "puts one O(n^3) decomposition on every n + 2 line searches, which is the growth of "
       "Powell's cost per evaluation in the scale table."},
      {"Direct search",
       U,
       {KarvenUnconstrained("direct"), KarvenNlopt("LN_NELDERMEAD"), KarvenNlopt("LN_SBPLX")},
       {Nlopt("LN_NELDERMEAD"), Nlopt("LN_SBPLX")}},
      {"Conjugate gradients",
       U,
       {KarvenUnconstrained("cg"), KarvenNlopt("LD_LBFGS"), KarvenNlopt("LD_MMA")},
       {GslConjugatePr()}},
      {"Penalty functions",
       C,
       {KarvenConstrained("penalty", 0), KarvenConstrained("penalty", 1),
        KarvenConstrained("penalty", 2), KarvenNlopt("LN_AUGLAG", "LN_PRAXIS"),
        KarvenNlopt("LN_COBYLA")},
       constrainedPeers,
       "The penalty method ends when T = |f_prev - f| / (|f_prev| + 1) + w·V is at most the "
       "accuracy. When an auxiliary minimisation stops early (Powell's quiet iterations, "
       "direct search's small steps) two auxiliary problems in a row give nearly the same f "
       "with a nearly feasible point, T falls below the accuracy, and the run ends \"converged\" "
       "above f* (with Powell's method inside, on most problems: feasible, 1e-5 to 1e-2 above "
       "f*). Each restart from such an end point starts again from the initial penalty and "
       "ends the same way a little lower, as the restarts table shows. The penalty's smoothing "
       "(delta = 1e-4) and the growth of r by the \"Penalty multiplier\" also leave "
       "inequalities active at the optimum violated by a little until r is large, which is "
       "where the evaluations beyond the peers' go."},
      {"Lagrange functions",
       C,
       {KarvenConstrained("lagrange", 0), KarvenConstrained("lagrange", 1),
        KarvenConstrained("lagrange", 2), KarvenNlopt("LD_SLSQP"),
        KarvenNlopt("LD_AUGLAG", "LD_LBFGS")},
       constrainedPeers},
      {"Cluster",
       G,
       {KarvenGlobal("cluster"), KarvenNlopt("GN_MLSL_LDS", "LN_PRAXIS"), KarvenNlopt("GN_CRS2_LM"),
        KarvenNlopt("GN_ISRES"), KarvenNlopt("GN_ESCH")},
       {Nlopt("GN_MLSL_LDS", "LN_PRAXIS"), Nlopt("GN_CRS2_LM")},
       "The cluster method runs a short local search (\"NLP iterations number\" 2 outer "
       "iterations of \"UCM iterations number\" 5 inner ones) from every cluster centre in "
       "every outer iteration, and a full local search from every surviving centre at the end; "
       "\"run (seed 1)\" gives their number. The short searches seldom reach f* themselves, so "
       "the first success comes in the final pass, after the samples and all short searches "
       "have been paid for; MLSL starts one full local search from a few of its samples."},
      {"Covering",
       G,
       {KarvenGlobal("covering"), KarvenNlopt("GN_DIRECT_L")},
       {Nlopt("GN_DIRECT_L")}},
  };
}

// What one side did on one problem with one seed. The counts, the status and the end point come
// from the first round; the later rounds add only times, so seconds and replay hold one entry per
// round.
struct SeedResult {
  long evaluations = 0;
  // Stays at -1 when no evaluated point reached f*. Readers test for > 0, so a miss is not counted
  // as a very quick success.
  long firstHit = -1;
  double finalValue = 0.0;
  double finalViolation = 0.0;
  std::string status;
  std::string detail;
  std::vector<double> end;  // the end point of the first round
  std::vector<double> seconds, replay;
  double Overhead() const {  // seconds per evaluation beyond the function's own
    // A difference of two medians, not a median of differences, so one disturbed round does little
    // harm. With run times of 10, 12 and 30 ms, replays of 8, 9 and 10 ms and 1000 evaluations it
    // is (12 - 9) ms / 1000 = 3000 ns. Noise can make it negative for a cheap method, which is why
    // the ratios below test the sign.
    return evaluations > 0 ? (Median(seconds) - Median(replay)) / evaluations : 0.0;
  }
};

// One side on one problem, over its seeds.
struct Cell {
  // Empty when the problem could not be loaded. The loops that build the tables take that as the
  // sign to leave the cell out.
  std::vector<SeedResult> seeds;
  double Solved() const {
    int hits = 0;
    // Adds the comparison as 0 or 1. Three seeds out of five with a hit give 0.6.
    for (const auto& s : seeds) hits += s.firstHit > 0;
    return seeds.empty() ? 0.0 : static_cast<double>(hits) / seeds.size();
  }
  double HitEvaluations() const {  // median over the seeds that reached f*; 0 for none
    std::vector<double> v;
    for (const auto& s : seeds)
      if (s.firstHit > 0) v.push_back(s.firstHit);
    return Median(v);
  }
  // Takes a plain function pointer, so the lambdas passed to it must not capture anything. The
  // columns built on it are medians over the seeds, whatever the field.
  double Of(double (*f)(const SeedResult&)) const {
    std::vector<double> v;
    for (const auto& s : seeds) v.push_back(f(s));
    return Median(v);
  }
  double Overhead() const {
    // Two levels of medians: first over the rounds inside each seed, then over the seeds.
    return Of([](const SeedResult& s) { return s.Overhead(); });
  }
  double Seconds() const {
    return Of([](const SeedResult& s) { return Median(s.seconds); });
  }
  double Evaluations() const {
    return Of([](const SeedResult& s) { return static_cast<double>(s.evaluations); });
  }
  double FinalValue() const {
    return Of([](const SeedResult& s) { return s.finalValue; });
  }
  double FinalViolation() const {
    return Of([](const SeedResult& s) { return s.finalViolation; });
  }
  std::string Status() const {  // the most frequent status text
    // The map sorts by text and the search below replaces the best only on a strictly larger
    // count, so a tie goes to the text that sorts first. Two seeds "budget spent" against two
    // "converged" give "budget spent".
    std::map<std::string, int> count;
    for (const auto& s : seeds) ++count[s.status];
    std::string best;
    int most = 0;
    for (const auto& [text, c] : count)
      if (c > most) most = c, best = text;
    return best;
  }
};

// RunGroup writes this text into the status and later compares against it to keep such runs out of
// the restarts, so both places must use the same constant.
const char* const kBudgetSpent = "budget spent";
// The limit for one side on one problem. Every restart has a full budget of its own, so a pair can
// cost three more runs.
constexpr int kRestarts = 3;

long Budget(ProblemKind kind, const Options& options) {
  // Quick mode is tested first and overrides the kind: local and global runs then share the same
  // 3000 evaluations.
  if (options.quick) return 3000;
  return kind == ProblemKind::kGlobal ? 10000 : 20000;
}

// Takes seconds and prints whole nanoseconds: 3.2e-6 becomes "3200".
std::string Ns(double seconds) { return Format("%.0f", seconds * 1e9); }

// The median of an empty list is 0, so a side without any comparable problem shows a dash here
// instead of a ratio of 0.00.
std::string Ratio(double r) { return r > 0 && std::isfinite(r) ? Format("%.2f", r) : "–"; }

std::string Solved(double fraction, int seeds) {
  // With a single seed a fraction would say no more than yes or no. Otherwise the fraction is
  // turned back into a count: 0.6 of 5 seeds prints as "3/5", and the format rounds away any
  // floating-point remainder.
  if (seeds == 1) return fraction > 0 ? "yes" : "no";
  return Format("%.0f/%d", fraction * seeds, seeds);
}

// Runs one group: every side on every problem of its kind, interleaved.
void RunGroup(const Group& group, const Options& options, const LibraryFolder& libraries,
              Report& report, Table& summary) {
  // KARVEN's sides first, then the peers. The restart loop relies on this when it uses an index of
  // group.karven in sides and cells, and so do the tables when they compare an index with
  // karvenCount.
  std::vector<const Side*> sides;
  for (const Side& s : group.karven) sides.push_back(&s);
  for (const Side& s : group.peers) sides.push_back(&s);
  std::vector<const BenchProblem*> problems;
  for (const BenchProblem& p : Problems())
    if (p.kind == group.kind) problems.push_back(&p);
  // Quick mode keeps the first four problems of the kind in the collection's order, so a quick run
  // covers the same ones each time.
  if (options.quick && problems.size() > 4) problems.resize(4);

  // cells[side][problem]
  std::vector<std::vector<Cell>> cells(sides.size(), std::vector<Cell>(problems.size()));
  // One workbench is loaded with each problem in turn and holds just the last one loaded. Code
  // that returns to an earlier problem has to load it again, as the restart loop does.
  Workbench workbench;
  int nondeterministic = 0;
  for (std::size_t pi = 0; pi < problems.size(); ++pi) {
    const BenchProblem& p = *problems[pi];
    // An empty text means success. On an error the cells of this problem keep their empty seeds,
    // and the problem still counts in the "of N" of the solved column.
    const std::string error = Load(workbench, p, libraries, kAccuracy);
    if (!error.empty()) {
      Note("skipped " + error);
      continue;
    }
    BenchSettings(workbench);
    // Done once per problem, before the trial exists and outside the timed part, so the estimate
    // adds neither evaluations nor time to any side.
    if (group.kind == ProblemKind::kGlobal)
      LipschitzEstimate::Run(workbench.problem).ApplyTo(workbench.problem);
    Trial trial(workbench, p, Budget(group.kind, options));
    // A side that draws no random numbers would repeat the same run for every seed, so it gets
    // one. The resize also marks the cell as measured for the loops below.
    for (std::size_t s = 0; s < sides.size(); ++s)
      cells[s][pi].seeds.resize(sides[s]->random ? options.seeds : 1);
    // The rounds are the outer loop and the sides the inner one, so all sides take their turn
    // before any is timed again. A slow change in the machine's speed then falls on all of them
    // alike instead of on the side that happens to run last.
    for (int round = 0; round < options.rounds; ++round) {
      for (std::size_t s = 0; s < sides.size(); ++s) {
        for (std::size_t seed = 0; seed < cells[s][pi].seeds.size(); ++seed) {
          SeedResult& r = cells[s][pi].seeds[seed];
          // The trial is shared by all sides and seeds. Its counts are read after the run as those
          // of this run alone, so it must be reset first; this stays outside the timed part.
          trial.Reset();
          const double start = Now();
          // Seeds are passed from 1 upwards, so seeds[0] is the "seed 1" that the report's columns
          // speak of.
          const RunEnd end = sides[s]->run(trial, static_cast<std::uint32_t>(seed + 1));
          r.seconds.push_back(Now() - start);
          // Taken right after the run and in every round, so that run and replay are measured
          // under much the same conditions before Overhead subtracts one from the other.
          r.replay.push_back(trial.ReplaySeconds());
          // The results are kept from the first round alone. Later rounds repeat the same runs for
          // their times, and their evaluation count serves as a check that they really were the
          // same.
          if (round == 0) {
            r.evaluations = trial.evaluations;
            r.firstHit = trial.firstHit;
            // The budget goes before the side's own text, because a run cut off from outside says
            // nothing about the method's own stopping test.
            r.status = trial.OverBudget() ? kBudgetSpent : end.statusText;
            r.detail = end.detail;
            r.end = end.x;
            // Holds the m constraints and then the objective at index m: with two constraints it
            // has three entries and the value is F[2]. The end point is evaluated afresh here, so
            // the table compares all sides by the same evaluator and not by the values they
            // report.
            std::vector<double> F(p.m() + 1);
            workbench.evaluator.EvaluateProblemVector(end.x.data(), F.data());
            r.finalValue = F[p.m()];
            r.finalViolation = trial.MaxViolation(F.data());
          } else if (r.evaluations != trial.evaluations) {
            // Counts runs, not problems: one side and seed that differs in two later rounds adds
            // two.
            ++nondeterministic;
          }
        }
      }
    }
  }
  // KARVEN's runs that ended by their own test short of f*: the same method
  // started again from the end point shows whether the end came while the
  // method could still make progress.
  Table restarts({"side", "problem", "end", "run", "f - f* at the end",
                  "restarts from the end point", "f - f* after them", "their evaluations"});
  // Both count pairs of side and problem: ended those that were restarted, resumed those among
  // them that then reached f*. The paragraph above the restarts table quotes them.
  int ended = 0, resumed = 0;
  for (std::size_t s = 0; s < group.karven.size(); ++s) {
    for (std::size_t pi = 0; pi < problems.size(); ++pi) {
      const BenchProblem& p = *problems[pi];
      // Passes over problems that were not loaded, and also the case of zero rounds, where the
      // seeds exist but have no measurement.
      if (cells[s][pi].seeds.empty() || cells[s][pi].seeds[0].seconds.empty()) continue;
      const SeedResult& first = cells[s][pi].seeds[0];
      // What remains ended by the method's own test without a hit. A run stopped by the budget was
      // still working, so starting it again would say nothing about that test.
      if (first.firstHit > 0 || first.status == kBudgetSpent) continue;
      // The measuring loop left its last problem in the workbench. Load, settings and estimate are
      // repeated in the same order so that the restart differs from the first run in its start
      // alone.
      if (!Load(workbench, p, libraries, kAccuracy).empty()) continue;
      BenchSettings(workbench);
      if (group.kind == ProblemKind::kGlobal)
        LipschitzEstimate::Run(workbench.problem).ApplyTo(workbench.problem);
      // A copy, so that moving the start leaves the shared collection unchanged. f* stays the
      // same, and with it the test for a hit.
      BenchProblem again = p;
      again.start = first.end;
      long spent = 0;
      int made = 0;
      bool reached = false;
      double value = first.finalValue;
      while (made < kRestarts && !reached) {
        // Made anew in each pass, after again.start has moved to the last end point, so every
        // restart has the full budget and its own evaluation count.
        Trial trial(workbench, again, Budget(group.kind, options));
        trial.Reset();
        const RunEnd end = sides[s]->run(trial, 1);
        ++made;
        spent += trial.evaluations;
        // A hit anywhere along the run is enough; the end point itself need not be the one that
        // reached f*.
        reached = trial.firstHit > 0;
        std::vector<double> F(p.m() + 1);
        workbench.evaluator.EvaluateProblemVector(end.x.data(), F.data());
        value = F[p.m()];
        // Chains the restarts: the second begins where the first one stopped, not at the end of
        // the measured run.
        again.start = end.x;
      }
      ++ended;
      resumed += reached;
      restarts.Add({sides[s]->name, p.name, first.status, first.detail,
                    Format("%.3g", first.finalValue - p.fStar),
                    reached ? Format("%d, reaching f*", made) : Format("%d, not reaching f*", made),
                    Format("%.3g", value - p.fStar), Format("%ld", spent)});
    }
  }
  Note(group.title + " done");

  report.Subheading(group.title);
  // Fixes the number of columns. The violation pushed into the row further down has to stay right
  // after the final value to match this heading.
  const bool constrained = group.kind == ProblemKind::kConstrained;
  Table detail = constrained
                     ? Table({"problem", "f*", "side", "solved", "evaluations to f*", "final value",
                              "final violation", "evaluations", "status", "run (seed 1)", "ms",
                              "overhead ns/eval"})
                     : Table({"problem", "f*", "side", "solved", "evaluations to f*", "final value",
                              "evaluations", "status", "run (seed 1)", "ms", "overhead ns/eval"});
  for (std::size_t pi = 0; pi < problems.size(); ++pi) {
    for (std::size_t s = 0; s < sides.size(); ++s) {
      const Cell& c = cells[s][pi];
      if (c.seeds.empty() || c.seeds[0].seconds.empty()) continue;
      // The problem's name and f* are filled in for the first side only, so the rows below it read
      // as one block.
      std::vector<std::string> row = {
          s == 0 ? problems[pi]->name + " (" + problems[pi]->source + ")" : "",
          s == 0 ? Format("%.10g", problems[pi]->fStar) : "",
          sides[s]->name,
          Solved(c.Solved(), static_cast<int>(c.seeds.size())),
          c.HitEvaluations() > 0 ? Format("%.0f", c.HitEvaluations()) : "–",
          Format("%.9g", c.FinalValue())};
      if (constrained) row.push_back(Format("%.1e", c.FinalViolation()));
      row.push_back(Format("%.0f", c.Evaluations()));
      row.push_back(c.Status());
      row.push_back(c.seeds[0].detail);
      row.push_back(Format("%.2f", c.Seconds() * 1e3));
      row.push_back(Ns(c.Overhead()));
      detail.Add(row);
    }
  }

  // Per side: problems solved, evaluations against the best peer, overhead
  // against each peer.
  Table sideTable({"side", "problems solved", "median evaluations to f* / best peer's",
                   "overhead ns/eval (median)", "overhead / each peer's (median)"});
  const std::size_t karvenCount = group.karven.size();
  for (std::size_t s = 0; s < sides.size(); ++s) {
    // A sum of fractions, hence the one decimal in the text: a random side that succeeds with two
    // of five seeds adds 0.4 for that problem.
    double solved = 0;
    std::vector<double> overheads, evalRatios;
    // Indexed by the peer's position in sides, so the entries of KARVEN's own sides stay empty.
    std::vector<std::vector<double>> overheadRatios(sides.size());
    for (std::size_t pi = 0; pi < problems.size(); ++pi) {
      const Cell& c = cells[s][pi];
      if (c.seeds.empty() || c.seeds[0].seconds.empty()) continue;
      solved += c.Solved();
      overheads.push_back(c.Overhead());
      // A peer needs no ratios, so its row ends with the solved count and the overhead.
      if (s >= karvenCount) continue;
      // Zero stands for "no peer reached f* yet". With peers at 400, 0 and 250 evaluations the
      // best is 250, and a side that needs 500 gets the ratio 2.00.
      double bestPeer = 0;
      for (std::size_t q = karvenCount; q < sides.size(); ++q) {
        const double e = cells[q][pi].HitEvaluations();
        if (e > 0 && (bestPeer == 0 || e < bestPeer)) bestPeer = e;
        const double peerOverhead = cells[q][pi].Overhead();
        // A zero or negative overhead is measurement noise or an empty run, and a ratio made with
        // it would distort the median.
        if (peerOverhead > 0 && c.Overhead() > 0)
          overheadRatios[q].push_back(c.Overhead() / peerOverhead);
      }
      // Compares only problems that both this side and some peer solved. The number of them is
      // printed beside the ratio, since a good median over two problems means little.
      if (bestPeer > 0 && c.HitEvaluations() > 0)
        evalRatios.push_back(c.HitEvaluations() / bestPeer);
    }
    std::string perPeer;
    for (std::size_t q = karvenCount; q < sides.size(); ++q) {
      // For a peer this leaves at once and the column stays empty.
      if (s >= karvenCount) break;
      if (!perPeer.empty()) perPeer += ", ";
      perPeer += Ratio(Median(overheadRatios[q])) + " × " + sides[q]->name;
    }
    const std::string solvedText = Format("%.1f of %zu", solved, problems.size());
    const std::string evalText =
        s < karvenCount ? Ratio(Median(evalRatios)) + Format(" (%zu problems)", evalRatios.size())
                        : "";
    sideTable.Add({sides[s]->name, solvedText, evalText, Ns(Median(overheads)), perPeer});
    if (s < karvenCount)
      summary.Add({sides[s]->name, solvedText, evalText, Ns(Median(overheads)), perPeer});
    else
      summary.Add({"  " + sides[s]->name + " (peer)", solvedText, "", Ns(Median(overheads)), ""});
  }
  report.Add(sideTable);
  if (!group.note.empty()) report.Paragraph(group.note);
  if (!restarts.Empty()) {
    report.Paragraph(Format(
        "Runs of seed 1 that ended by the method's own test short of f* (not by the budget), "
        "started again from their end point with the same settings, up to %d times; %d of "
        "these %d reached f* so:",
        kRestarts, resumed, ended));
    report.Add(restarts);
  }
  if (nondeterministic > 0)
    report.Paragraph(Format("%d runs evaluated a different number of points in a later round.",
                            nondeterministic));
  report.Add(detail);
}

// What the workbench's objectives add to an evaluation: the paced pump, the
// status rule and the progress report, against the bare evaluator.
void ObjectiveCost(const Options& options, const LibraryFolder& libraries, Report& report) {
  Table table({"problem", "function", "bare evaluator ns", "UCMObjective ns", "NLPObjective ns",
               "the run's objective - bare ns"});
  for (const char* name : {"Rosenbrock", "Wood", "HS 71"}) {
    const BenchProblem* p = nullptr;
    // A name that the collection does not hold leaves the pointer null, and the row is then left
    // out instead of failing the section.
    for (const BenchProblem& q : Problems())
      if (q.name == name) p = &q;
    Workbench workbench;
    if (p == nullptr || !Load(workbench, *p, libraries, kAccuracy).empty()) continue;
    UCMObjective ucm(workbench);
    NLPObjective nlp(workbench);
    // The objective follows the m constraints in the problem vector, so its index is m.
    nlp.objectiveIndex = p->m();
    std::vector<double> x = p->start, F(p->m() + 1);
    const int count = options.quick ? 20000 : 200000;
    // Collects every result, and the volatile copy after the loops makes the sum count as used;
    // otherwise the compiler could drop the calls being timed.
    double sink = 0.0;
    // Wraps one evaluation in a timed loop. The inner lambda copies evaluate, because the
    // parameter is gone once loop returns, and refers to x, sink and count, which live until the
    // row is written.
    auto loop = [&](auto evaluate) {
      return [&, evaluate] {
        for (int k = 0; k < count; ++k) {
          // Moves the first variable a little at every call, by at most 1023e-9, so that
          // successive calls differ while the point stays practically at the start. All three
          // loops go through the same points.
          x[0] = p->start[0] + 1e-9 * (k & 1023);
          sink += evaluate();
        }
      };
    };
    // The two objectives work with the run monitor, so they are timed inside a run, as they would
    // be called by a method.
    workbench.monitor.BeginRun();
    const std::vector<double> t = InterleavedMedians(
        std::max(3, options.rounds),
        {loop([&] {
           return p->m() > 0 ? (workbench.evaluator.EvaluateProblemVector(x.data(), F.data()), F[0])
                             : workbench.evaluator.EvaluateSelectedObjective(x.data());
         }),
         loop([&] { return ucm.Evaluate(x.data()); }),
         loop([&] { return (nlp.EvaluateVector(x.data(), F.data()), F[0]); })});
    workbench.monitor.EndRun();
    volatile double keep = sink;
    (void)keep;
    // Turns the seconds of a whole loop into nanoseconds per call: 0.02 s for 200000 calls is 0.02
    // · 5000 = 100 ns.
    const double ns = 1e9 / count;
    // The times come in the order of the loops above: bare, UCMObjective, NLPObjective. The last
    // column subtracts the bare time from the third for a constrained problem and from the second
    // otherwise.
    table.Add({p->name, p->objective.text.empty() ? "library" : "text", Format("%.1f", t[0] * ns),
               Format("%.1f", t[1] * ns), Format("%.1f", t[2] * ns),
               Format("%.1f", ((p->m() > 0 ? t[2] : t[1]) - t[0]) * ns)});
  }
  report.Subheading("The objectives' own cost");
  report.Paragraph(
      "Per evaluation, in turn over interleaved rounds: the bare evaluator (the problem vector "
      "for a constrained problem), the workbench's UCMObjective (selected objective) and "
      "NLPObjective (problem vector), which add the paced pump of the run monitor, the status "
      "rule and the progress report (the last column takes the one a run of that problem "
      "uses). The pacing reads the clock only every few hundred calls, "
      "so its share stays a few nanoseconds.");
  report.Add(table);
}

void MethodsSection(const Options& options, Report& report) {
  report.Heading("Methods against peers");
  // The seeds, budgets and rounds are formatted in from the options, so the text stays true for a
  // quick run as well.
  report.Paragraph(Format(
      "Every side starts from the same point in the same box (a start outside the box is "
      "moved onto it first). A success is an evaluated point in the box within 1e-6·(1 + |f*|) "
      "of f* and, for the constrained problems, with no constraint violated by more than 1e-6; "
      "\"evaluations to f*\" counts the problem evaluations up to the first such point (median "
      "over the seeds that reached it). Methods that draw random numbers (Powell's random "
      "steps, the cluster's samples, PRAXIS, MLSL, CRS2) run with %d seeds; \"solved\" is the "
      "share of seeds, and the other columns are medians over the seeds. Each run has a budget "
      "of %ld evaluations (%ld for the global methods); KARVEN's runs are stopped at the budget "
      "as the stop button stops them, the peers by their evaluation limit. All sides of a group "
      "run in turn on one problem, %d rounds; times are medians over the rounds. The overhead "
      "per evaluation is the run time minus the time of evaluating the same points again "
      "through the bare evaluator, divided by the evaluations.",
      options.seeds, Budget(ProblemKind::kUnconstrained, options),
      Budget(ProblemKind::kGlobal, options), options.rounds));
  report.Paragraph(Format(
      "Settings: KARVEN's defaults with the accuracy %g and \"MAXIMUM ITERATIONS NUMBER\" "
      "10000; the covering method's Lipschitz constants from the workbench's estimate "
      "(LipschitzEstimate, not counted). NLopt: xtol_rel %g, constraint tolerance 1e-8, its own "
      "initial steps; the local optimiser of AUGLAG and MLSL is LN_PRAXIS with xtol_rel %g. "
      "GSL: conjugate_pr with first step 0.01, line tolerance 0.1, stopping when the gradient "
      "norm is below %g; its gradient is the central difference of KARVEN's conjugate "
      "gradients with the step 1e-5; GSL takes no box.",
      kAccuracy, kAccuracy, kAccuracy, kAccuracy));
  LibraryFolder libraries;
  Table summary({"side", "problems solved", "median evaluations to f* / best peer's",
                 "overhead ns/eval (median)", "overhead / each peer's (median)"});
  // Collects the groups' pages apart from the main report. The summary is complete only after the
  // last group has run but is printed before them, so their text is appended at the end.
  Report groups;
  for (const Group& group : Groups()) RunGroup(group, options, libraries, groups, summary);
  report.Subheading("Summary");
  report.Add(summary);
  ObjectiveCost(options, libraries, report);
  report.Paragraph(groups.Text());
}

}  // namespace

KARVEN_BENCH_SECTION(30, "Methods against peers", MethodsSection);

}  // namespace karven::bench
