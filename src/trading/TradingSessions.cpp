#include "TradingSessions.h"

#include "TradeMessages.h"
#include "common/TradingCalendar.h"

namespace yanlan {

namespace {

int secondsOf(const QDateTime &when)
{
    return when.time().msecsSinceStartOfDay() / 1000;
}

} // namespace

SessionPhase sessionPhase(const QDateTime &when)
{
    using C = TradingCalendar;
    if (!C::isTradingDay(when.date()))
        return SessionPhase::Closed;
    const int s = secondsOf(when);
    if (s < C::OpeningAuctionStart)
        return SessionPhase::Closed;
    if (s < C::OpeningCancelEnd)
        return SessionPhase::OpeningCall;
    if (s < C::OpeningAuctionEnd)
        return SessionPhase::OpeningCallLocked;
    if (s < C::MorningOpen)
        return SessionPhase::BeforeOpen;
    if (s < C::MorningClose)
        return SessionPhase::Continuous;
    if (s < C::AfternoonOpen)
        return SessionPhase::LunchBreak;
    if (s < C::ClosingAuctionStart)
        return SessionPhase::Continuous;
    if (s < C::AfternoonClose)
        return SessionPhase::ClosingCall;
    return SessionPhase::AfterClose;
}

QDate orderTradingDay(const QDateTime &when)
{
    const QDate day = when.date();
    if (TradingCalendar::isTradingDay(day) && secondsOf(when) < TradingCalendar::AfternoonClose)
        return day;
    return TradingCalendar::nextTradingDay(day);
}

bool ordersMatchAt(const QDate &orderDay, const QDateTime &when)
{
    if (when.date() != orderDay)
        return false;
    const SessionPhase phase = sessionPhase(when);
    return phase == SessionPhase::BeforeOpen || phase == SessionPhase::Continuous;
}

bool orderLapsedAt(const QDate &orderDay, const QDateTime &when)
{
    return when.date() > orderDay ||
           (when.date() == orderDay && secondsOf(when) >= TradingCalendar::AfternoonClose);
}

QString marketOrderSessionRefusal(const QDateTime &when)
{
    switch (sessionPhase(when)) {
    case SessionPhase::Continuous: return {};
    case SessionPhase::OpeningCall:
    case SessionPhase::OpeningCallLocked:
    case SessionPhase::ClosingCall: return msg::trade::MarketRefusedInAuction;
    default: return msg::trade::OutOfSession;
    }
}

QString cancelSessionRefusal(const QDate &orderDay, const QDateTime &when)
{
    if (when.date() != orderDay)
        return {};
    switch (sessionPhase(when)) {
    case SessionPhase::OpeningCallLocked: return msg::trade::NoCancelInOpeningCall;
    case SessionPhase::ClosingCall: return msg::trade::NoCancelInClosingCall;
    default: return {};
    }
}

} // namespace yanlan
