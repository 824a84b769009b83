// Problem.copy() and the pickling of karven.Problem. A problem travels as its
// file record with what the record has no place for: the Python functions of
// its slots, which of its library slots had their library loaded, and its
// Lipschitz constants and current point. A copy is made from the same state
// and shares the Python functions with its original.
#include <pybind11/stl.h>

#include <algorithm>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "Bindings.h"
#include "Conversions.h"
#include "ProblemHandle.h"
#include "problem/LibraryPolicy.h"
#include "problem/ProblemFile.h"

namespace karven::python {

namespace {

// Calls visit(group, k, slot) for every function slot of the problem, group by
// group as the messages name them.
template <typename Visit>
void ForEachSlot(Problem& problem, Visit visit) {
  for (int k = 0; k < kObjectiveSlots; ++k) visit("objective", k, problem.objectives[k]);
  for (int k = 0; k < kConstraintSlots; ++k) visit("equality", k, problem.equalities[k]);
  for (int k = 0; k < kConstraintSlots; ++k) visit("inequality", k, problem.inequalities[k]);
}

FunctionSlot& SlotNamed(Problem& problem, const std::string& group, int k) {
  const int slots = group == "objective" ? kObjectiveSlots : kConstraintSlots;
  if (k < 0 || k >= slots || (group != "objective" && group != "equality" && group != "inequality"))
    RaiseValueError("not a pickled karven.Problem: no " + group + " slot " + std::to_string(k));
  if (group == "objective") return problem.objectives[k];
  return group == "equality" ? problem.equalities[k] : problem.inequalities[k];
}

using SlotRef = std::tuple<std::string, int>;
using SlotFunction = std::tuple<std::string, int, py::object>;

// What a problem is beside its record. For pickling (portable) every Python
// function is first checked to pickle (karven._portable_function).
py::dict StateOf(ProblemHandle& handle, bool portable) {
  Problem& problem = handle.problem();
  const std::vector<unsigned char> record = SerializeProblem(problem);
  std::vector<SlotRef> libraries;
  std::vector<SlotFunction> functions;
  py::object portableFunction;
  if (portable) portableFunction = py::module_::import("karven").attr("_portable_function");
  ForEachSlot(problem, [&](const char* group, int k, const FunctionSlot& slot) {
    if (slot.kind == SlotKind::Library && slot.function != nullptr)
      libraries.emplace_back(group, k);
    if (slot.kind != SlotKind::Callback) return;
    py::object function = static_cast<const PythonFunction&>(*slot.callback).Function();
    if (portable) function = portableFunction(function, SlotName(group, k));
    functions.emplace_back(group, k, function);
  });
  py::dict state;
  state["record"] = py::bytes(reinterpret_cast<const char*>(record.data()), record.size());
  state["libraries"] = libraries;
  state["functions"] = functions;
  state["constants"] =
      std::vector<double>(problem.functionConstants.begin(), problem.functionConstants.end());
  state["point"] = std::vector<double>(problem.currentPoint.begin(), problem.currentPoint.end());
  return state;
}

// A new problem made from a state: the record read without its libraries,
// then the libraries that were loaded loaded again from their paths (one that
// cannot be is an error: the problem would not be the same), the Python
// functions given back to their slots, the constants and the point restored.
std::unique_ptr<ProblemHandle> FromState(const py::dict& state) {
  auto handle = std::make_unique<ProblemHandle>();
  Problem& problem = handle->problem();
  const std::string record = state["record"].cast<std::string>();
  FixedLibraryPolicy noLibraries(false);
  const ProblemLoadResult loaded = LoadProblemBytes(
      reinterpret_cast<const unsigned char*>(record.data()), record.size(), problem, noLibraries);
  if (!loaded.ok() || loaded.emptyFile)
    RaiseValueError("not a pickled karven.Problem: " + loaded.message);
  for (const auto& [group, k] : state["libraries"].cast<std::vector<SlotRef>>()) {
    FunctionSlot& slot = SlotNamed(problem, group, k);
    const int active = slot.active;
    std::string message;
    if (!slot.AttachLibrary(std::string(slot.Text()), &message)) {
      std::replace(message.begin(), message.end(), '\n', ' ');
      RaiseValueError("the problem's " + SlotName(group.c_str(), k) + ": " + message);
    }
    slot.active = active;
  }
  for (const auto& [group, k, function] : state["functions"].cast<std::vector<SlotFunction>>()) {
    FunctionSlot& slot = SlotNamed(problem, group, k);
    const int active = slot.active;
    handle->AssignFunction(slot, function, SlotName(group.c_str(), k));
    slot.active = active;
  }
  const auto constants = state["constants"].cast<std::vector<double>>();
  const auto point = state["point"].cast<std::vector<double>>();
  if (constants.size() != problem.functionConstants.size() ||
      point.size() != problem.currentPoint.size())
    RaiseValueError("not a pickled karven.Problem: its constants or point have other sizes");
  std::copy(constants.begin(), constants.end(), problem.functionConstants.begin());
  std::copy(point.begin(), point.end(), problem.currentPoint.begin());
  return handle;
}

}  // namespace

void BindProblemState(py::class_<ProblemHandle>& problem) {
  problem
      .def(
          "copy",
          [](ProblemHandle& handle) {
            handle.CheckIdle();
            return FromState(StateOf(handle, false));
          },
          "A problem of its own with everything this one holds: the same texts, the same "
          "libraries (loaded again), the same Python functions (shared, not copied), the same "
          "box, multipliers and Lipschitz constants.")
      .def(py::pickle(
          [](ProblemHandle& handle) {
            handle.CheckIdle();
            return StateOf(handle, true);
          },
          [](const py::dict& state) { return FromState(state); }));
}

}  // namespace karven::python
