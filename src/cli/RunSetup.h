#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "bm/RandomSource.h"
#include "run/RunReport.h"
#include "run/Study.h"

namespace karven {
class LipschitzEstimate;
struct MethodEntry;
class RunCommands;
class Workbench;
}  // namespace karven

namespace karven::cli {

struct GivenOption;
struct OptionRule;

// The options that solve and sweep share: how a run is set up.
struct RunSetup {
  bool haveMethod = false;
  RunMethod method = RunMethod::kPowell;
  const MethodEntry* entry = nullptr;             // the --method, from the method catalogue
  std::vector<std::string> settings;              // NAME=VALUE, in the order given
  std::vector<std::pair<int, double>> lipschitz;  // functionConstants entries
  bool lipschitzAuto = false;                     // --lipschitz auto: estimated first
  // The evaluations of the estimate ApplyLipschitz made (0 without one).
  mutable long long estimateEvaluations = 0;
  bool haveSeed = false;
  std::uint32_t seed = 0;
  bool trustLibraries = false;
  bool haveStart = false;
  std::vector<double> start;
  std::string startFile;

  // The shared options followed by a command's own ones; without --method
  // for a command that names its methods otherwise (compare).
  static std::vector<OptionRule> OptionRules(std::initializer_list<OptionRule> own,
                                             bool withMethod = true);
  // Takes option (and its value) when it is one of the shared ones; a
  // malformed value is refused.
  bool TakeOption(const GivenOption& option);
  // The faults of the options together, once all are taken (a missing
  // --method among them when needMethod is set).
  void CheckOptions(bool needMethod = true) const;
  // After the problem is loaded: the settings, the constants and the start
  // point go into the workbench; refusals are thrown. With estimateInRun the
  // estimate of --lipschitz auto is left to the run (EstimateInRun).
  void Apply(Workbench& workbench, bool estimateInRun = false) const;
  // The Lipschitz constants: with --lipschitz auto (and estimate set) every
  // one the samples can estimate (a note on stderr names them when note is
  // set), then the ones given as I=L. A sweep calls it again for each weight
  // vector, since the convolution's constant follows the weights.
  void ApplyLipschitz(Workbench& workbench, bool note, bool estimate = true) const;
  // With --lipschitz auto: the run of commands starts with the estimate
  // (counted and traced apart from the run's evaluations), noted on stderr,
  // and the constants given as I=L then replace the estimated ones.
  void EstimateInRun(RunCommands& commands) const;
  // The --lipschitz options as the request of each run of a study.
  LipschitzRequest Lipschitz() const;
  // The random source of the run: seeded with --seed, else with a fresh seed.
  std::unique_ptr<RandomSource> MakeRandom() const;
};

// After a run: why the final evaluation at the end point failed, naming the
// first function of it that gave no value ("objective slot 0: Divide by zero",
// "objective slot 2 holds no function"); empty when every one gave a value.
// Reads what the last evaluation of each function left; evaluates nothing.
std::string FinalEvaluationFailure(Workbench& workbench, RunMethod method);

}  // namespace karven::cli
