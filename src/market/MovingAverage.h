#pragma once

#include <QVector>

namespace yanlan {

// The simple moving average of `period` values: element i is the mean of values[i - period
// + 1 .. i], NaN while fewer than `period` values lead up to it (and everywhere for a
// period below 1). Each mean is summed afresh, so no rounding error builds up over a long
// series.
QVector<double> movingAverage(const QVector<double> &values, int period);

// The same mean for the last element only: what changes when the latest value moves.
double lastMovingAverage(const QVector<double> &values, int period);

} // namespace yanlan
