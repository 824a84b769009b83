/*
 * Finds where an axis gets its ticks and how their values read as text. Linear picks a round step
 * from the range and count and places ticks at whole multiples of it; Logarithmic places them by
 * powers of ten. Both also work out the range widened to whole steps. Tick values are computed
 * from integers, not by adding up steps, so rounding errors do not pile up.
 */
#include "forms/AxisTicks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace karven {

namespace {

constexpr double kSlack = 1e-9;  // of a step: a tick this close to an end is inside
// Powers of ten that are numbers greater than 0 and finite.
constexpr int kLeastPower = -323;
constexpr int kGreatestPower = 308;

// 10^power, the double nearest to it where the power is exact (|power| <= 22).
double PowerOfTen(int power) {
  // 10^22 is the last power of ten a double holds exactly, so here the quotient is rounded once.
  // Far below, the reciprocal would fail: 10^323 is infinite and would give 0.
  if (power < 0 && power >= -22) return 1.0 / std::pow(10.0, -power);
  return std::pow(10.0, power);
}

// mantissa * 10^exponent * k, rounded once where the power is exact, so that
// 0.1 * 3 reads 0.3 and not 0.30000000000000004.
double Multiple(double k, double mantissa, int exponent) {
  // + 0.0: a tick at zero is 0, never -0.
  if (exponent < 0 && exponent >= -22) return k * mantissa / std::pow(10.0, -exponent) + 0.0;
  return k * mantissa * PowerOfTen(exponent) + 0.0;
}

struct Round {
  double mantissa = 1.0;
  int exponent = 0;
  double Value() const { return Multiple(1.0, mantissa, exponent); }
};

Round RoundFor(double span, int count) {
  const double raw = span / std::max(count, 1);
  Round round;
  round.exponent = static_cast<int>(std::floor(std::log10(raw)));
  for (double m : {1.0, 2.0, 2.5, 5.0, 10.0}) {
    round.mantissa = m;
    if (Multiple(1.0, m, round.exponent) >= raw * (1.0 - kSlack)) break;
  }
  // 10 becomes 1 of the next power, since Linear chooses the minor step by the mantissa: a raw
  // step of 7 gives 1 * 10^1.
  if (round.mantissa == 10.0) {
    round.mantissa = 1.0;
    ++round.exponent;
  }
  return round;
}

// The largest power p with 10^p <= value (value > 0).
int FloorPower(double value) {
  // log10 is rounded, so near a power the guess can be off by one and is checked against the
  // powers themselves. The smallest double gives -324, below kLeastPower; PowerEnd and the loop in
  // Logarithmic allow for that.
  int p = static_cast<int>(std::floor(std::log10(value)));
  if (p + 1 <= kGreatestPower && PowerOfTen(p + 1) <= value) ++p;
  if (p >= kLeastPower && PowerOfTen(p) > value) --p;
  return p;
}

int CeilPower(double value) {
  int p = static_cast<int>(std::ceil(std::log10(value)));
  if (p - 1 >= kLeastPower && PowerOfTen(p - 1) >= value) --p;
  if (p <= kGreatestPower && PowerOfTen(p) < value) ++p;
  return p;
}

// Integer division cuts towards zero, which is not the floor for negative powers: FloorDiv(-3, 2)
// is -((3 + 1) / 2) = -2, not -1. b must be positive.
int FloorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
int CeilDiv(int a, int b) { return -FloorDiv(-a, b); }

double PowerEnd(int power) {
  if (power < kLeastPower) return std::numeric_limits<double>::denorm_min();
  if (power > kGreatestPower) return std::numeric_limits<double>::max();
  return PowerOfTen(power);
}

}  // namespace

double AxisTicks::RoundStep(double span, int count) {
  if (!(span > 0.0) || !std::isfinite(span)) return 0.0;
  return RoundFor(span, count).Value();
}

AxisTicks AxisTicks::Linear(double low, double high, int count) {
  AxisTicks ticks;
  ticks.fittedLow_ = low;
  ticks.fittedHigh_ = high;
  // The width itself can overflow, as from -1e308 to 1e308. Such ranges get no ticks and keep
  // their ends as given.
  if (!std::isfinite(low) || !std::isfinite(high) || !(high > low) || !std::isfinite(high - low))
    return ticks;
  const Round major = RoundFor(high - low, count);
  const double step = major.Value();
  if (!(step > 0.0) || !std::isfinite(step)) return ticks;
  // The minor step: fifths of 1, 2.5 and 5, quarters of 2.
  Round minor{2.0, major.exponent - 1};
  int parts = 5;
  if (major.mantissa == 2.0) {
    minor = Round{5.0, major.exponent - 1};
    parts = 4;
  } else if (major.mantissa == 2.5) {
    minor = Round{5.0, major.exponent - 1};
  } else if (major.mantissa == 5.0) {
    minor = Round{1.0, major.exponent};
  }
  ticks.step_ = step;
  ticks.minorIntervals_ = parts;
  const double first = std::ceil(low / step - kSlack);
  // 0.3 / 0.1 comes out as 2.9999999999999996; without the slack the tick at the upper end would
  // be lost.
  const double last = std::floor(high / step + kSlack);
  for (double k = first; k <= last; ++k)
    ticks.major_.push_back(Multiple(k, major.mantissa, major.exponent));
  const double minorStep = minor.Value();
  const double firstMinor = std::ceil(low / minorStep - kSlack);
  const double lastMinor = std::floor(high / minorStep + kSlack);
  for (double i = firstMinor; i <= lastMinor; ++i) {
    if (std::fmod(i, parts) == 0.0) continue;
    ticks.minor_.push_back(Multiple(i, minor.mantissa, minor.exponent));
  }
  // The slack works the other way round here: an end that is on a tick but for rounding stays
  // there and gains no extra step. From 0 to 7 with step 2 the fitted range is 0 to 8.
  ticks.fittedLow_ = Multiple(std::floor(low / step + kSlack), major.mantissa, major.exponent);
  ticks.fittedHigh_ = Multiple(std::ceil(high / step - kSlack), major.mantissa, major.exponent);
  return ticks;
}

AxisTicks AxisTicks::Logarithmic(double low, double high, int count) {
  AxisTicks ticks;
  ticks.logarithmic_ = true;
  ticks.fittedLow_ = low;
  ticks.fittedHigh_ = high;
  if (!(low > 0.0) || !(high >= low) || !std::isfinite(high)) return ticks;
  const int lowPower = FloorPower(low);
  int highPower = CeilPower(high);
  if (highPower <= lowPower) highPower = lowPower + 1;
  const int every = std::max(1, CeilDiv(highPower - lowPower, std::max(count, 1)));
  ticks.step_ = every;
  ticks.minorIntervals_ = every == 1 ? 9 : every;
  const auto inside = [&](double v) {
    return std::isfinite(v) && v >= low * (1.0 - kSlack) && v <= high * (1.0 + kSlack);
  };
  for (int p = lowPower; p <= highPower; ++p) {
    if (p < kLeastPower || p > kGreatestPower) continue;
    const double power = PowerOfTen(p);
    // Counted from 10^0, not from the low end, so the major powers stay put when the range moves
    // and every does not change.
    if (p % every == 0) {
      if (inside(power)) ticks.major_.push_back(power);
    } else if (inside(power)) {
      ticks.minor_.push_back(power);
    }
    if (every == 1) {
      for (int m = 2; m <= 9; ++m) {
        const double v = Multiple(1.0, m, p);
        if (inside(v)) ticks.minor_.push_back(v);
      }
    }
  }
  ticks.fittedLow_ = PowerEnd(FloorDiv(lowPower, every) * every);
  ticks.fittedHigh_ = PowerEnd(CeilDiv(highPower, every) * every);
  return ticks;
}

std::string AxisTicks::Label(double value) const {
  if (logarithmic_) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
  }
  return Label(value, step_);
}

std::string AxisTicks::Label(double value, double step) {
  char text[48];
  if (!std::isfinite(value) || !(step > 0.0) || !std::isfinite(step)) {
    std::snprintf(text, sizeof text, "%.4g", value);
    return text;
  }
  if (std::fabs(value) < step * kSlack) value = 0.0;
  // The place of the step's last digit: 10^-1 for 0.25, 10^0 for 2.
  int last = static_cast<int>(std::floor(std::log10(step)));
  // Lowers the place until the step is a whole number of units: 0.25 is 2.5 tenths, then 25
  // hundredths, so its labels get two decimals.
  for (int k = 0; k < 3; ++k) {
    const double units = step / PowerOfTen(last);
    if (std::fabs(units - std::round(units)) < 1e-6 * units) break;
    --last;
  }
  const int top = static_cast<int>(std::floor(std::log10(std::max(std::fabs(value), step))));
  if (top <= 5 && top >= -4 && last >= -10) {
    std::snprintf(text, sizeof text, "%.*f", std::max(0, -last), value);
  } else {
    // Enough digits to tell neighbouring ticks apart: 1500000 with step 500000 has top 6 and last
    // 5, hence two digits and "1.5e+06".
    std::snprintf(text, sizeof text, "%.*g", std::clamp(top - last + 1, 2, 17), value);
  }
  return text;
}

}  // namespace karven
