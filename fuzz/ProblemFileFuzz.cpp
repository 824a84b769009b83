// libFuzzer target for the problem file reader: any bytes are either refused,
// leaving the problem exactly as it was, or read into a problem whose counts lie
// within the model and whose record, written again, reads back to itself.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "problem/LibraryPolicy.h"
#include "problem/ProblemFile.h"
#include "workbench/Workbench.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace karven;
  // Libraries are never loaded: the reader's own work is what is fuzzed.
  static FixedLibraryPolicy policy(false);
  static auto wb = std::make_unique<Workbench>();
  Problem& problem = wb->problem;

  const std::vector<unsigned char> before = SerializeProblem(problem);
  const ProblemLoadResult result = LoadProblemBytes(data, size, problem, policy);
  const std::vector<unsigned char> after = SerializeProblem(problem);
  Require(after.size() == kProblemFileSize);
  if (!result.ok() || result.emptyFile) {
    Require(after == before);
    Require(result.ok() || result.message.rfind(kUnexpectedFileFormat, 0) == 0);
    return 0;
  }
  Require(problem.variableCount >= 1 && problem.variableCount <= kMaxVariables);
  Require(problem.equalityCount <= problem.constraintCount);
  Require(problem.constraintCount <= kMaxConstraints);
  Require(problem.objectiveCount <= kObjectiveSlots);
  Require(problem.selectedObjective < kObjectiveSlots);
  Require(problem.problemType == kSingleObjective || problem.problemType == kMultiCriteria);

  // What was read is a fixed point of writing and reading.
  Require(LoadProblemBytes(after, problem, policy).ok());
  Require(SerializeProblem(problem) == after);

  // The slots that were read evaluate without harm.
  double x[kMaxVariables] = {};
  double values[kMaxConstraints + kObjectiveSlots + 1] = {};
  wb->evaluator.EvaluateFullVector(x, values);
  wb->evaluator.EvaluateProblemVector(x, values);
  return 0;
}
