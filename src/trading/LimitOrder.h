#pragma once

#include "AShareRules.h"
#include "OrderInput.h"
#include "QuoteMatching.h"
#include "QuotePanel.h"
#include "common/Seams.h"
#include "storage/Ledger.h"
#include "storage/TradeRuleStore.h"

namespace yanlan {

// The order button with 限价委托: the checks every order runs (fields, then the rules'), then
// the price's (ticks; by the rules the day's limits, the cage and the board's maximum), then
// the available cash at the limit price with its costs or the available shares, all before
// the question, which names the type and the price. A confirmed order is written as waiting
// with what it freezes, then handed the looked-up quote: an order the book fills at once is
// booked at once, earlier waiting orders on the code first. `current` holds the available
// figures (cash and sellable less what waiting orders freeze). *matched, when given, gets
// what the quote did.
OrderOutcome placeLimitOrder(const OrderInput &input, TradeSide side, const QString &limitPriceText,
                             const CurrentQuote &current, const AccountRules &rules,
                             const Clock &clock, Ledger &ledger, Prompter &prompter,
                             QuoteMatchResult *matched = nullptr);

} // namespace yanlan
