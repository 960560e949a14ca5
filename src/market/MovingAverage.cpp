#include "MovingAverage.h"

#include <limits>

namespace yanlan {

namespace {

double meanEndingAt(const QVector<double> &values, qsizetype end, int period)
{
    double sum = 0;
    for (qsizetype i = end - period + 1; i <= end; ++i)
        sum += values.at(i);
    return sum / period;
}

} // namespace

QVector<double> movingAverage(const QVector<double> &values, int period)
{
    QVector<double> averages(values.size(), std::numeric_limits<double>::quiet_NaN());
    if (period < 1)
        return averages;
    for (qsizetype i = period - 1; i < values.size(); ++i)
        averages[i] = meanEndingAt(values, i, period);
    return averages;
}

double lastMovingAverage(const QVector<double> &values, int period)
{
    if (period < 1 || values.size() < period)
        return std::numeric_limits<double>::quiet_NaN();
    return meanEndingAt(values, values.size() - 1, period);
}

} // namespace yanlan
