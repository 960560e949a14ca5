#pragma once

#include "OrderMatcher.h"
#include "common/Seams.h"
#include "storage/Ledger.h"
#include "storage/TradeRuleStore.h"

#include <QString>

namespace yanlan {

// How an attempt to fill a waiting order ended.
struct FillOutcome
{
    enum class Kind {
        Filled,  // booked; the order is 已成
        Refused, // the account could no longer pay or deliver: the order is 废单, text says why
        Gone,    // the order was no longer waiting (cancelled or filled elsewhere): nothing done
        Failed,  // the ledger failed: rolled back, the order still waits; text has the cause
    };
    Kind kind = Kind::Failed;
    QString text;
};

// Fills a waiting order at `price` in one transaction: re-reads the order, the cash and what
// the account's other waiting buys freeze (a buy), or the position, today's buys and what the
// other waiting sells freeze (a sell), books the trade through the one booking routine and
// marks the order 已成 with its journal row. Nothing read at placement is trusted.
FillOutcome fillWaitingOrder(const WaitingOrder &order, double price,
                             const TradeRuleSettings &rules, const Clock &clock, Ledger &ledger);

} // namespace yanlan
