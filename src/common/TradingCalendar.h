#pragma once

#include <QDate>
#include <QList>
#include <QString>

namespace yanlan {

// The days and hours the Shanghai and Shenzhen exchanges trade. Trading days are Monday to
// Friday less the closures of each year's 休市安排; a weekend made a working day by the State
// Council's swaps (调休) stays closed. The table has to be extended each December, when the
// exchanges publish the next year's closures.
class TradingCalendar
{
public:
    // One closure as a notice lists it: from `first` to `last`, both included, weekends too.
    struct Closure
    {
        QDate first;
        QDate last;
        QString holiday; // 元旦, 春节, ...
        bool confirmed;  // from the exchanges' own notice; false: taken from the State
                         // Council's holiday schedule before the exchanges published theirs
    };

    // Session times in seconds since midnight, local (Beijing) time.
    static constexpr int OpeningAuctionStart = (9 * 60 + 15) * 60;  // 09:15, orders accepted
    static constexpr int OpeningCancelEnd = (9 * 60 + 20) * 60;     // 09:20, no cancels after it
    static constexpr int OpeningAuctionEnd = (9 * 60 + 25) * 60;    // 09:25, the opening uncross
    static constexpr int MorningOpen = (9 * 60 + 30) * 60;          // 09:30
    static constexpr int MorningClose = (11 * 60 + 30) * 60;        // 11:30
    static constexpr int AfternoonOpen = 13 * 60 * 60;              // 13:00
    static constexpr int ClosingAuctionStart = (14 * 60 + 57) * 60; // 14:57
    static constexpr int AfternoonClose = 15 * 60 * 60;             // 15:00

    static const QList<Closure> &closures();
    // The closure a date falls in, or nullptr.
    static const Closure *closureOn(const QDate &date);
    static bool isHoliday(const QDate &date) { return closureOn(date) != nullptr; }
    static bool isTradingDay(const QDate &date);
    // Weekdays before `date` (not counting it) on which the exchanges are closed for a holiday.
    static int weekdayClosuresBefore(const QDate &date);
    // The last day the table knows the closures up to; later weekdays count as trading days.
    static QDate knownUntil();
    static QDate nextTradingDay(const QDate &date);
    static QDate previousTradingDay(const QDate &date);
};

} // namespace yanlan
