/*
 * Carries Python exceptions across a run of the core, which sees them only as a failed evaluation
 * and a raised stop flag. Evaluate and PumpMessages hand the error that is set to TakeError, which
 * files it in the shared CallState. Operation clears that state at its start, and RaisePending or
 * RaiseAfterEvaluations throws what was kept to the Python caller afterwards.
 */
#include "ProblemHandle.h"

#include <pybind11/numpy.h>

#include <cstring>
#include <stdexcept>

#include "StopSignals.h"

namespace karven::python {

void CallState::TakeError() {
  monitor.stopRequested = 1;
  if (PyErr_ExceptionMatches(PyExc_KeyboardInterrupt)) {
    PyErr_Clear();
    ++interrupts;
    return;
  }
  if (pending) {
    PyErr_Clear();
    return;
  }
  pending.emplace();  // takes the error with its traceback and clears it
}

double PythonFunction::Evaluate(const double* x, int n, bool* failed) {
  CallState& state = *state_;
  *failed = true;
  if (state.pending) return 0.0;  // the run is ending: no more Python
  try {
    py::array_t<double> point(n);
    std::memcpy(point.mutable_data(), x, sizeof(double) * static_cast<std::size_t>(n));
    PyObject* result = PyObject_CallOneArg(function_.ptr(), point.ptr());
    if (result != nullptr) {
      const double value = PyFloat_AsDouble(result);
      // -1.0 is also what PyFloat_AsDouble returns on failure, so a function that really returns
      // -1.0 passes only because no error is set.
      if (value != -1.0 || PyErr_Occurred() == nullptr) {
        Py_DECREF(result);
        *failed = false;
        return value;
      }
      PyErr_Clear();
      // The type name is read through result, so the reference is dropped only after the message
      // is built.
      PyErr_Format(PyExc_TypeError, "the Python function of %s returned %.100s, not a number",
                   slotName_.c_str(), Py_TYPE(result)->tp_name);
      Py_DECREF(result);
    }
  } catch (py::error_already_set& error) {
    // Catching took the error out of Python's indicator; TakeError looks for it there.
    error.restore();
  } catch (const std::exception& error) {
    PyErr_SetString(PyExc_RuntimeError, error.what());
  }
  state.TakeError();
  return 0.0;
}

int SignalPump::PumpMessages() {
  if (StopSignals::Poll(state_)) return 1;
  std::optional<py::gil_scoped_acquire> gil;
  // Held until the return, so it covers both the signal handlers and TakeError.
  if (gilReleased_) gil.emplace();
  if (PyErr_CheckSignals() == 0) return 0;
  state_.TakeError();
  return 1;
}

ProblemHandle::ProblemHandle()
    : workbench_(std::make_unique<Workbench>()),
      calls_(std::make_shared<CallState>(workbench_->monitor)) {
  workbench_->problem.New();
}

void ProblemHandle::CheckIdle() const {
  if (running_)
    throw std::runtime_error(
        "the problem is in use by a run or an evaluation; change it when that has ended");
}

bool ProblemHandle::HoldsPythonFunctions() const {
  return VisitPythonFunctions([](const PythonFunction&) { return 1; }) != 0;
}

void ProblemHandle::EmptyPythonFunctions() {
  Problem& p = problem();
  for (auto* slots : {p.objectives.data(), p.equalities.data(), p.inequalities.data()}) {
    // Tells the groups apart by address, since objectives have their own slot count.
    const int count = slots == p.objectives.data() ? kObjectiveSlots : kConstraintSlots;
    for (int k = 0; k < count; ++k)
      if (slots[k].kind == SlotKind::Callback) slots[k].Empty();
  }
}

void ProblemHandle::AssignFunction(FunctionSlot& slot, py::object function,
                                   const std::string& slotName) {
  slot.AssignCallback(std::make_shared<PythonFunction>(std::move(function), calls_, slotName));
}

void ProblemHandle::RaisePending() {
  if (!calls_->pending) return;
  py::error_already_set error = std::move(*calls_->pending);
  // A moved-from optional still counts as filled; without the reset the next check would throw
  // again.
  calls_->pending.reset();
  throw error;
}

void ProblemHandle::RaiseAfterEvaluations() {
  RaisePending();
  if (calls_->interrupts > 0) {
    PyErr_SetNone(PyExc_KeyboardInterrupt);
    throw py::error_already_set();
  }
}

ProblemHandle::Operation::Operation(ProblemHandle& handle) : handle_(handle) {
  // Must come first: if it throws, the destructor does not run and the outer operation stays
  // marked as running.
  handle.CheckIdle();
  handle.running_ = true;
  handle.calls_->pending.reset();
  handle.calls_->interrupts = 0;
  handle.calls_->stopSignalTaken = false;
}

ProblemHandle::Operation::~Operation() { handle_.running_ = false; }

std::string SlotName(const char* group, int k) {
  return std::string(group) + " slot " + std::to_string(k);
}

}  // namespace karven::python
