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

// Whether the ledger's tOrder keeps partial fills (Filled, tOrderFill).
bool keepsPartialFills(Ledger &ledger, QVector<LedgerProblem> &problems)
{
    LedgerRows rows;
    return readRows(ledger,
                    QStringLiteral("SELECT (SELECT COUNT(*) FROM pragma_table_info('tOrder') WHERE "
                                   "name='Filled' COLLATE NOCASE) + (SELECT COUNT(*) FROM "
                                   "sqlite_master WHERE type='table' AND name='tOrderFill' "
                                   "COLLATE NOCASE)"),
                    rows, problems) &&
           rows.integer(0, 0) == 2;
}

// Shares bought today may not be sold, so they cannot be frozen either. A sell filled in part
// freezes what it has left.
void checkFrozenShares(Ledger &ledger, bool partialFills, QVector<LedgerProblem> &problems)
{
    LedgerRows rows;
    if (!readRows(
            ledger,
            QStringLiteral(
                "SELECT o.Code, o.GP, SUM(o.Quantity-%2),"
                " IFNULL((SELECT SUM(IFNULL(s.SL,0)) FROM tStore s WHERE s.CODE=o.Code AND "
                "s.GP=o.GP),0)"
                " - IFNULL((SELECT SUM(IFNULL(j.sl,0)) FROM tJXC j WHERE j.Code=o.Code AND "
                "j.GP=o.GP AND j.flag=1 AND substr(j.dtDate,1,10)=date('now','localtime')),0)"
                " FROM tOrder o WHERE o.State=0 AND o.Side=2 AND %1 GROUP BY o.Code, lower(o.GP)"
                " ORDER BY o.Code, o.GP")
                .arg(placeableOrderCondition(QStringLiteral("o")),
                     partialFills ? QStringLiteral("o.Filled") : QStringLiteral("0")),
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

// Each fill of an order is a journal row of the same account, code and side and of the fill's
// shares; an order's filled shares are its fills' and never more than it asked for; a filled
// order has filled them all, a waiting or cancelled one not. An order filled by a copy of the
// program that kept no fills (none listed, none counted) is checked by its one journal row.
void checkPartialFills(Ledger &ledger, QVector<LedgerProblem> &problems)
{
    LedgerRows rows;
    if (readRows(ledger,
                 QStringLiteral(
                     "SELECT o.OrderID, o.Code, o.GP, f.JXCID FROM tOrderFill f JOIN tOrder o ON "
                     "o.OrderID=f.OrderID LEFT JOIN tJXC j ON j.AutoID=f.JXCID WHERE j.AutoID IS "
                     "NULL OR j.Code IS NOT o.Code OR lower(j.GP) IS NOT lower(o.GP) OR j.flag IS "
                     "NOT o.Side OR j.sl IS NOT f.Quantity ORDER BY o.OrderID, f.JXCID"),
                 rows, problems)) {
        for (int r = 0; r < rows.rowCount(); ++r)
            problems.append({int(rows.integer(r, 1)), rows.text(r, 2).toLower(),
                             QStringLiteral("委托 %1 的成交指向交易明细第 %2 行,该行不是它的成交")
                                 .arg(rows.text(r, 0), rows.text(r, 3))});
    }
    if (!readRows(
            ledger,
            QStringLiteral("SELECT o.OrderID, o.Code, o.GP, o.Filled, o.Quantity, o.State,"
                           " IFNULL((SELECT SUM(f.Quantity) FROM tOrderFill f WHERE "
                           "f.OrderID=o.OrderID),0) AS s FROM tOrder o WHERE %1 AND (o.Filled>0 OR "
                           "s>0) AND (o.Filled IS NOT s OR o.Filled>o.Quantity OR (o.State=1 AND "
                           "o.Filled<>o.Quantity) OR (o.State IN (0,2) AND o.Filled>=o.Quantity)) "
                           "ORDER BY o.OrderID")
                .arg(placeableOrderCondition(QStringLiteral("o"))),
            rows, problems))
        return;
    for (int r = 0; r < rows.rowCount(); ++r)
        problems.append(
            {int(rows.integer(r, 1)), rows.text(r, 2).toLower(),
             QStringLiteral("委托 %1 成交数量 %2 与它的成交(共 %3 股)、委托数量 %4 "
                            "或状态不符")
                 .arg(rows.text(r, 0), rows.text(r, 3), rows.text(r, 6), rows.text(r, 4))});
}

// A filled order's journal row is its fill: the same account, code, side and quantity.
void checkFillMatchesJournal(Ledger &ledger, bool partialFills, QVector<LedgerProblem> &problems)
{
    LedgerRows rows;
    if (!readRows(
            ledger,
            QStringLiteral(
                "SELECT o.OrderID, o.Code, o.GP, j.AutoID, quote(o.Code), quote(j.Code),"
                " quote(o.GP), quote(j.GP), quote(o.Side), quote(j.flag), quote(o.Quantity),"
                " quote(j.sl) FROM tOrder o JOIN tJXC j ON j.AutoID=o.JXCID WHERE o.State=1 %1"
                " AND (j.Code IS NOT o.Code OR lower(j.GP) IS NOT lower(o.GP)"
                " OR j.flag IS NOT o.Side OR j.sl IS NOT o.Quantity) ORDER BY o.OrderID")
                .arg(partialFills ? QStringLiteral("AND o.Filled=0 AND NOT EXISTS (SELECT 1 FROM "
                                                   "tOrderFill f WHERE f.OrderID=o.OrderID)")
                                  : QString()),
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
    const bool partialFills = keepsPartialFills(ledger, problems);
    checkPlaceable(ledger, problems);
    checkFrozenCash(ledger, problems);
    checkFrozenShares(ledger, partialFills, problems);
    checkFills(ledger, problems);
    checkUnfilledWithJournalRow(ledger, problems);
    if (partialFills)
        checkPartialFills(ledger, problems);
    checkFillMatchesJournal(ledger, partialFills, problems);
    return problems;
}

} // namespace yanlan
