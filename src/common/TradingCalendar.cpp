#include "common/TradingCalendar.h"

#include <algorithm>

namespace yanlan {

namespace {

struct Row
{
    int y1, m1, d1, y2, m2, d2;
    const char *holiday;
    bool confirmed;
};

// 2026: 《关于2026年部分节假日休市安排的通知》 of the Shanghai and Shenzhen exchanges, 22 Dec 2025.
// 2025 and the start of 2027: the State Council's holiday schedule for the year
// (国务院办公厅关于2025年/2027年部分节假日安排的通知), which the exchanges' notices follow;
// 2027 from 劳动节 on is not in the table yet.
constexpr Row kClosures[] = {
    {2025, 1, 1, 2025, 1, 1, "元旦", false},    {2025, 1, 28, 2025, 2, 4, "春节", false},
    {2025, 4, 4, 2025, 4, 6, "清明节", false},  {2025, 5, 1, 2025, 5, 5, "劳动节", false},
    {2025, 5, 31, 2025, 6, 2, "端午节", false}, {2025, 10, 1, 2025, 10, 8, "国庆节、中秋节", false},
    {2026, 1, 1, 2026, 1, 3, "元旦", true},     {2026, 2, 15, 2026, 2, 23, "春节", true},
    {2026, 4, 4, 2026, 4, 6, "清明节", true},   {2026, 5, 1, 2026, 5, 5, "劳动节", true},
    {2026, 6, 19, 2026, 6, 21, "端午节", true}, {2026, 9, 25, 2026, 9, 27, "中秋节", true},
    {2026, 10, 1, 2026, 10, 7, "国庆节", true}, {2027, 1, 1, 2027, 1, 3, "元旦", false},
    {2027, 2, 5, 2027, 2, 13, "春节", false},   {2027, 4, 3, 2027, 4, 5, "清明节", false},
};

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
        for (const Row &r : kClosures)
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
