// The core alone making the run that `karven-cli solve` makes: the problem file
// loaded, the settings applied, one run by the run protocol, the function value
// printed. The overhead measurement compares the two whole processes.
//   karven_cli_corerun FILE METHOD SEED [NAME=VALUE]...
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "bm/RandomSource.h"
#include "problem/LibraryPolicy.h"
#include "problem/ProblemFile.h"
#include "run/RunCommands.h"
#include "workbench/Workbench.h"

int main(int argc, char** argv) {
  using namespace karven;
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s FILE METHOD SEED [NAME=VALUE]...\n", argv[0]);
    return 1;
  }
  auto workbench = std::make_unique<Workbench>();
  FixedLibraryPolicy policy(false);
  if (!LoadProblemFile(argv[1], workbench->problem, policy).ok()) return 2;
  RunMethod method;
  if (!RunMethodFromName(argv[2], &method)) return 1;
  for (int i = 4; i < argc; ++i)
    if (workbench->settings.SetAssignment(argv[i], nullptr) != MethodSettings::kSetOk) return 1;
  LcgRandomSource random(static_cast<std::uint32_t>(std::strtoul(argv[3], nullptr, 10)));
  RunCommands commands(*workbench, nullptr, &random);
  RunReport report;
  if (commands.Run(method, &report) != RunCommands::kRunDone) return 2;
  std::printf("%s\n", report.message.c_str());
  return 0;
}
