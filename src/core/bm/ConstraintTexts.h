#pragma once

#include <string>

namespace karven {

// "1 equality", "2 inequalities", "1 equality and 2 inequalities": the
// constraints of a problem besides its box.
std::string ConstraintCountText(int equalities, int inequalities);

// The names of the algorithms of a catalogue (entries with a name and facts)
// that take a problem's equalities (when equalities is set) and inequalities
// (when inequalities is set), separated by ", ".
template <typename Algorithms>
std::string TakersOf(const Algorithms& algorithms, bool equalities, bool inequalities) {
  std::string list;
  for (const auto& algorithm : algorithms) {
    if ((equalities && !algorithm.facts.equalities) ||
        (inequalities && !algorithm.facts.inequalities))
      continue;
    list += (list.empty() ? "" : ", ") + std::string(algorithm.name);
  }
  return list;
}

}  // namespace karven
