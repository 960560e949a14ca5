#include "OrderCheck.h"

#include "common/NumberFormat.h"

namespace yanlan {

namespace {

// Reads `sql` into `rows`; a failed read is itself a problem.
bool readRows(Ledger &ledger, const QString &sql, LedgerRows &rows,
              QVector<LedgerProblem> &problems)
{
    rows = LedgerRows();
    QString error;
    if (ledger.select(sql, rows, &error))
        return true;
    problems.append({0, {}, QStringLiteral("读取失败:%1").arg(error)});
    return false;
}

void checkFrozenCash(Ledger &ledger, QVector<LedgerProblem> &problems)
{
    LedgerRows rows;
    if (!readRows(ledger,
                  QStringLiteral("SELECT a.Code, IFNULL(a.YE,0), SUM(o.Frozen) FROM tOrder o JOIN "
                                 "tAccount a ON a.Code=o.Code WHERE o.State=0 AND o.Side=1 "
                                 "GROUP BY a.Code ORDER BY a.Code"),
                  rows, problems))
        return;
    for (int r = 0; r < rows.rowCount(); ++r) {
        // amounts are in cents: half a cent more is a real excess
        if (rows.number(r, 2) - rows.number(r, 1) >= 0.005)
            problems.append(
                {int(rows.integer(r, 0)),
                 {},
                 QStringLiteral("冻结资金 %1 超过现金 %2")
                     .arg(formatFixed2(rows.number(r, 2)), formatFixed2(rows.number(r, 1)))});
    }
}

// Shares bought today may not be sold, so they cannot be frozen either.
void checkFrozenShares(Ledger &ledger, QVector<LedgerProblem> &problems)
{
    LedgerRows rows;
    if (!readRows(
            ledger,
            QStringLiteral(
                "SELECT o.Code, o.GP, SUM(o.Quantity),"
                " IFNULL((SELECT SUM(IFNULL(s.SL,0)) FROM tStore s WHERE s.CODE=o.Code AND "
                "s.GP=o.GP),0)"
                " - IFNULL((SELECT SUM(IFNULL(j.sl,0)) FROM tJXC j WHERE j.Code=o.Code AND "
                "j.GP=o.GP AND j.flag=1 AND substr(j.dtDate,1,10)=date('now','localtime')),0)"
                " FROM tOrder o WHERE o.State=0 AND o.Side=2 GROUP BY o.Code, lower(o.GP) ORDER "
                "BY o.Code, o.GP"),
            rows, problems))
        return;
    for (int r = 0; r < rows.rowCount(); ++r) {
        if (rows.integer(r, 2) > rows.integer(r, 3))
            problems.append({int(rows.integer(r, 0)), rows.text(r, 1).toLower(),
                             QStringLiteral("冻结 %1 股,可卖只有 %2 股")
                                 .arg(rows.integer(r, 2))
                                 .arg(rows.integer(r, 3))});
    }
}

// Every filled order has its own journal row, and no journal row belongs to two orders.
void checkFills(Ledger &ledger, QVector<LedgerProblem> &problems)
{
    LedgerRows rows;
    if (readRows(ledger,
                 QStringLiteral("SELECT o.OrderID, o.Code, o.GP FROM tOrder o WHERE o.State=1 AND"
                                " (o.JXCID IS NULL OR NOT EXISTS (SELECT 1 FROM tJXC j WHERE "
                                "j.AutoID=o.JXCID)) ORDER BY o.OrderID"),
                 rows, problems)) {
        for (int r = 0; r < rows.rowCount(); ++r)
            problems.append({int(rows.integer(r, 1)), rows.text(r, 2).toLower(),
                             QStringLiteral("委托 %1 已成交,交易明细中却没有它的记录")
                                 .arg(rows.integer(r, 0))});
    }
    if (readRows(ledger,
                 QStringLiteral("SELECT JXCID, COUNT(*), group_concat(OrderID) FROM tOrder WHERE "
                                "JXCID IS NOT NULL GROUP BY JXCID HAVING COUNT(*)>1 ORDER BY "
                                "JXCID"),
                 rows, problems)) {
        for (int r = 0; r < rows.rowCount(); ++r)
            problems.append({0,
                             {},
                             QStringLiteral("交易明细第 %1 行同时属于委托 %2")
                                 .arg(rows.integer(r, 0))
                                 .arg(rows.text(r, 2))});
    }
}

} // namespace

QVector<LedgerProblem> checkOrders(Ledger &ledger)
{
    QVector<LedgerProblem> problems;
    LedgerRows rows;
    if (!readRows(ledger,
                  QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type='table' AND "
                                 "name='tOrder' COLLATE NOCASE"),
                  rows, problems) ||
        rows.integer(0, 0) == 0)
        return problems;
    checkFrozenCash(ledger, problems);
    checkFrozenShares(ledger, problems);
    checkFills(ledger, problems);
    return problems;
}

} // namespace yanlan
