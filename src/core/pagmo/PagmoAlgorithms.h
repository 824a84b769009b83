#pragma once

#include <span>
#include <string_view>

#include "bm/MethodFacts.h"

namespace karven {

struct MethodSettings;

// One algorithm of pagmo2 that a run can use: its name as pagmo spells it,
// its facts (every one is randomised and takes its seed from the run's random
// source; kind kSeveralObjectives for the multi-objective ones, whose run
// delivers a front), the fewest variables and the fewest individuals it works
// with, and the number the population size must be a multiple of.
struct PagmoAlgorithm {
  std::string_view name;
  MethodFacts facts;
  int minVariables;
  int minPopulation;
  int populationMultiple;
};

// Every algorithm, in the order of the settings' algorithm choice: the
// single-objective ones, then those for several objectives.
std::span<const PagmoAlgorithm> PagmoAlgorithms();
// The algorithm of that name, or null.
const PagmoAlgorithm* FindPagmoAlgorithm(std::string_view name);

// The algorithm the settings choose (null when the choice holds no entry).
const PagmoAlgorithm* SelectedPagmoAlgorithm(const MethodSettings& settings);
// Chooses the algorithm of that name in settings; false (settings unchanged)
// when the choice has no such entry.
bool SelectPagmoAlgorithm(MethodSettings& settings, std::string_view name);

// The algorithm optimises several objectives at once.
inline bool TakesSeveralObjectives(const PagmoAlgorithm& algorithm) {
  return algorithm.facts.kind == MethodKind::kSeveralObjectives;
}

}  // namespace karven
