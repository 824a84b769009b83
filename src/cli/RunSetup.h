#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bm/RandomSource.h"
#include "run/RunReport.h"

namespace karven {
class Workbench;
}

namespace karven::cli {

class ArgList;

// The options that solve and sweep share: how a run is set up.
struct RunSetup {
  bool haveMethod = false;
  RunMethod method = RunMethod::kPowell;
  std::vector<std::string> settings;              // NAME=VALUE, in the order given
  std::vector<std::pair<int, double>> lipschitz;  // functionConstants entries
  bool lipschitzAuto = false;                     // --lipschitz auto: estimated first
  bool haveSeed = false;
  std::uint32_t seed = 0;
  bool trustLibraries = false;
  bool haveStart = false;
  std::vector<double> start;
  std::string startFile;

  // Takes option (and its value) when it is one of the shared ones.
  bool TakeOption(const std::string& option, ArgList& args);
  // After the problem is loaded: the settings, the constants and the start
  // point go into the workbench; refusals are thrown.
  void Apply(Workbench& workbench) const;
  // The Lipschitz constants: with --lipschitz auto every one the samples can
  // estimate (a note on stderr names them when note is set), then the ones
  // given as I=L. A sweep calls it again for each weight vector, since the
  // convolution's constant follows the weights.
  void ApplyLipschitz(Workbench& workbench, bool note) const;
  // The random source of the run: seeded with --seed, else from the clock.
  std::unique_ptr<RandomSource> MakeRandom() const;
};

}  // namespace karven::cli
