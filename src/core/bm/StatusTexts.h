#pragma once

#include <span>

namespace karven {

// The meaning of each status code a method returns. Every method keeps one
// such table, its entries named by the method's own status names; its
// StatusText and the run report both read it, so a code reads the same
// wherever it is shown. A code that two names share has one text for both.
struct StatusEntry {
  int code;
  const char* text;
};
using StatusTable = std::span<const StatusEntry>;

// The text of code in table, or null when the table has none.
const char* FindStatusText(StatusTable table, int code);
// The text of code in table, or "unknown status".
const char* StatusTextIn(StatusTable table, int code);

}  // namespace karven
