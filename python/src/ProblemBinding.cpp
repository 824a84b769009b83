// karven.Problem: the problem of the workbench, its file, its slots.
#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Bindings.h"
#include "Conversions.h"
#include "ProblemHandle.h"
#include "base/SafeFile.h"
#include "objectives/LipschitzEstimate.h"
#include "problem/LibraryPolicy.h"
#include "problem/ProblemFile.h"
#include "problem/ProblemRules.h"

namespace karven::python {

namespace {

// What a slot holds, as Problem.objective(k) and the others give it.
struct SlotView {
  std::string kind;  // "empty", "text", "library", "python"
  std::string text;  // the function text or the library path
  // The object is shared with the slot, not copied, so a view keeps the function alive even after
  // the slot has been given something else.
  py::object function = py::none();
  bool active = false;
  bool loaded = false;  // a library slot whose library is loaded
};

// Takes a snapshot: the text is copied and the flags are read once, so a view that Python keeps
// does not follow later changes of the slot.
SlotView ViewOf(const FunctionSlot& slot) {
  SlotView view;
  view.text = std::string(slot.Text());
  view.active = slot.active != 0;
  switch (slot.kind) {
    case SlotKind::Text:
      view.kind = "text";
      break;
    case SlotKind::Callback:
      view.kind = "python";
      // The cast is unchecked: every callback in a problem shown here has to be a PythonFunction.
      view.function = static_cast<const PythonFunction&>(*slot.callback).Function();
      break;
    case SlotKind::Library:
      // An empty slot also has the Library kind, so IsEmpty tells the two apart. A slot that keeps
      // a path without a loaded function is "library" with loaded false.
      view.kind = slot.IsEmpty() ? "empty" : "library";
      view.loaded = slot.function != nullptr;
      break;
  }
  return view;
}

// Both ends are allowed values. The refusal is a ValueError, whereas a bad slot number in
// CheckSlot is an IndexError.
void CheckRange(int value, int low, int high, const char* what) {
  if (value < low || value > high)
    RaiseValueError(std::string(what) + " " + std::to_string(value) + " is outside " +
                    std::to_string(low) + " ... " + std::to_string(high));
}

void CheckSlot(int k, int slots, const char* group) {
  if (k < 0 || k >= slots)
    throw py::index_error(std::string("no ") + group + " slot " + std::to_string(k) +
                          " (slots 0 ... " + std::to_string(slots - 1) + ")");
}

// The three groups of function slots.
struct SlotGroup {
  const char* name;
  int slots;
  // Equalities and inequalities are arrays of the same type, so one member pointer can name either
  // and the same code serves both.
  std::array<FunctionSlot, kConstraintSlots> Problem::*constraints;  // null: the objectives
  const char* setter;
  const char* setterDoc;
  const char* viewDoc;
};

// The setter of this group is bound by itself in BindProblem, because it also takes the active
// flag; the loop over the constraint groups passes it by.
constexpr SlotGroup kObjectiveGroup{
    "objective", kObjectiveSlots, nullptr, "set_objective", "", "What objective slot k holds."};
constexpr SlotGroup kEqualityGroup{
    "equality",
    kConstraintSlots,
    &Problem::equalities,
    "set_equality",
    "Equality slot k (0 ... 99), h(x) = 0, takes a function as set_objective does and becomes "
    "active (inactive when emptied).",
    "What equality slot k holds."};
constexpr SlotGroup kInequalityGroup{
    "inequality",
    kConstraintSlots,
    &Problem::inequalities,
    "set_inequality",
    "Inequality slot k (0 ... 99), g(x) <= 0, takes a function as set_objective does and "
    "becomes active (inactive when emptied).",
    "What inequality slot k holds."};

// The number is checked before it is used as an index. The reference returned points into the
// problem itself, so what is assigned through it changes the problem.
FunctionSlot& SlotOf(Problem& problem, const SlotGroup& group, int k) {
  CheckSlot(k, group.slots, group.name);
  if (group.constraints == nullptr) return problem.objectives[static_cast<std::size_t>(k)];
  return (problem.*group.constraints)[static_cast<std::size_t>(k)];
}

// Gives a slot what a set_... call names: a text, a Python function, a
// library, or nothing. A refused text or library leaves the slot as it was.
void Assign(ProblemHandle& handle, FunctionSlot& slot, const std::string& name,
            const py::object& function, const std::optional<std::string>& library) {
  // The check comes before the slot is touched. After it a library is looked at first, then None,
  // a text and a callable; anything else is a TypeError.
  handle.CheckIdle();
  if (library) {
    if (!function.is_none())
      RaiseValueError(name + ": give either a function or a library, not both");
    // An empty path empties the slot, as an empty text and None do below.
    if (library->empty()) {
      slot.Empty();
      return;
    }
    // As the command line's define: a relative path is taken from the working folder.
    std::error_code error;
    const std::filesystem::path path = std::filesystem::absolute(*library, error);
    std::string message;
    // The error of making the path absolute is tested first, so AttachLibrary is not called with a
    // path that could not be formed; the message below comes from whichever of the two steps
    // failed.
    if (error || !slot.AttachLibrary(path.string(), &message))
      RaiseValueError(name + ": " + (error ? error.message() : message));
    return;
  }
  // With neither a function nor a library the slot is emptied, so set_objective(3) clears
  // objective slot 3.
  if (function.is_none()) {
    slot.Empty();
  } else if (py::isinstance<py::str>(function)) {
    const std::string text = function.cast<std::string>();
    if (text.empty()) {
      slot.Empty();
    } else if (!slot.AssignText(text)) {
      // The text was refused by the slot's own interpreter, which still holds the message for it.
      RaiseValueError(slot.interpreter.ErrorMessage());
    }
  } else if (PyCallable_Check(function.ptr()) != 0) {
    handle.AssignFunction(slot, function, name);
  } else {
    throw py::type_error(name + ": a function is a text, a Python callable or None, not " +
                         py::str(py::type::of(function).attr("__name__")).cast<std::string>());
  }
}

// A type that is neither of the two is shown as its number, so reading the property or printing
// the problem does not fail on it.
std::string ProblemTypeName(int type) {
  return type == kSingleObjective ? "mono"
         : type == kMultiCriteria ? "multi"
                                  : std::to_string(type);
}

// An unknown name or number falls through to the one refusal at the end, which quotes the value as
// Python writes it. True and False are ints in Python and are taken as 1 and 0.
int ProblemTypeOf(const py::object& value) {
  if (py::isinstance<py::str>(value)) {
    const std::string name = value.cast<std::string>();
    if (name == "mono") return kSingleObjective;
    if (name == "multi") return kMultiCriteria;
  } else if (py::isinstance<py::int_>(value)) {
    const int type = value.cast<int>();
    if (type == kSingleObjective || type == kMultiCriteria) return type;
  }
  RaiseValueError("the problem type is 'mono' (or 0) or 'multi' (or 1), not " +
                  py::repr(value).cast<std::string>());
}

// Bounds given as one number for every variable or as n numbers.
std::vector<double> BoundValues(const py::handle& values, int n, const char* what) {
  // The length is left open here so that a single number can be told from a full row. For n = 3
  // the value 5 becomes 5, 5, 5, and two values are refused.
  std::vector<double> out = ToValues(values, -1, false, what);
  if (out.size() == 1 && n != 1) out.assign(static_cast<std::size_t>(n), out[0]);
  if (static_cast<int>(out.size()) != n)
    RaiseValueError(std::string(what) + ": " + std::to_string(out.size()) +
                    " values given, the problem has " + std::to_string(n) + " variables");
  // Only NaN is refused here; infinities go on to CheckBounds, which judges each bound together
  // with the other side of the box.
  for (double v : out)
    if (std::isnan(v)) RaiseValueError(std::string(what) + ": a bound is not a number");
  return out;
}

// A bound that is not finite, or a box whose width is not, is refused as the
// run would refuse it.
void CheckBounds(int i, double lower, double upper, const char* what) {
  // An empty text from BoundsRefusal means that the pair is accepted. The index is passed on to
  // it, and set_box gives -1 when no single variable is meant.
  if (std::string why = ProblemRules::BoundsRefusal(i, lower, upper); !why.empty())
    throw py::value_error(std::string(what) + ": " + why);
}

// The setters of one side pass the new values together with the stored values of the other side,
// so each is judged against the box as it stands. Only the first n pairs are looked at.
void CheckBox(const double* lower, const double* upper, std::size_t n, const char* what) {
  for (std::size_t i = 0; i < n; ++i) CheckBounds(static_cast<int>(i), lower[i], upper[i], what);
}

// Reads into a new handle and returns it only when the whole load has succeeded, so a failure at
// any step leaves Python with an exception and no half-read problem.
std::unique_ptr<ProblemHandle> Load(const std::string& path, bool trustLibraries) {
  CheckedPath(path);
  auto handle = std::make_unique<ProblemHandle>();
  std::error_code error;
  // The error code keeps this test from throwing. A path that does not exist gives false here and
  // is reported by the reader below.
  if (std::filesystem::is_directory(path, error))
    RaiseValueError(path + ": is a directory, not a problem file");
  FixedLibraryPolicy policy(trustLibraries);
  ProblemLoadResult result;
  {
    // A FIFO may be fed by another thread of this program.
    py::gil_scoped_release release;
    // No other thread can reach the new handle yet. The result is kept and turned into exceptions
    // or warnings only after the block, when the interpreter is held again.
    result = LoadProblemFile(path, handle->problem(), policy);
  }
  std::string message = result.message;
  // Line breaks become spaces so that the exception's text stays on one line behind the path.
  std::replace(message.begin(), message.end(), '\n', ' ');
  // This status is singled out before the general refusal, because it is the one that becomes an
  // OSError and carries the system's reason.
  if (result.status == ProblemLoadResult::kOpenFailed) {
    Raise(PyExc_OSError,
          path + ": " + message + (result.reason.empty() ? "" : " " + result.reason));
  }
  if (!result.ok()) RaiseValueError(path + ": " + message);
  // The reader accepts an empty file and leaves the problem unchanged, so without this test the
  // caller would get a new default problem in place of an error.
  if (result.emptyFile) RaiseValueError(path + ": the file is empty");
  // A warning filter can turn any of these warnings into an exception; the load then fails and the
  // handle is freed.
  for (const std::string& library : result.unloadedLibraries)
    Warn(gLoadWarning, trustLibraries
                           ? "library " + library + " could not be loaded; its slot is undefined"
                           : "library " + library +
                                 " not loaded (no trust_libraries=True); its slot is undefined");
  // The index is the group number the reader reports: 0 for objectives, 1 for inequalities, 2 for
  // equalities. This is not the order in which the groups are bound further down.
  static const char* const kGroups[] = {"objective", "inequality", "equality"};
  for (const FailedSlotText& failed : result.failedTexts)
    Warn(gLoadWarning, SlotName(kGroups[failed.group], failed.slot) + ": '" + failed.text +
                           "' does not compile (" + failed.reason + "); the slot is empty");
  return handle;
}

void Save(ProblemHandle& handle, const std::string& path) {
  CheckedPath(path);
  const Problem& problem = handle.problem();
  if (const std::string slot = CallbackSlotName(problem); !slot.empty())
    RaiseValueError("the function of " + slot +
                    " is a Python function; a problem file has no place for it. Give the "
                    "slot a text or a library first.");
  // The count setters allow this state, so that the two counts can be set in either order: a = 3
  // with m still 0 is accepted there and stopped only here.
  if (problem.equalityCount > problem.constraintCount)
    RaiseValueError("the equalities (" + std::to_string(problem.equalityCount) +
                    ") outnumber the constraints in all (" +
                    std::to_string(problem.constraintCount) +
                    "); constraint_count counts equalities and inequalities together");
  // The record is made while the interpreter is held; the write, which waits
  // for the reader of a FIFO (perhaps another thread of this program), is not.
  const std::vector<unsigned char> bytes = SerializeProblem(problem);
  std::string reason;
  bool written = false;
  {
    py::gil_scoped_release release;
    // The view borrows the bytes, which live until the function returns.
    written = SafeFile::Write(
        path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), &reason);
  }
  if (!written) Raise(PyExc_OSError, path + ": " + kFailedToSave + " " + reason);
}

// The selected objective at x, as the calculator gives it: the value, or the
// interpreter's message or "Function is undefined" as a ValueError.
double Evaluate(ProblemHandle& handle, const py::handle& x) {
  // The selected slot is evaluated whatever the problem's type is; for a multicriteria problem
  // this is not the convolution of its objectives.
  Problem& problem = handle.problem();
  // The point needs exactly n values, but NaN and infinities are passed on to the function.
  const std::vector<double> point = ToValues(x, problem.variableCount, false, "the point");
  const int k = problem.selectedObjective;
  // The number is checked before it indexes the slots, so this function does not depend on how it
  // came to be set.
  if (k < 0 || k >= kObjectiveSlots)
    RaiseValueError("the selected objective " + std::to_string(k) +
                    " is not one of the objective slots 0 ... 9");
  FunctionSlot& slot = problem.objectives[k];
  FunctionEvaluator evaluator(problem);  // its own status: the runs' stays as it was
  double value = 0.0;
  {
    // The operation covers the evaluation alone and has ended before any exception below is
    // raised.
    ProblemHandle::Operation operation(handle);
    value = evaluator.EvaluateSlot(slot, point.data());
  }
  // This is called before the evaluator's status is read, so an exception raised here is seen
  // instead of the general text about a function that gave no value.
  handle.RaiseAfterEvaluations();
  if (evaluator.status == FunctionEvaluator::kUndefinedFunction)
    RaiseValueError("Function is undefined");
  if (evaluator.status == FunctionEvaluator::kInterpreterError) {
    // Only a text slot has an interpreter message of its own. Blanks at its end are cut off before
    // it is raised.
    std::string text = slot.kind == SlotKind::Text ? slot.interpreter.ErrorText()
                                                   : "the Python function gave no value";
    while (!text.empty() && text.back() == ' ') text.pop_back();
    RaiseValueError(text);
  }
  return value;
}

py::array_t<double> LipschitzConstants(const Problem& problem) {
  // The clamp keeps m + 1 within the stored constants whatever the count says. With m = 2 there
  // are 3 values: the constraints at 0 and 1 and the objective at 2.
  const int m = std::clamp(problem.constraintCount, 0, kMaxConstraints);
  return ToArray(problem.functionConstants.data(), m + 1);
}

std::string Repr(const ProblemHandle& handle) {
  const Problem& p = handle.problem();
  std::string text = "<karven.Problem " + ProblemTypeName(p.problemType) + ", " +
                     std::to_string(p.variableCount) + " variables, " +
                     std::to_string(p.equalityCount) + " equalities, " +
                     std::to_string(p.InequalityCount()) + " inequalities";
  // Only the figure that matters for the type is shown: how many objectives a multicriteria
  // problem has, or which slot a single-objective one uses.
  if (p.problemType == kMultiCriteria)
    text += ", " + std::to_string(p.objectiveCount) + " objectives";
  else
    text += ", objective slot " + std::to_string(p.selectedObjective);
  return text + ">";
}

// The Python functions of the slots take part in Python's garbage
// collection, so that a function that refers to its own problem does not keep
// both alive for ever.
int Traverse(PyObject* self, visitproc visit, void* arg) {
#if PY_VERSION_HEX >= 0x03090000
  // From Python 3.9 on, an instance of a heap type holds a reference to its type and has to report
  // it, or the collector's count for the type does not come out.
  Py_VISIT(Py_TYPE(self));
#endif
  ProblemHandle* handle = nullptr;
  try {
    // The collector may come upon the Python object before its C++ part has been constructed; the
    // cast then fails and there is nothing to report.
    handle = py::cast<ProblemHandle*>(py::handle(self));
  } catch (const py::cast_error&) {
    return 0;  // not constructed
  }
  if (handle == nullptr) return 0;
  // Py_VISIT expands to code that uses the names visit and arg and returns a nonzero result at
  // once. That is why the lambda captures exactly these names and why its result has to be passed
  // back to the collector.
  return handle->VisitPythonFunctions([visit, arg](const PythonFunction& function) {
    Py_VISIT(function.Function().ptr());
    return 0;
  });
}

// Dropping the functions breaks a cycle such as a problem whose objective is a closure over that
// same problem. An object not yet constructed holds none, and the cast error is caught because it
// must not pass into the collector's C code.
int Clear(PyObject* self) {
  try {
    if (ProblemHandle* handle = py::cast<ProblemHandle*>(py::handle(self)))
      handle->EmptyPythonFunctions();
  } catch (const py::cast_error&) {
  }
  return 0;
}

// pybind11 calls this while it is making the type, before the type is readied. The flag and the
// traverse function belong together: Python does not accept a collected type without one.
void SetUpCollection(PyHeapTypeObject* heapType) {
  PyTypeObject* type = &heapType->ht_type;
  type->tp_flags |= Py_TPFLAGS_HAVE_GC;
  type->tp_traverse = Traverse;
  type->tp_clear = Clear;
}

}  // namespace

void BindProblem(py::module_& m) {
  // The view class is registered ahead of the problem whose methods return it. Its fields are
  // read-only, since a change to a view would not reach the slot.
  py::class_<SlotView>(m, "Slot", "What a function slot of the problem holds.")
      .def_readonly("kind", &SlotView::kind, "'empty', 'text', 'library' or 'python'")
      .def_readonly("text", &SlotView::text, "the function text or the library's path")
      .def_readonly("function", &SlotView::function, "the Python function, or None")
      .def_readonly("active", &SlotView::active)
      .def_readonly("loaded", &SlotView::loaded, "a library slot whose library is loaded")
      .def("__repr__", [](const SlotView& v) {
        std::string text = "<karven.Slot " + v.kind;
        if (v.kind == "python")
          text += " " + py::repr(v.function).cast<std::string>();
        else if (!v.text.empty())
          text += " '" + v.text + "'";
        if (v.kind == "library" && !v.loaded) text += " (not loaded)";
        return text + (v.active ? ", active>" : ">");
      });

  // The class object is kept in a variable because the loops at the end and BindProblemState add
  // more methods to it.
  py::class_<ProblemHandle> problem(m, "Problem", R"(The optimisation problem of the workbench.

Problem() is a new problem as the workbench's New makes it: 3 variables in the
box [-12, 12], accuracy 0.01, no constraints, every slot empty. Problem.load
reads a problem file. The results of runs live in the Result of solve, never in
the problem.)",
                                    py::custom_type_setup(SetUpCollection));
  problem.def(py::init<>())
      .def_static("load", &Load, py::arg("path"), py::arg("trust_libraries") = false,
                  R"(Reads a problem file. The libraries it names are loaded only with
trust_libraries=True (they run code of their own); the slots of libraries that
are not loaded keep their paths, evaluate as undefined and are saved again
unchanged, with a LoadWarning each. A text of the file that does not compile
leaves its slot empty, with a LoadWarning. OSError when the file cannot be
read, ValueError when it is not a problem file.)")
      .def("save", &Save, py::arg("path"),
           R"(Writes the problem file (the old file stays whole if the write fails).
A problem holding a Python function is refused with ValueError: the file has no
place for it.)")
      .def_property(
          "variable_count", [](const ProblemHandle& h) { return h.problem().variableCount; },
          [](ProblemHandle& h, int n) {
            // The idle check and the range check both come before the assignment, so a refused
            // call leaves the count as it was; the other setters keep this order too.
            h.CheckIdle();
            CheckRange(n, 1, kMaxVariables, "the number of variables");
            // Only the count changes. Going from 3 to 5 variables brings the bounds already stored
            // at 3 and 4 into use.
            h.problem().variableCount = n;
          },
          "n, 1 ... 100")
      .def_property(
          "equality_count", [](const ProblemHandle& h) { return h.problem().equalityCount; },
          [](ProblemHandle& h, int a) {
            h.CheckIdle();
            // The number is held to the model's limit but not compared with constraint_count; Save
            // makes that comparison.
            CheckRange(a, 0, kMaxConstraints, "the number of equalities");
            h.problem().equalityCount = a;
          },
          "a, the equality constraints among the constraint_count ones")
      .def_property(
          "constraint_count", [](const ProblemHandle& h) { return h.problem().constraintCount; },
          [](ProblemHandle& h, int c) {
            h.CheckIdle();
            CheckRange(c, 0, kMaxConstraints, "the number of constraints");
            h.problem().constraintCount = c;
          },
          "m, the constraints in all, equalities and inequalities, <= 100")
      .def_property_readonly(
          "inequality_count", [](const ProblemHandle& h) { return h.problem().InequalityCount(); },
          "m - a")
      .def_property(
          "objective_count", [](const ProblemHandle& h) { return h.problem().objectiveCount; },
          [](ProblemHandle& h, int q) {
            h.CheckIdle();
            CheckRange(q, 0, kObjectiveSlots, "the number of objectives");
            h.problem().objectiveCount = q;
          },
          "q, the objectives of a multicriteria problem, 0 ... 10")
      .def_property(
          "type", [](const ProblemHandle& h) { return ProblemTypeName(h.problem().problemType); },
          [](ProblemHandle& h, const py::object& value) {
            h.CheckIdle();
            h.problem().problemType = ProblemTypeOf(value);
          },
          "'mono' (single objective) or 'multi' (multicriteria)")
      .def_property(
          "selected_objective",
          [](const ProblemHandle& h) { return h.problem().selectedObjective; },
          [](ProblemHandle& h, int k) {
            h.CheckIdle();
            CheckRange(k, 0, kObjectiveSlots - 1, "the selected objective");
            h.problem().selectedObjective = k;
          },
          "the objective slot of a single-objective problem, 0 ... 9")
      .def_property(
          "accuracy", [](const ProblemHandle& h) { return h.problem().accuracy; },
          [](ProblemHandle& h, double eps) {
            h.CheckIdle();
            // An empty text means that the value is accepted; otherwise it becomes the text of the
            // ValueError.
            if (std::string why = ProblemRules::AccuracyRefusal(eps); !why.empty())
              throw py::value_error("accuracy: " + why);
            h.problem().accuracy = eps;
          },
          "the accuracy handed to every method, a finite number greater than 0")
      .def_property(
          "lower_bounds",
          [](const ProblemHandle& h) {
            // A copy is returned, so p.lower_bounds[0] = 1 changes only the copy; the whole row
            // has to be assigned to change the problem.
            return ToArray(h.problem().lowerBounds.data(), h.problem().variableCount);
          },
          [](ProblemHandle& h, const py::handle& values) {
            h.CheckIdle();
            const auto lower = BoundValues(values, h.problem().variableCount, "lower_bounds");
            // The new lower bounds are checked in full against the stored upper ones before any is
            // copied, so a refusal leaves the box whole. Bounds beyond the first n keep their
            // values.
            CheckBox(lower.data(), h.problem().upperBounds.data(), lower.size(), "lower_bounds");
            std::copy(lower.begin(), lower.end(), h.problem().lowerBounds.begin());
          },
          "the lower bound of each variable (one number sets them all)")
      .def_property(
          "upper_bounds",
          [](const ProblemHandle& h) {
            return ToArray(h.problem().upperBounds.data(), h.problem().variableCount);
          },
          [](ProblemHandle& h, const py::handle& values) {
            h.CheckIdle();
            const auto upper = BoundValues(values, h.problem().variableCount, "upper_bounds");
            // This mirrors the lower bounds: the new upper side is judged against the stored lower
            // side. To move both sides at once, set_box checks the new pair together.
            CheckBox(h.problem().lowerBounds.data(), upper.data(), upper.size(), "upper_bounds");
            std::copy(upper.begin(), upper.end(), h.problem().upperBounds.begin());
          },
          "the upper bound of each variable (one number sets them all)")
      .def(
          "set_box",
          [](ProblemHandle& h, double low, double high, std::optional<int> index) {
            h.CheckIdle();
            Problem& p = h.problem();
            if (index) {
              // The limit is the model's 100 variables and not n, so with n = 3 the box of
              // variable 7 can be set before the count is raised.
              CheckSlot(*index, kMaxVariables, "variable");
              CheckBounds(*index, low, high, "set_box");
              p.lowerBounds[*index] = low;
              p.upperBounds[*index] = high;
              return;
            }
            // One check is enough, as every variable gets the same pair. Variables at n and beyond
            // are left alone.
            CheckBounds(-1, low, high, "set_box");
            for (int i = 0; i < p.variableCount; ++i) {
              p.lowerBounds[i] = low;
              p.upperBounds[i] = high;
            }
          },
          py::arg("low"), py::arg("high"), py::arg("index") = py::none(),
          "The box [low, high] of variable index, or of every variable of the problem.")
      .def_property(
          "multipliers",
          [](const ProblemHandle& h) {
            return ToArray(h.problem().convolutionMultipliers.data(), kObjectiveSlots);
          },
          [](ProblemHandle& h, const py::handle& values) {
            h.CheckIdle();
            const auto w = ToValues(values, -1, false, "multipliers");
            // The limit keeps the copy inside the ten stored values. Giving [1, 2] sets slots 0
            // and 1 and leaves slots 2 ... 9 as they were.
            if (w.size() > static_cast<std::size_t>(kObjectiveSlots))
              RaiseValueError("multipliers: at most 10 values, one per objective slot");
            std::copy(w.begin(), w.end(), h.problem().convolutionMultipliers.begin());
          },
          "the convolution multiplier of each of the 10 objective slots (setting k values sets "
          "the first k)")
      .def_property(
          "active_objectives",
          [](const ProblemHandle& h) {
            std::vector<int> active;
            for (int k = 0; k < kObjectiveSlots; ++k)
              if (h.problem().objectives[k].active != 0) active.push_back(k);
            return active;
          },
          [](ProblemHandle& h, const std::vector<int>& slots) {
            h.CheckIdle();
            // All the numbers are checked before a flag is changed, so one bad slot leaves the
            // whole choice as it was.
            for (int k : slots) CheckSlot(k, kObjectiveSlots, "objective");
            // The list replaces the earlier choice. [0, 2, 2] makes slots 0 and 2 active and the
            // other eight inactive; repeats and order do not matter.
            for (int k = 0; k < kObjectiveSlots; ++k)
              h.problem().objectives[k].active =
                  std::find(slots.begin(), slots.end(), k) != slots.end() ? 1 : 0;
          },
          "the active objective slots: those of the convolution of a multicriteria problem")
      .def(
          "set_objective",
          [](ProblemHandle& h, int k, const py::object& function,
             const std::optional<std::string>& library, std::optional<bool> active) {
            FunctionSlot& slot = SlotOf(h.problem(), kObjectiveGroup, k);
            Assign(h, slot, SlotName("objective", k), function, library);
            // The flag is set only after Assign has succeeded, so a refused function does not
            // change it.
            if (active) slot.active = *active ? 1 : 0;
          },
          py::arg("k"), py::arg("function") = py::none(), py::kw_only(),
          py::arg("library") = py::none(), py::arg("active") = py::none(),
          R"(Objective slot k (0 ... 9) takes a function: a text such as
'(x0,x1)=sqr(x1-sqr(x0))', compiled at once (ValueError with the interpreter's
message when it does not compile), a Python callable taking a numpy array of the
n values and returning a float, or None to empty it; or library=PATH, a shared
library exporting func. active sets the slot's flag; None leaves it.)")
      .def("evaluate", &Evaluate, py::arg("x"),
           "The selected objective at the point x, as the function calculator gives it; "
           "ValueError with the interpreter's message or 'Function is undefined' when it has "
           "no value there.")
      .def_property(
          "lipschitz_constants",
          [](const ProblemHandle& h) { return LipschitzConstants(h.problem()); },
          [](ProblemHandle& h, const py::handle& values) {
            h.CheckIdle();
            Problem& p = h.problem();
            const int m = std::clamp(p.constraintCount, 0, kMaxConstraints);
            // Exactly m + 1 values are needed, so constraint_count has to be right before the
            // constants are set.
            const auto constants = ToValues(values, m + 1, false, "lipschitz_constants");
            // The test is written as a negation so that NaN, for which every comparison is false,
            // is refused along with negative values.
            for (double c : constants)
              if (!(c >= 0.0))
                RaiseValueError("lipschitz_constants: a Lipschitz constant is 0 or more");
            std::copy(constants.begin(), constants.end(), p.functionConstants.begin());
          },
          "the covering method's constants: 0 ... m-1 the constraints, m the objective")
      .def(
          "estimate_lipschitz",
          [](ProblemHandle& h) {
            {
              // The inner block ends the operation before RaiseAfterEvaluations is called. The
              // samples are taken and the constants stored while it is still open.
              ProblemHandle::Operation operation(h);
              LipschitzEstimate::Run(h.problem()).ApplyTo(h.problem());
            }
            h.RaiseAfterEvaluations();
            return LipschitzConstants(h.problem());
          },
          "Estimates the Lipschitz constants from samples over the box (twice the largest "
          "slope found), keeps those it finds no slope for, and returns them all.")
      .def("__repr__", &Repr);

  // The two constraint groups take their functions alike; every group shows
  // its slots alike.
  for (const SlotGroup& group : {kEqualityGroup, kInequalityGroup}) {
    problem.def(
        group.setter,
        [group](ProblemHandle& h, int k, const py::object& function,
                const std::optional<std::string>& library) {
          FunctionSlot& slot = SlotOf(h.problem(), group, k);
          Assign(h, slot, SlotName(group.name, k), function, library);
          // The flag follows what the slot holds after Assign: 1 for a text, a library or a
          // function and 0 for an emptied slot. When Assign throws, this line is not reached and
          // the old flag stays.
          slot.active = slot.IsEmpty() ? 0 : 1;
        },
        py::arg("k"), py::arg("function") = py::none(), py::kw_only(),
        py::arg("library") = py::none(), group.setterDoc);
  }
  // The objectives join in here, since SlotOf finds the right array for all three groups.
  for (const SlotGroup& group : {kObjectiveGroup, kEqualityGroup, kInequalityGroup}) {
    problem.def(
        group.name,
        [group](ProblemHandle& h, int k) { return ViewOf(SlotOf(h.problem(), group, k)); },
        py::arg("k"), group.viewDoc);
  }
  BindProblemState(problem);
}

}  // namespace karven::python
