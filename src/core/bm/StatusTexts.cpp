/*
 * Finds a code's text by linear scan, with a variant that never returns null.
 */
#include "bm/StatusTexts.h"

namespace karven {

const char* FindStatusText(StatusTable table, int code) {
  // Where entries share a code, the first one wins.
  for (const StatusEntry& entry : table)
    if (entry.code == code) return entry.text;
  return nullptr;
}

const char* StatusTextIn(StatusTable table, int code) {
  const char* text = FindStatusText(table, code);
  return text != nullptr ? text : "unknown status";
}

}  // namespace karven
