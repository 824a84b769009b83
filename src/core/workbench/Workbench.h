#pragma once

#include "base/RunMonitor.h"
#include "multi/ParetoSet.h"
#include "problem/FunctionEvaluator.h"
#include "problem/Problem.h"
#include "settings/MethodSettings.h"

namespace karven {

// The one process-wide state of the program: the problem, the method settings,
// the Pareto set, the run monitor and the evaluator with the evaluation status
// of the last evaluation. Whoever runs the program (the GUI, the CLI, a test)
// owns exactly one; the core has no mutable globals.
class Workbench {
 public:
  Workbench() = default;
  Workbench(const Workbench&) = delete;
  Workbench& operator=(const Workbench&) = delete;

  Problem problem;
  MethodSettings settings;
  ParetoSet paretoSet;
  RunMonitor monitor;
  FunctionEvaluator evaluator{problem};

  // New document: the defaults of the problem and the Pareto placeholder points.
  void New() {
    problem.New();
    paretoSet.TakeNewDocumentLayout();
  }
};

}  // namespace karven
