#include "Terminal.h"

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <iterator>
#include <type_traits>

#include "base/RunMonitor.h"
#include "base/StopSignalHandlers.h"

namespace karven::cli {

namespace {

// The signals that stop a command: Ctrl+C, the terminal closed, `kill`.
constexpr int kStopSignals[] = {SIGINT, SIGHUP, SIGTERM};

// The handler may only store to a volatile sig_atomic_t: the monitor's flag is
// an int, which is what sig_atomic_t is here.
static_assert(std::is_same_v<sig_atomic_t, int>);
volatile sig_atomic_t gSignal = 0;  // the first stop signal of the guard, 0 before it
volatile sig_atomic_t* gStopFlag = nullptr;
volatile sig_atomic_t gWaiting = 0;  // inside a Wait
// Whether the person who pressed Ctrl+C watches stderr: then the first press
// is answered at once, since a method may take a while to wind down.
volatile sig_atomic_t gTellStop = 0;
struct sigaction gPrevious[std::size(kStopSignals)];
bool gInstalled[std::size(kStopSignals)] = {};

void WriteError(const char* text, std::size_t size) { (void)!write(STDERR_FILENO, text, size); }

void OnStopSignal(int signal) {
  if (gWaiting != 0) {
    StopSignalHandlers::EndBySignal(signal);
    return;
  }
  if (gSignal != 0) {
    // A second signal: leave at once, as an interrupted program does.
    static const char kLine[] = "\n";
    WriteError(kLine, sizeof kLine - 1);
    StopSignalHandlers::EndBySignal(signal);
    return;
  }
  gSignal = signal;
  if (gStopFlag != nullptr) *gStopFlag = 1;
  if (gTellStop != 0) {
    static const char kInterrupt[] =
        "\r\033[Kkarven-cli: stopping the run (Ctrl+C again ends the program)\n";
    static const char kTerminate[] =
        "\r\033[Kkarven-cli: stopping the run (SIGTERM; a second signal ends the program)\n";
    static const char kHangUp[] =
        "\r\033[Kkarven-cli: stopping the run (SIGHUP; a second signal ends the program)\n";
    if (signal == SIGINT)
      WriteError(kInterrupt, sizeof kInterrupt - 1);
    else if (signal == SIGTERM)
      WriteError(kTerminate, sizeof kTerminate - 1);
    else
      WriteError(kHangUp, sizeof kHangUp - 1);
  }
}

}  // namespace

void TerminalProgress::Refresh() {
  std::fprintf(stderr, "\rFunction value %s  Iterations number %s\033[K", value_.c_str(),
               count_.c_str());
  std::fflush(stderr);
  shown_ = true;
}

void TerminalProgress::Clear() {
  if (!shown_) return;
  std::fputs("\r\033[K", stderr);
  std::fflush(stderr);
  shown_ = false;
}

InterruptGuard::InterruptGuard(RunMonitor* monitor) {
  gSignal = 0;
  gWaiting = 0;
  gStopFlag = monitor != nullptr ? &monitor->stopRequested : nullptr;
  gTellStop = StderrIsTerminal() ? 1 : 0;
  // A signal the caller ignores (nohup, a shell's background job) stays ignored.
  StopSignalHandlers::Install(kStopSignals, OnStopSignal,
                              StopSignalHandlers::Takeover::kUnlessIgnored, gPrevious, gInstalled);
}

InterruptGuard::~InterruptGuard() {
  StopSignalHandlers::Restore(kStopSignals, gPrevious, gInstalled);
  gStopFlag = nullptr;
}

bool InterruptGuard::Interrupted() { return gSignal != 0; }

const char* InterruptGuard::SignalName() {
  switch (gSignal) {
    case SIGINT:
      return "Ctrl+C";
    case SIGTERM:
      return "SIGTERM";
    case SIGHUP:
      return "SIGHUP";
    default:
      return "";
  }
}

std::string SignalNote() {
  return InterruptGuard::Interrupted() ? std::string(" (") + InterruptGuard::SignalName() + ")"
                                       : std::string();
}

InterruptGuard::Wait::Wait() { gWaiting = 1; }

InterruptGuard::Wait::~Wait() { gWaiting = 0; }

void StderrNotifier::Notify(const std::string& caption, const std::string& text, Icon) {
  std::fprintf(stderr, "karven-cli: %s: %s\n", caption.c_str(), text.c_str());
}

bool StderrIsTerminal() { return isatty(STDERR_FILENO) == 1; }

}  // namespace karven::cli
