/*
 * Translates between run methods and their short names, and turns status codes into words. Names
 * come from one table indexed by the method's enum value; status texts come from the class that
 * implements the method, so a code is always looked up together with its method.
 */
#include "run/RunReport.h"

#include <array>

#include "bm/ConjugateGradients.h"
#include "bm/DirectSearch.h"
#include "bm/PowellMethod.h"
#include "global/ClusterMethod.h"
#include "global/CoveringMethod.h"
#include "nlopt/NloptMethod.h"
#include "nlp/LagrangeMethod.h"
#include "nlp/PenaltyMethod.h"
#include "pagmo/PagmoMethod.h"

namespace karven {

namespace {

// Entry i names the method whose enum value is i, so the order must follow RunMethod; the lookups
// in both directions rely on it.
constexpr std::array<std::string_view, kRunMethodCount> kNames = {
    "powell", "cg", "direct", "penalty", "lagrange", "cluster", "covering"};

}  // namespace

std::string_view RunMethodName(RunMethod method) {
  // NLopt and pagmo have the values 7 and 8, past the table's last index 6, and would otherwise
  // come out as "unknown".
  if (method == RunMethod::kNlopt) return "nlopt";
  if (method == RunMethod::kPagmo) return "pagmo";
  const int index = static_cast<int>(method);
  if (index < 0 || index >= kRunMethodCount) return "unknown";
  return kNames[index];
}

// Searches the table only, so "nlopt" and "pagmo" give false too; on false, *method keeps its old
// value.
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

StatusTable StatusTexts(RunMethod method) {
  switch (method) {
    case RunMethod::kPowell:
      return PowellMethod::StatusTexts();
    case RunMethod::kConjugateGradients:
      return ConjugateGradients::StatusTexts();
    case RunMethod::kDirectSearch:
      return DirectSearch::StatusTexts();
    case RunMethod::kPenalty:
      return PenaltyMethod::StatusTexts();
    case RunMethod::kLagrange:
      return LagrangeMethod::StatusTexts();
    case RunMethod::kCluster:
      return ClusterMethod::StatusTexts();
    case RunMethod::kCovering:
      return CoveringMethod::StatusTexts();
    case RunMethod::kNlopt:
      return NloptMethod::StatusTexts();
    case RunMethod::kPagmo:
      return PagmoMethod::StatusTexts();
  }
  // Reached only by a value that is none of the enumerators, such as a bad cast.
  return {};
}

std::string StatusText(RunMethod method, int status) {
  const char* text = FindStatusText(StatusTexts(method), status);
  return text != nullptr ? text : "status " + std::to_string(status);
}

std::string StatusText(RunMethod method, int status, const StatusFacts& facts) {
  const char* text = FindStatusText(StatusTexts(method), status, facts);
  return text != nullptr ? text : "status " + std::to_string(status);
}

std::string RunReport::MethodName() const {
  std::string name(RunMethodName(method));
  // With an empty algorithm the colon still stays, as in "nlopt:".
  if (method == RunMethod::kNlopt || method == RunMethod::kPagmo) name += ":" + algorithm;
  return name;
}

}  // namespace karven
