#include "common/TradingCalendar.h"

#include "common/ExchangeClosures.h"

#include <algorithm>

namespace yanlan {

namespace {

// the weekdays of every closure, in order
const QList<QDate> &weekdayClosures()
{
    static const QList<QDate> days = [] {
        QList<QDate> out;
        for (const TradingCalendar::Closure &c : TradingCalendar::closures()) {
            for (QDate d = c.first; d <= c.last; d = d.addDays(1)) {
                if (d.dayOfWeek() <= 5)
                    out << d;
            }
        }
        std::sort(out.begin(), out.end());
        return out;
    }();
    return days;
}

} // namespace

const QList<TradingCalendar::Closure> &TradingCalendar::closures()
{
    static const QList<Closure> list = [] {
        QList<Closure> out;
        for (const ExchangeClosure &r : kExchangeClosures)
            out.append({QDate(r.y1, r.m1, r.d1), QDate(r.y2, r.m2, r.d2),
                        QString::fromUtf8(r.holiday), r.confirmed});
        return out;
    }();
    return list;
}

const TradingCalendar::Closure *TradingCalendar::closureOn(const QDate &date)
{
    for (const Closure &c : closures()) {
        if (date >= c.first && date <= c.last)
            return &c;
    }
    return nullptr;
}

bool TradingCalendar::isTradingDay(const QDate &date)
{
    return date.isValid() && date.dayOfWeek() <= 5 &&
           !std::binary_search(weekdayClosures().begin(), weekdayClosures().end(), date);
}

int TradingCalendar::weekdayClosuresBefore(const QDate &date)
{
    const QList<QDate> &days = weekdayClosures();
    return int(std::lower_bound(days.begin(), days.end(), date) - days.begin());
}

QDate TradingCalendar::knownUntil()
{
    return QDate(2027, 4, 30);
}

QDate TradingCalendar::nextTradingDay(const QDate &date)
{
    QDate d = date.addDays(1);
    while (!isTradingDay(d))
        d = d.addDays(1);
    return d;
}

QDate TradingCalendar::previousTradingDay(const QDate &date)
{
    QDate d = date.addDays(-1);
    while (!isTradingDay(d))
        d = d.addDays(-1);
    return d;
}

} // namespace yanlan
