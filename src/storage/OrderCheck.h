#pragma once

#include "LedgerCheck.h"
#include "storage/Ledger.h"

namespace yanlan {

// The waiting orders against the books: per account what waiting buys freeze is no more than
// the cash, per account and code what waiting sells freeze no more than the shares that may be
// sold today; every filled order has its journal row, and no journal row belongs to two orders.
// Nothing is checked in a ledger without the orders table.
QVector<LedgerProblem> checkOrders(Ledger &ledger);

} // namespace yanlan
