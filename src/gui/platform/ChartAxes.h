#pragma once

class QLogValueAxis;
class QValueAxis;

namespace karven::gui {

// Qt Charts' axes with AxisTicks' ticks at round numbers: the range widened to
// whole steps (whole labelled decades), so that the evenly spaced ticks of a
// value axis and the powers of a logarithmic one fall on round values.
namespace ChartAxes {

// About count intervals over low ... high, minor ticks between them; a range
// without width becomes one around its value.
void FitLinear(QValueAxis* axis, double low, double high, int count);
// Whole decades over low ... high (both above 0), labelled at every decade
// with minor ticks at 2 ... 9 times each power, or at every few decades where
// more than count would be labelled.
void FitLogarithmic(QLogValueAxis* axis, double low, double high, int count);

}  // namespace ChartAxes

}  // namespace karven::gui
