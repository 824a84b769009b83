#pragma once

#include <string>
#include <vector>

namespace karven {

class Problem;
struct RunReport;

// What a user should hear about a run beside its "Function value = ..."
// message: before it, the problems that make a run pointless (each with the
// choice to run anyway); after it, what went wrong with its end point.

// The warnings for a run of the problem as it stands, empty when there is
// nothing to warn of:
// - a single-objective problem whose selected objective slot has no function
//   (empty, or a library that is not loaded): the run ends at its first
//   evaluation with the value 0;
// - a multicriteria problem one of whose objectives in the convolution has no
//   function (likewise);
// - a multicriteria problem whose convolution multipliers are all 0, or that
//   has no objectives: the convolution is constant, the run stays at its start.
std::vector<std::string> RunWarnings(const Problem& problem);

// The note on a finished run, empty when there is none: the final evaluation
// that gave the value shown failed at the end point, or, for a multicriteria
// problem, the end point could not be added to the Pareto set.
std::string RunEndNote(const RunReport& report, bool multicriteria);

}  // namespace karven
