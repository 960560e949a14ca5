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

// The same checks with what can be traded decided first: after the code and the
// suspension, an account trading by the rules refuses a security it does not trade
// (an index) before it looks at the quantity, the lots or the cash.
FieldCheck checkOrderFields(const OrderInput &input, const TradeRuleSettings &rules,
                            const CurrentQuote &current);

// What the panel says beside the order button when the looked-up security cannot be
// traded ("指数不能交易"); empty when it can.
QString tradabilityNotice(const TradeRuleSettings &rules, const QString &prefixedCode);

// The A-share rules' checks, run after the plain ones when the account trades by the
// rules, in this order: kind of security, lots, sealed limit price, trading session.
// Returns the refusal, or an empty text. An order at a price (atAPrice) queues at a sealed limit
// instead of being refused, and is taken outside the sessions to wait for its own; an order at
// the market under the sessions rule is refused outside the continuous sessions (in the call
// auctions with its own message).
QString checkTradeRules(const TradeRuleSettings &rules, const Clock &clock, TradeSide side,
                        const CurrentQuote &current, int quantity, bool atAPrice = false);

} // namespace yanlan
