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
        FillOutcome outcome; // with the shares and the average price when filled
        double price = 0;    // the fill's average price when filled
    };
    QVector<Event> events; // fills, refusals and failures, earliest order first
    int lapsed = 0;        // orders of an earlier day cancelled by a quote of a later one
    // orders that did not fill and whose queue moved: their number and the shares now ahead
    QVector<std::pair<qint64, int>> queues;
    QString failure; // a read of the orders that failed; nothing was done
};

// Hands a fresh quote of one code to the waiting orders of that code (as last read, earliest
// first): a quote of a later trading day than an order's cancels it ("收盘未成交"); otherwise
// each order is matched against what is left of the book and filled when it can be. In an
// account trading plainly an order fills whole at the volume-weighted price of the levels it
// takes, or waits. In an account trading by the rules an order meeting the book for the first
// time takes the levels within its limit at their prices and joins its price's queue with the
// rest; a resting order fills at its own price as the market reaches it, after its queue
// (matchResting), in parts. `traded` is the shares the code traded since the quote before. The
// ledger is only touched for a fill, a lapse or a queue that moved; a fill re-reads all it books.
QuoteMatchResult matchQuote(const QString &prefixedCode, const StockQuote &quote,
                            const QVector<WaitingOrder> &waiting, const AccountRules &rules,
                            const Clock &clock, Ledger &ledger, double traded = 0);

// The same after reading the code's waiting orders from the ledger.
QuoteMatchResult matchQuote(const QString &prefixedCode, const StockQuote &quote,
                            const AccountRules &rules, const Clock &clock, Ledger &ledger,
                            double traded = 0);

} // namespace yanlan
