#pragma once

#include "AShareRules.h"
#include "common/AccountCode.h"
#include "storage/Ledger.h"
#include "storage/TradeRuleStore.h"

#include <QString>

#include <optional>

namespace yanlan {

// One trade to write: what was bought or sold, at which price. heldCost is the position's
// cost price as read for a sale (the journal keeps it beside the sale).
struct Booking
{
    AccountCode account{1};
    QString code; // prefixed, "sz000001"
    QString name;
    TradeSide side = TradeSide::Buy;
    int quantity = 0;
    double price = 0;
    double heldCost = 0;
    // the costs of this part of an order filled in parts (what the order's costs grow by);
    // reckoned from the amount when not given
    std::optional<TradeCosts> costs;
};

// The costs of the part of an order that brings its filled amount from `before` to `after`
// (each fill's amount to the cent): what the costs of the whole amount grow by, each to the
// cent, so that an order filled in parts costs what it would cost filled at once (the minimum
// commission once).
TradeCosts partCosts(const TradeRuleSettings &rules, Board board, TradeSide side, double before,
                     double after);

// The costs of a booking as the journal reckons them (none when the account trades plainly).
TradeCosts bookingCosts(const Booking &booking, const TradeRuleSettings &rules);
// What a buy takes from the cash: the amount, plus its costs when they are charged.
double bookingDebit(const Booking &booking, const TradeRuleSettings &rules);

// Failed: a write failed; ReadFailed: reading the position failed.
enum class BookingResult { Booked, Failed, ReadFailed, PositionTooLarge };

// Writes the trade inside the caller's open transaction: the journal row (and its tFee row
// when the account trades by the rules), the position and the cash. The one booking routine
// of both sides, of orders filled at once and of waiting orders that fill. On a failure *error
// holds the engine's message; the caller rolls back.
BookingResult book(const Booking &booking, const TradeRuleSettings &rules, Ledger &ledger,
                   QString *error);

} // namespace yanlan
