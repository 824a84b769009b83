#pragma once

#include <span>
#include <string_view>

namespace karven {

struct MethodSettings;

// What an algorithm asks of the problem's function: values only (local
// derivative-free), values and gradients (the gradients by central
// differences), or values over the whole box (global).
enum class NloptKind { kLocal, kGradient, kGlobal };

// One algorithm of NLopt that a run can use: its name as NLopt spells it, its
// kind, which constraints it takes besides the box, whether it runs a local
// algorithm inside and whether it draws random numbers (then its run takes the
// seed from the run's random source), the fewest variables it works with, a
// one-line description and the paper it comes from.
struct NloptAlgorithm {
  std::string_view name;
  int code;  // the nlopt_algorithm value
  NloptKind kind;
  bool inequalities;
  bool equalities;
  bool runsLocal;
  bool randomised;
  int minVariables;
  std::string_view description;
  std::string_view citation;
};

// Every algorithm, in the order of the settings' algorithm choice.
std::span<const NloptAlgorithm> NloptAlgorithms();
// The algorithm of that name, or null.
const NloptAlgorithm* FindNloptAlgorithm(std::string_view name);
// "local", "with gradients", "global".
std::string_view NloptKindText(NloptKind kind);

// The algorithm and local algorithm the settings choose (null when a choice
// holds no entry).
const NloptAlgorithm* SelectedNloptAlgorithm(const MethodSettings& settings);
const NloptAlgorithm* SelectedNloptLocalAlgorithm(const MethodSettings& settings);
// Chooses the algorithm of that name in settings; false (settings unchanged)
// when the choice has no such entry.
bool SelectNloptAlgorithm(MethodSettings& settings, std::string_view name);

}  // namespace karven
