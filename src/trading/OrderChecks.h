#pragma once

#include "AShareRules.h"
#include "OrderInput.h"
#include "common/Seams.h"
#include "trading/QuotePanel.h"

#include <QString>

namespace yanlan {

// What the field checks shared by buy and sell found: the refusal to show, or
// (when refusal is empty) the quantity to trade.
struct FieldCheck
{
    QString refusal;
    int quantity = 0;

    bool passed() const { return refusal.isEmpty(); }
};

// The checks both orders run first, in this order: code, price (suspension),
// quantity not zero, no decimal point, a plain positive whole number in range.
FieldCheck checkOrderFields(const OrderInput &input);

// The A-share rules' checks, run after the plain ones when the account trades by the
// rules, in this order: kind of security, lots, sealed limit price, trading session.
// Returns the refusal, or an empty text.
QString checkTradeRules(const TradeRuleSettings &rules, const Clock &clock, TradeSide side,
                        const CurrentQuote &current, int quantity);

} // namespace yanlan
