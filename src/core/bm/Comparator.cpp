/*
 * Strict tests of a value against its bounds, false for a NaN.
 */
#include "bm/Comparator.h"

namespace karven {

bool Comparator::InsideLower(double p, double lower) const { return lower + tolerance < p; }

bool Comparator::InsideUpper(double p, double upper) const { return upper - tolerance > p; }

}  // namespace karven
