/*
 * Words the constraint counts, leaving out a kind whose count is not positive; with neither, the
 * text is empty.
 */
#include "bm/ConstraintTexts.h"

namespace karven {

namespace {
// "1 inequality" / "2 inequalities".
std::string Count(int count, const char* one, const char* many) {
  return count == 1 ? std::string("1 ") + one : std::to_string(count) + " " + many;
}
}  // namespace

std::string ConstraintCountText(int equalities, int inequalities) {
  std::string text;
  if (equalities > 0) text = Count(equalities, "equality", "equalities");
  // For 0 and 2 no "and" is added: "2 inequalities".
  if (inequalities > 0)
    text += (text.empty() ? "" : " and ") + Count(inequalities, "inequality", "inequalities");
  return text;
}

}  // namespace karven
