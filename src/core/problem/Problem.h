#pragma once

#include <array>

#include "problem/FunctionSlot.h"
#include "problem/Limits.h"

namespace karven {

enum ProblemType : int { kSingleObjective = 0, kMultiCriteria = 1 };

// The one optimisation problem the workbench holds: sizes, box, accuracy, the
// 210 function slots, the convolution multipliers and the results of the last
// run. At program start every number is 0 and every slot empty and inactive,
// except functionConstants, which start at 1.0 so that no division meets a 0.
class Problem {
 public:
  Problem();
  Problem(const Problem&) = delete;
  Problem& operator=(const Problem&) = delete;

  int variableCount = 0;    // n, 1 ... 100
  int equalityCount = 0;    // a
  int constraintCount = 0;  // m = a + inequalities, <= 100
  int objectiveCount = 0;   // q, 0 ... 10 (multicriteria runs)
  int problemType = kSingleObjective;
  int selectedObjective = 0;  // objective slot of a single-objective problem, 0 ... 9
  double accuracy = 0.0;
  std::array<double, kMaxVariables> lowerBounds{};
  std::array<double, kMaxVariables> upperBounds{};
  std::array<FunctionSlot, kObjectiveSlots> objectives;
  std::array<FunctionSlot, kConstraintSlots> equalities;
  std::array<FunctionSlot, kConstraintSlots> inequalities;
  std::array<double, kObjectiveSlots> convolutionMultipliers{};
  std::array<double, kMaxVariables> currentPoint{};
  double currentValue = 0.0;
  std::array<double, kResultVectorSize> resultVector{};
  std::array<double, kMaxConstraints> constraintMultipliers{};
  std::array<double, kFunctionConstantCount> functionConstants{};

  int InequalityCount() const { return constraintCount - equalityCount; }

  // The new-document defaults: n = 3, box [-12, 12] for x0..x2, accuracy 0.01,
  // no constraints, every slot emptied (objective slots keep their active flag),
  // function constants 1.0. Counts of objectives, problem type, multipliers and
  // the results of the last run are left alone. Workbench::New adds the Pareto
  // set's new-document layout.
  void New();
};

}  // namespace karven
