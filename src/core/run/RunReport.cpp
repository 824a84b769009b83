#include "run/RunReport.h"

#include <array>

namespace karven {

namespace {

constexpr std::array<std::string_view, kRunMethodCount> kNames = {
    "powell", "cg", "direct", "penalty", "lagrange", "cluster", "covering"};

struct StatusEntry {
  int code;
  const char* text;
};

// Codes shared by the three unconstrained methods.
constexpr StatusEntry kPowellTexts[] = {
    {0, "converged or reached the iteration limit"},
    {1, "stopped by the user"},
    {2, "a function evaluation failed"},
    {3, "not enough memory for the work vectors"},
    {6, "more than 100 variables"},
    {10, "the accuracy is not greater than 0"},
    {13, "no variables"},
};
constexpr StatusEntry kConjugateGradientTexts[] = {
    {0, "converged or reached the iteration limit"},
    {1, "stopped by the user, or two line searches in a row found no step"},
    {2, "a function evaluation failed"},
    {3, "not enough memory for the work vectors"},
};
constexpr StatusEntry kDirectSearchTexts[] = {
    {0, "converged or reached the iteration limit"},
    {1, "stopped by the user, or no memory for the work vectors"},
    {2, "a function evaluation failed, or an upper bound is below its lower bound"},
    {4, "a step grew beyond the largest number"},
    {13, "no variables"},
};
constexpr StatusEntry kPenaltyTexts[] = {
    {0, "converged within the iteration limit"},
    {1, "stopped by the user"},
    {2,
     "a function evaluation failed, an upper bound is below its lower bound, or the sizes "
     "are out of range"},
    {3, "not enough memory for the work vectors"},
    {8, "reached the iteration limit"},
    {11, "the penalty coefficient reached 1e20"},
};
// The Lagrange method ends a normal run with 1 as well.
constexpr StatusEntry kLagrangeTexts[] = {
    {0, "finished"},
    {1, "finished, or stopped by the user"},
    {2,
     "a function evaluation failed, an upper bound is below its lower bound, or the sizes "
     "are out of range"},
    {3, "not enough memory for the work vectors"},
};
constexpr StatusEntry kClusterTexts[] = {
    {0, "finished (status of the last local search)"},
    {1, "stopped by the user, or no memory for the run data"},
    {2, "the last local search met a failed evaluation or a reversed bound"},
    {3, "the last local search ran out of memory"},
    {8, "the last local search reached its iteration limit"},
    {11, "the last local search's penalty coefficient reached 1e20"},
    {20, "the seeds number is 0: nothing was sampled"},
    {21, "no evaluator was given to the run: nothing was evaluated"},
    {22, "the numbers of variables or constraints are out of range: nothing was evaluated"},
};
constexpr StatusEntry kCoveringTexts[] = {
    {0, "the whole box was covered"},
    {1, "no memory for the run data, or the search reached the depth limit"},
    {2, "an upper bound is below its lower bound, or the sizes are out of range"},
    {3, "the box counter reached the iteration limit"},
    {4, "the whole box was covered but no feasible point was found"},
    {5, "a Lipschitz constant is negative or not a number"},
    {6, "no evaluator was given to the run: nothing was evaluated"},
};

template <size_t N>
std::string Lookup(const StatusEntry (&table)[N], int status) {
  for (const StatusEntry& entry : table)
    if (entry.code == status) return entry.text;
  return "status " + std::to_string(status);
}

}  // namespace

std::string_view RunMethodName(RunMethod method) {
  const int index = static_cast<int>(method);
  if (index < 0 || index >= kRunMethodCount) return "unknown";
  return kNames[index];
}

bool RunMethodFromName(std::string_view name, RunMethod* method) {
  for (int i = 0; i < kRunMethodCount; ++i) {
    if (kNames[i] == name) {
      *method = static_cast<RunMethod>(i);
      return true;
    }
  }
  return false;
}

bool IsUnconstrainedMethod(RunMethod method) {
  return method == RunMethod::kPowell || method == RunMethod::kConjugateGradients ||
         method == RunMethod::kDirectSearch;
}

std::string StatusText(RunMethod method, int status) {
  switch (method) {
    case RunMethod::kPowell:
      return Lookup(kPowellTexts, status);
    case RunMethod::kConjugateGradients:
      return Lookup(kConjugateGradientTexts, status);
    case RunMethod::kDirectSearch:
      return Lookup(kDirectSearchTexts, status);
    case RunMethod::kPenalty:
      return Lookup(kPenaltyTexts, status);
    case RunMethod::kLagrange:
      return Lookup(kLagrangeTexts, status);
    case RunMethod::kCluster:
      return Lookup(kClusterTexts, status);
    case RunMethod::kCovering:
      return Lookup(kCoveringTexts, status);
  }
  return "status " + std::to_string(status);
}

}  // namespace karven
