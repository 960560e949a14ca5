#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

namespace yanlan {

// Where a moment stands in the exchanges' day (local Beijing time, the exchanges' calendar).
enum class SessionPhase {
    Closed,            // not a trading day, or before 09:15
    OpeningCall,       // 09:15–09:20: limit orders, cancels allowed
    OpeningCallLocked, // 09:20–09:25: limit orders, no cancels
    BeforeOpen,        // 09:25–09:30: the open is set, continuous trading not yet begun
    Continuous,        // 09:30–11:30 and 13:00–14:57
    LunchBreak,        // 11:30–13:00
    ClosingCall,       // 14:57–15:00: limit orders, no cancels
    AfterClose,        // from 15:00 on a trading day
};

SessionPhase sessionPhase(const QDateTime &when);

// The trading day an order placed at `when` takes part in: that day until its close, else the
// next trading day (a night or weekend order waits for the next opening call auction).
QDate orderTradingDay(const QDateTime &when);

// Whether the waiting orders of trading day `orderDay` meet the market at `when`: on that day
// from the opening auction's price (09:25) until the closing auction (14:57), lunch excepted.
bool ordersMatchAt(const QDate &orderDay, const QDateTime &when);

// Whether an order of trading day `orderDay` has lapsed at `when`: that day's close has passed.
bool orderLapsedAt(const QDate &orderDay, const QDateTime &when);

// Why no market order can be placed at `when` (the call auctions take limit orders only; outside
// the sessions nothing trades), or an empty text.
QString marketOrderSessionRefusal(const QDateTime &when);

// Why a waiting order of trading day `orderDay` cannot be cancelled at `when`: 09:20–09:25 and
// 14:57–15:00 of its day; an empty text when it can.
QString cancelSessionRefusal(const QDate &orderDay, const QDateTime &when);

} // namespace yanlan
