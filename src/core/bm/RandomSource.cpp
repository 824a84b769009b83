/*
 * Seeds the generator from the clock; instances constructed within one second repeat each other.
 */
#include "bm/RandomSource.h"

#include <ctime>

namespace karven {

LcgRandomSource::LcgRandomSource() : state_(static_cast<std::uint32_t>(std::time(nullptr))) {}

}  // namespace karven
