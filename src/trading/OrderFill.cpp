#include "OrderFill.h"

#include "OrderStore.h"
#include "SellableShares.h"
#include "TradeBooking.h"
#include "TradeMessages.h"
#include "common/Dates.h"
#include "common/NumberFormat.h"
#include "common/Text.h"
#include "storage/OrderRows.h"

namespace yanlan {

namespace {

// What stops the fill of a buy or a sell, read inside the transaction; empty when it may go.
// A sale's cost price is read here too.
QString refusalInside(const WaitingOrder &order, Booking &booking, const TradeRuleSettings &rules,
                      const Clock &clock, Ledger &ledger, QString *error, bool *failed)
{
    const QString account = order.account.digitText();
    // rows the program cannot place freeze nothing
    const QString others = QStringLiteral(" FROM tOrder WHERE State=0 AND Code=") + account +
                           QStringLiteral(" AND OrderID<>") + QString::number(order.id) +
                           QStringLiteral(" AND ") + placeableOrderCondition();
    LedgerRows rows;
    *failed = true;
    if (order.side == TradeSide::Buy) {
        if (!ledger.select(QStringLiteral("SELECT IFNULL(YE,0) FROM tAccount WHERE CODE=") +
                               account,
                           rows, error))
            return {};
        const double cash = rows.number(0, 0);
        if (!ledger.select(QStringLiteral("SELECT IFNULL(SUM(Frozen),0)") + others +
                               QStringLiteral(" AND Side=1"),
                           rows, error))
            return {};
        *failed = false;
        const double available = cash - rows.number(0, 0);
        return roundTo2(available) < roundTo2(bookingDebit(booking, rules)) ? msg::trade::CashShort
                                                                            : QString();
    }
    if (!ledger.select(QStringLiteral("SELECT IFNULL(SL,0),IFNULL(CBJ,0) FROM tStore WHERE CODE=") +
                           account + QStringLiteral(" AND GP=") + sqlLiteral(order.code),
                       rows, error))
        return {};
    const qint64 held = rows.integer(0, 0);
    booking.heldCost = rows.number(0, 1);
    qint64 boughtToday = 0;
    if (!readSharesBoughtToday(ledger, order.account, order.code, clock.today(), &boughtToday,
                               error))
        return {};
    if (!ledger.select(QStringLiteral("SELECT IFNULL(SUM(Quantity),0)") + others +
                           QStringLiteral(" AND Side=2 AND GP=") + sqlLiteral(order.code),
                       rows, error))
        return {};
    *failed = false;
    const qint64 available = sellableShares(held, boughtToday) - rows.integer(0, 0);
    return order.quantity > available
               ? msg::trade::sellableExceeded(int(std::max<qint64>(0, available)))
               : QString();
}

// Ends the order as refused for `text` and commits the open transaction.
bool endRefused(LedgerTransaction &transaction, Ledger &ledger, qint64 orderId, const QString &text,
                const QDateTime &now, QString *error)
{
    bool ended = false;
    return orderstore::endWaiting(ledger, orderId, OrderState::Refused, text, now, &ended, error) &&
           transaction.commit(error);
}

} // namespace

FillOutcome fillWaitingOrder(const WaitingOrder &order, double price,
                             const TradeRuleSettings &rules, const Clock &clock, Ledger &ledger)
{
    Booking booking{order.account, order.code, order.name, order.side, order.quantity, price, 0};
    LedgerTransaction transaction(ledger);
    QString error;
    auto fail = [&]() {
        transaction.rollback();
        return FillOutcome{FillOutcome::Kind::Failed, error};
    };
    if (!transaction.begin(&error))
        return fail();

    LedgerRows rows;
    if (!ledger.select(QStringLiteral("SELECT State FROM tOrder WHERE OrderID=") +
                           QString::number(order.id) + QStringLiteral(" AND ") +
                           placeableOrderCondition(),
                       rows, &error))
        return fail();
    if (rows.isEmpty() || rows.integer(0, 0) != int(OrderState::Waiting)) {
        transaction.rollback();
        return {FillOutcome::Kind::Gone, {}};
    }

    bool failed = false;
    const QString refusal = refusalInside(order, booking, rules, clock, ledger, &error, &failed);
    if (failed)
        return fail();
    const QDateTime now = clock.now();
    if (!refusal.isEmpty()) {
        if (!endRefused(transaction, ledger, order.id, refusal, now, &error))
            return fail();
        return {FillOutcome::Kind::Refused, refusal};
    }

    switch (book(booking, rules, ledger, &error)) {
    case BookingResult::Booked: break;
    case BookingResult::Failed:
    case BookingResult::ReadFailed: return fail();
    case BookingResult::PositionTooLarge: {
        transaction.rollback();
        if (!transaction.begin(&error) ||
            !endRefused(transaction, ledger, order.id, msg::trade::PositionTooLarge, now, &error))
            return fail();
        return {FillOutcome::Kind::Refused, msg::trade::PositionTooLarge};
    }
    }
    // the journal row just inserted has the largest number: AutoID never goes back
    if (!ledger.execute(QStringLiteral("UPDATE tOrder SET State=1,FillPrice=%1,"
                                       "JXCID=(SELECT MAX(AutoID) FROM tJXC),Finished=%2"
                                       " WHERE OrderID=%3 AND State=0")
                            .arg(formatShort(price, 4), sqlLiteral(now.toString(LedgerTimeFormat)),
                                 QString::number(order.id)),
                        &error))
        return fail();
    if (!transaction.commit(&error))
        return fail();
    return {FillOutcome::Kind::Filled, {}};
}

} // namespace yanlan
