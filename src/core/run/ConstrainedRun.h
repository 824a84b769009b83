#pragma once

#include <memory>
#include <string>

#include "run/RunReport.h"

namespace karven {

class NLPObjective;
class PagmoMethod;
class RandomSource;
class Workbench;

// The arguments of a constrained or global run, each by its name. The methods
// take them in orders of their own (the penalty and Lagrange methods put the
// point before the accuracy and the multipliers before the vector, the cluster
// and covering methods the other way round); only ConstrainedRun places them.
struct ConstrainedArguments {
  int n = 0;                      // variables
  int m = 0;                      // constraints
  int a = 0;                      // equalities among them (the first a)
  double* x = nullptr;            // n doubles: the start point; receives the end point
  const double* lower = nullptr;  // n doubles: the box
  const double* upper = nullptr;
  double accuracy = 0.0;              // also the start accuracy of the penalty and Lagrange runs
  const double* constants = nullptr;  // m + 1 Lipschitz constants (read by the covering method)
  double* multipliers = nullptr;      // m doubles out
  double* vector = nullptr;           // m + 1 doubles out: the problem vector
};

// One constrained or global method behind one call: the method object of a
// run command, made when the adapter is made (the penalty method reads its
// limits then) and destroyed with it.
class ConstrainedRun {
 public:
  // The method of a constrained run command (NLopt's algorithms among them);
  // null for the three unconstrained methods.
  static std::unique_ptr<ConstrainedRun> Make(RunMethod method, Workbench& workbench,
                                              RandomSource& random);
  virtual ~ConstrainedRun() = default;

  // Makes evaluator the method's evaluator, runs the method with the arguments
  // in its own order, then releases its run data. Returns the method's status.
  virtual int Run(NLPObjective& evaluator, const ConstrainedArguments& arguments) = 0;
  // What the last run said beyond its status (NLopt's message); "" for the
  // workbench's own methods.
  virtual std::string Detail() const = 0;
  // The last run's status text as the method completes it from what it
  // counted (NLopt's end by MAXEVAL after repeated points), or "": the
  // table's text. And the points NLopt clamped into the box (0 for the others).
  virtual std::string EndText(int status) const = 0;
  virtual long long ClampedPoints() const = 0;
  // The last run's iteration counter (the covering method's: its boxes); -1
  // for NLopt's algorithms, which count none.
  virtual int Iterations() const = 0;
  // The last run, which returned status, ended at its iteration limit (NLopt's
  // at its evaluation or time limit) rather than by its convergence test.
  virtual bool LimitReached(int status) const = 0;
  // The method of a run of pagmo's algorithms, whose front and counts the
  // protocol reads; null for the others.
  virtual const PagmoMethod* Population() const { return nullptr; }
};

}  // namespace karven
