#pragma once

#include "OrderInput.h"
#include "common/Seams.h"
#include "storage/Ledger.h"
#include "storage/TradeRuleStore.h"
#include "trading/QuotePanel.h"

namespace yanlan {

// The sell button of an account's sell tab: checks the fields and the sellable
// quantity (shares bought today are not in it), asks for confirmation, then books
// the journal row with the cost price, the lowered position and the cash credit in
// one transaction. Every message goes through the prompter; none is shown while
// the transaction is open.
OrderOutcome placeSellOrder(const OrderInput &input, const CurrentQuote &current, Ledger &ledger,
                            Prompter &prompter);

// The same for an account with its trade rules. With the rules on, the costs come off
// the credit, the journal keeps the cost price with four decimals, the rules' checks
// follow the plain ones, and the costs are written to tFee in the same transaction.
OrderOutcome placeSellOrder(const OrderInput &input, const CurrentQuote &current,
                            const TradeRuleSettings &rules, const Clock &clock, Ledger &ledger,
                            Prompter &prompter);

} // namespace yanlan
