#pragma once

#include <span>
#include <string_view>

#include "bm/MethodFacts.h"

namespace karven {

struct MethodSettings;

// One algorithm of NLopt that a run can use: its name as NLopt spells it, its
// facts (a randomised one takes its seed from the run's random source; the
// gradients of one with gradients are central differences), whether it runs a
// local algorithm inside and the fewest variables it works with.
struct NloptAlgorithm {
  std::string_view name;
  int code;  // the nlopt_algorithm value
  MethodFacts facts;
  bool runsLocal;
  int minVariables;
};

// Every algorithm, in the order of the settings' algorithm choice.
std::span<const NloptAlgorithm> NloptAlgorithms();
// The algorithm of that name, or null.
const NloptAlgorithm* FindNloptAlgorithm(std::string_view name);

// The algorithm and local algorithm the settings choose (null when a choice
// holds no entry).
const NloptAlgorithm* SelectedNloptAlgorithm(const MethodSettings& settings);
const NloptAlgorithm* SelectedNloptLocalAlgorithm(const MethodSettings& settings);
// Chooses the algorithm of that name in settings; false (settings unchanged)
// when the choice has no such entry.
bool SelectNloptAlgorithm(MethodSettings& settings, std::string_view name);

}  // namespace karven
