#pragma once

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

// SQLite's integrity check, then the bookkeeping: per account and code the position equals
// bought − sold in the journal, is not negative and has one row; per account the cash is the
// capital − purchases (and their costs) + sales (less their costs), to the cent. Costs come from
// tFee when the ledger has one. Then the waiting orders (checkOrders). A file that cannot be opened as a ledger is one problem.
QVector<LedgerProblem> checkLedgerFile(const QString &path);

} // namespace yanlan
