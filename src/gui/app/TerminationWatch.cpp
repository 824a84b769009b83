#include "app/TerminationWatch.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <iterator>

#include "base/StopSignalHandlers.h"

namespace karven::gui {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGHUP};

int gPipe[2] = {-1, -1};               // the handler writes into [0], the notifier reads [1]
volatile sig_atomic_t gSignalled = 0;  // a first signal was taken
struct sigaction gPrevious[std::size(kSignals)];
bool gInstalled[std::size(kSignals)] = {};

void OnTerminationSignal(int signal) {
  if (gSignalled != 0) {
    StopSignalHandlers::EndBySignal(signal);  // a second one: the usual action, at once
    return;
  }
  gSignalled = 1;
  const unsigned char number = static_cast<unsigned char>(signal);
  (void)!write(gPipe[0], &number, 1);
}

}  // namespace

TerminationWatch::TerminationWatch(QObject* parent) : QObject(parent) {
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, gPipe) != 0) {
    gPipe[0] = gPipe[1] = -1;
    return;
  }
  gSignalled = 0;
  notifier_ = new QSocketNotifier(gPipe[1], QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, &TerminationWatch::OnReadable);
  // A signal the program was started to ignore (nohup) stays ignored.
  StopSignalHandlers::Install(kSignals, OnTerminationSignal,
                              StopSignalHandlers::Takeover::kUnlessIgnored, gPrevious, gInstalled);
}

TerminationWatch::~TerminationWatch() {
  if (notifier_ == nullptr) return;
  StopSignalHandlers::Restore(kSignals, gPrevious, gInstalled);
  delete notifier_;
  close(gPipe[0]);
  close(gPipe[1]);
  gPipe[0] = gPipe[1] = -1;
  gSignalled = 0;
}

void TerminationWatch::OnReadable() {
  unsigned char number = 0;
  while (read(gPipe[1], &number, 1) == 1) emit terminationRequested(number);
}

}  // namespace karven::gui
