#include "OrderCheck.h"

#include "OrderRows.h"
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
                                 "tAccount a ON a.Code=o.Code WHERE o.State=0 AND o.Side=1 AND %1"
                                 " GROUP BY a.Code ORDER BY a.Code")
                      .arg(placeableOrderCondition(QStringLiteral("o"))),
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
                " FROM tOrder o WHERE o.State=0 AND o.Side=2 AND %1 GROUP BY o.Code, lower(o.GP)"
                " ORDER BY o.Code, o.GP")
                .arg(placeableOrderCondition(QStringLiteral("o"))),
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

// A journal row belongs only to a filled order.
void checkUnfilledWithJournalRow(Ledger &ledger, QVector<LedgerProblem> &problems)
{
    LedgerRows rows;
    if (!readRows(
            ledger,
            QStringLiteral("SELECT OrderID, Code, GP, State, JXCID FROM tOrder WHERE State IN "
                           "(0,2,3) AND JXCID IS NOT NULL ORDER BY OrderID"),
            rows, problems))
        return;
    static const char *const states[] = {"已报", "", "已撤", "废单"};
    for (int r = 0; r < rows.rowCount(); ++r)
        problems.append({int(rows.integer(r, 1)), rows.text(r, 2).toLower(),
                         QStringLiteral("委托 %1 %2,没有成交,却指向交易明细第 %3 行")
                             .arg(rows.text(r, 0), QString::fromUtf8(states[rows.integer(r, 3)]),
                                  shownValue(rows.value(r, 4)))});
}

// A filled order's journal row is its fill: the same account, code, side and quantity.
void checkFillMatchesJournal(Ledger &ledger, QVector<LedgerProblem> &problems)
{
    LedgerRows rows;
    if (!readRows(ledger,
                  QStringLiteral(
                      "SELECT o.OrderID, o.Code, o.GP, j.AutoID, quote(o.Code), quote(j.Code),"
                      " quote(o.GP), quote(j.GP), quote(o.Side), quote(j.flag), quote(o.Quantity),"
                      " quote(j.sl) FROM tOrder o JOIN tJXC j ON j.AutoID=o.JXCID WHERE o.State=1"
                      " AND (j.Code IS NOT o.Code OR lower(j.GP) IS NOT lower(o.GP)"
                      " OR j.flag IS NOT o.Side OR j.sl IS NOT o.Quantity) ORDER BY o.OrderID"),
                  rows, problems))
        return;
    static const char *const fields[] = {"账户", "代码", "买卖方向", "数量"};
    for (int r = 0; r < rows.rowCount(); ++r) {
        QStringList differences;
        for (int f = 0; f < 4; ++f) {
            const QString ordered = shownValue(rows.value(r, 4 + 2 * f));
            const QString booked = shownValue(rows.value(r, 5 + 2 * f));
            if (ordered.compare(booked, f == 1 ? Qt::CaseInsensitive : Qt::CaseSensitive) != 0)
                differences << QStringLiteral("%1 %2(委托是 %3)")
                                   .arg(QString::fromUtf8(fields[f]), booked, ordered);
        }
        problems.append(
            {int(rows.integer(r, 1)), rows.text(r, 2).toLower(),
             QStringLiteral("委托 %1 已成交,交易明细第 %2 行却不是它的成交:%3")
                 .arg(rows.text(r, 0), rows.text(r, 3), differences.join(QStringLiteral("、")))});
    }
}

// Each row the program cannot place, each fault a problem of its own.
void checkPlaceable(Ledger &ledger, QVector<LedgerProblem> &problems)
{
    QVector<UnplaceableOrder> orders;
    QString error;
    if (!readUnplaceableOrders(ledger, &orders, &error)) {
        problems.append({0, {}, QStringLiteral("读取失败:%1").arg(error)});
        return;
    }
    for (const UnplaceableOrder &order : std::as_const(orders)) {
        for (const QString &fault : order.faults)
            problems.append({0, {}, QStringLiteral("委托 %1: %2").arg(order.id).arg(fault)});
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
    checkPlaceable(ledger, problems);
    checkFrozenCash(ledger, problems);
    checkFrozenShares(ledger, problems);
    checkFills(ledger, problems);
    checkUnfilledWithJournalRow(ledger, problems);
    checkFillMatchesJournal(ledger, problems);
    return problems;
}

} // namespace yanlan
