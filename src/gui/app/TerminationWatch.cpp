#include "app/TerminationWatch.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <iterator>

namespace karven::gui {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGHUP};

int gPipe[2] = {-1, -1};               // the handler writes into [0], the notifier reads [1]
volatile sig_atomic_t gSignalled = 0;  // a first signal was taken
struct sigaction gPrevious[std::size(kSignals)];

void OnTerminationSignal(int signal) {
  if (gSignalled != 0) {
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
  struct sigaction action {};
  action.sa_handler = OnTerminationSignal;
  sigemptyset(&action.sa_mask);
  for (const int signal : kSignals) sigaddset(&action.sa_mask, signal);
  action.sa_flags = SA_RESTART;
  for (std::size_t i = 0; i < std::size(kSignals); ++i) {
    sigaction(kSignals[i], nullptr, &gPrevious[i]);
    // A signal the program was started to ignore (nohup) stays ignored.
    if ((gPrevious[i].sa_flags & SA_SIGINFO) == 0 && gPrevious[i].sa_handler == SIG_IGN) continue;
    sigaction(kSignals[i], &action, nullptr);
  }
}

TerminationWatch::~TerminationWatch() {
  if (notifier_ == nullptr) return;
  for (std::size_t i = 0; i < std::size(kSignals); ++i)
    sigaction(kSignals[i], &gPrevious[i], nullptr);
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
