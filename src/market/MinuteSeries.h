#pragma once

#include "PriceHistory.h"
#include "StockQuote.h"

#include <QVector>

namespace yanlan {

// Today's minutes as an intraday chart draws them: the minutes the service reported when the
// chart opened, carried on by every fresh quote, or, from a service that keeps no minutes,
// only what the quotes brought since. Also the running average price (turnover over volume
// of the day so far) at each minute.
class MinuteSeries
{
public:
    // The continuous session: 09:30–11:30 and 13:00–15:00, 240 minutes.
    static constexpr int SessionMinutes = 240;
    static constexpr int DayMinutes = 24 * 60;

    void setHistory(const MinuteHistory &history);
    // From a service without minutes: nothing yet, the day and its previous close from a
    // quote. Later quotes add what was traded after this one.
    void startFrom(const StockQuote &quote, const QDate &fallbackDay);

    // The quote's price becomes the price of its minute, and what was traded since the last
    // figures known is added to that minute. A quote of a later day starts the day afresh;
    // an older or contradicting one (a smaller day volume, an earlier minute) and one without
    // a price change nothing. True when the minutes changed.
    bool applyQuote(const StockQuote &quote, const QDate &fallbackDay);

    const QVector<MinuteBar> &rows() const { return m_rows; }
    const QVector<double> &averagePrices() const { return m_averages; }
    double prevClose() const { return m_prevClose; }
    QDate date() const { return m_date; }
    // The market trades outside the session hours: a reported minute lies outside them, or
    // a quote from outside them brought new trades.
    bool aroundTheClock() const { return m_aroundTheClock; }

    // Slots of the time axis: 240 for the session, 1,440 around the clock.
    int slotCount() const { return m_aroundTheClock ? DayMinutes : SessionMinutes; }
    // The slot a minute is drawn at; times outside the session go to its nearest end.
    int slotOf(const QTime &time) const;
    // The first minute of a slot.
    QTime timeOfSlot(int slot) const;

    static bool inSession(const QTime &time);

private:
    void clear();
    void appendAverage();

    QVector<MinuteBar> m_rows;
    QVector<double> m_averages;
    QDate m_date;
    double m_prevClose = 0;
    bool m_aroundTheClock = false;
    bool m_started = false;
    // the day's volume and turnover the minutes account for, and what was traded before
    // the first of them (for minutes that begin with a quote)
    double m_knownVolume = 0;
    double m_knownTurnover = 0;
    double m_baseVolume = 0;
    double m_baseTurnover = 0;
    double m_sumVolume = 0; // base and the rows so far
    double m_sumTurnover = 0;
};

} // namespace yanlan
