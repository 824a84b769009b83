#pragma once

#include <signal.h>

#include <span>

namespace karven {

// The signals that ask a program to end (Ctrl+C's SIGINT, `kill`'s SIGTERM, a
// closed terminal's SIGHUP) taken over for a time by a program's own handler,
// and the way such a handler ends the program at once on a second one. The
// command line, the window program and the Python module each keep their own
// handler and state; this is what they share.
class StopSignalHandlers {
 public:
  // Which signals are taken over: those not ignored (a program started by
  // nohup keeps ignoring SIGHUP), or only those with their default action
  // (a handler someone else installed is left to them).
  enum class Takeover { kUnlessIgnored, kOnlyDefault };

  // Installs handler for each signal of numbers that the rule takes, with all
  // of them blocked while it runs and SA_RESTART; previous[i] and installed[i]
  // keep what signal numbers[i] had and whether it was taken.
  static void Install(std::span<const int> numbers, void (*handler)(int), Takeover rule,
                      struct sigaction* previous, bool* installed);
  // Gives each taken signal back what it had; with onlyFrom, only where
  // onlyFrom is still the handler (code that set one since keeps it).
  static void Restore(std::span<const int> numbers, const struct sigaction* previous,
                      bool* installed, void (*onlyFrom)(int) = nullptr);

  // Ends the program at once by the signal's own action: its default handler
  // back, the signal unblocked and raised. Safe in a signal handler.
  static void EndBySignal(int signal);
};

}  // namespace karven
