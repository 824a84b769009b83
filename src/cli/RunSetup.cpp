/*
 * Collects the run options from the command line, checks them, and carries them into a loaded
 * workbench. TakeOption is called for each option, CheckOptions once after the last, and Apply
 * only when the problem is loaded, because sizes and indices can be checked only against it.
 * Settings and constants wait in lists until then, in the order given. The Lipschitz estimate is
 * made either in Apply or, through EstimateInRun, at the start of the run. After the run,
 * FinalEvaluationFailure looks through the function slots for the first that gave no value.
 */
#include "RunSetup.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "CliSupport.h"
#include "Options.h"
#include "base/NumberText.h"
#include "global/LipschitzEstimate.h"
#include "run/MethodCatalogue.h"
#include "run/RunCommands.h"
#include "workbench/PointFile.h"
#include "workbench/Workbench.h"

namespace karven::cli {

namespace {

// The flag tells whether the option takes a value. "--method" must stay first: OptionRules leaves
// it out by starting one entry later.
constexpr OptionRule kRunOptions[] = {
    {"--method", true},
    {"--set", true},
    {"--lipschitz", true},
    {"--seed", true},
    {"--start", true},
    {"--start-file", true},
    {"--trust-libraries", false},
    {"--max-evaluations", true},
    {"--max-seconds", true},
};

// "I=L": constant I of the covering method. The constant is a number of 0 or
// more; the index is checked against the problem when the setup is applied.
std::pair<int, double> ParseLipschitz(const std::string& option, const std::string& text) {
  int index = 0;
  std::string rest;
  SplitIndexed(option, text, &index, &rest);
  double value = 0.0;
  // Text that is no number is a usage error, while a negative number is well formed and so an
  // input error. "2=10" comes back as the pair 2 and 10.0.
  if (!ParseDouble(rest, &value)) UsageError(option + ": '" + rest + "' is not a number");
  if (value < 0.0)
    InputError(option + " " + text + ": the constant " + rest +
               " is negative; a Lipschitz constant is 0 or more");
  return {index, value};
}

}  // namespace

std::vector<OptionRule> RunSetup::OptionRules(std::initializer_list<OptionRule> own,
                                              bool withMethod) {
  std::vector<OptionRule> rules(std::begin(kRunOptions) + (withMethod ? 0 : 1),
                                std::end(kRunOptions));
  rules.insert(rules.end(), own.begin(), own.end());
  return rules;
}

// Returns false for an option it does not know, which leaves that option to the command's own
// handling. Repeated --set and --lipschitz options add up; for the other options that carry a
// value, such as --start or --seed, the last one replaces the earlier.
bool RunSetup::TakeOption(const GivenOption& given) {
  const std::string& option = given.name;
  const std::string& value = given.value;
  if (option == "--method") {
    entry = FindMethod(value);
    if (entry == nullptr)
      UsageError("--method: unknown method '" + value +
                 "' (powell, cg, direct, penalty, lagrange, cluster, covering, nlopt:NAME, "
                 "pagmo:NAME; see karven-cli methods)");
    method = entry->method;
    haveMethod = true;
  } else if (option == "--set") {
    // Only the shape is checked here: "=5" and "abc" are refused, "abc=" passes. Whether the name
    // and the value are acceptable is decided in Apply.
    if (value.empty() || value.front() == '=' || value.find('=') == std::string::npos)
      UsageError("--set: expected NAME=VALUE, got '" + value + "'");
    settings.push_back(value);
  } else if (option == "--lipschitz") {
    // "auto" sets a flag and adds no entry, so it can be combined with I=L options, which then
    // override the estimate for their own index.
    if (value == "auto") {
      lipschitzAuto = true;
      return true;
    }
    lipschitz.push_back(ParseLipschitz(option, value));
  } else if (option == "--seed") {
    if (!ParseUnsigned32(value, &seed))
      UsageError(option + ": '" + value + "' is not an integer 0 ... 4294967295");
    haveSeed = true;
  } else if (option == "--max-evaluations") {
    int evaluations = 0;
    if (!ParseInt(value, &evaluations) || evaluations < 1)
      UsageError(option + ": '" + value + "' is not a number of evaluations 1 ... 2147483647");
    // The limit becomes an ordinary setting, so 500 is stored as "budgetEvaluations=500" and takes
    // its turn among the --set options in command-line order.
    settings.push_back("budgetEvaluations=" + std::to_string(evaluations));
  } else if (option == "--max-seconds") {
    double seconds = 0.0;
    // Written as !(seconds > 0.0) so that a NaN, for which every comparison is false, is refused
    // along with zero and negative values.
    if (!ParseDouble(value, &seconds) || !(seconds > 0.0) || seconds > 2147483647.0)
      UsageError(option + ": '" + value + "' is not a number of seconds above 0");
    settings.push_back("budgetSeconds=" + FormatExact(seconds));
  } else if (option == "--trust-libraries") {
    trustLibraries = true;
  } else if (option == "--start") {
    start = ParseDoubleList(option, value);
    haveStart = true;
  } else if (option == "--start-file") {
    if (value.empty()) UsageError("--start-file needs a file name");
    startFile = value;
  } else {
    return false;
  }
  return true;
}

void RunSetup::CheckOptions(bool needMethod) const {
  // haveMethod is tested rather than method, which holds a default value even when no --method was
  // given.
  if (needMethod && !haveMethod) UsageError("--method is required");
  if (haveStart && !startFile.empty()) UsageError("--start and --start-file exclude each other");
}

void RunSetup::Apply(Workbench& workbench, bool estimateInRun) const {
  Problem& problem = workbench.problem;
  for (const std::string& assignment : settings) {
    std::string prompt;
    // A name that is not known is a usage error; any other refusal concerns the assignment itself
    // and is an input error. Assignments before the refused one are already in the workbench.
    const MethodSettings::SetStatus status = workbench.settings.SetAssignment(assignment, &prompt);
    if (status == MethodSettings::kUnknownField) UsageError("--set " + assignment + ": " + prompt);
    if (status != MethodSettings::kSetOk) InputError("--set " + assignment + ": " + prompt);
  }
  // The method's algorithm wins over a --set of it.
  if (entry != nullptr) SelectMethod(*entry, workbench.settings);
  // With estimateInRun only the estimate is put off: the constants given as I=L are still checked
  // against the problem and stored here, which EstimateInRun counts on.
  ApplyLipschitz(workbench, true, !estimateInRun);
  const int n = problem.variableCount;
  if (haveStart) {
    // The list must match the number of variables exactly, unlike a point file, which may hold
    // fewer values and then only draws a warning.
    if (static_cast<int>(start.size()) != n)
      InputError("--start has " + std::to_string(start.size()) + " values, the problem has " +
                 std::to_string(n) + " variables");
    for (int i = 0; i < n; ++i) problem.currentPoint[i] = start[i];
  }
  if (!startFile.empty()) {
    std::string message;
    int read = 0;
    // The file is read into a copy, so a failed read or a value that is not finite leaves the
    // current point untouched.
    std::array<double, kMaxVariables> point = problem.currentPoint;
    const PointFile::Status status =
        PointFile::Read(ReadablePath(startFile), point.data(), n, &read, &message);
    // A start that is not a number is refused, as --start refuses it.
    for (int i = 0; status == PointFile::kOk && i < read; ++i) {
      if (!std::isfinite(point[i]))
        InputError(startFile + ": value " + std::to_string(i) + " of the point is " +
                   FormatExact(point[i]) + ", not a finite number");
    }
    if (status == PointFile::kOk) problem.currentPoint = point;
    // This outcome only warns: the run goes on from the point the problem already had.
    if (status == PointFile::kNothingRead)
      std::fprintf(stderr, "karven-cli: warning: %s: %s\n", startFile.c_str(),
                   message.empty() ? "the file announces 100 values or more; nothing read"
                                   : message.c_str());
    else if (status != PointFile::kOk)
      InputError(message.empty() ? startFile + ": not a point file"
                                 : NamingStandardInput(message, startFile));
    else if (read < n)
      std::fprintf(stderr,
                   "karven-cli: warning: %s holds %d of the %d variables; the others "
                   "start at 0\n",
                   startFile.c_str(), read, n);
  }
}

namespace {

// "karven-cli: --lipschitz auto: 0=2.5, 2=10 (twice ...); 1=1 kept (no slope found)"
void NoteEstimate(const LipschitzEstimate& estimate, const Problem& problem) {
  std::string estimated, kept;
  for (int i = 0; i < static_cast<int>(estimate.results.size()); ++i) {
    std::string& list = estimate.Estimated(i) ? estimated : kept;
    // The values are read back from the problem, so the estimate must be in place and the I=L
    // constants not yet written over it; both callers keep that order.
    list += (list.empty() ? "" : ", ") + std::to_string(i) + "=" +
            FormatDouble("%.6g", problem.functionConstants[i]);
  }
  std::string line;
  if (!estimated.empty()) line = estimated + " (twice the largest slope found over the box)";
  if (!kept.empty()) line += (line.empty() ? "" : "; ") + kept + " kept (no slope found)";
  std::fprintf(stderr, "karven-cli: --lipschitz auto: %s\n", line.c_str());
}

}  // namespace

void RunSetup::EstimateInRun(RunCommands& commands) const {
  if (!lipschitzAuto) return;
  const std::vector<std::pair<int, double>> given = lipschitz;  // checked by Apply
  // The function is handed over now and called when the run has its estimate. It holds its own
  // copy of the given constants, so it does not depend on this setup still existing, and it prints
  // the note before they replace estimated values.
  commands.EstimateLipschitzFirst([given](const LipschitzEstimate& estimate, Problem& problem) {
    NoteEstimate(estimate, problem);
    for (const auto& [index, value] : given) problem.functionConstants[index] = value;
  });
}

void RunSetup::ApplyLipschitz(Workbench& workbench, bool note, bool estimate) const {
  Problem& problem = workbench.problem;
  if (lipschitzAuto && estimate) {
    const LipschitzEstimate made = LipschitzEstimate::Run(problem);
    made.ApplyTo(problem);
    if (note) NoteEstimate(made, problem);
  }
  const int m = problem.constraintCount;
  // Comes after the estimate so that given constants win: "auto" with "1=4" estimates them all and
  // then sets constant 1 to 4. If an index is given twice, the later value stays. With 3
  // constraints the indices 0 to 3 are accepted; the last test keeps the index inside the array
  // whatever the constraint count is.
  for (const auto& [index, value] : lipschitz) {
    // Entries 0 ... m-1 belong to the constraints, entry m to the objective.
    if (index < 0 || index > m || index >= kFunctionConstantCount)
      InputError("--lipschitz " + std::to_string(index) + ": the problem has constants 0 ... " +
                 std::to_string(m));
    problem.functionConstants[index] = value;
  }
}

namespace {

// Why a slot evaluated last gave no value, or "" when it gave one.
std::string SlotFailure(const FunctionSlot& slot, const char* group, int k) {
  const std::string name = std::string(group) + " slot " + std::to_string(k);
  if (slot.kind == SlotKind::Text) {
    // The interpreter holds the outcome of its latest evaluation, so this must be asked before
    // anything evaluates the slot again.
    if (slot.interpreter.ErrorCode() == Interpreter::kNoError) return "";
    std::string text = slot.interpreter.ErrorText();
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return name + ": " + text;
  }
  if (slot.function != nullptr) return "";
  // Without a function pointer there are two cases: nothing was ever put in the slot, or it names
  // a library that did not load.
  return name + (slot.IsEmpty() ? " holds no function" : " holds a library that is not loaded");
}

// The first of the first count active slots of a group that gave no value.
template <typename Slots>
std::string GroupFailure(const Slots& slots, int count, const char* group) {
  // Counts active slots only, while k runs over all of them. With count 2 and active flags 0, 1,
  // 0, 1, 1 the slots 1 and 3 are examined and slot 4 is not. Messages use k, the real slot
  // number.
  int walked = 0;
  for (int k = 0; k < static_cast<int>(slots.size()) && walked < count; ++k) {
    if (slots[k].active == 0) continue;
    ++walked;
    std::string failure = SlotFailure(slots[k], group, k);
    if (!failure.empty()) return failure;
  }
  return "";
}

}  // namespace

std::string FinalEvaluationFailure(Workbench& workbench, RunMethod method) {
  const Problem& problem = workbench.problem;
  const bool multi = problem.problemType == kMultiCriteria;
  const bool unconstrained = IsUnconstrainedMethod(method);
  const int k = problem.selectedObjective;
  const int q = std::clamp(problem.objectiveCount, 0, kObjectiveSlots);
  const int m = std::clamp(problem.constraintCount, 0, kMaxConstraints);
  // m counts the equalities too, so a is held to at most m and m - a, the number of inequalities,
  // cannot go negative: 3 constraints with 1 equality leave 2 inequalities.
  const int a = std::clamp(problem.equalityCount, 0, m);
  // The functions of the final evaluation, the value's first: the selected
  // objective (every method but an unconstrained multicriteria run, whose
  // value is the convolution), then the constraints and the convolution of the
  // constrained and global methods' vector.
  std::string failure;
  if (!(unconstrained && multi)) {
    // The index is checked before it is used on the array, and a bad one is itself the reason
    // returned.
    if (k < 0 || k >= kObjectiveSlots)
      return "the selected objective " + std::to_string(k) + " is not one of the slots 0 ... 9";
    failure = SlotFailure(problem.objectives[k], "objective", k);
  }
  // Each later group is looked at only while no failure is found, so the message names the first
  // one in this order.
  if (failure.empty() && multi) failure = GroupFailure(problem.objectives, q, "objective");
  if (failure.empty() && !unconstrained) {
    failure = GroupFailure(problem.equalities, a, "equality");
    if (failure.empty()) failure = GroupFailure(problem.inequalities, m - a, "inequality");
  }
  return failure;
}

std::unique_ptr<RandomSource> RunSetup::MakeRandom() const {
  // The flag, not the number, tells whether a seed was given, so --seed 0 counts as a seed.
  if (haveSeed) return std::make_unique<LcgRandomSource>(seed);
  return std::make_unique<LcgRandomSource>();
}

}  // namespace karven::cli
