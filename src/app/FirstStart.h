#pragma once

namespace yanlan {

class Ledger;
class Prompter;

// The first start on a ledger nobody has used yet (no trade, no order, no trade rules chosen):
// asks whether the three accounts trade by the A-share rules, 是 by default, with a line on what
// that means, and keeps the answer in the ledger as each account's rules, so that it is asked
// once. Anything else is left alone; a ledger that cannot be read or written is said so and
// the program goes on with the accounts as they are. True when the question was asked.
bool askTradeRulesOnFirstStart(Ledger &ledger, Prompter &prompter);

} // namespace yanlan
