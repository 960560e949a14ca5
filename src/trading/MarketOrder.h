#pragma once

#include "OrderInput.h"
#include "OrderKind.h"
#include "QuotePanel.h"
#include "common/Seams.h"
#include "common/TradeSide.h"
#include "storage/Ledger.h"
#include "storage/TradeRuleStore.h"

namespace yanlan {

// The order button with one of the exchanges' market types, in an account that trades by the
// rules: the checks every order runs and the rules' (in the call auctions no market order), the
// type the exchange accepts, the board's maximum for market orders, then the walk over the
// looked-up book (walkMarketOrder): nothing to trade against, or a 全额成交或撤销 the book cannot
// fill whole, is refused and books nothing. The cash or shares cover what the walk fills and what
// a rest that waits freezes. The question names the type and the best case the book offers now.
// A confirmed order is written in one transaction: the order row (tOrder, its kind), a journal
// row for each level it took, at that level's price, with its part of the order's costs, and the
// rest cancelled (已成 or 部撤) or left waiting as a limit order at the type's price (部成).
OrderOutcome placeMarketOrder(const OrderInput &input, TradeSide side, OrderKind kind,
                              const CurrentQuote &current, const TradeRuleSettings &rules,
                              const Clock &clock, Ledger &ledger, Prompter &prompter);

// The most shares one market order may have: 150,000 on ChiNext, 50,000 on STAR, 1,000,000
// elsewhere.
int maximumMarketOrderQuantity(const QString &prefixedCode);

} // namespace yanlan
