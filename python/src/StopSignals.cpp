#include "StopSignals.h"

#include <signal.h>

#include <iterator>

#include "ProblemHandle.h"

namespace karven::python {

namespace {

constexpr int kStopSignals[] = {SIGTERM, SIGHUP};

volatile sig_atomic_t gSignalled = 0;  // a stop signal came during the runs under way
// Held with the GIL: the guards alive, and which handlers they installed.
int gGuards = 0;
bool gInstalled[std::size(kStopSignals)] = {};
struct sigaction gPrevious[std::size(kStopSignals)];

void OnStopSignal(int signal) {
  if (gSignalled == 0) {
    gSignalled = 1;
    return;
  }
  // A second one: the usual action, at once.
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  sigemptyset(&standard.sa_mask);
  sigaction(signal, &standard, nullptr);
  sigset_t unblock;
  sigemptyset(&unblock);
  sigaddset(&unblock, signal);
  sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
  raise(signal);
}

}  // namespace

StopSignals::StopSignals() {
  if (gGuards++ > 0) return;
  gSignalled = 0;
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  for (const int signal : kStopSignals) sigaddset(&action.sa_mask, signal);
  action.sa_flags = SA_RESTART;
  for (std::size_t i = 0; i < std::size(kStopSignals); ++i) {
    gInstalled[i] = false;
    if (sigaction(kStopSignals[i], nullptr, &gPrevious[i]) != 0) continue;
    if ((gPrevious[i].sa_flags & SA_SIGINFO) != 0 || gPrevious[i].sa_handler != SIG_DFL) continue;
    gInstalled[i] = sigaction(kStopSignals[i], &action, nullptr) == 0;
  }
}

StopSignals::~StopSignals() {
  if (--gGuards > 0) return;
  for (std::size_t i = 0; i < std::size(kStopSignals); ++i) {
    if (!gInstalled[i]) continue;
    // Put back only what is still ours: Python code may have set a handler since.
    struct sigaction current {};
    if (sigaction(kStopSignals[i], nullptr, &current) == 0 &&
        (current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == OnStopSignal)
      sigaction(kStopSignals[i], &gPrevious[i], nullptr);
    gInstalled[i] = false;
  }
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
