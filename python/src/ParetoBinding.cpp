// karven.ParetoSet: the Pareto set, its set file and the Pareto table's actions.
#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <memory>
#include <string>
#include <vector>

#include "Bindings.h"
#include "Conversions.h"
#include "ParetoHandle.h"
#include "ProblemHandle.h"
#include "base/TextFile.h"
#include "multi/SetFile.h"
#include "run/ParetoActions.h"

namespace karven::python {

namespace {

// The constraint count already includes the equalities, so they are not added again. With n = 3, a
// = 1, m = 4 and q = 2 there are 9 columns: x in 0 ... 2, h in 3, g in 4 ... 6 and f in 7 ... 8.
int Columns(const ParetoSet& set) {
  return set.GetVariableCount() + set.GetConstraintCount() + set.GetObjectiveCount();
}

// Columns first ... first + count of the table, one row per point.
py::array_t<double> Block(const ParetoSet& set, int first, int count) {
  const int points = set.GetPointCount();
  // The values are copied out, so the array stays as it is when the set changes later. A negative
  // count gives a block of no columns, and the inner loop below then copies nothing.
  py::array_t<double> block({points, count < 0 ? 0 : count});
  auto out = block.mutable_unchecked<2>();
  for (int p = 0; p < points; ++p) {
    const ParetoSet::Point& point = set.RawPoint(p);
    for (int j = 0; j < count; ++j) out(p, j) = point[static_cast<std::size_t>(first + j)];
  }
  return block;
}

// Takes a point number as Python sequences do: with 5 points, -1 becomes 4, while 5 and -6 are
// refused. The class has no __iter__, so a Python for loop over a set calls __getitem__ with 0, 1,
// 2 ... and relies on this IndexError to stop.
int PointIndex(const ParetoSet& set, int p) {
  const int points = set.GetPointCount();
  if (p < 0) p += points;
  if (p < 0 || p >= points)
    throw py::index_error("no point " + std::to_string(p) + " (the set holds " +
                          std::to_string(points) + ")");
  return p;
}

// Writes the k values of a row into point p, group by group as the table's
// cells store them.
void StoreRow(ParetoSet& set, int p, const std::vector<double>& row) {
  // The row must hold Columns(set) values, which is not checked here; both callers size it
  // beforehand. The inequality cells are numbered from 0 again after the equalities, so with n = 3
  // and a = 1 inequality 0 comes from row[4].
  const int n = set.GetVariableCount();
  const int a = set.GetEqualityCount();
  const int m = set.GetConstraintCount();
  const int q = set.GetObjectiveCount();
  for (int j = 0; j < n; ++j) set.SetVariable(j, p, row[j]);
  for (int j = 0; j < a; ++j) set.SetEquality(j, p, row[n + j]);
  for (int j = 0; j < m - a; ++j) set.SetInequality(j, p, row[n + a + j]);
  for (int j = 0; j < q; ++j) set.SetObjective(j, p, row[n + m + j]);
}

// One of the Pareto table's actions on the set with the problem: the set is
// lent to the problem's workbench while it runs.
template <typename Action>
void Act(ParetoHandle& handle, ProblemHandle& problem, Action action) {
  // The message and status live outside the block so that they outlast the loan. The loan is
  // declared last and therefore ends first: the handle has its set back before the operation ends
  // and before anything below can throw.
  std::string message;
  ParetoActions::Status status = ParetoActions::kOk;
  {
    ProblemHandle::Operation operation(problem);
    Workbench& workbench = problem.workbench();
    // The two sets are swapped, so the action finds the handle's points in workbench.paretoSet,
    // and its changes are in handle.set once the loan ends. Until then handle.set holds the
    // workbench's own points.
    SetLoan loan(workbench.paretoSet, &handle.set);
    status = action(workbench, &message);
  }
  // This comes before the status is looked at, so an exception raised here takes the place of the
  // action's own message.
  problem.RaiseAfterEvaluations();
  if (status == ParetoActions::kSizeMismatch)
    message += " Call convert(problem) first to resize it on purpose.";
  if (status != ParetoActions::kOk) RaiseValueError(message);
}

std::unique_ptr<ParetoHandle> Load(const std::string& path) {
  CheckedPath(path);
  auto handle = std::make_unique<ParetoHandle>();
  std::string message;
  SetFile::Status status = SetFile::kOk;
  {
    // A FIFO may be fed by another thread of this program.
    py::gil_scoped_release release;
    // Nothing in this block touches a Python object, and the new handle is not yet known to any
    // other thread. The status is only stored here, because raising needs the interpreter back.
    status = SetFile::Read(path, handle->set, &message);
  }
  // A file that cannot be opened is an OSError and any other failure a ValueError; the general
  // texts stand in when the reader left no message.
  if (status == SetFile::kCannotOpen)
    Raise(PyExc_OSError, message.empty() ? path + ": cannot read the set file" : message);
  if (status != SetFile::kOk)
    RaiseValueError(message.empty() ? path + ": not a set file" : message);
  return handle;
}

// A set made from its pickled sizes and points.
std::unique_ptr<ParetoHandle> SetFromState(const py::tuple& state) {
  // The five items are n, a, m, q and the points, in the order in which the pickling function in
  // BindPareto writes them; the two must change together.
  if (state.size() != 5) RaiseValueError("not a pickled karven.ParetoSet");
  auto handle = std::make_unique<ParetoHandle>();
  ParetoSet& set = handle->set;
  set.SetVariableCount(state[0].cast<int>());
  set.SetEqualityCount(state[1].cast<int>());
  set.SetConstraintCount(state[2].cast<int>());
  set.SetObjectiveCount(state[3].cast<int>());
  const auto points = state[4].cast<DoubleArray>();
  const int columns = Columns(set);
  // The number of dimensions is tested first because shape(1) does not exist for a flat array. The
  // sizes come from the pickle, so width and point count are held to the set's limits before any
  // point is stored. Sizes n = 2, a = 0, m = 1 and q = 1 need an N x 4 array.
  if (points.ndim() != 2 || points.shape(1) != columns || columns > ParetoSet::kPointWidth ||
      points.shape(0) > ParetoSet::kCapacity)
    RaiseValueError("not a pickled karven.ParetoSet: its points do not fit its sizes");
  const auto rows = points.unchecked<2>();
  for (py::ssize_t p = 0; p < rows.shape(0); ++p) {
    // The point is appended without values and StoreRow then fills all its columns. The set began
    // empty, so row p of the array lands in point p.
    set.AppendPoint(nullptr, 0);
    std::vector<double> row(static_cast<std::size_t>(columns));
    for (int j = 0; j < columns; ++j) row[static_cast<std::size_t>(j)] = rows(p, j);
    StoreRow(set, static_cast<int>(p), row);
  }
  return handle;
}

std::string Repr(const ParetoHandle& handle) {
  const ParetoSet& s = handle.set;
  return "<karven.ParetoSet " + std::to_string(s.GetPointCount()) + " points of " +
         std::to_string(s.GetVariableCount()) + " variables, " +
         std::to_string(s.GetEqualityCount()) + " equalities, " +
         std::to_string(s.GetConstraintCount() - s.GetEqualityCount()) + " inequalities, " +
         std::to_string(s.GetObjectiveCount()) + " objectives>";
}

}  // namespace

// The functions that make a set return a unique_ptr, whose ownership passes to the Python object.
// BindProblem has to run before this, as it does in the module's start, so that the signatures
// pybind11 writes for convert, recount and select show the Python name of the problem class.
void BindPareto(py::module_& m) {
  py::class_<ParetoHandle>(m, "ParetoSet", R"(A Pareto set: points of n variables with their a
equality values, m - a inequality values and q objective values, at most 1000
points. The columns are named as the set file's header: x0 ..., h0 ..., g0 ...,
f0 ....)")
      .def(py::init<>(), "An empty set of sizes 0.")
      .def_static("load", &Load, py::arg("path"),
                  "Reads a set file; OSError when it cannot be read, ValueError naming the line "
                  "when it is not a set file.")
      .def(
          "save",
          [](const ParetoHandle& h, const std::string& path) {
            CheckedPath(path);
            // The text is made while the interpreter is held; the write, which
            // waits for the reader of a FIFO, is not.
            const std::string text = SetFile::Text(h.set);
            std::string message;
            bool written = false;
            {
              py::gil_scoped_release release;
              written = WriteTextFile(path, text, &message);
            }
            if (!written)
              Raise(PyExc_OSError,
                    message.empty() ? path + ": cannot write the set file" : message);
          },
          py::arg("path"),
          "Writes the set file (the old file stays whole if the write fails); every value "
          "keeps four decimals.")
      .def(
          "text", [](const ParetoHandle& h) { return SetFile::Text(h.set); },
          "The set file's text.")
      .def("__len__", [](const ParetoHandle& h) { return h.set.GetPointCount(); })
      .def_property_readonly("variable_count",
                             [](const ParetoHandle& h) { return h.set.GetVariableCount(); })
      .def_property_readonly("equality_count",
                             [](const ParetoHandle& h) { return h.set.GetEqualityCount(); })
      .def_property_readonly("constraint_count",
                             [](const ParetoHandle& h) { return h.set.GetConstraintCount(); })
      .def_property_readonly("objective_count",
                             [](const ParetoHandle& h) { return h.set.GetObjectiveCount(); })
      .def_property_readonly(
          "headers",
          [](const ParetoHandle& h) {
            std::vector<std::string> headers;
            // Row 0 of the table is its header line, so the names are there even when the set
            // holds no points.
            for (int col = 0; col < Columns(h.set); ++col)
              headers.push_back(SetFile::CellText(h.set, col, 0));
            return headers;
          },
          "The column names x0 ..., h0 ..., g0 ..., f0 ....")
      .def_property_readonly(
          "points", [](const ParetoHandle& h) { return Block(h.set, 0, Columns(h.set)); },
          "Every point as a row of the table: N x (n + m + q).")
      .def_property_readonly(
          "x", [](const ParetoHandle& h) { return Block(h.set, 0, h.set.GetVariableCount()); },
          "The variables, N x n.")
      .def_property_readonly(
          "h",
          [](const ParetoHandle& h) {
            return Block(h.set, h.set.GetVariableCount(), h.set.GetEqualityCount());
          },
          "The equality values, N x a.")
      .def_property_readonly(
          "g",
          [](const ParetoHandle& h) {
            const ParetoSet& s = h.set;
            // The inequalities start after the variables and equalities and are m - a wide:
            // columns 4 ... 6 for n = 3, a = 1, m = 4.
            return Block(s, s.GetVariableCount() + s.GetEqualityCount(),
                         s.GetConstraintCount() - s.GetEqualityCount());
          },
          "The inequality values, N x (m - a).")
      .def_property_readonly(
          "f",
          [](const ParetoHandle& h) {
            const ParetoSet& s = h.set;
            // The objectives start at n + m, since m counts both kinds of constraint.
            return Block(s, s.GetVariableCount() + s.GetConstraintCount(), s.GetObjectiveCount());
          },
          "The objective values, N x q.")
      .def("__getitem__",
           [](const ParetoHandle& h, int p) {
             // The row is a copy: changing an element of it leaves the set alone, and a changed
             // row has to be assigned back with s[p] = row.
             return ToArray(h.set.RawPoint(PointIndex(h.set, p)).data(), Columns(h.set));
           })
      .def("__setitem__",
           [](ParetoHandle& h, int p, const py::handle& row) {
             const int index = PointIndex(h.set, p);
             // The exact count is demanded here because StoreRow indexes the row without checking.
             // NaN and infinities are let through.
             StoreRow(h.set, index, ToValues(row, Columns(h.set), false, "a row of the set"));
           })
      .def(
          "append",
          [](ParetoHandle& h, const py::handle& x) {
            const std::vector<double> values = ToValues(x, -1, false, "the point");
            if (!h.set.AppendPoint(values.data(), static_cast<int>(values.size())))
              RaiseValueError(h.set.GetPointCount() >= ParetoSet::kCapacity
                                  ? "the set is full (1000 points)"
                                  : "the point's variables do not fit beside the other "
                                    "values (n + m + q > 210)");
          },
          py::arg("x"),
          "Appends a point of these variables; its other values read 0 until it is recounted.")
      .def(
          "remove", [](ParetoHandle& h, int p) { h.set.RemovePoint(PointIndex(h.set, p)); },
          py::arg("p"), "Removes point p.")
      .def(
          "convert",
          [](ParetoHandle& h, ProblemHandle& problem) {
            // The sizes are not compared first, as differing sizes are what this action is for.
            Act(h, problem, [](Workbench& wb, std::string* message) {
              return ParetoActions::Convert(wb, message);
            });
          },
          py::arg("problem"), "\"Convert\": resizes every point to the problem's sizes.")
      .def(
          "recount",
          [](ParetoHandle& h, ProblemHandle& problem) {
            // Act hands back no result, so the count leaves the action through this captured
            // reference and is read after Act returns.
            int failed = 0;
            Act(h, problem, [&failed](Workbench& wb, std::string* message) {
              // The check runs inside the action, where wb.paretoSet is the lent set. Its status
              // is passed on unchanged, so that Act can add the hint about convert to a size
              // mismatch.
              const ParetoActions::Status sizes =
                  ParetoActions::CheckSizes(wb.paretoSet, wb.problem, message);
              return sizes != ParetoActions::kOk ? sizes
                                                 : ParetoActions::Recount(wb, message, &failed);
            });
            return failed;
          },
          py::arg("problem"),
          "\"Recount\": writes the problem's constraint and objective values at each point into "
          "it; a set of points of other sizes than the problem's is refused (convert it first). "
          "Returns the number of points whose evaluation failed (their "
          "values are kept all the same).")
      .def(
          "select",
          [](ParetoHandle& h, ProblemHandle& problem) {
            Act(h, problem, [](Workbench& wb, std::string* message) {
              // As in recount, a size mismatch is found before Select runs, so no point has been
              // dropped when the call is refused.
              const ParetoActions::Status sizes =
                  ParetoActions::CheckSizes(wb.paretoSet, wb.problem, message);
              return sizes != ParetoActions::kOk ? sizes : ParetoActions::Select(wb, message);
            });
          },
          py::arg("problem"),
          "\"Select\": keeps the points that can be evaluated, are feasible within the accuracy "
          "and that no other point beats in every objective; a set of points of other sizes than "
          "the problem's is refused (convert it first).")
      .def_static(
          "merge",
          [](const std::vector<const ParetoHandle*>& sets) {
            std::vector<const ParetoSet*> parts;
            // Only pointers to the sets are gathered; the points are joined into the new handle
            // and the given sets are passed as const.
            for (const ParetoHandle* s : sets) parts.push_back(&s->set);
            auto merged = std::make_unique<ParetoHandle>();
            std::string message;
            if (ParetoActions::Merge(parts, &merged->set, &message) != ParetoActions::kOk)
              RaiseValueError(message);
            return merged;
          },
          py::arg("sets"), "The points of sets of equal sizes joined, in order, into a new set.")
      .def(py::pickle(
          [](const ParetoHandle& h) {
            // Every value as it is, not the set file's four decimals.
            const ParetoSet& s = h.set;
            // The order and number of these items are what SetFromState expects.
            return py::make_tuple(s.GetVariableCount(), s.GetEqualityCount(),
                                  s.GetConstraintCount(), s.GetObjectiveCount(),
                                  Block(s, 0, Columns(s)));
          },
          [](const py::tuple& state) { return SetFromState(state); }))
      .def("__repr__", &Repr);
}

}  // namespace karven::python
