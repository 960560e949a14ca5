#pragma once

#include "AShareRules.h"
#include "QuotePanel.h"
#include "storage/Ledger.h"
#include "storage/TradeRuleStore.h"

#include <QString>

namespace yanlan {

// Takes what the account's waiting orders freeze off a filled panel and its record: the cash
// (可用余额, and 可买数量 with it) on the buy side, the code's shares (可卖数量) on the sell side,
// so that every order is checked against the available figures. Run before the rules' own
// changes to the panel. False with the engine's message in *error when the orders could not be
// read (the panel is then left as it was).
bool applyFrozenFigures(PanelOutcome &outcome, TradeSide side, AccountCode account,
                        CurrentQuote &current, Ledger &ledger, QString *error);

// 可买数量 for an order at `price` with the available cash: by the rules in allowed lots with
// the costs, else the cash over the price; empty for no price.
QString buyableAtPrice(const TradeRuleSettings &rules, const CurrentQuote &current, double price);

} // namespace yanlan
