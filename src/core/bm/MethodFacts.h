#pragma once

#include <string_view>

namespace karven {

// What a method asks of the problem's functions: values only (local), values
// and gradients by differences (with gradients), values over the whole box
// (global); a population of points over the box evolved generation by
// generation (population), or several objectives at once, whose run delivers
// a front of points (several objectives).
enum class MethodKind { kLocal, kGradient, kGlobal, kPopulation, kSeveralObjectives };

// "local", "with gradients", "global", "population", "several objectives".
constexpr std::string_view MethodKindText(MethodKind kind) {
  return kind == MethodKind::kLocal        ? "local"
         : kind == MethodKind::kGradient   ? "with gradients"
         : kind == MethodKind::kGlobal     ? "global"
         : kind == MethodKind::kPopulation ? "population"
                                           : "several objectives";
}

// A method as a list of methods shows it: its kind, the constraints it takes
// besides the box, whether a run with the default settings draws random
// numbers, a one-line description and the paper it comes from.
struct MethodFacts {
  MethodKind kind;
  bool inequalities;
  bool equalities;
  bool randomised;
  std::string_view description;
  std::string_view citation;
};

}  // namespace karven
