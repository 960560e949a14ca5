#include "TradeBooking.h"

#include "FeeRecord.h"
#include "common/NumberFormat.h"
#include "common/Text.h"

#include <limits>

namespace yanlan {

namespace {

BookingResult bookBuy(const Booking &booking, const TradeRuleSettings &rules, Ledger &ledger,
                      QString *error)
{
    const QString account = booking.account.digitText();
    const QString code = sqlLiteral(booking.code);
    const int quantity = booking.quantity;
    const double amount = static_cast<double>(quantity) * booking.price; // kept unrounded
    const double debit = bookingDebit(booking, rules);
    const QString quantityText = QString::number(quantity);
    const QString priceText = formatShort(booking.price);
    const QString position =
        QStringLiteral(" WHERE CODE=") + account + QStringLiteral(" AND GP=") + code;
    // what the position's cost grows by, and how its price is written
    const double spent = rules.enabled ? debit : amount;
    auto costPriceText = [&](double value) {
        return rules.enabled ? formatShort(value, CostPriceDecimals) : formatShort(value);
    };

    if (!ledger.execute(QStringLiteral("INSERT INTO tJXC (CODE,GP,GPNAME,sl,dj,je,flag) VALUES (") +
                            account + QLatin1Char(',') + code + QLatin1Char(',') +
                            sqlLiteral(booking.name) + QLatin1Char(',') + quantityText +
                            QLatin1Char(',') + priceText + QLatin1Char(',') + formatShort(amount) +
                            QLatin1Char(',') + journalFlagText(TradeSide::Buy) + QLatin1Char(')'),
                        error))
        return BookingResult::Failed;

    if (rules.enabled) {
        // the part of the position's cost the sale takes: all of it when it empties the
        // position, so that its profit is what the cash shows to the cent
        LedgerRows position;
        if (!ledger.select(
                QStringLiteral("SELECT tStore.SL,tStore.CBJ,tPositionCost.Amount FROM tStore "
                               "LEFT JOIN tPositionCost ON tPositionCost.Code=tStore.CODE AND "
                               "tPositionCost.GP=tStore.GP WHERE tStore.CODE=") +
                    account + QStringLiteral(" AND tStore.GP=") + code,
                position, error))
            return BookingResult::Failed;
        const qint64 held = position.isEmpty() ? 0 : position.integer(0, 0);
        const double positionCost =
            !position.isEmpty() && !position.value(0, 2).isNull()
                ? position.number(0, 2)
                : roundTo2(static_cast<double>(held) *
                           (position.isEmpty() ? 0 : position.number(0, 1)));
        const double taken = saleCostTaken(positionCost, booking.quantity, held);
        if (!ledger.execute(feeInsertStatement(bookingCosts(booking, rules)), error) ||
            !ledger.execute(saleCostInsertStatement(taken), error) ||
            !ledger.execute(positionCostStatement(account, booking.code, positionCost - taken),
                            error))
            return BookingResult::Failed;
    }

    LedgerRows held;
    if (!ledger.select(
            QStringLiteral("SELECT SL,IIF(SL IS NULL,0,SL)*IIF(CBJ IS NULL,0,CBJ) AS CBJE "
                           "FROM tStore") +
                position,
            held, error))
        return BookingResult::ReadFailed;

    // what the position cost to the cent, as kept beside the cost price when costs are charged;
    // a position from before that was kept is taken at its cost price
    double positionCost = 0;
    if (rules.enabled) {
        LedgerRows kept;
        if (!ledger.select(QStringLiteral("SELECT Amount FROM tPositionCost WHERE Code=") +
                               account + QStringLiteral(" AND GP=") + code,
                           kept, error))
            return BookingResult::ReadFailed;
        positionCost =
            !kept.isEmpty() && !kept.value(0, 0).isNull()
                ? kept.number(0, 0)
                : (held.isEmpty() ? 0 : roundTo2(held.number(0, QStringLiteral("CBJE"))));
    }

    QString positionWrite;
    if (held.isEmpty()) {
        // the first cost price of a position is the price itself, with the costs spread over it
        positionWrite =
            QStringLiteral("INSERT INTO tStore (CODE,GP,SL,CBJ) VALUES (") + account +
            QLatin1Char(',') + code + QLatin1Char(',') + quantityText + QLatin1Char(',') +
            (rules.enabled ? costPriceText(spent / quantity) : priceText) + QLatin1Char(')');
    } else {
        const qint64 newQuantity = held.integer(0, QStringLiteral("SL")) + quantity;
        // quantities are 32-bit everywhere they are read back
        if (newQuantity > std::numeric_limits<int>::max())
            return BookingResult::PositionTooLarge;
        if (newQuantity == 0) {
            // no average can be formed; the cost price stays
            positionWrite = QStringLiteral("UPDATE tStore SET SL=0") + position;
        } else {
            const double heldCost = held.number(0, QStringLiteral("CBJE"));
            positionWrite = QStringLiteral("UPDATE tStore SET SL=") + QString::number(newQuantity) +
                            QStringLiteral(",CBJ=") +
                            costPriceText((heldCost + spent) / static_cast<double>(newQuantity)) +
                            position;
        }
    }
    if (!ledger.execute(positionWrite, error))
        return BookingResult::Failed;

    if (rules.enabled &&
        !ledger.execute(positionCostStatement(account, booking.code, positionCost + debit), error))
        return BookingResult::Failed;

    if (!ledger.execute(QStringLiteral("UPDATE tAccount SET YE=iif(YE IS NULL,0,YE)-") +
                            formatShort(debit) + QStringLiteral(" WHERE CODE=") + account,
                        error))
        return BookingResult::Failed;
    return BookingResult::Booked;
}

BookingResult bookSell(const Booking &booking, const TradeRuleSettings &rules, Ledger &ledger,
                       QString *error)
{
    const QString account = booking.account.digitText();
    const QString code = sqlLiteral(booking.code);
    const QString quantityText = QString::number(booking.quantity);
    const double amount = static_cast<double>(booking.quantity) * booking.price;
    const QString amountText = formatShort(amount);
    const QString creditText =
        rules.enabled ? formatShort(roundTo2(amount) - bookingCosts(booking, rules).total())
                      : amountText;
    const QString costPriceText = rules.enabled ? formatShort(booking.heldCost, CostPriceDecimals)
                                                : formatShort(booking.heldCost);

    // the journal keeps the cost price of the sale, from which the history derives the profit
    if (!ledger.execute(
            QStringLiteral("INSERT INTO tJXC (CODE,GP,GPNAME,sl,dj,je,cbj,flag) VALUES (") +
                account + QLatin1Char(',') + code + QLatin1Char(',') + sqlLiteral(booking.name) +
                QLatin1Char(',') + quantityText + QLatin1Char(',') + formatShort(booking.price) +
                QLatin1Char(',') + amountText + QLatin1Char(',') + costPriceText +
                QLatin1Char(',') + journalFlagText(TradeSide::Sell) + QLatin1Char(')'),
            error))
        return BookingResult::Failed;

    if (rules.enabled && !ledger.execute(feeInsertStatement(bookingCosts(booking, rules)), error))
        return BookingResult::Failed;

    // the row stays, also at 0 shares, and keeps its cost price for the next buy to replace
    if (!ledger.execute(QStringLiteral("UPDATE tStore SET SL=IIF(SL IS NULL,0,SL)-") +
                            quantityText + QStringLiteral(" WHERE CODE=") + account +
                            QStringLiteral(" AND GP=") + code,
                        error))
        return BookingResult::Failed;

    if (!ledger.execute(QStringLiteral("UPDATE tAccount SET YE=iif(YE IS NULL,0,YE)+") +
                            creditText + QStringLiteral(" WHERE CODE=") + account,
                        error))
        return BookingResult::Failed;
    return BookingResult::Booked;
}

} // namespace

TradeCosts bookingCosts(const Booking &booking, const TradeRuleSettings &rules)
{
    if (!rules.enabled)
        return {};
    // the costs are reckoned on the amount as the journal keeps it
    const double amount = static_cast<double>(booking.quantity) * booking.price;
    return tradeCosts(rules, boardOf(booking.code), booking.side, roundTo2(amount));
}

double bookingDebit(const Booking &booking, const TradeRuleSettings &rules)
{
    const double amount = static_cast<double>(booking.quantity) * booking.price;
    return rules.enabled ? roundTo2(amount) + bookingCosts(booking, rules).total() : amount;
}

BookingResult book(const Booking &booking, const TradeRuleSettings &rules, Ledger &ledger,
                   QString *error)
{
    return booking.side == TradeSide::Buy ? bookBuy(booking, rules, ledger, error)
                                          : bookSell(booking, rules, ledger, error);
}

} // namespace yanlan
