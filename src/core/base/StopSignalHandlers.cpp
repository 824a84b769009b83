/*
 * Puts a handler in place for a list of signals and later gives back what each had. Install fills
 * the caller's two arrays, indexed like numbers, and Restore reads them, so both calls need the
 * same list in the same order. EndBySignal uses neither array and stands apart from that pair.
 */
#include "base/StopSignalHandlers.h"

namespace karven {

void StopSignalHandlers::Install(std::span<const int> numbers, void (*handler)(int), Takeover rule,
                                 struct sigaction* previous, bool* installed) {
  struct sigaction action {};
  action.sa_handler = handler;
  // One at a time: a second signal waits until the handler has taken the first.
  sigemptyset(&action.sa_mask);
  for (const int signal : numbers) sigaddset(&action.sa_mask, signal);
  action.sa_flags = SA_RESTART;
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    installed[i] = false;
    if (sigaction(numbers[i], nullptr, &previous[i]) != 0) continue;
    // With SA_SIGINFO the handler is not in sa_handler, so that field is not compared:
    // kOnlyDefault leaves such a signal alone and kUnlessIgnored takes it.
    const bool plain = (previous[i].sa_flags & SA_SIGINFO) == 0;
    const bool taken = rule == Takeover::kOnlyDefault
                           ? plain && previous[i].sa_handler == SIG_DFL
                           : !(plain && previous[i].sa_handler == SIG_IGN);
    if (taken) installed[i] = sigaction(numbers[i], &action, nullptr) == 0;
  }
}

void StopSignalHandlers::Restore(std::span<const int> numbers, const struct sigaction* previous,
                                 bool* installed, void (*onlyFrom)(int)) {
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    if (!installed[i]) continue;
    // Cleared before the handler check, so a second Restore skips this signal even when it was
    // left to a newer handler.
    installed[i] = false;
    if (onlyFrom != nullptr) {
      struct sigaction current {};
      if (sigaction(numbers[i], nullptr, &current) != 0 || (current.sa_flags & SA_SIGINFO) != 0 ||
          current.sa_handler != onlyFrom)
        continue;
    }
    sigaction(numbers[i], &previous[i], nullptr);
  }
}

void StopSignalHandlers::EndBySignal(int signal) {
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  sigemptyset(&standard.sa_mask);
  sigaction(signal, &standard, nullptr);
  sigset_t unblock;
  sigemptyset(&unblock);
  sigaddset(&unblock, signal);
  // A handler normally runs with its own signal blocked, and raise would then only leave it
  // pending. The default action is set before this, because a signal already pending arrives as
  // soon as it is unblocked.
  sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
  raise(signal);
}

}  // namespace karven
