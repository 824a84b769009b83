/*
 * Runs KARVEN's own methods, NLopt and GSL on the same problems and counts their evaluations in
 * the same way. A Trial holds the count, the first hit and the visited points of one run, and each
 * factory below returns a Side whose function performs a run on a Trial and returns its RunEnd.
 * KARVEN methods reach the Trial through traced objectives or an observer, the other libraries
 * through PeerObjective and PeerVector. The problem has to be loaded into the workbench first, and
 * Reset must come between runs, since count, points, cache and stop flag carry over. Replaying the
 * points afterwards times the evaluations alone.
 */
#include "BenchSides.h"

#include <gsl/gsl_errno.h>
#include <gsl/gsl_multimin.h>
#include <nlopt.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "BenchReport.h"
#include "base/RunObserver.h"
#include "bm/ConjugateGradients.h"
#include "bm/DirectSearch.h"
#include "bm/PowellMethod.h"
#include "bm/RandomSource.h"
#include "global/ClusterMethod.h"
#include "global/CoveringMethod.h"
#include "ipopt/IpoptMethod.h"
#include "nlopt/NloptAlgorithms.h"
#include "nlopt/NloptMethod.h"
#include "nlp/LagrangeMethod.h"
#include "nlp/PenaltyMethod.h"
#include "objectives/NLPObjective.h"
#include "objectives/UCMObjective.h"
#include "run/MethodCatalogue.h"
#include "run/RunCommands.h"
#include "run/RunReport.h"
#include "workbench/Workbench.h"

namespace karven::bench {

// A negative successTolerance asks for the problem's own tolerance. Constrained and global
// problems work with the whole problem vector, of length m + 1 with the objective last;
// unconstrained ones evaluate the objective alone.
Trial::Trial(Workbench& wb, const BenchProblem& p, long evaluationBudget, double successTolerance)
    : workbench(wb),
      problem(p),
      budget(evaluationBudget),
      vectors(p.kind != ProblemKind::kUnconstrained),
      tolerance(successTolerance < 0 ? p.Tolerance() : successTolerance),
      vector_(static_cast<std::size_t>(p.m() + 1)),
      cachedPoint_(static_cast<std::size_t>(p.n)) {
  // Room is taken before the run so that recording a point does not normally reallocate while the
  // clock is running. The 64 spare points allow for methods that overrun the budget a little
  // before they stop.
  points_.reserve(static_cast<std::size_t>(p.n) * static_cast<std::size_t>(budget + 64));
}

void Trial::Reset() {
  evaluations = 0;
  firstHit = -1;
  points_.clear();
  // Without this, a run that begins at the point the last one ended on would be served from the
  // cache, and its first evaluation would not be counted.
  cached_ = false;
  // The traced objectives raise this flag when the budget is spent; left up, it would carry that
  // stop into the next run.
  workbench.monitor.stopRequested = 0;
}

// The test is written as a negated "inside", so a NaN coordinate counts as outside.
bool Trial::InBox(const double* x) const {
  for (int i = 0; i < problem.n; ++i)
    if (!(x[i] >= problem.lower[i] && x[i] <= problem.upper[i])) return false;
  return true;
}

// Equalities count by size and inequalities by their positive part, since v starts at 0. HS 14 at
// (2, 2) has h = 2 - 4 + 1 = -1 and g = 1 + 4 - 1 = 4, so the result is 4.
double Trial::MaxViolation(const double* F) const {
  double v = 0.0;
  const int a = problem.a(), m = problem.m();
  for (int i = 0; i < a; ++i) v = std::max(v, std::fabs(F[i]));
  for (int j = a; j < m; ++j) v = std::max(v, F[j]);
  if (std::isnan(v)) return HUGE_VAL;
  // std::max(v, NaN) returns v, so a NaN component would leave no trace in the loops above. This
  // pass turns it into an infinite violation, and the point cannot count as a hit.
  for (int i = 0; i < m; ++i)
    if (std::isnan(F[i])) return HUGE_VAL;
  return v;
}

// The count goes up first, so firstHit is 1 for a hit at the very first evaluation and stays -1
// without one. The value test has one side: anything at or below f* + tolerance passes, provided
// the point is feasible and in the box. A NaN value fails it.
void Trial::Record(const double* x, double value, double violation) {
  ++evaluations;
  points_.insert(points_.end(), x, x + problem.n);
  if (firstHit < 0 && value <= problem.fStar + tolerance && violation <= kFeasibility && InBox(x))
    firstHit = evaluations;
}

// In the unconstrained case nothing is cached, so each call is a counted evaluation. Otherwise the
// objective is read from the problem vector and shares its evaluation with the constraints at that
// point.
double Trial::PeerObjective(const double* x) {
  if (!vectors) {
    const double v = workbench.evaluator.EvaluateSelectedObjective(x);
    Record(x, v, 0.0);
    return v;
  }
  return PeerVector(x)[problem.m()];
}

// Peers ask for the objective and the constraints in separate callbacks. Remembering the last
// point makes such calls at the same x one evaluation, as it is for KARVEN's methods. The returned
// pointer refers to a shared buffer that the next new point overwrites.
const double* Trial::PeerVector(const double* x) {
  const std::size_t n = static_cast<std::size_t>(problem.n);
  // Compares the bytes, so a point that differs in its last bit is a new one, and so is -0.0
  // against 0.0.
  if (cached_ && std::memcmp(x, cachedPoint_.data(), n * sizeof(double)) == 0)
    return vector_.data();
  workbench.evaluator.EvaluateProblemVector(x, vector_.data());
  std::memcpy(cachedPoint_.data(), x, n * sizeof(double));
  cached_ = true;
  Record(x, vector_[problem.m()], MaxViolation(vector_.data()));
  return vector_.data();
}

// Evaluates the recorded points again, in order and through the evaluator directly, so neither the
// count nor the list of points changes. The result is the cost of the evaluations without the
// method's own work or the recording.
double Trial::ReplaySeconds() {
  const std::size_t n = static_cast<std::size_t>(problem.n);
  FunctionEvaluator& evaluator = workbench.evaluator;
  double sink = 0.0;
  const double start = Now();
  if (vectors) {
    for (std::size_t p = 0; p + n <= points_.size(); p += n) {
      evaluator.EvaluateProblemVector(points_.data() + p, vector_.data());
      sink += vector_[0];
    }
  } else {
    for (std::size_t p = 0; p + n <= points_.size(); p += n)
      sink += evaluator.EvaluateSelectedObjective(points_.data() + p);
  }
  const double seconds = Now() - start;
  // Storing the sum in a volatile gives the results a visible use, so the compiler cannot drop the
  // evaluations being timed.
  volatile double keep = sink;
  (void)keep;
  return seconds;
}

// Starts from default settings each time, so changes made by an earlier side do not leak into the
// next. Sides that alter several settings call it again when they finish.
void BenchSettings(Workbench& workbench) {
  workbench.settings = MethodSettings{};
  workbench.settings.ucmMaxIterations = 10000;
}

namespace {

// The workbench's objectives, watched: every evaluation is recorded, and the
// stop flag is raised once the budget is spent, as the stop button would.
class TracedUCMObjective : public UCMObjective {
 public:
  explicit TracedUCMObjective(Trial& trial) : UCMObjective(trial.workbench), trial_(trial) {}
  double Evaluate(const double* x) override {
    // The flag is raised before the evaluation, which is still made and recorded. The method stops
    // when it next looks at the flag, so a run can end somewhat above its budget.
    if (trial_.OverBudget()) trial_.workbench.monitor.stopRequested = 1;
    const double v = UCMObjective::Evaluate(x);
    trial_.Record(x, v, 0.0);
    return v;
  }

 private:
  Trial& trial_;
};

class TracedNLPObjective : public NLPObjective {
 public:
  explicit TracedNLPObjective(Trial& trial) : NLPObjective(trial.workbench), trial_(trial) {}
  void EvaluateVector(const double* x, double* out) override {
    if (trial_.OverBudget()) trial_.workbench.monitor.stopRequested = 1;
    NLPObjective::EvaluateVector(x, out);
    // objectiveIndex must have been set to m before the run, because the constraints fill the
    // places before it and the objective is read from that index.
    trial_.Record(x, out[objectiveIndex], trial_.MaxViolation(out));
  }
  // An evaluation with exact derivatives is one evaluation too.
  bool EvaluateVectorGradient(const double* x, double* out, double* jacobian) override {
    if (trial_.OverBudget()) trial_.workbench.monitor.stopRequested = 1;
    const bool held = NLPObjective::EvaluateVectorGradient(x, out, jacobian);
    trial_.Record(x, out[objectiveIndex], trial_.MaxViolation(out));
    return held;
  }

 private:
  Trial& trial_;
};

// The result of the lookup is not examined, so callers have to pass a name that the run methods
// know.
RunMethod MethodOf(const std::string& name) {
  RunMethod method = RunMethod::kPowell;
  RunMethodFromName(name, &method);
  return method;
}

// The index is the value written to nlpUnconstrainedMethod, so the order must match that setting.
// Index 2, Powell, is the one that draws random numbers.
const char* kInnerNames[] = {"CG", "DS", "Powell"};

// The frame of a KARVEN run as the run command makes it: the stop flag
// cleared, busy set, the monitor's pacing begun; then ended.
struct KarvenRun {
  explicit KarvenRun(Workbench& wb) : workbench(wb) {
    workbench.monitor.BeginRun();
    workbench.monitor.busy = 1;
  }
  ~KarvenRun() {
    workbench.monitor.busy = 0;
    workbench.monitor.EndRun();
  }
  Workbench& workbench;
};

}  // namespace

Side KarvenUnconstrained(const std::string& name) {
  const RunMethod method = MethodOf(name);
  const char* label = method == RunMethod::kPowell               ? "KARVEN Powell"
                      : method == RunMethod::kConjugateGradients ? "KARVEN conjugate gradients"
                                                                 : "KARVEN direct search";
  // The lambda holds a copy of method, so the Side can outlive this call. Solver, random source
  // and objective are made afresh inside it, and two runs with the same seed therefore begin in
  // the same state.
  return Side{label, method == RunMethod::kPowell, [method](Trial& trial, std::uint32_t seed) {
                Workbench& wb = trial.workbench;
                const BenchProblem& p = trial.problem;
                LcgRandomSource random(seed);
                std::unique_ptr<DirectSearch> solver;
                if (method == RunMethod::kPowell)
                  solver = std::make_unique<PowellMethod>(wb.settings, random);
                else if (method == RunMethod::kConjugateGradients)
                  solver = std::make_unique<ConjugateGradients>(wb.settings);
                else
                  solver = std::make_unique<DirectSearch>(wb.settings);
                TracedUCMObjective objective(trial);
                solver->iterationLimit = wb.settings.ucmMaxIterations;
                // The solver keeps a plain pointer to the traced objective, which must stay alive
                // until Run and Release are done.
                solver->objective = &objective;
                RunEnd end;
                // The solver works in this vector: it holds the start before Run and the end point
                // after it.
                end.x = p.start;
                double result = 0.0;
                {
                  // The braces limit the frame to the run itself: the destructor clears busy and
                  // ends the run before the texts below are made. Release is called while the
                  // frame is still open.
                  KarvenRun run(wb);
                  end.status = solver->Run(p.n, end.x.data(), p.lower.data(), p.upper.data(),
                                           wb.problem.accuracy, result);
                  solver->Release();
                }
                end.statusText = StatusText(method, end.status);
                end.detail = Format("%d iterations", solver->iterationCounter);
                return end;
              }};
}

Side KarvenConstrained(const std::string& name, int inner) {
  const RunMethod method = MethodOf(name);
  const std::string label =
      std::string(method == RunMethod::kPenalty ? "KARVEN penalty" : "KARVEN Lagrange") + " / " +
      kInnerNames[inner];
  return Side{label, inner == 2, [method, inner](Trial& trial, std::uint32_t seed) {
                Workbench& wb = trial.workbench;
                const BenchProblem& p = trial.problem;
                // Written before the method is constructed, because the constructor is handed
                // these settings.
                wb.settings.nlpUnconstrainedMethod = inner;
                LcgRandomSource random(seed);
                std::unique_ptr<PenaltyMethod> nlp;
                if (method == RunMethod::kPenalty)
                  nlp = std::make_unique<PenaltyMethod>(wb.settings, wb.monitor, random);
                else
                  nlp = std::make_unique<LagrangeMethod>(wb.settings, wb.monitor, random);
                TracedNLPObjective objective(trial);
                objective.objectiveIndex = p.m();
                nlp->evaluator = &objective;
                RunEnd end;
                end.x = p.start;
                // Both arrays have m + 1 places, the length of the problem vector, so they are not
                // empty even when a problem has no constraints.
                std::vector<double> multipliers(p.m() + 1), vector(p.m() + 1);
                {
                  KarvenRun run(wb);
                  end.status = nlp->Run(p.n, p.m(), p.a(), end.x.data(), p.lower.data(),
                                        p.upper.data(), wb.problem.accuracy, wb.problem.accuracy,
                                        multipliers.data(), vector.data());
                  nlp->Release();
                  end.detail = Format("%d outer iterations", nlp->iterationCounter);
                }
                // Puts the default back, so that a later side does not inherit this inner method.
                wb.settings.nlpUnconstrainedMethod = MethodSettings{}.nlpUnconstrainedMethod;
                end.statusText = StatusText(method, end.status);
                return end;
              }};
}

// Both methods get the same traced objective, accuracy and box. They are built in separate
// branches because their Run calls differ: covering also takes the workbench's function constants,
// and each reports its own counters.
Side KarvenGlobal(const std::string& name) {
  const RunMethod method = MethodOf(name);
  const bool cluster = method == RunMethod::kCluster;
  return Side{cluster ? "KARVEN cluster" : "KARVEN covering", cluster,
              [method, cluster](Trial& trial, std::uint32_t seed) {
                Workbench& wb = trial.workbench;
                const BenchProblem& p = trial.problem;
                LcgRandomSource random(seed);
                TracedNLPObjective objective(trial);
                objective.objectiveIndex = p.m();
                RunEnd end;
                // Run receives this vector for its result; it is filled with the start first, so
                // it has n entries.
                end.x = p.start;
                std::vector<double> multipliers(p.m() + 1), vector(p.m() + 1);
                const double eps = wb.problem.accuracy;
                {
                  KarvenRun run(wb);
                  if (cluster) {
                    ClusterMethod m(wb.settings, wb.monitor, random);
                    m.evaluator = &objective;
                    end.status = m.Run(p.n, p.m(), p.a(), eps, p.lower.data(), p.upper.data(),
                                       end.x.data(), vector.data(), multipliers.data());
                    m.Release();
                    end.detail = Format("%d outer iterations, %d local searches, %d final points",
                                        m.outerIterations, m.localSearches, m.finalPointCount);
                  } else {
                    CoveringMethod m(wb.settings, wb.monitor, random);
                    m.evaluator = &objective;
                    end.status = m.Run(p.n, p.m(), p.a(), eps, p.lower.data(), p.upper.data(),
                                       wb.problem.functionConstants.data(), end.x.data(),
                                       vector.data(), multipliers.data());
                    m.Release();
                    end.detail = Format("%d boxes, deepest level %d, %d local searches", m.boxCount,
                                        m.deepestLevel, m.localSearches);
                  }
                }
                end.statusText = StatusText(method, end.status);
                return end;
              }};
}

// The facts of the algorithm and of its local one decide whether the side counts as random: one
// randomised part is enough. An empty local or gradients argument leaves the matching setting
// alone and is left out of the label.
Side KarvenNlopt(const std::string& algorithm, const std::string& local,
                 const std::string& gradients) {
  const NloptAlgorithm* chosen = FindNloptAlgorithm(algorithm);
  const NloptAlgorithm* inner = local.empty() ? nullptr : FindNloptAlgorithm(local);
  const bool random = (chosen != nullptr && chosen->facts.randomised) ||
                      (inner != nullptr && inner->facts.randomised);
  const std::string label = "KARVEN " + algorithm +
                            (local.empty() ? std::string() : " (local " + local + ")") +
                            (gradients.empty() ? std::string() : ", " + gradients);
  return Side{label, random, [algorithm, local, gradients](Trial& trial, std::uint32_t seed) {
                Workbench& wb = trial.workbench;
                const BenchProblem& p = trial.problem;
                MethodSettings& settings = wb.settings;
                SelectNloptAlgorithm(settings, algorithm);
                if (!gradients.empty()) settings.SetFromText("gradients", gradients, nullptr);
                if (!local.empty()) settings.SetFromText("nloptLocalAlgorithm", local, nullptr);
                settings.nloptMaxEvaluations = static_cast<int>(trial.budget);
                // The same relative step test, 1e-8 constraint tolerance and evaluation limit as
                // in Nlopt() below, so that the two sides stop by the same rules.
                settings.nloptXTolRel = kAccuracy;
                settings.nloptXTolAbs = -1.0;  // the peers set no other test
                settings.nloptFTolRel = -1.0;
                settings.nloptConstraintTol = 1e-8;
                LcgRandomSource random(seed);
                NloptMethod method(settings, random);
                TracedNLPObjective objective(trial);
                objective.objectiveIndex = p.m();
                method.evaluator = &objective;
                RunEnd end;
                end.x = p.start;
                {
                  KarvenRun run(wb);
                  end.status = method.Run(p.n, p.m(), p.a(), end.x.data(), p.lower.data(),
                                          p.upper.data(), wb.problem.accuracy);
                  method.Release();
                }
                end.statusText = StatusText(RunMethod::kNlopt, end.status);
                // The method's own message goes first when there is one; the counters fill in
                // otherwise.
                end.detail = method.detail.empty()
                                 ? Format("%lld NLopt calls, %lld gradient evaluations",
                                          method.nloptCalls, method.gradientEvaluations)
                                 : method.detail;
                // Several settings were changed above, so the whole set is reset instead of
                // putting them back one by one.
                BenchSettings(wb);
                return end;
              }};
}

// The seed is ignored and the side is marked as not random. The gradients text goes into the
// label, so runs with different kinds of derivatives stay apart in the results.
Side KarvenIpopt(const std::string& gradients) {
  return Side{"KARVEN ipopt, " + gradients, false, [gradients](Trial& trial, std::uint32_t) {
                Workbench& wb = trial.workbench;
                const BenchProblem& p = trial.problem;
                wb.settings.SetFromText("gradients", gradients, nullptr);
                // Ipopt's stopping tests from the peers' accuracy, its
                // iterations bounded by the evaluation budget alone.
                wb.settings.ipoptMaxIterations = static_cast<int>(trial.budget);
                IpoptMethod method(wb.settings);
                TracedNLPObjective objective(trial);
                objective.objectiveIndex = p.m();
                method.evaluator = &objective;
                method.monitor = &wb.monitor;
                RunEnd end;
                end.x = p.start;
                {
                  KarvenRun run(wb);
                  end.status = method.Run(p.n, p.m(), p.a(), end.x.data(), p.lower.data(),
                                          p.upper.data(), kAccuracy);
                  method.Release();
                }
                end.statusText = StatusText(RunMethod::kIpopt, end.status);
                end.detail = Format("%d iterations, %lld exact gradients", method.iterations,
                                    method.exactEvaluations);
                BenchSettings(wb);
                return end;
              }};
}

namespace {

// The central difference a caller of NLopt writes for its LD_ algorithms,
// with the step of KARVEN's differences: e = (1 + 0.001 |x_i|) 1e-5. Each
// displaced point is an evaluation of the problem vector; rows of the vector
// F[first ... first + count - 1] into grad (count x n).
void PeerDifferences(Trial& trial, const double* x, int first, int count, double* grad) {
  const int n = trial.problem.n;
  // plus keeps its own copy because PeerVector returns the same buffer for both displaced points;
  // without it the difference below would be zero.
  std::vector<double> point(x, x + n), plus(count);
  for (int i = 0; i < n; ++i) {
    // The step grows slowly with the coordinate: 1e-5 at x_i = 0 and 2e-5 at x_i = 1000. A whole
    // gradient costs 2n evaluations, 20 for n = 10, and they all count in the trial.
    const double e = (1.0 + 0.001 * std::fabs(x[i])) * 1e-5;
    point[i] = x[i] + e;
    const double* F = trial.PeerVector(point.data());
    std::copy_n(F + first, count, plus.begin());
    point[i] = x[i] - e;
    F = trial.PeerVector(point.data());
    for (int k = 0; k < count; ++k) grad[k * n + i] = (plus[k] - F[first + k]) / (2 * e);
    // Puts the coordinate back, so the next difference moves one coordinate alone.
    point[i] = x[i];
  }
}

// NLopt passes a null grad when it needs no derivative, and then a single evaluation is enough.
// The value is taken before the differences, which overwrite the shared buffer and leave the cache
// at a displaced point.
double NloptObjective(unsigned, const double* x, double* grad, void* data) {
  auto* trial = static_cast<Trial*>(data);
  const double value = trial->PeerObjective(x);
  if (grad != nullptr) PeerDifferences(*trial, x, trial->problem.m(), 1, grad);
  return value;
}

// NLopt hands this back through its data pointer, so the two instances in Nlopt have to live until
// nlopt_optimize returns.
struct ConstraintData {
  Trial* trial;
  int offset;  // 0 for the equalities, a for the inequalities
};

void NloptConstraints(unsigned count, double* result, unsigned, const double* x, double* grad,
                      void* data) {
  const auto* c = static_cast<ConstraintData*>(data);
  const double* F = c->trial->PeerVector(x);
  // Copied out before the differences are made, since they reuse the buffer behind F. For HS 14
  // the equality reads F[0] and the inequality, with offset 1, reads F[1].
  for (unsigned i = 0; i < count; ++i) result[i] = F[c->offset + static_cast<int>(i)];
  if (grad != nullptr) PeerDifferences(*c->trial, x, c->offset, static_cast<int>(count), grad);
}

// Algorithms whose starts or steps are random: seeded per run.
bool NloptIsRandom(const std::string& algorithm, const std::string& local) {
  for (const char* name : {"LN_PRAXIS", "GN_CRS2_LM", "GN_MLSL_LDS", "GN_MLSL"})
    if (algorithm == name || local == name) return true;
  return false;
}

}  // namespace

Side Nlopt(const std::string& algorithm, const std::string& local) {
  const std::string label =
      "NLopt " + algorithm + (local.empty() ? std::string() : " (local " + local + ")");
  return Side{label, NloptIsRandom(algorithm, local),
              [algorithm, local](Trial& trial, std::uint32_t seed) {
                const BenchProblem& p = trial.problem;
                // Seeds NLopt's generator, which is shared by the process and not tied to one
                // optimizer, so it is set anew for each run.
                nlopt_srand(seed);
                nlopt_opt opt = nlopt_create(nlopt_algorithm_from_string(algorithm.c_str()), p.n);
                nlopt_set_lower_bounds(opt, p.lower.data());
                nlopt_set_upper_bounds(opt, p.upper.data());
                nlopt_set_min_objective(opt, NloptObjective, &trial);
                nlopt_set_maxeval(opt, static_cast<int>(trial.budget));
                nlopt_set_xtol_rel(opt, kAccuracy);
                nlopt_opt localOpt = nullptr;
                if (!local.empty()) {
                  localOpt = nlopt_create(nlopt_algorithm_from_string(local.c_str()), p.n);
                  nlopt_set_xtol_rel(localOpt, kAccuracy);
                  // NLopt takes a copy of the local optimizer here, so its tolerance has to be set
                  // before this call, and localOpt can be destroyed on its own later.
                  nlopt_set_local_optimizer(opt, localOpt);
                }
                ConstraintData equalities{&trial, 0}, inequalities{&trial, p.a()};
                // One list serves both groups: each reads as many entries from the front as it has
                // constraints, and all entries are equal.
                const std::vector<double> tolerances(p.m() + 1, 1e-8);
                // A group is added when it has members. The inequalities number m - a, because m
                // counts the equalities too.
                if (p.a() > 0)
                  nlopt_add_equality_mconstraint(opt, p.a(), NloptConstraints, &equalities,
                                                 tolerances.data());
                if (p.m() > p.a())
                  nlopt_add_inequality_mconstraint(opt, p.m() - p.a(), NloptConstraints,
                                                   &inequalities, tolerances.data());
                RunEnd end;
                end.x = p.start;
                double value = 0.0;
                // end.x is start and result in one: NLopt overwrites it with the point it found. A
                // negative result is an error code, a positive one a reason for stopping.
                const nlopt_result result = nlopt_optimize(opt, end.x.data(), &value);
                end.status = result;
                end.statusText = nlopt_result_to_string(result);
                if (localOpt != nullptr) nlopt_destroy(localOpt);
                nlopt_destroy(opt);
                return end;
              }};
}

namespace {

// The central difference of KARVEN's conjugate gradients with its first step
// h = 1e-5: e = (1 + 0.001 |x_i|) h, or 1e-13 |x_i| when that is larger.
void CentralGradient(Trial& trial, const gsl_vector* x, gsl_vector* g) {
  const int n = trial.problem.n;
  // Reads the GSL vector as a plain array, which needs a stride of 1; gsl_vector_alloc makes
  // vectors of that kind.
  std::vector<double> point(x->data, x->data + n);
  for (int i = 0; i < n; ++i) {
    const double s = std::fabs(point[i]);
    double e = (1.0 + 0.001 * s) * 1e-5;
    if (1e-13 * s > e) e = 1e-13 * s;
    const double xi = point[i];
    point[i] = xi + e;
    const double plus = trial.PeerObjective(point.data());
    point[i] = xi - e;
    const double minus = trial.PeerObjective(point.data());
    // Restored from the saved value: adding and subtracting e again could leave a rounding error
    // in the point.
    point[i] = xi;
    gsl_vector_set(g, i, (plus - minus) / (2.0 * e));
  }
}

double GslF(const gsl_vector* x, void* data) {
  return static_cast<Trial*>(data)->PeerObjective(x->data);
}
void GslDf(const gsl_vector* x, void* data, gsl_vector* g) {
  CentralGradient(*static_cast<Trial*>(data), x, g);
}
// GSL asks for value and gradient together here, which costs 1 + 2n evaluations, 5 for n = 2.
void GslFdf(const gsl_vector* x, void* data, double* f, gsl_vector* g) {
  *f = GslF(x, data);
  GslDf(x, data, g);
}

}  // namespace

Side GslConjugatePr() {
  return Side{"GSL conjugate_pr", false, [](Trial& trial, std::uint32_t) {
                const BenchProblem& p = trial.problem;
                // GSL's default handler aborts the program on an error. With it off, errors come
                // back as status codes, which the loop below deals with.
                gsl_set_error_handler_off();
                gsl_multimin_function_fdf function{GslF, GslDf, GslFdf,
                                                   static_cast<std::size_t>(p.n), &trial};
                gsl_vector* x = gsl_vector_alloc(p.n);
                for (int i = 0; i < p.n; ++i) gsl_vector_set(x, i, p.start[i]);
                gsl_multimin_fdfminimizer* s =
                    gsl_multimin_fdfminimizer_alloc(gsl_multimin_fdfminimizer_conjugate_pr, p.n);
                // GSL's recommended first step 0.01 and line tolerance 0.1.
                gsl_multimin_fdfminimizer_set(s, &function, x, 0.01, 0.1);
                int status = GSL_CONTINUE;
                // The budget is looked at between iterations, so the line search and gradient of
                // the current one are completed first. status stays GSL_CONTINUE when the loop
                // ends by budget or by the limit of 10000.
                for (int iteration = 0;
                     iteration < 10000 && status == GSL_CONTINUE && !trial.OverBudget();
                     ++iteration) {
                  // Whatever error the iteration returns is reported as GSL_ENOPROG, so the text
                  // below has three cases to tell apart.
                  if (gsl_multimin_fdfminimizer_iterate(s) != GSL_SUCCESS) {
                    status = GSL_ENOPROG;
                    break;
                  }
                  status = gsl_multimin_test_gradient(s->gradient, kAccuracy);
                }
                RunEnd end;
                // The point belongs to the minimizer and must be copied before that is freed.
                end.x.assign(s->x->data, s->x->data + p.n);
                end.status = status;
                end.statusText = status == GSL_SUCCESS   ? "gradient below the accuracy"
                                 : status == GSL_ENOPROG ? "no progress"
                                                         : "budget or iteration limit";
                gsl_multimin_fdfminimizer_free(s);
                gsl_vector_free(x);
                return end;
              }};
}

}  // namespace karven::bench

namespace karven::bench {

namespace {

// Every counted evaluation of a run made by the run protocol, into the trial;
// the protocol's evaluation at the end point and a Lipschitz estimate are not
// the method's.
class TrialObserver : public RunObserver {
 public:
  explicit TrialObserver(Trial& trial) : trial_(trial) {}
  void Evaluated(const EvaluationRecord& record) override {
    if (record.phase == RunPhase::kFinal || record.phase == RunPhase::kEstimate) return;
    // A record without a violation is entered as feasible, so its value and the box alone decide
    // whether it is a hit.
    trial_.Record(record.point, record.value, record.hasViolation ? record.violation : 0.0);
  }

 private:
  Trial& trial_;
};

}  // namespace

// Uses the caller's random source, so the seed chosen there governs the run. The outcome is
// written into report.
void ProtocolRun(Workbench& wb, RunMethod method, RandomSource& random, RunReport* report) {
  RunCommands(wb, nullptr, &random).Run(method, report);
}

// An unknown name gives a null pointer instead of a Side. That check is what allows the lambda to
// dereference FindMethod(name) later.
std::unique_ptr<Side> KarvenCatalogued(const std::string& name, SettingsAdjust adjust) {
  const MethodEntry* entry = FindMethod(name);
  if (entry == nullptr) return nullptr;
  return std::make_unique<Side>(Side{
      "KARVEN " + name, entry->facts.randomised, [name, adjust](Trial& trial, std::uint32_t seed) {
        Workbench& wb = trial.workbench;
        const BenchProblem& p = trial.problem;
        const RunMethod method = SelectMethod(*FindMethod(name), wb.settings);
        wb.settings.budgetEvaluations = static_cast<int>(trial.budget);
        // The protocol takes its start from the workbench and leaves its end point in the same
        // place, so the start has to be written again before each run.
        for (int i = 0; i < p.n; ++i) wb.problem.currentPoint[i] = p.start[i];
        LcgRandomSource random(seed);
        TrialObserver observer(trial);
        wb.monitor.AddObserver(&observer);
        RunReport report;
        ProtocolRun(wb, method, random, &report);
        // The monitor was given the address of a local object, so it must be taken off before the
        // lambda returns.
        wb.monitor.RemoveObserver(&observer);
        RunEnd end;
        end.x.assign(wb.problem.currentPoint.begin(), wb.problem.currentPoint.begin() + p.n);
        end.status = report.status;
        // The general message stands in when the run produced no status text.
        end.statusText = report.statusText.empty() ? report.message : report.statusText;
        end.detail = report.detail;
        BenchSettings(wb);
        return end;
      }});
}

}  // namespace karven::bench
