#include "Terminal.h"

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <type_traits>

#include "workbench/RunMonitor.h"

namespace karven::cli {

namespace {

// The handler may only store to a volatile sig_atomic_t: the monitor's flag is
// an int, which is what sig_atomic_t is here.
static_assert(std::is_same_v<sig_atomic_t, int>);
volatile sig_atomic_t gInterrupts = 0;
volatile sig_atomic_t* gStopFlag = nullptr;
// Whether the person who pressed Ctrl+C watches stderr: then the first press
// is answered at once, since a method may take a while to wind down.
volatile sig_atomic_t gTellStop = 0;
struct sigaction gPrevious;

void OnInterrupt(int) {
  if (gInterrupts > 0) {
    // Second Ctrl+C: leave at once, as an interrupted program does.
    static const char kLine[] = "\n";
    (void)!write(STDERR_FILENO, kLine, sizeof kLine - 1);
    signal(SIGINT, SIG_DFL);
    raise(SIGINT);
    return;
  }
  gInterrupts = 1;
  if (gStopFlag != nullptr) *gStopFlag = 1;
  if (gTellStop != 0) {
    static const char kLine[] =
        "\r\033[Kkarven-cli: stopping the run (Ctrl+C again ends the program)\n";
    (void)!write(STDERR_FILENO, kLine, sizeof kLine - 1);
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

InterruptGuard::InterruptGuard(RunMonitor& monitor) {
  gInterrupts = 0;
  gStopFlag = &monitor.stopRequested;
  gTellStop = StderrIsTerminal() ? 1 : 0;
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, &gPrevious);
}

InterruptGuard::~InterruptGuard() {
  sigaction(SIGINT, &gPrevious, nullptr);
  gStopFlag = nullptr;
}

bool InterruptGuard::Interrupted() { return gInterrupts != 0; }

void StderrNotifier::Notify(const std::string& caption, const std::string& text, Icon) {
  std::fprintf(stderr, "karven-cli: %s: %s\n", caption.c_str(), text.c_str());
}

bool StderrIsTerminal() { return isatty(STDERR_FILENO) == 1; }

}  // namespace karven::cli
