#pragma once

#include "OrderFill.h"
#include "OrderMatcher.h"
#include "common/Seams.h"
#include "storage/Ledger.h"
#include "storage/TradeRuleStore.h"

#include <QString>
#include <QVector>

namespace yanlan {

// What one quote did to the waiting orders of its code.
struct QuoteMatchResult
{
    struct Event
    {
        WaitingOrder order;
        FillOutcome outcome;
        double price = 0; // the fill price when filled
    };
    QVector<Event> events; // fills, refusals and failures, earliest order first
    int lapsed = 0;        // orders of an earlier day cancelled by a quote of a later one
    QString failure;       // a read of the orders that failed; nothing was done
};

// Hands a fresh quote of one code to the waiting orders of that code (as last read, earliest
// first): a quote of a later trading day than an order's cancels it ("收盘未成交"); otherwise
// each order is matched against what is left of the book and filled when it can be. The ledger
// is only touched for a fill or a lapse; a fill re-reads all it books.
QuoteMatchResult matchQuote(const QString &prefixedCode, const StockQuote &quote,
                            const QVector<WaitingOrder> &waiting, const AccountRules &rules,
                            const Clock &clock, Ledger &ledger);

// The same after reading the code's waiting orders from the ledger.
QuoteMatchResult matchQuote(const QString &prefixedCode, const StockQuote &quote,
                            const AccountRules &rules, const Clock &clock, Ledger &ledger);

} // namespace yanlan
