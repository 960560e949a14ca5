#pragma once

#include "TradeHistory.h"

namespace yanlan {

// The account's dividends and bonus issues (tDividend) the filter picks, as 交易明细 rows
// dated their pay or listing date at 09:00, merged into `rows` in time order; a filter of one
// direction (buys or sells) picks none. With costs the dividend tax a sale paid (tDividendTax)
// joins the sale's costs and comes off its profit. False with the engine's message.
bool mergeDividendRows(AccountCode account, const HistoryFilter &filter, Ledger &ledger,
                       bool withCosts, QVector<HistoryRow> &rows, QString *error);

// What a credit row's 交易类型 says: "红利", "送股", "转增".
QString creditKindText(int kind);

} // namespace yanlan
