/*
 * Runs one NLopt algorithm on a vector of constraint values followed by the objective. Run checks
 * the problem, builds the NLopt object, registers the callbacks and starts the optimisation; each
 * callback goes through At, which evaluates the whole vector once per point and serves the other
 * callbacks from a cache. A stop, a function without a value or an endless repetition of one point
 * is turned into NLopt's force-stop, after which At evaluates nothing more. A second thread
 * watches the stop flag during the optimisation and must be joined before the NLopt object is
 * destroyed. At the end Run chooses between NLopt's point, the best evaluated one and the start.
 */
#include "nlopt/NloptMethod.h"

#include <nlopt.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

#include "base/RunMonitor.h"
#include "bm/ConstraintTexts.h"
#include "bm/RandomSource.h"
#include "nlopt/NloptAlgorithms.h"
#include "settings/MethodSettings.h"

namespace karven {

namespace {

// kForcedStop stands here twice: the entry marked kStopSeen belongs to a stop by the user, the
// unmarked one to a function without a value. A run ended by too many repeats of one point has the
// same code but no entry, and EndText supplies its text.
constexpr StatusEntry kNloptTexts[] = {
    {NloptMethod::kSuccess, "SUCCESS: the algorithm's own convergence test was met"},
    {NloptMethod::kStopValueReached, "STOPVAL_REACHED: the objective reached the stop value"},
    {NloptMethod::kFTolReached,
     "FTOL_REACHED: the change of the objective fell below its tolerance"},
    {NloptMethod::kXTolReached, "XTOL_REACHED: the change of the point fell below its tolerance"},
    {NloptMethod::kMaxEvalReached, "MAXEVAL_REACHED: the maximum number of evaluations was made"},
    {NloptMethod::kMaxTimeReached, "MAXTIME_REACHED: the time limit passed"},
    {NloptMethod::kFailure, "FAILURE: the algorithm failed"},
    {NloptMethod::kInvalidArguments, "INVALID_ARGS: NLopt refused the run's arguments"},
    {NloptMethod::kOutOfMemory, "OUT_OF_MEMORY: no memory for the run"},
    {NloptMethod::kRoundoffLimited,
     "ROUNDOFF_LIMITED: rounding errors stopped the progress (the point is still the best "
     "found)"},
    {NloptMethod::kForcedStop, "FORCED_STOP: stopped by the user", StatusCase::kStopSeen},
    {NloptMethod::kForcedStop, "FORCED_STOP: a function gave no value"},
};

// Zero means "use the tied value" and a negative setting means "no test", which is passed on as 0.
// With a tied value of 1e-6, a setting of 0 gives 1e-6, -1 gives 0 and 0.01 stays 0.01.
double Tied(double setting, double tied) {
  if (setting == 0.0) return tied;
  return setting < 0.0 ? 0.0 : setting;
}

// While NLopt runs, reads the stop flag every few milliseconds and hands a
// stop to NLopt itself. Some loops of NLopt call no function for long (AUGLAG
// around LD_LBFGS on a problem without a feasible point: LBFGS returns again
// and again without evaluating), so a stop read only in the callbacks waits
// for NLopt's next call; NLopt's loops read its force-stop flag as they read
// maxtime.
// nlopt_force_stop only sets that flag (and the child's of AUGLAG and MLSL).
class StopWatcher {
 public:
  // The longest planned wait between two reads of the flag; Finish cuts it short through wake_, so
  // a run does not wait out the interval at its end.
  static constexpr std::chrono::milliseconds kInterval{5};
  StopWatcher(int* stopFlag, nlopt_opt opt) : flag_(stopFlag), opt_(opt) {
    // The thread starts in the constructor's body, when the mutex, the condition variable and
    // done_ already exist, since Watch uses them at once. Without a flag there is no thread and
    // Finish returns false.
    if (flag_ != nullptr) thread_ = std::thread([this] { Watch(); });
  }
  // Covers an exit from Run that skips the explicit Finish, such as an exception: destroying a
  // joinable std::thread would end the program. After an explicit Finish the thread is no longer
  // joinable and this call does nothing.
  ~StopWatcher() { Finish(); }
  // Ends the watching; true when the watcher handed a stop to NLopt.
  bool Finish() {
    if (thread_.joinable()) {
      {
        // done_ changes under the mutex that Watch holds from its test of done_ until it waits, so
        // the notification cannot fall between the two and be lost.
        std::lock_guard<std::mutex> lock(mutex_);
        done_ = true;
      }
      wake_.notify_one();
      // After the join the watcher no longer touches opt_, and only then may Run destroy the NLopt
      // object. The join also makes the relaxed read of forced_ below sufficient.
      thread_.join();
    }
    return forced_.load(std::memory_order_relaxed);
  }

 private:
  void Watch() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!done_) {
      // The flag is a plain int written by the run's own thread, a stop button
      // or a signal handler: read here without ordering.
      if (std::atomic_ref<int>(*flag_).load(std::memory_order_relaxed) != 0) {
        // One handed-over stop is enough, so the thread ends here, and forced_ lets Run learn of a
        // stop that no callback saw.
        forced_.store(true, std::memory_order_relaxed);
        nlopt_force_stop(opt_);
        return;
      }
      // Releases the mutex while waiting, which lets Finish set done_. A spurious wake-up only
      // causes an earlier read of the flag.
      wake_.wait_for(lock, kInterval);
    }
  }
  int* flag_;
  nlopt_opt opt_;
  std::atomic<bool> forced_{false};
  std::mutex mutex_;
  std::condition_variable wake_;
  bool done_ = false;
  std::thread thread_;
};

}  // namespace

// The callbacks NLopt calls, each with the method as its data.
struct NloptMethod::Callbacks {
  static double Objective(unsigned n, const double* x, double* grad, void* data) {
    auto* self = static_cast<NloptMethod*>(data);
    // Counts every request, those answered from the cache included, so that EndText can compare
    // the points asked for with those evaluated.
    ++self->nloptCalls;
    const int m = self->m_;
    if (!self->At(x, grad != nullptr)) {
      // NLopt stops; the values it gets meanwhile are the last ones evaluated
      // (a value that is not finite can keep an algorithm's arithmetic busy
      // for a long time before it looks at the stop).
      if (grad != nullptr) std::fill(grad, grad + n, 0.0);
      return self->values_[m];
    }
    // The Jacobian is stored row by row with n derivatives each, and the objective is row m. With
    // n = 2 and m = 3 its gradient is the elements 6 and 7.
    if (grad != nullptr) std::copy_n(self->jacobian_.data() + m * n, n, grad);
    return self->values_[m];
  }
  // The rows first ... first + count - 1 of the problem vector.
  static void Rows(NloptMethod* self, int first, unsigned count, double* result, unsigned n,
                   const double* x, double* grad) {
    // The values are copied even when At fails, because NLopt still reads the result while it
    // winds down; gradients are set to zero in that case.
    const bool valid = self->At(x, grad != nullptr);
    std::copy_n(self->values_.data() + first, count, result);
    if (grad == nullptr) return;
    // NLopt expects the derivatives of constraint i from grad[i * n] on, the same row layout as
    // jacobian_, so one copy moves all the rows. With first = 2, count = 3 and n = 4, elements 8
    // to 19 are copied.
    if (valid)
      std::copy_n(self->jacobian_.data() + first * n, count * n, grad);
    else
      std::fill(grad, grad + count * n, 0.0);
  }
  static void Equalities(unsigned count, double* result, unsigned n, const double* x, double* grad,
                         void* data) {
    Rows(static_cast<NloptMethod*>(data), 0, count, result, n, x, grad);
  }
  static void Inequalities(unsigned count, double* result, unsigned n, const double* x,
                           double* grad, void* data) {
    // The inequalities follow the a_ equalities in the vector, and count is the m - a given at
    // registration, so the rows end just before the objective.
    auto* self = static_cast<NloptMethod*>(data);
    Rows(self, self->a_, count, result, n, x, grad);
  }
};

StatusTable NloptMethod::StatusTexts() { return kNloptTexts; }

NloptMethod::Tolerances NloptMethod::TolerancesFor(const MethodSettings& settings,
                                                   double accuracy) {
  // A zero, negative, infinite or NaN accuracy becomes 0, which leaves each test tied to it
  // switched off unless its setting is positive.
  const double e = accuracy > 0.0 && std::isfinite(accuracy) ? accuracy : 0.0;
  Tolerances tolerances;
  tolerances.xRelative = Tied(settings.nloptXTolRel, e);
  tolerances.xAbsolute = Tied(settings.nloptXTolAbs, e);
  // Near a smooth interior minimum the objective changes with the square of the step, so e * e
  // matches an x change of e: 1e-4 in x goes with 1e-8 in f.
  tolerances.fRelative = Tied(settings.nloptFTolRel, e * e);
  tolerances.constraint = Tied(settings.nloptConstraintTol, e);
  return tolerances;
}

// The first reason found is returned. Run relies on an empty answer for three things: the chosen
// algorithm exists, a needed local algorithm exists, and each lower bound is at most its upper
// bound, as std::clamp requires.
std::string NloptMethod::Refusal(const MethodSettings& settings, int n, int m, int a,
                                 const double* lower, const double* upper) {
  const NloptAlgorithm* algorithm = SelectedNloptAlgorithm(settings);
  if (algorithm == nullptr) return "The algorithm setting holds none of NLopt's algorithms.";
  const std::string name(algorithm->name);
  if (n < algorithm->minVariables)
    return name + " needs at least " + std::to_string(algorithm->minVariables) + " variables.";
  // m counts the equalities too: m = 5 with a = 2 leaves 3 inequalities.
  const int inequalities = m - a;
  if ((a > 0 && !algorithm->facts.equalities) ||
      (inequalities > 0 && !algorithm->facts.inequalities)) {
    std::string takes = "takes no constraints besides the box";
    // An algorithm that takes inequalities can only have got here because of equalities, as LD_MMA
    // does when a = 1, so the narrower text applies.
    if (algorithm->facts.inequalities) takes = "takes no equality constraints";
    return name + " " + takes + "; the problem has " + ConstraintCountText(a, inequalities) +
           ". Algorithms that take them: " + TakersOf(NloptAlgorithms(), a > 0, inequalities > 0) +
           ".";
  }
  if (algorithm->runsLocal) {
    // Only the number of variables is checked for the local algorithm. The augmented Lagrangian
    // ones move the constraints into the penalised objective, and GN_MLSL_LDS has been refused
    // above if there were any.
    const NloptAlgorithm* local = SelectedNloptLocalAlgorithm(settings);
    if (local == nullptr) return "The local algorithm setting holds none of NLopt's algorithms.";
    if (n < local->minVariables)
      return "The local algorithm " + std::string(local->name) + " of " + name +
             " needs at least " + std::to_string(local->minVariables) + " variables.";
  }
  for (int i = 0; i < n; ++i) {
    // Written as a negated comparison so that a NaN bound is refused as well. Equal bounds pass
    // and hold the variable fixed.
    if (!(lower[i] <= upper[i]))
      return "The box of variable " + std::to_string(i) +
             " is empty: its upper bound is below its lower bound.";
    // Only global algorithms need finite bounds; the others accept a box that is open on some
    // sides.
    if (algorithm->facts.kind == MethodKind::kGlobal &&
        !(std::isfinite(lower[i]) && std::isfinite(upper[i])))
      return name + " searches the whole box, and the box of variable " + std::to_string(i) +
             " is not finite.";
  }
  return "";
}

// Both arguments are kept as references, so the settings and the random source must outlive this
// object.
NloptMethod::NloptMethod(const MethodSettings& settings, RandomSource& random)
    : settings_(settings), random_(random) {}

NloptMethod::~NloptMethod() { Release(); }

// Clearing opt_ after destroying it is what makes a second call harmless. Run calls this before it
// builds anything, which frees whatever an earlier run left behind.
void NloptMethod::Release() {
  if (opt_ != nullptr) {
    nlopt_destroy(static_cast<nlopt_opt>(opt_));
    opt_ = nullptr;
  }
  for (std::vector<double>* store : {&cacheX_, &point_, &inBox_}) {
    store->clear();
    store->shrink_to_fit();
  }
  ReleaseVectors();
}

// Works in a fixed order: refuse when the run is over, bring the point into the box, compare it
// with the cache, evaluate if it is new, then add derivatives if asked. False means that values_
// may belong to another point and that NLopt is to stop.
bool NloptMethod::At(const double* proposed, bool gradient) {
  if (status != 0 || repeatsExhausted_) return false;
  const std::size_t bytes = sizeof(double) * n;
  // Some algorithms propose points a rounding outside the box (MLSL's
  // low-discrepancy points among them): the point evaluated is the one in it.
  const double* x = proposed;
  // Clamping comes before the cache test, so proposals that land on the same box point share one
  // evaluation. With an upper bound of 1, both 1.0000001 and 1.0000002 become 1.
  if (ClampInto(proposed, inBox_.data())) {
    ++clampedPoints;
    x = inBox_.data();
  }
  // The comparison is bit by bit: 0.0 and -0.0 count as different points, which costs one more
  // evaluation but never returns values of another point.
  if (cacheValid_ && std::memcmp(cacheX_.data(), x, bytes) == 0) {
    // The constraint callbacks at the objective's point count here too, so a few repeats per point
    // are normal; only an unbroken row of kMaxRepeats ends the run.
    if (++repeats_ >= kMaxRepeats) repeatsExhausted_ = true;
    if (monitor != nullptr) {
      monitor->PumpMessages();
      monitor->CheckBudget(evaluations);
      // A cached answer skips EvaluateAt, so the stop has to be noticed here; 1 is the status that
      // Run reports as a requested stop.
      if (monitor->stopRequested != 0) status = 1;
    }
    if (status != 0 || repeatsExhausted_) {
      nlopt_force_stop(static_cast<nlopt_opt>(opt_));
      return false;
    }
  } else {
    repeats_ = 0;
    std::memcpy(cacheX_.data(), x, bytes);
    // cacheX_ already holds the new point while values_ does not yet, so the cache stays invalid
    // until the evaluation has succeeded.
    cacheValid_ = false;
    EvaluateAt(x, gradient);
    if (status != 0) {
      nlopt_force_stop(static_cast<nlopt_opt>(opt_));
      return false;
    }
    cacheValid_ = true;
  }
  // Stands outside both branches because a point first evaluated without derivatives can be asked
  // for them later, when it is already cached.
  if (gradient && !DerivativesAt(x)) {
    nlopt_force_stop(static_cast<nlopt_opt>(opt_));
    return false;
  }
  return true;
}

// Writes every coordinate, moved or not, so out is a complete point in either case. In the box [0,
// 1], 1.2 becomes 1 and the result is true, while 0.3 is copied and changes nothing.
bool NloptMethod::ClampInto(const double* point, double* out) const {
  bool clamped = false;
  for (int i = 0; i < n; ++i) {
    out[i] = point[i];
    if (point[i] < lower_[i]) out[i] = lower_[i];
    if (point[i] > upper_[i]) out[i] = upper_[i];
    clamped = clamped || out[i] != point[i];
  }
  return clamped;
}

std::string NloptMethod::EndText(int result) const {
  // NLopt's own end by force, after it asked for one point too many times
  // in a row: neither a stop nor a function without a value.
  if (result == kForcedStop && repeatsExhausted_ && status == 0)
    return "FORCED_STOP: NLopt asked for the same point " + std::to_string(kMaxRepeats) +
           " times in a row; the run ended there";
  const long long asked = nloptCalls;
  // Takes the evaluations spent on gradients and on re-evaluation out of the total, leaving the
  // distinct requests. With 130 evaluations, 40 of them for gradients, and 100 calls, 90 points
  // were evaluated and 10 were repeats.
  const long long evaluated = evaluations - gradientEvaluations - reevaluations;
  if (result != kMaxEvalReached || asked <= evaluated) return "";
  return "MAXEVAL_REACHED: NLopt asked for " + std::to_string(asked) + " points and " +
         std::to_string(evaluated) + " of them were evaluated; the other " +
         std::to_string(asked - evaluated) +
         " repeated the point evaluated before them and were answered without an evaluation";
}

// The order matters: refusal before anything is touched, Release before new storage, Prepare
// before the buffers, constraints before the local algorithm, and the watcher only around
// nlopt_optimize. x is written only at the end, so each early return leaves it as given.
int NloptMethod::Run(int variables, int m, int a, double* x, const double* lower,
                     const double* upper, double accuracy) {
  ResetCounts();
  nloptCalls = clampedPoints = 0;
  gradients.clear();
  seeded = false;
  seed = 0;
  detail = Refusal(settings_, variables, m, a, lower, upper);
  if (!detail.empty() || evaluator == nullptr) {
    if (detail.empty()) detail = "No evaluator was given to the run.";
    return kInvalidArguments;
  }
  const NloptAlgorithm& algorithm = *SelectedNloptAlgorithm(settings_);
  const NloptAlgorithm* local =
      algorithm.runsLocal ? SelectedNloptLocalAlgorithm(settings_) : nullptr;
  Release();
  // For an algorithm that runs a local one, the local one decides: LD_AUGLAG around LN_COBYLA
  // counts as asking for no gradients, GN_MLSL_LDS around LD_LBFGS as asking for them.
  const bool asksGradients =
      (algorithm.facts.kind == MethodKind::kGradient && !algorithm.runsLocal) ||
      (local != nullptr && local->facts.kind == MethodKind::kGradient);
  const bool exact = asksGradients && settings_.gradients == 1 && evaluator->HasVectorGradient();
  if (asksGradients) gradients = exact ? "exact" : "differences";
  a_ = a;
  const Tolerances tolerances = TolerancesFor(settings_, accuracy);
  // Comes before the buffers below because they are sized by the member n, not by the parameter.
  Prepare(variables, m, a, lower, upper, exact, tolerances.constraint);
  cacheX_.assign(n, 0.0);
  point_.assign(n, 0.0);
  inBox_.assign(n, 0.0);
  // The zeros in cacheX_ are no evaluated point. If the cache were still valid from an earlier
  // run, a start at the origin would match them and be answered without an evaluation.
  cacheValid_ = repeatsExhausted_ = false;
  repeats_ = 0;

  // The start, in the box.
  std::vector<double> start(x, x + n);
  // In the box [0, 4] a NaN starts at 2 and a 7 at 4. The NaN case needs its own branch because
  // std::clamp would pass it through.
  for (int i = 0; i < n; ++i)
    start[i] = std::isnan(start[i]) ? 0.5 * (lower[i] + upper[i])
                                    : std::clamp(start[i], lower[i], upper[i]);

  nlopt_opt opt = nlopt_create(static_cast<nlopt_algorithm>(algorithm.code), n);
  if (opt == nullptr) {
    detail = "NLopt could not create the run.";
    return kOutOfMemory;
  }
  // At reaches the NLopt object through this member to force a stop, and Release frees it from
  // there if the run does not get to its normal end.
  opt_ = opt;
  // Shared by the main and the local algorithm, since each NLopt object has stop tests of its own.
  const auto stopTests = [&](nlopt_opt target) {
    nlopt_set_xtol_rel(target, tolerances.xRelative);
    nlopt_set_xtol_abs1(target, tolerances.xAbsolute);
    nlopt_set_ftol_rel(target, tolerances.fRelative);
  };
  nlopt_set_lower_bounds(opt, lower);
  nlopt_set_upper_bounds(opt, upper);
  nlopt_set_min_objective(opt, &Callbacks::Objective, this);
  stopTests(opt);
  // The run's budget bounds NLopt's own limits too.
  int maxEvaluations = settings_.nloptMaxEvaluations;
  // The smaller limit wins: 10000 in the settings with a budget of 500 gives 500, and a budget of
  // 0 leaves the 10000.
  if (settings_.budgetEvaluations > 0)
    maxEvaluations = std::min(maxEvaluations, settings_.budgetEvaluations);
  nlopt_set_maxeval(opt, maxEvaluations);
  if (settings_.budgetSeconds > 0.0) nlopt_set_maxtime(opt, settings_.budgetSeconds);
  if (settings_.nloptPopulation > 0)
    nlopt_set_population(opt, static_cast<unsigned>(settings_.nloptPopulation));
  // NLopt's codes are positive for success and negative for failure. Each later step runs only
  // while added is positive, so the first failure is the one reported.
  nlopt_result added = NLOPT_SUCCESS;
  if (a > 0) {
    const std::vector<double> tol(a, tolerances.constraint);
    added = nlopt_add_equality_mconstraint(opt, a, &Callbacks::Equalities, this, tol.data());
  }
  if (added > 0 && m - a > 0) {
    const std::vector<double> tol(m - a, tolerances.constraint);
    added =
        nlopt_add_inequality_mconstraint(opt, m - a, &Callbacks::Inequalities, this, tol.data());
  }
  if (local != nullptr && added > 0) {
    nlopt_opt inner = nlopt_create(static_cast<nlopt_algorithm>(local->code), n);
    if (inner == nullptr) {
      added = NLOPT_OUT_OF_MEMORY;
    } else {
      // The local algorithm gets only stop tests, as NLopt takes its objective and bounds from the
      // main object.
      stopTests(inner);
      added = nlopt_set_local_optimizer(opt, inner);
      nlopt_destroy(inner);  // NLopt keeps a copy
    }
  }
  if (added < 0) {
    // The message belongs to the NLopt object, so it is copied into detail before Release destroys
    // that object.
    const char* message = nlopt_get_errmsg(opt);
    detail = message != nullptr ? message : "NLopt refused the constraints of the run.";
    Release();
    return added;
  }
  if (algorithm.facts.randomised || (local != nullptr && local->facts.randomised)) {
    // 30 bits from two draws of the run's source.
    seed = (static_cast<unsigned long>(random_.Next()) << 15) |
           static_cast<unsigned long>(random_.Next());
    // Seeding has to precede nlopt_optimize; keeping the seed lets the caller report which random
    // sequence the run used.
    seeded = true;
    nlopt_srand(seed);
  }

  // The optimiser works on a copy, so start remains available as the last fallback.
  std::vector<double> end = start;
  double value = 0.0;
  StopWatcher watcher(monitor != nullptr ? &monitor->stopRequested : nullptr, opt);
  nlopt_result result = nlopt_optimize(opt, end.data(), &value);
  // A stop handed over by the watcher leaves status at 0, so it is set here. A status already set
  // by a function without a value is kept, and that cause is the one reported.
  if (watcher.Finish() && status == 0) status = 1;
  // A stop inside a line search can come back as another failure.
  if (status != 0 || repeatsExhausted_) result = NLOPT_FORCED_STOP;
  if (const char* message = nlopt_get_errmsg(opt); message != nullptr && result < 0)
    detail = message;
  const bool usable =
      std::all_of(end.begin(), end.end(), [](double v) { return std::isfinite(v); });
  // Other results, ROUNDOFF_LIMITED among them, keep NLopt's own point as long as all its
  // coordinates are finite.
  if (result == NLOPT_FORCED_STOP || !usable) end = best_.have ? best_.point : start;
  // The end point is in the box as every evaluated one is.
  if (ClampInto(end.data(), point_.data())) {
    ++clampedPoints;
    end.assign(point_.begin(), point_.end());
  }
  // Replaces any message NLopt left, because the repeated point is the real cause here and the
  // forced stop only its effect.
  if (repeatsExhausted_ && status == 0)
    detail = "NLopt asked for the same point " + std::to_string(kMaxRepeats) +
             " times in a row; the run ended there";
  if (result == NLOPT_FORCED_STOP && detail.empty())
    detail = status == 1 ? "the stop was requested" : "a function gave no value";
  // From here on x holds the result, and opt_ is cleared after the destruction so that a later
  // Release does not free the object twice.
  std::copy(end.begin(), end.end(), x);
  nlopt_destroy(opt);
  opt_ = nullptr;
  return result;
}

}  // namespace karven
