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
    m_raw = std::move(rows);
    m_hasToday = false;
    rebuild();
}

void KLineSeries::setAdjustment(PriceAdjustment adjustment)
{
    if (adjustment == m_adjustment)
        return;
    m_adjustment = adjustment;
    rebuild();
}

DailyBar KLineSeries::adjusted(const DailyBar &raw) const
{
    if (m_adjustment == PriceAdjustment::None || m_raw.isEmpty())
        return raw;
    const double k = m_adjustment == PriceAdjustment::Backward
                         ? raw.factor
                         : raw.factor / m_raw.constLast().factor;
    DailyBar bar = raw;
    bar.open *= k;
    bar.high *= k;
    bar.low *= k;
    bar.close *= k;
    return bar;
}

void KLineSeries::rebuild()
{
    m_bars.resize(m_raw.size());
    m_closes.resize(m_raw.size());
    for (qsizetype i = 0; i < m_raw.size(); ++i) {
        m_bars[i] = adjusted(m_raw.at(i));
        m_closes[i] = m_bars.at(i).close;
    }
    recomputeAverages();
}

QVector<qsizetype> KLineSeries::exDateIndexes() const
{
    QVector<qsizetype> out;
    for (qsizetype i = 1; i < m_raw.size(); ++i) {
        if (std::fabs(m_raw.at(i).factor / m_raw.at(i - 1).factor - 1.0) > 1e-9)
            out.append(i);
    }
    return out;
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

    if (!m_raw.isEmpty() && m_raw.constLast().day > day)
        return false; // a quote of a day the history has already closed
    const bool sameDay = !m_raw.isEmpty() && m_raw.constLast().day == day;
    // today's factor: the day before's, stepped when today's previous close is not its close
    // (an ex-date)
    const qsizetype before = m_raw.size() - (sameDay ? 2 : 1);
    bar.factor = 1;
    if (before >= 0) {
        const DailyBar &last = m_raw.at(before);
        const double prevClose = quote.prevClose();
        bar.factor = isBelievablePrice(prevClose) && std::fabs(prevClose - last.close) >= 0.0005
                         ? last.factor * last.close / prevClose
                         : last.factor;
    }
    const double latestFactor = m_raw.isEmpty() ? 1 : m_raw.constLast().factor;
    if (sameDay)
        m_raw.last() = bar;
    else
        m_raw.append(bar);
    m_hasToday = true;
    if (m_adjustment == PriceAdjustment::Forward && bar.factor != latestFactor) {
        rebuild(); // the base of every bar moved
        return true;
    }
    const DailyBar shown = adjusted(bar);
    if (sameDay) {
        m_bars.last() = shown;
        m_closes.last() = shown.close;
    } else {
        m_bars.append(shown);
        m_closes.append(shown.close);
    }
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
