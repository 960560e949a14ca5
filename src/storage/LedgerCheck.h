#pragma once

#include "LedgerFailure.h" // unusableLedgerFile

#include <QString>
#include <QVector>

namespace yanlan {

// One fault in a ledger: the account (0 when it is not about one account), the stock code
// (empty when it is not about one stock) and what is wrong.
struct LedgerProblem
{
    int account = 0;
    QString code;
    QString text;

    // "账户 1 sz000001: ..." as the ledger tool prints it.
    QString describe() const;
};

// Looks at the ledger without changing a byte of it: opened read-only, never upgraded. First
// SQLite's integrity check and the tables, indexes and triggers of the current layout (each
// missing one is a problem), then the bookkeeping: per account and code the position equals
// bought − sold in the journal, is not negative and has one row; per account the cash is the
// capital − purchases (and their costs) + sales (less their costs), to the cent; every cost row
// belongs to a trade, and in an account trading by the rules every trade since its first with
// costs has its cost row; then the orders (checkOrders) and the rows of the tables added since the
// first layout (checkTableRows). A check whose tables are missing is passed over. A file that
// cannot be read as a ledger is one problem, naming the file and the cause in the words the
// program uses when it refuses the same file.
QVector<LedgerProblem> checkLedgerFile(const QString &path);

} // namespace yanlan
