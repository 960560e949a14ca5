#include "TradeBooking.h"

#include "DividendTax.h"
#include "FeeRecord.h"
#include "common/NumberFormat.h"
#include "common/Text.h"

#include <limits>

namespace yanlan {

namespace {

QString positionWhere(const QString &account, const QString &code)
{
    return QStringLiteral(" WHERE CODE=") + account + QStringLiteral(" AND GP=") + code;
}

// What the position cost to the cent, as kept beside the cost price when costs are charged;
// a position from before that was kept is taken at its cost price.
bool readPositionCost(Ledger &ledger, const QString &account, const QString &code,
                      const LedgerRows &held, double *cost, QString *error)
{
    LedgerRows kept;
    if (!ledger.select(QStringLiteral("SELECT Amount FROM tPositionCost WHERE Code=") + account +
                           QStringLiteral(" AND GP=") + code,
                       kept, error))
        return false;
    *cost = !kept.isEmpty() && !kept.value(0, 0).isNull()
                ? kept.number(0, 0)
                : (held.isEmpty() ? 0 : roundTo2(held.number(0, QStringLiteral("CBJE"))));
    return true;
}

// The statement that adds a buy costing `spent` to the position `held` (no row when there is
// none yet), or an empty text when the position would outgrow the 32 bits its quantity is read
// back in.
QString buyPositionStatement(const Booking &booking, const TradeRuleSettings &rules,
                             const LedgerRows &held, double spent)
{
    const QString account = booking.account.digitText();
    const QString code = sqlLiteral(booking.code);
    auto costPriceText = [&](double value) {
        return rules.enabled ? formatShort(value, CostPriceDecimals) : formatShort(value);
    };
    if (held.isEmpty()) {
        // the first cost price of a position is the price itself, with the costs spread over it
        return QStringLiteral("INSERT INTO tStore (CODE,GP,SL,CBJ) VALUES (") + account +
               QLatin1Char(',') + code + QLatin1Char(',') + QString::number(booking.quantity) +
               QLatin1Char(',') +
               (rules.enabled ? costPriceText(spent / booking.quantity)
                              : formatShort(booking.price)) +
               QLatin1Char(')');
    }
    const qint64 newQuantity = held.integer(0, QStringLiteral("SL")) + booking.quantity;
    if (newQuantity > std::numeric_limits<int>::max())
        return {};
    if (newQuantity == 0) // no average can be formed; the cost price stays
        return QStringLiteral("UPDATE tStore SET SL=0") + positionWhere(account, code);
    const double heldCost = held.number(0, QStringLiteral("CBJE"));
    return QStringLiteral("UPDATE tStore SET SL=") + QString::number(newQuantity) +
           QStringLiteral(",CBJ=") +
           costPriceText((heldCost + spent) / static_cast<double>(newQuantity)) +
           positionWhere(account, code);
}

BookingResult bookBuy(const Booking &booking, const TradeRuleSettings &rules, Ledger &ledger,
                      QString *error)
{
    const QString account = booking.account.digitText();
    const QString code = sqlLiteral(booking.code);
    const double amount = static_cast<double>(booking.quantity) * booking.price; // unrounded
    const double debit = bookingDebit(booking, rules);

    if (!ledger.execute(QStringLiteral("INSERT INTO tJXC (CODE,GP,GPNAME,sl,dj,je,flag) VALUES (") +
                            account + QLatin1Char(',') + code + QLatin1Char(',') +
                            sqlLiteral(booking.name) + QLatin1Char(',') +
                            QString::number(booking.quantity) + QLatin1Char(',') +
                            formatShort(booking.price) + QLatin1Char(',') + formatShort(amount) +
                            QLatin1Char(',') + journalFlagText(TradeSide::Buy) + QLatin1Char(')'),
                        error))
        return BookingResult::Failed;

    if (rules.enabled && !ledger.execute(feeInsertStatement(bookingCosts(booking, rules)), error))
        return BookingResult::Failed;

    LedgerRows held;
    if (!ledger.select(
            QStringLiteral("SELECT SL,IIF(SL IS NULL,0,SL)*IIF(CBJ IS NULL,0,CBJ) AS CBJE "
                           "FROM tStore") +
                positionWhere(account, code),
            held, error))
        return BookingResult::ReadFailed;
    double positionCost = 0;
    if (rules.enabled && !readPositionCost(ledger, account, code, held, &positionCost, error))
        return BookingResult::ReadFailed;

    // what the position's cost grows by
    const QString positionWrite =
        buyPositionStatement(booking, rules, held, rules.enabled ? debit : amount);
    if (positionWrite.isEmpty())
        return BookingResult::PositionTooLarge;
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
    // the tax on the dividends of the shares sold, by how long they were held; the journal dates
    // the sale by the machine's clock (SQLite's 'now'), and so does the tax
    double dividendTax = 0;
    if (rules.enabled && !dividendTaxOnSale(ledger, booking.account, booking.code, booking.quantity,
                                            QDate::currentDate(), &dividendTax, error))
        return BookingResult::ReadFailed;
    const QString creditText =
        rules.enabled
            ? formatShort(roundTo2(amount) - bookingCosts(booking, rules).total() - dividendTax)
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
            (dividendTax > 0 && !ledger.execute(dividendTaxInsertStatement(dividendTax), error)) ||
            !ledger.execute(positionCostStatement(account, booking.code, positionCost - taken),
                            error))
            return BookingResult::Failed;
    }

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
    if (booking.costs)
        return *booking.costs;
    // the costs are reckoned on the amount as the journal keeps it
    const double amount = static_cast<double>(booking.quantity) * booking.price;
    return tradeCosts(rules, boardOf(booking.code), booking.side, roundTo2(amount));
}

TradeCosts partCosts(const TradeRuleSettings &rules, Board board, TradeSide side, double before,
                     double after)
{
    if (!rules.enabled)
        return {};
    const TradeCosts whole = tradeCosts(rules, board, side, roundTo2(after));
    if (roundTo2(before) <= 0)
        return whole;
    const TradeCosts earlier = tradeCosts(rules, board, side, roundTo2(before));
    return {roundTo2(whole.commission - earlier.commission),
            roundTo2(whole.stampDuty - earlier.stampDuty),
            roundTo2(whole.transferFee - earlier.transferFee)};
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
