#pragma once

// The sides of the comparisons: KARVEN's methods, run through the method
// classes on the workbench with its function slots, and the peers (NLopt, GSL)
// on the same slots. A side is a name and a function that makes one run; a new
// side is one more entry in a group's list (MethodsBench.cpp).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BenchProblems.h"
#include "run/RunReport.h"

namespace karven {
class RandomSource;
class Workbench;
struct MethodSettings;
}  // namespace karven

namespace karven::bench {

// One run in the making: records every problem evaluation (its point, and
// whether it is the first within the tolerance of f*, feasible within 1e-6 and
// in the box) and stops a side at its evaluation budget.
class Trial {
 public:
  static constexpr double kFeasibility = 1e-6;

  // tolerance: the success margin above f*; below zero the problem's own.
  Trial(Workbench& workbench, const BenchProblem& problem, long budget, double tolerance = -1.0);

  void Reset();
  void Record(const double* x, double value, double violation);
  bool OverBudget() const { return evaluations >= budget; }

  // The largest violation of a problem vector: max |h_i|, max(0, g_j).
  double MaxViolation(const double* vector) const;
  bool InBox(const double* x) const;

  // The peers' evaluations: the selected objective, or the problem vector of
  // the point (kept, so that the constraints of the point that the objective
  // has just been asked for cost nothing more).
  double PeerObjective(const double* x);
  const double* PeerVector(const double* x);

  // Evaluates the recorded points once more through the bare evaluator, as
  // the run evaluated them, and returns the seconds: the function's share of
  // the run.
  double ReplaySeconds();

  Workbench& workbench;
  const BenchProblem& problem;
  const long budget;
  const bool vectors;  // the runs evaluate problem vectors (constrained and global groups)
  const double tolerance;
  long evaluations = 0;
  long firstHit = -1;  // the evaluation (1-based) of the first success point

 private:
  std::vector<double> points_;
  std::vector<double> vector_;
  std::vector<double> cachedPoint_;
  bool cached_ = false;
};

// What a run left: its end point and the method's own status.
struct RunEnd {
  std::vector<double> x;
  int status = 0;
  std::string statusText;
  std::string detail;  // what the method tells of its run (iterations, local searches)
};

struct Side {
  std::string name;
  bool random = false;  // draws random numbers: runs once per seed
  std::function<RunEnd(Trial&, std::uint32_t seed)> run;
};

// KARVEN's unconstrained methods: "powell", "cg", "direct".
Side KarvenUnconstrained(const std::string& method);
// The penalty ("penalty") or Lagrange ("lagrange") method with the inner
// method 0 conjugate gradients, 1 direct search, 2 Powell.
Side KarvenConstrained(const std::string& method, int inner);
// The cluster ("cluster") or covering ("covering") method.
Side KarvenGlobal(const std::string& method);

// One run of the protocol (RunCommands) on the workbench, no progress shown;
// its budget ends with it, so the methods the benchmark runs on the monitor
// without the protocol are not stopped by it.
void ProtocolRun(Workbench& workbench, RunMethod method, RandomSource& random, RunReport* report);

// A method of the workbench's catalogue by its command-line name
// ("pagmo:de"), run through the run protocol (RunCommands) with the budget of
// the trial as the run's "Budget" and every counted evaluation recorded by an
// observer of the run; the protocol's final evaluation is not counted. Null
// when this build's catalogue has no such method. adjust, when given, changes
// the settings after the method is chosen (the population of a run, say).
using SettingsAdjust = std::function<void(MethodSettings&, const Trial&)>;
std::unique_ptr<Side> KarvenCatalogued(const std::string& name, SettingsAdjust adjust = {});

// One of NLopt's algorithms as the workbench runs it ("More methods"):
// NloptMethod on the workbench's NLPObjective, with the peers' stopping tests
// (x within kAccuracy relatively, constraints within 1e-8, the budget as
// NLopt's maxeval) and a local algorithm for AUGLAG and MLSL; gradients
// "exact" or "differences" sets the gradients of an LD_ algorithm ("": the
// default, exact where every function has them).
Side KarvenNlopt(const std::string& algorithm, const std::string& local = "",
                 const std::string& gradients = "");
// Ipopt as the workbench runs it, with "exact" or "differences" gradients,
// its tolerances from the peers' accuracy.
Side KarvenIpopt(const std::string& gradients);

// An NLopt algorithm by its name without the NLOPT_ prefix ("LN_PRAXIS"),
// with a local algorithm for AUGLAG and MLSL; the gradients of an LD_
// algorithm are central differences, as its caller would write them.
Side Nlopt(const std::string& algorithm, const std::string& local = "");
// GSL's Polak-Ribière conjugate gradients with the central-difference
// gradient of KARVEN's conjugate gradient method.
Side GslConjugatePr();

// The settings of every KARVEN run: the defaults, with the unconstrained
// iteration limit at the top of its range so that the evaluation budget, not
// the iteration count, bounds a run.
void BenchSettings(Workbench& workbench);
// The accuracy of every problem and the stopping tolerance of every peer.
inline constexpr double kAccuracy = 1e-7;

}  // namespace karven::bench
