#include "StopSignals.h"

#include <signal.h>

#include <iterator>

#include "ProblemHandle.h"
#include "base/StopSignalHandlers.h"

namespace karven::python {

namespace {

constexpr int kStopSignals[] = {SIGTERM, SIGHUP};

volatile sig_atomic_t gSignalled = 0;  // a stop signal came during the runs under way
// Held with the GIL: the guards alive, and which handlers they installed.
int gGuards = 0;
bool gInstalled[std::size(kStopSignals)] = {};
struct sigaction gPrevious[std::size(kStopSignals)];

void OnStopSignal(int signal) {
  if (gSignalled == 0)
    gSignalled = 1;
  else
    StopSignalHandlers::EndBySignal(signal);  // a second one: the usual action, at once
}

}  // namespace

StopSignals::StopSignals() {
  if (gGuards++ > 0) return;
  gSignalled = 0;
  StopSignalHandlers::Install(kStopSignals, OnStopSignal,
                              StopSignalHandlers::Takeover::kOnlyDefault, gPrevious, gInstalled);
}

StopSignals::~StopSignals() {
  if (--gGuards > 0) return;
  // Put back only what is still ours: Python code may have set a handler since.
  StopSignalHandlers::Restore(kStopSignals, gPrevious, gInstalled, OnStopSignal);
  gSignalled = 0;
}

bool StopSignals::Poll(CallState& state) {
  if (gSignalled == 0 || state.stopSignalTaken) return false;
  state.stopSignalTaken = true;
  state.monitor.stopRequested = 1;
  ++state.interrupts;
  return true;
}

}  // namespace karven::python
