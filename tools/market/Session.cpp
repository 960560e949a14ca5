#include "Session.h"

#include "common/TradingCalendar.h"

#include <algorithm>

namespace market {

namespace {

// the first day of the walk's calendar, a Monday
const QDate kEpoch(2000, 1, 3);
// with a seed every request falls on this day of the walk
constexpr std::int64_t kSeededDay = 10000;

using yanlan::TradingCalendar;
constexpr int kMorningOpen = TradingCalendar::MorningOpen;
constexpr int kMorningClose = TradingCalendar::MorningClose;
constexpr int kAfternoonOpen = TradingCalendar::AfternoonOpen;
constexpr int kAfternoonClose = TradingCalendar::AfternoonClose;

std::int64_t floorDiv(std::int64_t a, std::int64_t b)
{
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// weekdays from the epoch to a weekday
std::int64_t weekdayNumber(const QDate &date)
{
    const std::int64_t days = kEpoch.daysTo(date);
    const std::int64_t weeks = floorDiv(days, 7);
    return weeks * 5 + std::min<std::int64_t>(days - weeks * 7, 4);
}

QDate weekdayDate(std::int64_t number)
{
    const std::int64_t weeks = floorDiv(number, 5);
    return kEpoch.addDays(weeks * 7 + (number - weeks * 5));
}

} // namespace

bool Session::isTradingDay(const QDate &date) const
{
    return m_mode == ClockMode::Always || TradingCalendar::isTradingDay(date);
}

std::int64_t Session::dayNumber(const QDate &tradingDay) const
{
    if (m_mode == ClockMode::Always)
        return kEpoch.daysTo(tradingDay);
    // the exchange's holidays take no number, so trading days follow each other
    return weekdayNumber(tradingDay) - TradingCalendar::weekdayClosuresBefore(tradingDay);
}

QDate Session::dayDate(std::int64_t dayNumber) const
{
    if (m_mode == ClockMode::Always)
        return kEpoch.addDays(dayNumber);
    // holidays only push a day later than its weekday count says
    QDate d = weekdayDate(dayNumber);
    while (!(TradingCalendar::isTradingDay(d) && this->dayNumber(d) == dayNumber))
        d = d.addDays(1);
    return d;
}

int Session::sessionSeconds(const QTime &time) const
{
    const int s = time.msecsSinceStartOfDay() / 1000;
    if (m_mode == ClockMode::Always)
        return s;
    if (s < kMorningOpen)
        return -1;
    if (s < kMorningClose)
        return s - kMorningOpen;
    if (s < kAfternoonOpen) // lunch: the morning's last snapshot stands
        return kMorningClose - kMorningOpen - 1;
    return kMorningClose - kMorningOpen + std::min(s, kAfternoonClose) - kAfternoonOpen;
}

Moment Session::at(const QDateTime &now) const
{
    Moment m;
    QDate day = now.date();
    if (isTradingDay(day)) {
        const int seconds = sessionSeconds(now.time());
        m.step = seconds < 0 ? 0 : std::min(seconds / SecondsPerStep + 1, stepsPerDay());
        // every request within one snapshot shows the same time
        const int t = now.time().msecsSinceStartOfDay() / 1000;
        m.stamp = QDateTime(
            day, QTime::fromMSecsSinceStartOfDay(t / SecondsPerStep * SecondsPerStep * 1000));
    } else {
        // a day without trading shows the last trading day as it closed
        while (!isTradingDay(day))
            day = day.addDays(-1);
        m.step = stepsPerDay();
        m.stamp = QDateTime(day, QTime(15, 0));
    }
    m.date = day;
    m.walkDay = dayNumber(day);
    if (m_seed) { // the figures stand still: the same day, its session run to the end
        m.walkDay = kSeededDay;
        m.step = stepsPerDay();
    }
    return m;
}

QDate Session::dateOf(std::int64_t walkDay, const Moment &today) const
{
    return dayDate(dayNumber(today.date) - (today.walkDay - walkDay));
}

QString Session::minuteLabel(int minute) const
{
    int i = minute - 1;
    if (m_mode == ClockMode::Exchange)
        i += i < 120 ? 9 * 60 + 30 : 13 * 60 - 120;
    return QStringLiteral("%1:%2")
        .arg(i / 60, 2, 10, QLatin1Char('0'))
        .arg(i % 60, 2, 10, QLatin1Char('0'));
}

} // namespace market
