#pragma once

// The problem of the Python module: one workbench of the core per Problem
// object, the Python functions given to its slots, and what they raised.
//
// The Python functions are callbacks of the slots (SlotKind::Callback): the
// evaluator calls them with the point, a fresh numpy array each time. An
// exception raised by one stops the run as the stop buttons do; no Python
// function is called again until the operation has ended, and the exception is
// raised again, with its traceback, once the core has finished. A
// KeyboardInterrupt (Ctrl+C) is the stop itself: the run ends as a stopped run
// and returns its result.

#include <pybind11/pybind11.h>

#include <memory>
#include <optional>
#include <string>

#include "base/MessagePump.h"
#include "problem/FunctionSlot.h"
#include "workbench/Workbench.h"

namespace karven::python {

namespace py = pybind11;

// What the Python code called during one operation of the core raised.
struct CallState {
  explicit CallState(RunMonitor& monitor) : monitor(monitor) {}
  RunMonitor& monitor;
  std::optional<py::error_already_set> pending;  // raised again after the operation
  int interrupts = 0;            // KeyboardInterrupts (Ctrl+C) seen; the first one stops the run
  bool stopSignalTaken = false;  // a SIGTERM or SIGHUP counted among the interrupts

  // Takes the Python error that is set: a KeyboardInterrupt raises the stop
  // flag, any other exception is kept (the first one wins) and stops the run.
  void TakeError();
};

// A Python function in a slot: called with a numpy array of the n values of
// the point, its result taken as a float.
class PythonFunction : public SlotCallback {
 public:
  PythonFunction(py::object function, std::shared_ptr<CallState> state, std::string slotName)
      : function_(std::move(function)), state_(std::move(state)), slotName_(std::move(slotName)) {}

  double Evaluate(const double* x, int n, bool* failed) override;
  const py::object& Function() const { return function_; }

 private:
  py::object function_;
  std::shared_ptr<CallState> state_;
  std::string slotName_;  // "objective slot 0", named in the error of a result that is no number
};

// The message pump of a run started from Python: lets Python run its signal
// handlers, so that Ctrl+C stops the run. When the run has let the GIL go
// (a problem without Python functions), the pump takes it back for that.
class SignalPump : public MessagePump {
 public:
  SignalPump(CallState& state, bool gilReleased) : state_(state), gilReleased_(gilReleased) {}
  int PumpMessages() override;

 private:
  CallState& state_;
  bool gilReleased_;
};

class ProblemHandle {
 public:
  ProblemHandle();  // a new problem: the new-document defaults
  ProblemHandle(const ProblemHandle&) = delete;
  ProblemHandle& operator=(const ProblemHandle&) = delete;

  Workbench& workbench() { return *workbench_; }
  Problem& problem() { return workbench_->problem; }
  const Problem& problem() const { return workbench_->problem; }
  CallState& calls() { return *calls_; }

  // A change while an operation of the core is under way (from a Python
  // function of the problem itself, or another thread) is refused.
  void CheckIdle() const;
  // Whether any slot holds a Python function (then a run keeps the GIL).
  bool HoldsPythonFunctions() const;
  // The Python functions held by the slots (for the garbage collector), and
  // the slots emptied of them (when it breaks a cycle).
  // visit returns non-zero to end the walk, which returns that.
  template <typename Visit>
  int VisitPythonFunctions(Visit visit) const;
  void EmptyPythonFunctions();
  // Gives the slot a Python function.
  void AssignFunction(FunctionSlot& slot, py::object function, const std::string& slotName);
  // After a run: raises what a Python function raised.
  void RaisePending();
  // After any other operation that evaluated (no run to stop): raises what a
  // Python function raised, or the KeyboardInterrupt of a Ctrl+C.
  void RaiseAfterEvaluations();

  // Marks an operation of the core for its lifetime; the error state is fresh
  // at its start.
  class Operation {
   public:
    explicit Operation(ProblemHandle& handle);
    ~Operation();
    Operation(const Operation&) = delete;
    Operation& operator=(const Operation&) = delete;

   private:
    ProblemHandle& handle_;
  };

 private:
  std::unique_ptr<Workbench> workbench_;
  std::shared_ptr<CallState> calls_;
  bool running_ = false;
};

template <typename Visit>
int ProblemHandle::VisitPythonFunctions(Visit visit) const {
  const Problem& p = problem();
  for (const auto* slots : {p.objectives.data(), p.equalities.data(), p.inequalities.data()}) {
    const int count = slots == p.objectives.data() ? kObjectiveSlots : kConstraintSlots;
    for (int k = 0; k < count; ++k) {
      if (slots[k].kind != SlotKind::Callback) continue;
      if (const int stop = visit(static_cast<const PythonFunction&>(*slots[k].callback)))
        return stop;
    }
  }
  return 0;
}

// The name of a slot as messages give it: "objective slot 0".
std::string SlotName(const char* group, int k);

}  // namespace karven::python
