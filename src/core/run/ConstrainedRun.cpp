/*
 * Puts the constrained and global methods, whose Run signatures and result members differ, behind
 * the one ConstrainedRun interface. Make builds the method object and wraps it in a MethodRun,
 * which forwards each call to an overload picked at compile time by the method's type. Run has to
 * come before the queries about the last run, since these read what the method object still holds
 * after it. Where a method has nothing to report, a function template supplies the empty answer.
 */
#include "run/ConstrainedRun.h"

#include <algorithm>

#include "global/ClusterMethod.h"
#include "global/CoveringMethod.h"
#include "nlopt/NloptMethod.h"
#include "nlp/LagrangeMethod.h"
#include "nlp/NLPObjective.h"
#include "nlp/PenaltyMethod.h"
#include "pagmo/PagmoAlgorithms.h"
#include "pagmo/PagmoMethod.h"
#include "workbench/Workbench.h"

namespace karven {

namespace {

// The one place of each method's argument order.
int RunMethodWith(PenaltyMethod& method, const ConstrainedArguments& r) {
  // The accuracy fills two parameters, as the start accuracy and the final one. The multipliers
  // and the vector are both double*, so swapping them would still compile.
  return method.Run(r.n, r.m, r.a, r.x, r.lower, r.upper, r.accuracy, r.accuracy, r.multipliers,
                    r.vector);
}

int RunMethodWith(ClusterMethod& method, const ConstrainedArguments& r) {
  return method.Run(r.n, r.m, r.a, r.accuracy, r.lower, r.upper, r.x, r.vector, r.multipliers);
}

int RunMethodWith(CoveringMethod& method, const ConstrainedArguments& r) {
  return method.Run(r.n, r.m, r.a, r.accuracy, r.lower, r.upper, r.constants, r.x, r.vector,
                    r.multipliers);
}

// NLopt writes neither multipliers nor the vector; the protocol's final
// evaluation fills the vector.
int RunMethodWith(NloptMethod& method, const ConstrainedArguments& r) {
  return method.Run(r.n, r.m, r.a, r.x, r.lower, r.upper, r.accuracy);
}

int RunMethodWith(PagmoMethod& method, const ConstrainedArguments& r) {
  return method.Run(r.n, r.m, r.a, r.x, r.lower, r.upper, r.accuracy);
}

// The fallback for methods without such a text. A non-template overload wins over it on an exact
// match, so a method that gains a detail needs its own overload, declared above MethodRun, or the
// text is silently lost.
template <typename Method>
std::string DetailOf(const Method&) {
  return {};
}
std::string DetailOf(const NloptMethod& method) { return method.detail; }
std::string DetailOf(const PagmoMethod& method) { return method.detail; }

template <typename Method>
std::string EndTextOf(const Method&, int) {
  return {};
}
std::string EndTextOf(const NloptMethod& method, int status) { return method.EndText(status); }

template <typename Method>
long long ClampedPointsOf(const Method&) {
  return 0;
}
long long ClampedPointsOf(const NloptMethod& method) { return method.clampedPoints; }
long long ClampedPointsOf(const PagmoMethod& method) { return method.clampedPoints; }
// PenaltyMethod and ClusterMethod have no overload of their own and bind to this one through their
// base LineSearch. There is no template fallback here, so a method type that matches nothing fails
// to compile.
int IterationsOf(const LineSearch& method) { return method.iterationCounter; }
int IterationsOf(const CoveringMethod& method) { return method.boxCount; }
int IterationsOf(const NloptMethod&) { return -1; }
int IterationsOf(const PagmoMethod& method) { return method.generations; }

// The penalty method's 8, also the Lagrange method's normal end that did not
// meet its convergence test.
bool LimitOf(const PenaltyMethod& method, int status) {
  return method.EndStatus(status) == PenaltyMethod::kIterationLimit;
}
bool LimitOf(const ClusterMethod& method, int) {
  // The limit counts only when it is positive: with a limit of 0 and a counter of 0, the second
  // test alone would report a limit reached.
  return method.iterationLimit > 0 && method.iterationCounter >= method.iterationLimit;
}
bool LimitOf(const CoveringMethod&, int status) { return status == CoveringMethod::kBoxLimit; }
bool LimitOf(const NloptMethod&, int status) {
  return status == NloptMethod::kMaxEvalReached || status == NloptMethod::kMaxTimeReached;
}
bool LimitOf(const PagmoMethod&, int status) { return status == PagmoMethod::kGenerationsDone; }

template <typename Method>
const PagmoMethod* PopulationOf(const Method&) {
  return nullptr;
}
// The pointer leads into the object that the MethodRun owns, so it must not be used after that run
// is destroyed.
const PagmoMethod* PopulationOf(const PagmoMethod& method) { return &method; }

// Method is PenaltyMethod (the Lagrange method through it), ClusterMethod,
// CoveringMethod or NloptMethod: each has a public evaluator and a Release.
template <typename Method>
class MethodRun : public ConstrainedRun {
 public:
  // Takes ownership. The other members use method_ without a test, so it must not be null.
  explicit MethodRun(std::unique_ptr<Method> method) : method_(std::move(method)) {}

  int Run(NLPObjective& evaluator, const ConstrainedArguments& arguments) override {
    // Only the address is stored, so the evaluator must live at least until the method has
    // returned.
    method_->evaluator = &evaluator;
    const int status = RunMethodWith(*method_, arguments);
    // Detail, Iterations and the other queries are asked after this call, so they can rely only on
    // members that Release leaves alone.
    method_->Release();
    return status;
  }
  std::string Detail() const override { return DetailOf(*method_); }
  std::string EndText(int status) const override { return EndTextOf(*method_, status); }
  long long ClampedPoints() const override { return ClampedPointsOf(*method_); }
  int Iterations() const override { return IterationsOf(*method_); }
  bool LimitReached(int status) const override { return LimitOf(*method_, status); }
  const PagmoMethod* Population() const override { return PopulationOf(*method_); }

 private:
  std::unique_ptr<Method> method_;
};

// Method is the class that is built, Base the one whose overloads serve it: a LagrangeMethod is
// held as a PenaltyMethod and goes through the PenaltyMethod functions above. It is also deleted
// through Base, which therefore needs a virtual destructor wherever the two differ.
template <typename Base, typename Method>
std::unique_ptr<ConstrainedRun> MakeRun(Workbench& workbench, RandomSource& random) {
  return std::make_unique<MethodRun<Base>>(std::make_unique<Method>(workbench, random));
}

}  // namespace

std::unique_ptr<ConstrainedRun> ConstrainedRun::Make(RunMethod method, Workbench& workbench,
                                                     RandomSource& random) {
  switch (method) {
    case RunMethod::kPowell:
    case RunMethod::kConjugateGradients:
    case RunMethod::kDirectSearch:
      return nullptr;
    case RunMethod::kPenalty:
      return MakeRun<PenaltyMethod, PenaltyMethod>(workbench, random);
    case RunMethod::kLagrange:
      return MakeRun<PenaltyMethod, LagrangeMethod>(workbench, random);
    case RunMethod::kCluster:
      return MakeRun<ClusterMethod, ClusterMethod>(workbench, random);
    case RunMethod::kNlopt: {
      auto nlopt = std::make_unique<NloptMethod>(workbench.settings, random);
      // The constructor receives the settings and not the workbench, so the monitor is handed over
      // separately; the same holds for PagmoMethod below.
      nlopt->monitor = &workbench.monitor;
      return std::make_unique<MethodRun<NloptMethod>>(std::move(nlopt));
    }
    case RunMethod::kPagmo: {
      auto pagmo = std::make_unique<PagmoMethod>(workbench.settings, random);
      pagmo->monitor = &workbench.monitor;
      // An algorithm of several objectives takes them all, and the weights
      // choose the end point on its front.
      const PagmoAlgorithm* algorithm = SelectedPagmoAlgorithm(workbench.settings);
      const Problem& problem = workbench.problem;
      if (algorithm != nullptr && TakesSeveralObjectives(*algorithm)) {
        // The clamp bounds how far the copy below reads into convolutionMultipliers. A negative
        // count becomes 0 and gives no weights; one above kObjectiveSlots is cut to that number.
        pagmo->objectiveCount = std::clamp(problem.objectiveCount, 0, kObjectiveSlots);
        pagmo->weights.assign(problem.convolutionMultipliers.begin(),
                              problem.convolutionMultipliers.begin() + pagmo->objectiveCount);
      }
      return std::make_unique<MethodRun<PagmoMethod>>(std::move(pagmo));
    }
    // A RunMethod value without a case of its own also lands here, so a newly added method would
    // run as the covering method until it gets its case.
    case RunMethod::kCovering:
    default:
      return MakeRun<CoveringMethod, CoveringMethod>(workbench, random);
  }
}

}  // namespace karven
