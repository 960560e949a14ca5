#pragma once

#include "BookWalk.h"
#include "OrderMatcher.h"
#include "common/Seams.h"
#include "storage/Ledger.h"
#include "storage/TradeRuleStore.h"

#include <QString>
#include <QVector>

namespace yanlan {

// How an attempt to fill a waiting order ended.
struct FillOutcome
{
    enum class Kind {
        Filled, // booked: the order is 已成, or 部成 when shares are left (see complete)
        Refused, // the account could no longer pay or deliver: the order is 废单 (部撤 when it had
                 // filled in part), text says why
        Gone,   // the order was no longer waiting (cancelled or filled elsewhere): nothing done
        Failed, // the ledger failed: rolled back, the order still waits; text has the cause
    };
    Kind kind = Kind::Failed;
    QString text;
    int quantity = 0;      // shares this fill booked
    double price = 0;      // their average price
    bool complete = false; // the order has no shares left
};

// Fills a waiting order at `price` for all the shares it has left.
FillOutcome fillWaitingOrder(const WaitingOrder &order, double price,
                             const TradeRuleSettings &rules, const Clock &clock, Ledger &ledger);

// Fills part or all of a waiting order in one transaction, a journal row for each fill at its
// price (the shares beyond what the order has left are not taken): re-reads the order, the cash
// and what the account's other waiting buys freeze (a buy), or the position, today's buys and
// what the other waiting sells freeze (a sell), books each fill through the one booking routine
// with its part of the order's costs, lists it in tOrderFill, and brings the order's filled
// shares, amount, average price, frozen cash and queue up to date; an order with no shares left
// is 已成 with its last journal row. `ahead` is the queue left before the rest. Nothing read at
// placement is trusted.
FillOutcome fillWaitingOrder(const WaitingOrder &order, const QVector<LevelFill> &fills, int ahead,
                             const TradeRuleSettings &rules, const Clock &clock, Ledger &ledger);

// The same inside the caller's open transaction, which the caller commits or rolls back: Refused
// means the fills cannot be booked (the caller rolls back what was written) and the order was
// left as it was.
FillOutcome fillInsideTransaction(const WaitingOrder &order, const QVector<LevelFill> &fills,
                                  int ahead, const TradeRuleSettings &rules, const Clock &clock,
                                  Ledger &ledger);

} // namespace yanlan
