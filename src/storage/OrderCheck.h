#pragma once

#include "LedgerCheck.h"
#include "storage/Ledger.h"

namespace yanlan {

// The orders against the books: every row is one the program can place (placeableOrderCondition,
// each fault a problem naming the OrderID); per account what waiting buys freeze is no more than
// the cash, per account and code what waiting sells freeze no more than the shares that may be
// sold today; every filled order has its own journal row, of its account, code, side and
// quantity, no order that is not filled points at one, and no journal row belongs to two orders.
// Nothing is checked in a ledger without the orders table.
QVector<LedgerProblem> checkOrders(Ledger &ledger);

} // namespace yanlan
