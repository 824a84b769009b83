#pragma once

#include <span>

namespace karven {

// What a run showed of its end beyond the status code: the facts that tell
// apart the outcomes one code stands for (a stop and an allocation failure,
// a reversed bound refused before any evaluation and a failed evaluation).
struct StatusFacts {
  bool stopSeen = false;      // the stop flag was set when the method returned
  long long evaluations = 0;  // evaluations the method made (the protocol's own not counted)
};

// Which of a code's outcomes an entry names: the only one, or the one the
// facts of the run show.
enum class StatusCase : unsigned char {
  kAlways = 0,        // every run that returns the code (the last entry of a shared code)
  kStopSeen,          // the stop flag was seen
  kNothingEvaluated,  // no stop, and the method evaluated nothing
};

// The meaning of each status code a method returns. Every method keeps one
// such table, its entries named by the method's own status names; its
// StatusText and the run report both read it, so a code reads the same
// wherever it is shown. A code that two names share has one entry for each,
// the more particular cases first and the kAlways entry last: the run report
// shows the one the run's facts match.
struct StatusEntry {
  int code;
  const char* text;
  StatusCase when = StatusCase::kAlways;
};
using StatusTable = std::span<const StatusEntry>;

// The text of code in table, or null when the table has none: the first entry
// of the code whose case the facts match.
const char* FindStatusText(StatusTable table, int code, const StatusFacts& facts);
// Without facts: the code's kAlways entry (the first entry of the code when it
// has none), or null.
const char* FindStatusText(StatusTable table, int code);
// The text of code in table, or "unknown status".
const char* StatusTextIn(StatusTable table, int code);

}  // namespace karven
