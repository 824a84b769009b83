#pragma once

#include <string_view>

namespace karven {

// What a method asks of the problem's functions: values only (local), values
// and gradients, exact or by differences (with gradients), values over the whole box
// (global).
enum class MethodKind { kLocal, kGradient, kGlobal };

// "local", "with gradients", "global".
constexpr std::string_view MethodKindText(MethodKind kind) {
  return kind == MethodKind::kLocal      ? "local"
         : kind == MethodKind::kGradient ? "with gradients"
                                         : "global";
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
