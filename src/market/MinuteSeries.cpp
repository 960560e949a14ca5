#include "MinuteSeries.h"

#include "KLineSeries.h"

#include <algorithm>
#include <cmath>

namespace yanlan {

namespace {

const QTime MorningOpen(9, 30);
const QTime MorningClose(11, 30);
const QTime AfternoonOpen(13, 0);
const QTime AfternoonClose(15, 0);

double amount(double value, double maximum)
{
    return std::isfinite(value) ? std::clamp(value, 0.0, maximum) : 0;
}

// Quotes a little outside the session still belong to it: the call auction before the
// open, and the last trades of a half reported a few minutes after its close.
bool nearSession(const QTime &time)
{
    return (time >= QTime(9, 15) && time < MorningOpen) ||
           (time >= MorningClose && time < QTime(11, 35)) ||
           (time >= AfternoonClose && time < QTime(15, 5));
}

} // namespace

bool MinuteSeries::inSession(const QTime &time)
{
    return (time >= MorningOpen && time < MorningClose) ||
           (time >= AfternoonOpen && time < AfternoonClose);
}

int MinuteSeries::slotOf(const QTime &time) const
{
    if (m_aroundTheClock)
        return time.hour() * 60 + time.minute();
    const int minute = time.hour() * 60 + time.minute();
    const int morning = MorningOpen.hour() * 60 + MorningOpen.minute();
    const int afternoon = AfternoonOpen.hour() * 60 + AfternoonOpen.minute();
    const int half = SessionMinutes / 2;
    if (minute < morning)
        return 0;
    if (minute < morning + half)
        return minute - morning;
    if (minute < afternoon)
        return half - 1;
    return std::min(half + minute - afternoon, SessionMinutes - 1);
}

QTime MinuteSeries::timeOfSlot(int slot) const
{
    slot = std::clamp(slot, 0, slotCount() - 1);
    if (m_aroundTheClock)
        return QTime(slot / 60, slot % 60);
    const int half = SessionMinutes / 2;
    return slot < half ? MorningOpen.addSecs(slot * 60) : AfternoonOpen.addSecs((slot - half) * 60);
}

void MinuteSeries::clear()
{
    m_rows.clear();
    m_averages.clear();
    m_date = QDate();
    m_prevClose = 0;
    m_aroundTheClock = false;
    m_started = false;
    m_knownVolume = m_knownTurnover = 0;
    m_baseVolume = m_baseTurnover = 0;
    m_sumVolume = m_sumTurnover = 0;
}

void MinuteSeries::setHistory(const MinuteHistory &history)
{
    clear();
    m_date = history.date;
    m_prevClose = history.prevClose;
    m_started = true;
    m_rows = history.rows;
    m_averages.reserve(m_rows.size());
    for (const MinuteBar &row : std::as_const(m_rows)) {
        if (!inSession(row.time))
            m_aroundTheClock = true;
        m_sumVolume += row.volume;
        m_sumTurnover += row.turnover;
        appendAverage();
    }
    m_knownVolume = m_sumVolume;
    m_knownTurnover = m_sumTurnover;
}

void MinuteSeries::startFrom(const StockQuote &quote, const QDate &fallbackDay)
{
    clear();
    const QDate day = quoteDate(quote);
    m_date = day.isValid() ? day : fallbackDay;
    m_prevClose = isBelievablePrice(quote.prevClose()) ? quote.prevClose() : quote.price();
    m_started = true;
    m_baseVolume = m_knownVolume = m_sumVolume = amount(quote.volume(), MaxHistoryVolume);
    m_baseTurnover = m_knownTurnover = m_sumTurnover = amount(quote.turnover(), MaxHistoryTurnover);
}

bool MinuteSeries::applyQuote(const StockQuote &quote, const QDate &fallbackDay)
{
    const double price = quote.price();
    const QTime time = quoteTime(quote);
    if (!isBelievablePrice(price) || !time.isValid())
        return false;
    QDate day = quoteDate(quote);
    if (!day.isValid())
        day = fallbackDay;
    if (!m_started || (day.isValid() && m_date.isValid() && day > m_date))
        startFrom(quote, fallbackDay);
    else if (day.isValid() && m_date.isValid() && day < m_date)
        return false;

    const double volume = amount(quote.volume(), MaxHistoryVolume);
    const double turnover = amount(quote.turnover(), MaxHistoryTurnover);
    const double addedVolume = volume - m_knownVolume;
    if (addedVolume < 0)
        return false; // figures older than those already counted
    // turnover without volume is a contradiction, not a trade
    const double addedTurnover = addedVolume > 0 ? std::max(0.0, turnover - m_knownTurnover) : 0.0;
    if (addedVolume > 0 && !inSession(time) && !nearSession(time))
        m_aroundTheClock = true;

    const int slot = slotOf(time);
    const int lastSlot = m_rows.isEmpty() ? -1 : slotOf(m_rows.constLast().time);
    if (slot < lastSlot)
        return false;
    m_knownVolume = volume;
    m_knownTurnover = std::max(m_knownTurnover, turnover);
    m_sumVolume += addedVolume;
    m_sumTurnover += addedTurnover;
    if (slot == lastSlot) {
        MinuteBar &row = m_rows.last();
        if (row.price == price && addedVolume == 0 && addedTurnover == 0)
            return false;
        row.price = price;
        row.volume += addedVolume;
        row.turnover += addedTurnover;
        m_averages.removeLast();
        appendAverage();
        return true;
    }
    m_rows.append(MinuteBar{timeOfSlot(slot), price, addedVolume, addedTurnover});
    appendAverage();
    return true;
}

void MinuteSeries::appendAverage()
{
    // before anything traded (or for figures that do not divide) the price stands in
    m_averages.append(m_sumVolume > 0 && m_sumTurnover > 0 ? m_sumTurnover / m_sumVolume
                                                           : m_rows.constLast().price);
}

} // namespace yanlan
