#pragma once

#include "LedgerCheck.h"
#include "storage/Ledger.h"

#include <QSet>

namespace yanlan {

// The rows of the tables added since the first layout, each problem naming the row: every such
// table has the primary key the layout gives it (and, where it has lost it, no two rows of one
// key); each watchlist code is a Shanghai or Shenzhen code; each daily record and day-start
// value is of an account 1–3 and a real day, and its amounts are finite numbers within reason.
// `present` holds the names of the ledger's tables in lower case; a missing table is passed over.
QVector<LedgerProblem> checkTableRows(Ledger &ledger, const QSet<QString> &present);

} // namespace yanlan
