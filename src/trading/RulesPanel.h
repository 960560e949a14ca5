#pragma once

#include "AShareRules.h"
#include "trading/QuotePanel.h"

#include <QString>

namespace yanlan {

// What the A-share rules change on a filled quote panel: the limit prices of the board
// (quote fields 1 and 2) and, on the buy side, the buyable quantity in allowed lots
// with the costs paid out of the cash. A panel of an account without the rules, or one
// that was not filled, stays as it is.
void applyTradeRules(PanelOutcome &outcome, TradeSide side, const CurrentQuote &current,
                     const TradeRuleSettings &rules);

// "预计费用: 5.10 元" for the typed quantity at the panel's price; empty when the account
// trades plainly, no quantity or price is there yet, or the security is not traded.
QString estimatedCostsText(const TradeRuleSettings &rules, TradeSide side,
                           const CurrentQuote &current, const QString &quantityText);

} // namespace yanlan
