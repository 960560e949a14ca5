#include "KLineSeries.h"

#include "MovingAverage.h"

#include <algorithm>
#include <cmath>

namespace yanlan {

namespace {
constexpr int DateField = 30;
constexpr int TimeField = 31;
} // namespace

QDate quoteDate(const StockQuote &quote)
{
    return QDate::fromString(quote.text(DateField), QStringLiteral("yyyy-MM-dd"));
}

QTime quoteTime(const StockQuote &quote)
{
    return QTime::fromString(quote.text(TimeField), QStringLiteral("HH:mm:ss"));
}

void KLineSeries::setHistory(QVector<DailyBar> rows)
{
    m_bars = std::move(rows);
    m_hasToday = false;
    m_closes.resize(m_bars.size());
    for (qsizetype i = 0; i < m_bars.size(); ++i)
        m_closes[i] = m_bars.at(i).close;
    recomputeAverages();
}

bool KLineSeries::applyQuote(const StockQuote &quote, const QDate &fallbackDay)
{
    const double price = quote.price();
    if (!isBelievablePrice(price))
        return false;
    QDate day = quoteDate(quote);
    if (!day.isValid())
        day = fallbackDay;
    if (!day.isValid())
        return false;

    DailyBar bar;
    bar.day = day;
    bar.close = price;
    bar.open = isBelievablePrice(quote.open()) ? quote.open() : price;
    // a quote whose extremes do not hold its own prices is taken at its prices
    bar.high = std::max({isBelievablePrice(quote.high()) ? quote.high() : price, bar.open, price});
    bar.low = std::min({isBelievablePrice(quote.low()) ? quote.low() : price, bar.open, price});
    const double volume = quote.volume();
    const double turnover = quote.turnover();
    bar.volume = std::isfinite(volume) ? std::clamp(volume, 0.0, MaxHistoryVolume) : 0;
    bar.turnover = std::isfinite(turnover) ? std::clamp(turnover, 0.0, MaxHistoryTurnover) : 0;

    if (!m_bars.isEmpty() && m_bars.constLast().day > day)
        return false; // a quote of a day the history has already closed
    if (!m_bars.isEmpty() && m_bars.constLast().day == day) {
        m_bars.last() = bar;
        m_closes.last() = price;
        m_hasToday = true;
        recomputeLastAverages();
        return true;
    }
    m_bars.append(bar);
    m_closes.append(price);
    m_hasToday = true;
    recomputeLastAverages();
    return true;
}

double KLineSeries::previousClose(qsizetype index) const
{
    return index > 0 && index <= m_bars.size() ? m_bars.at(index - 1).close : 0;
}

void KLineSeries::recomputeAverages()
{
    for (std::size_t k = 0; k < AveragePeriods.size(); ++k)
        m_averages[k] = movingAverage(m_closes, AveragePeriods[k]);
}

void KLineSeries::recomputeLastAverages()
{
    for (std::size_t k = 0; k < AveragePeriods.size(); ++k) {
        QVector<double> &averages = m_averages[k];
        averages.resize(m_closes.size());
        averages.last() = lastMovingAverage(m_closes, AveragePeriods[k]);
    }
}

} // namespace yanlan
