#include "OrderFill.h"

#include "OrderStore.h"
#include "SellableShares.h"
#include "TradeBooking.h"
#include "TradeMessages.h"
#include "common/Dates.h"
#include "common/NumberFormat.h"
#include "common/Text.h"
#include "storage/OrderRows.h"

#include <algorithm>

namespace yanlan {

namespace {

// The order as the ledger has it inside the transaction.
struct OrderNow
{
    bool waiting = false;
    int quantity = 0;
    int filled = 0;
    double fillAmount = 0;
    double limit = 0;
};

bool readOrderNow(Ledger &ledger, qint64 id, OrderNow *now, QString *error)
{
    LedgerRows rows;
    if (!ledger.select(QStringLiteral("SELECT State,Quantity,Filled,FillAmount,Price FROM tOrder "
                                      "WHERE OrderID=") +
                           QString::number(id) + QStringLiteral(" AND ") +
                           placeableOrderCondition(),
                       rows, error))
        return false;
    now->waiting = !rows.isEmpty() && rows.integer(0, 0) == int(OrderState::Waiting);
    if (now->waiting) {
        now->quantity = int(rows.integer(0, 1));
        now->filled = int(std::clamp<qint64>(rows.integer(0, 2), 0, now->quantity));
        now->fillAmount = rows.number(0, 3);
        now->limit = rows.number(0, 4);
    }
    return true;
}

// What stops a fill that debits `debit` (a buy) or delivers `shares` (a sell), read inside the
// transaction; empty when it may go. A sale's cost price is read into *heldCost.
QString refusalInside(const WaitingOrder &order, double debit, int shares, double *heldCost,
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
        return roundTo2(available) < roundTo2(debit) ? msg::trade::CashShort : QString();
    }
    if (!ledger.select(QStringLiteral("SELECT IFNULL(SL,0),IFNULL(CBJ,0) FROM tStore WHERE CODE=") +
                           account + QStringLiteral(" AND GP=") + sqlLiteral(order.code),
                       rows, error))
        return {};
    const qint64 held = rows.integer(0, 0);
    *heldCost = rows.number(0, 1);
    qint64 boughtToday = 0;
    if (!readSharesBoughtToday(ledger, order.account, order.code, clock.today(), &boughtToday,
                               error))
        return {};
    if (!ledger.select(QStringLiteral("SELECT IFNULL(SUM(Quantity-Filled),0)") + others +
                           QStringLiteral(" AND Side=2 AND GP=") + sqlLiteral(order.code),
                       rows, error))
        return {};
    *failed = false;
    const qint64 available = sellableShares(held, boughtToday) - rows.integer(0, 0);
    return shares > available ? msg::trade::sellableExceeded(int(std::max<qint64>(0, available)))
                              : QString();
}

// Ends the order for `text` and commits the open transaction: 废单, or 部撤 when it had filled
// in part.
bool endRefused(LedgerTransaction &transaction, Ledger &ledger, qint64 orderId, bool partFilled,
                const QString &text, const QDateTime &now, QString *error)
{
    bool ended = false;
    return orderstore::endWaiting(ledger, orderId,
                                  partFilled ? OrderState::Cancelled : OrderState::Refused, text,
                                  now, &ended, error) &&
           transaction.commit(error);
}

// The fills cut to the shares the order has left.
QVector<LevelFill> cutTo(const QVector<LevelFill> &fills, int left)
{
    QVector<LevelFill> cut;
    for (const LevelFill &fill : fills) {
        const int quantity = std::min(fill.quantity, left);
        if (quantity <= 0 || fill.price <= 0)
            continue;
        cut.append({fill.price, quantity});
        left -= quantity;
    }
    return cut;
}

// The bookings of the fills, each with its part of the order's costs.
QVector<Booking> fillBookings(const WaitingOrder &order, const QVector<LevelFill> &fills,
                              double filledBefore, double heldCost, const TradeRuleSettings &rules)
{
    QVector<Booking> bookings;
    double amount = filledBefore;
    for (const LevelFill &fill : fills) {
        const double part = roundTo2(fill.quantity * fill.price);
        Booking booking{order.account, order.code, order.name, order.side,
                        fill.quantity, fill.price, heldCost,   std::nullopt};
        if (rules.enabled)
            booking.costs =
                partCosts(rules, boardOf(order.code), order.side, amount, amount + part);
        amount += part;
        bookings.append(booking);
    }
    return bookings;
}

double debitOf(const QVector<Booking> &bookings, const TradeRuleSettings &rules)
{
    double debit = 0;
    for (const Booking &booking : bookings)
        debit += bookingDebit(booking, rules);
    return debit;
}

// The order's row after the fills: shares, amount, average, what the rest freezes, its queue,
// and 已成 with the last journal row once nothing is left.
QString orderUpdate(const WaitingOrder &order, const OrderNow &now, int filled, double amount,
                    int ahead, const TradeRuleSettings &rules, const QDateTime &when)
{
    const int left = now.quantity - filled;
    double frozen = 0;
    if (order.side == TradeSide::Buy && left > 0)
        frozen = roundTo2(bookingDebit(
            {order.account, order.code, order.name, order.side, left, now.limit, 0, std::nullopt},
            rules));
    QString sql =
        QStringLiteral("UPDATE tOrder SET Filled=%1,FillAmount=%2,FillPrice=%3,"
                       "Frozen=%4,Ahead=%5")
            .arg(QString::number(filled), formatShort(amount), formatShort(amount / filled, 4),
                 formatShort(frozen), QString::number(std::max(0, ahead)));
    if (left <= 0)
        sql += QStringLiteral(",State=1,JXCID=(SELECT MAX(AutoID) FROM tJXC),Finished=") +
               sqlLiteral(when.toString(LedgerTimeFormat));
    return sql + QStringLiteral(" WHERE OrderID=%1 AND State=0").arg(order.id);
}

// Books each fill with its tOrderFill row; false with *error, or *tooLarge when a position
// would outgrow its quantity.
bool bookFills(const QVector<Booking> &bookings, const WaitingOrder &order,
               const TradeRuleSettings &rules, Ledger &ledger, bool *tooLarge, QString *error)
{
    for (const Booking &booking : bookings) {
        switch (book(booking, rules, ledger, error)) {
        case BookingResult::Booked: break;
        case BookingResult::PositionTooLarge: *tooLarge = true; return false;
        default: return false;
        }
        // the journal row just inserted has the largest number: AutoID never goes back
        if (!ledger.execute(QStringLiteral("INSERT INTO tOrderFill (JXCID,OrderID,Quantity,Price)"
                                           " VALUES ((SELECT MAX(AutoID) FROM tJXC),%1,%2,%3)")
                                .arg(QString::number(order.id), QString::number(booking.quantity),
                                     formatShort(booking.price, 4)),
                            error))
            return false;
    }
    return true;
}

} // namespace

FillOutcome fillWaitingOrder(const WaitingOrder &order, double price,
                             const TradeRuleSettings &rules, const Clock &clock, Ledger &ledger)
{
    return fillWaitingOrder(order, {{price, order.remaining()}}, 0, rules, clock, ledger);
}

FillOutcome fillInsideTransaction(const WaitingOrder &order, const QVector<LevelFill> &fills,
                                  int ahead, const TradeRuleSettings &rules, const Clock &clock,
                                  Ledger &ledger)
{
    QString error;
    auto fail = [&]() { return FillOutcome{FillOutcome::Kind::Failed, error}; };
    OrderNow now;
    if (!readOrderNow(ledger, order.id, &now, &error))
        return fail();
    const QVector<LevelFill> cut = cutTo(fills, now.quantity - now.filled);
    if (!now.waiting || cut.isEmpty())
        return {FillOutcome::Kind::Gone, {}};

    const int shares = filledQuantity(cut);
    double heldCost = 0;
    bool failed = false;
    // a sale's cost price is read first: every part books it
    QString refusal;
    if (order.side == TradeSide::Sell)
        refusal = refusalInside(order, 0, shares, &heldCost, clock, ledger, &error, &failed);
    if (failed)
        return fail();
    const QVector<Booking> bookings = fillBookings(order, cut, now.fillAmount, heldCost, rules);
    if (order.side == TradeSide::Buy)
        refusal = refusalInside(order, debitOf(bookings, rules), shares, &heldCost, clock, ledger,
                                &error, &failed);
    if (failed)
        return fail();
    if (!refusal.isEmpty())
        return {FillOutcome::Kind::Refused, refusal};

    bool tooLarge = false;
    if (!bookFills(bookings, order, rules, ledger, &tooLarge, &error))
        return tooLarge ? FillOutcome{FillOutcome::Kind::Refused, msg::trade::PositionTooLarge}
                        : fail();
    double amount = now.fillAmount;
    for (const LevelFill &fill : cut)
        amount += roundTo2(fill.quantity * fill.price);
    const int filled = now.filled + shares;
    if (!ledger.execute(orderUpdate(order, now, filled, amount, ahead, rules, clock.now()), &error))
        return fail();
    return {
        FillOutcome::Kind::Filled, {}, shares, filledAmount(cut) / shares, filled >= now.quantity};
}

FillOutcome fillWaitingOrder(const WaitingOrder &order, const QVector<LevelFill> &fills, int ahead,
                             const TradeRuleSettings &rules, const Clock &clock, Ledger &ledger)
{
    LedgerTransaction transaction(ledger);
    QString error;
    auto fail = [&]() {
        transaction.rollback();
        return FillOutcome{FillOutcome::Kind::Failed, error};
    };
    if (!transaction.begin(&error))
        return fail();
    FillOutcome outcome = fillInsideTransaction(order, fills, ahead, rules, clock, ledger);
    switch (outcome.kind) {
    case FillOutcome::Kind::Filled:
        if (!transaction.commit(&error))
            return fail();
        return outcome;
    case FillOutcome::Kind::Gone: transaction.rollback(); return outcome;
    case FillOutcome::Kind::Failed: transaction.rollback(); return outcome;
    case FillOutcome::Kind::Refused: break;
    }
    // what was written before the refusal goes; the order ends for its reason
    transaction.rollback();
    OrderNow now;
    if (!transaction.begin(&error) || !readOrderNow(ledger, order.id, &now, &error) ||
        !endRefused(transaction, ledger, order.id, now.filled > 0, outcome.text, clock.now(),
                    &error))
        return fail();
    return outcome;
}

} // namespace yanlan
