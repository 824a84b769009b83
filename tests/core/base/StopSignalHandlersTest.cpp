#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>

#include "base/StopSignalHandlers.h"

namespace karven {
namespace {

volatile sig_atomic_t gTaken = 0;
void Take(int signal) { gTaken = signal; }
void Other(int) {}

void (*HandlerOf(int signal))(int) {
  struct sigaction current {};
  sigaction(signal, nullptr, &current);
  return current.sa_handler;
}

void SetHandler(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
}

// Each rule against what a signal had before: the default action, ignored,
// another handler; whether it is taken over, and that Restore gives it back.
TEST(StopSignalHandlers, TakeOverByTheRuleAndGiveBackWhatWasThere) {
  using Takeover = StopSignalHandlers::Takeover;
  const struct {
    Takeover rule;
    void (*before)(int);
    bool taken;
  } cases[] = {
      {Takeover::kUnlessIgnored, SIG_DFL, true}, {Takeover::kUnlessIgnored, SIG_IGN, false},
      {Takeover::kUnlessIgnored, Other, true},   {Takeover::kOnlyDefault, SIG_DFL, true},
      {Takeover::kOnlyDefault, SIG_IGN, false},  {Takeover::kOnlyDefault, Other, false},
  };
  const int numbers[] = {SIGHUP};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.rule));
    SetHandler(SIGHUP, c.before);
    struct sigaction previous[1];
    bool installed[1] = {};
    StopSignalHandlers::Install(numbers, Take, c.rule, previous, installed);
    EXPECT_EQ(installed[0], c.taken);
    EXPECT_EQ(HandlerOf(SIGHUP), c.taken ? Take : c.before);
    if (c.taken) {
      gTaken = 0;
      raise(SIGHUP);
      EXPECT_EQ(gTaken, SIGHUP);
    }
    StopSignalHandlers::Restore(numbers, previous, installed);
    EXPECT_EQ(HandlerOf(SIGHUP), c.before);
    EXPECT_FALSE(installed[0]);
  }
  SetHandler(SIGHUP, SIG_DFL);
}

TEST(StopSignalHandlers, RestoreFromAHandlerKeepsOneSetSince) {
  const int numbers[] = {SIGHUP};
  struct sigaction previous[1];
  bool installed[1] = {};
  StopSignalHandlers::Install(numbers, Take, StopSignalHandlers::Takeover::kOnlyDefault, previous,
                              installed);
  ASSERT_TRUE(installed[0]);
  SetHandler(SIGHUP, Other);  // set by other code while ours was in place
  StopSignalHandlers::Restore(numbers, previous, installed, Take);
  EXPECT_EQ(HandlerOf(SIGHUP), Other);
  SetHandler(SIGHUP, SIG_DFL);
}

// From inside a handler, where the signal is blocked and handled: the program
// ends by the signal all the same.
TEST(StopSignalHandlersDeathTest, EndBySignalEndsTheProgramByItsOwnAction) {
  EXPECT_EXIT(
      {
        SetHandler(SIGTERM, Other);
        sigset_t blocked;
        sigemptyset(&blocked);
        sigaddset(&blocked, SIGTERM);
        sigprocmask(SIG_BLOCK, &blocked, nullptr);
        StopSignalHandlers::EndBySignal(SIGTERM);
        std::exit(0);
      },
      testing::KilledBySignal(SIGTERM), "");
}

}  // namespace
}  // namespace karven
