#pragma once

#include "PriceHistory.h"
#include "StockQuote.h"

#include <QVector>
#include <array>

namespace yanlan {

// How a daily chart shows the prices across dividends and bonus issues: as they traded
// (不复权), adjusted to the latest day (前复权: price × factor ÷ the latest factor), or from
// the first (后复权: price × factor).
enum class PriceAdjustment { None = 0, Forward = 1, Backward = 2 };

// The daily bars a K chart draws: the finished days of the history and today's bar, which
// the quote builds and every fresh quote moves, with their moving averages, adjusted as chosen.
class KLineSeries
{
public:
    static constexpr std::array<int, 4> AveragePeriods{5, 10, 20, 60};

    // Shows the bars adjusted this way from now on (不复权 at first).
    void setAdjustment(PriceAdjustment adjustment);
    PriceAdjustment adjustment() const { return m_adjustment; }
    // The bars whose factor differs from the bar before's: the ex-dates.
    QVector<qsizetype> exDateIndexes() const;

    void setHistory(QVector<DailyBar> rows);
    // Today's bar from the quote's open, high, low, price, volume and turnover, dated by the
    // quote (or `fallbackDay` when it carries no date). A quote without a price (suspended,
    // not yet traded) or of a day before the last bar changes nothing. True when a bar changed.
    bool applyQuote(const StockQuote &quote, const QDate &fallbackDay);

    // the bars as shown (adjusted); rawBars() as they traded
    const QVector<DailyBar> &bars() const { return m_bars; }
    const QVector<DailyBar> &rawBars() const { return m_raw; }
    qsizetype size() const { return m_bars.size(); }
    bool isEmpty() const { return m_bars.isEmpty(); }
    // Whether the last bar is today's, built from the quote.
    bool hasToday() const { return m_hasToday; }
    // The average of AveragePeriods[which] at each bar; NaN before enough bars.
    const QVector<double> &averages(int which) const { return m_averages.at(which); }
    // The close before bar `index`; 0 for the first bar.
    double previousClose(qsizetype index) const;

private:
    DailyBar adjusted(const DailyBar &raw) const;
    void rebuild();
    void recomputeAverages();
    void recomputeLastAverages();

    QVector<DailyBar> m_raw;
    QVector<DailyBar> m_bars;
    QVector<double> m_closes;
    PriceAdjustment m_adjustment = PriceAdjustment::None;
    std::array<QVector<double>, AveragePeriods.size()> m_averages;
    bool m_hasToday = false;
};

// The date a quote carries (its field 30, yyyy-MM-dd); invalid when it has none.
QDate quoteDate(const StockQuote &quote);
// The time a quote carries (its field 31, HH:mm:ss); invalid when it has none.
QTime quoteTime(const StockQuote &quote);

} // namespace yanlan
