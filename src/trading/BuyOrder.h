#pragma once

#include "OrderInput.h"
#include "common/Seams.h"
#include "storage/Ledger.h"
#include "storage/TradeRuleStore.h"
#include "trading/QuotePanel.h"

namespace yanlan {

// The buy button of an account's buy tab: checks the fields and the cash, asks
// for confirmation, then books the journal row, the position and the cash debit
// in one transaction. Every message goes through the prompter; none is shown
// while the transaction is open.
OrderOutcome placeBuyOrder(const OrderInput &input, const CurrentQuote &current, Ledger &ledger,
                           Prompter &prompter);

// The same for an account with its trade rules. With the rules on, the costs are
// added to the cash test, the debit and the average cost (written with four
// decimals), the rules' checks follow the plain ones, and the costs are written to
// tFee in the same transaction. With them off it is the plain order above.
OrderOutcome placeBuyOrder(const OrderInput &input, const CurrentQuote &current,
                           const TradeRuleSettings &rules, const Clock &clock, Ledger &ledger,
                           Prompter &prompter);

} // namespace yanlan
