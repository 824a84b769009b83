/*
 * Finds status texts by scanning a table from its front, so entry order matters where a code is
 * shared: the lookup with facts filters by Matches, the one without prefers kAlways.
 */
#include "bm/StatusTexts.h"

namespace karven {

namespace {

bool Matches(StatusCase when, const StatusFacts& facts) {
  switch (when) {
    case StatusCase::kAlways:
      return true;
    case StatusCase::kStopSeen:
      return facts.stopSeen;
    case StatusCase::kNothingEvaluated:
      return !facts.stopSeen && facts.evaluations == 0;
  }
  return false;
}

}  // namespace

const char* FindStatusText(StatusTable table, int code, const StatusFacts& facts) {
  // In Powell's table, code 2 gives the kBadBox text after zero evaluations without a stop;
  // otherwise the scan reaches kEvaluationError.
  for (const StatusEntry& entry : table)
    if (entry.code == code && Matches(entry.when, facts)) return entry.text;
  return nullptr;
}

const char* FindStatusText(StatusTable table, int code) {
  const char* first = nullptr;
  for (const StatusEntry& entry : table) {
    if (entry.code != code) continue;
    if (entry.when == StatusCase::kAlways) return entry.text;
    if (first == nullptr) first = entry.text;
  }
  return first;
}

const char* StatusTextIn(StatusTable table, int code) {
  const char* text = FindStatusText(table, code);
  return text != nullptr ? text : "unknown status";
}

}  // namespace karven
