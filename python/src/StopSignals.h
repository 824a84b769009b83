#pragma once

// SIGTERM and SIGHUP during a run started from Python: what `kill`, `timeout`,
// a batch scheduler at its time limit or a closed terminal send. Python leaves
// both to their usual action, which would end the interpreter in the middle of
// a run and lose it; for the time of a run they stop it as Ctrl+C does
// instead: the run ends as a stopped run and returns its result (a sweep its
// points so far). A second one ends the program at once, by its usual action.
// A signal that Python code has given a handler of its own, or that is
// ignored, is left alone: its handler runs through the run's pump as before.

namespace karven::python {

struct CallState;

class StopSignals {
 public:
  // Installs the handlers for the runs of the guard's lifetime; guards may
  // overlap (runs on several threads). Made and destroyed with the GIL held.
  StopSignals();
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // Takes a stop signal for the operation of state once: raises its stop flag
  // and counts it as a Ctrl+C. True when one was taken now.
  static bool Poll(CallState& state);
};

}  // namespace karven::python
