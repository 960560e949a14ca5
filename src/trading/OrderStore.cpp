#include "OrderStore.h"

#include "common/Dates.h"
#include "common/NumberFormat.h"
#include "common/Text.h"
#include "storage/OrderRows.h"

#include <algorithm>
#include <optional>

namespace yanlan {

namespace {

const QString DayFormat = QStringLiteral("yyyy-MM-dd");
const QString OrderColumns = QStringLiteral(
    "OrderID,Code,GP,GPName,Side,Price,Quantity,Frozen,Day,Placed,State,FillPrice,Remark,"
    "Filled,FillAmount,Kind,Ahead");

// Every statement here sees only the rows the program can place: any other is left as it is.
QString placeable()
{
    return QStringLiteral(" AND ") + placeableOrderCondition();
}

int sideNumber(TradeSide side)
{
    return side == TradeSide::Buy ? 1 : 2;
}

// The order of a row; none for a row of no account (the statements leave such rows out).
std::optional<WaitingOrder> orderOf(const LedgerRows &rows, int r)
{
    const std::optional<AccountCode> account = AccountCode::fromDigit(rows.integer(r, 1));
    if (!account)
        return std::nullopt;
    WaitingOrder order;
    order.id = rows.integer(r, 0);
    order.account = *account;
    order.code = rows.text(r, 2);
    order.name = rows.text(r, 3);
    order.side = rows.integer(r, 4) == 2 ? TradeSide::Sell : TradeSide::Buy; // 1 or 2 only
    order.limit = rows.number(r, 5);
    order.quantity = int(rows.integer(r, 6));
    order.frozen = rows.number(r, 7);
    order.day = QDate::fromString(rows.text(r, 8), DayFormat);
    order.filled = int(std::clamp<qint64>(rows.integer(r, 13), 0, order.quantity));
    order.fillAmount = rows.number(r, 14);
    order.kind = orderKindFromNumber(int(rows.integer(r, 15)));
    order.ahead = int(std::clamp<qint64>(rows.integer(r, 16), -1, 2000000000));
    return order;
}

} // namespace

QString orderStateText(OrderState state)
{
    switch (state) {
    case OrderState::Waiting: return QStringLiteral("已报");
    case OrderState::Filled: return QStringLiteral("已成");
    case OrderState::Cancelled: return QStringLiteral("已撤");
    case OrderState::Refused: return QStringLiteral("废单");
    }
    return {};
}

QString orderStateText(OrderState state, int filled)
{
    if (filled > 0 && state == OrderState::Waiting)
        return QStringLiteral("部成");
    if (filled > 0 && state == OrderState::Cancelled)
        return QStringLiteral("部撤");
    return orderStateText(state);
}

namespace orderstore {

bool insertWaiting(Ledger &ledger, const WaitingOrder &order, const QDateTime &placed, qint64 *id,
                   QString *error)
{
    const QString sql =
        QStringLiteral(
            "INSERT INTO tOrder (Code,GP,GPName,Side,Price,Quantity,Frozen,Placed,Day,State,Kind,"
            "Ahead) VALUES (%1,%2,%3,%4,%5,%6,%7,%8,%9,0,%10,%11)")
            .arg(order.account.digitText(), sqlLiteral(order.code), sqlLiteral(order.name),
                 QString::number(sideNumber(order.side)), formatShort(order.limit, 3),
                 QString::number(order.quantity), formatShort(order.frozen),
                 sqlLiteral(placed.toString(LedgerTimeFormat)),
                 sqlLiteral(order.day.toString(DayFormat)), QString::number(int(order.kind)),
                 QString::number(order.ahead));
    if (!ledger.execute(sql, error))
        return false;
    LedgerRows rows;
    if (!ledger.select(QStringLiteral("SELECT last_insert_rowid()"), rows, error))
        return false;
    *id = rows.integer(0, 0);
    return true;
}

bool readWaiting(Ledger &ledger, const QString &prefixedCode, QVector<WaitingOrder> *orders,
                 QString *error)
{
    QString sql = QStringLiteral("SELECT ") + OrderColumns +
                  QStringLiteral(" FROM tOrder WHERE State=0") + placeable();
    if (!prefixedCode.isEmpty())
        sql += QStringLiteral(" AND GP=") + sqlLiteral(prefixedCode);
    sql += QStringLiteral(" ORDER BY OrderID");
    LedgerRows rows;
    if (!ledger.select(sql, rows, error))
        return false;
    orders->clear();
    orders->reserve(rows.rowCount());
    for (int r = 0; r < rows.rowCount(); ++r) {
        if (const std::optional<WaitingOrder> order = orderOf(rows, r))
            orders->append(*order);
    }
    return true;
}

bool readWaitingCodes(Ledger &ledger, QStringList *codes, QString *error)
{
    LedgerRows rows;
    if (!ledger.select(QStringLiteral("SELECT DISTINCT lower(GP) FROM tOrder WHERE State=0") +
                           placeable() + QStringLiteral(" ORDER BY 1"),
                       rows, error))
        return false;
    codes->clear();
    for (int r = 0; r < rows.rowCount(); ++r)
        codes->append(rows.text(r, 0));
    return true;
}

bool readFrozen(Ledger &ledger, AccountCode account, const QString &prefixedCode,
                FrozenFigures *frozen, QString *error)
{
    LedgerRows rows;
    const QString sql =
        QStringLiteral("SELECT IFNULL(SUM(CASE WHEN Side=1 THEN Frozen ELSE 0 END),0),"
                       " IFNULL(SUM(CASE WHEN Side=2 AND GP=%2 THEN Quantity-Filled ELSE 0 END),0)"
                       " FROM tOrder WHERE State=0 AND Code=%1")
            .arg(account.digitText(), sqlLiteral(prefixedCode)) +
        placeable();
    if (!ledger.select(sql, rows, error))
        return false;
    frozen->cash = rows.number(0, 0);
    frozen->shares = rows.integer(0, 1);
    return true;
}

bool readOrders(Ledger &ledger, AccountCode account, const QDate &begin, const QDate &end,
                QVector<OrderRecord> *orders, QString *error)
{
    LedgerRows rows;
    const QString sql = QStringLiteral("SELECT ") + OrderColumns +
                        QStringLiteral(" FROM tOrder WHERE Code=%1 AND Placed>=%2 AND Placed<%3")
                            .arg(account.digitText(), sqlLiteral(begin.toString(DayFormat)),
                                 sqlLiteral(end.addDays(1).toString(DayFormat))) +
                        placeable() + QStringLiteral(" ORDER BY Placed,OrderID");
    if (!ledger.select(sql, rows, error))
        return false;
    orders->clear();
    for (int r = 0; r < rows.rowCount(); ++r) {
        OrderRecord record;
        const std::optional<WaitingOrder> order = orderOf(rows, r);
        if (!order)
            continue;
        record.order = *order;
        record.placed = rows.text(r, 9);
        record.state = static_cast<OrderState>(rows.integer(r, 10));
        // filled by a copy of the program that kept no count: whole, at its one price
        if (record.state == OrderState::Filled && record.order.filled == 0)
            record.order.filled = record.order.quantity;
        record.fillPrice = rows.number(r, 11);
        record.remark = rows.text(r, 12);
        orders->append(record);
    }
    return true;
}

bool endWaiting(Ledger &ledger, qint64 id, OrderState state, const QString &remark,
                const QDateTime &when, bool *ended, QString *error)
{
    if (!ledger.execute(QStringLiteral("UPDATE tOrder SET State=%1,Remark=%2,Finished=%3"
                                       " WHERE OrderID=%4 AND State=0")
                                .arg(QString::number(int(state)), sqlLiteral(remark),
                                     sqlLiteral(when.toString(LedgerTimeFormat)),
                                     QString::number(id)) +
                            placeable(),
                        error))
        return false;
    LedgerRows rows;
    if (!ledger.select(QStringLiteral("SELECT changes()"), rows, error))
        return false;
    *ended = rows.integer(0, 0) > 0;
    return true;
}

bool lapseBefore(Ledger &ledger, const QDate &day, const QString &prefixedCode,
                 const QDateTime &when, int *count, QString *error)
{
    QString sql =
        QStringLiteral("UPDATE tOrder SET State=2,Remark=%1,Finished=%2 WHERE State=0 AND Day<%3")
            .arg(sqlLiteral(LapsedAtClose), sqlLiteral(when.toString(LedgerTimeFormat)),
                 sqlLiteral(day.toString(DayFormat)));
    if (!prefixedCode.isEmpty())
        sql += QStringLiteral(" AND GP=") + sqlLiteral(prefixedCode);
    sql += placeable();
    if (!ledger.execute(sql, error))
        return false;
    LedgerRows rows;
    if (!ledger.select(QStringLiteral("SELECT changes()"), rows, error))
        return false;
    *count = int(rows.integer(0, 0));
    return true;
}

bool lapseOrders(Ledger &ledger, const QVector<qint64> &ids, const QDateTime &when, int *count,
                 QString *error)
{
    *count = 0;
    if (ids.isEmpty())
        return true;
    QStringList texts;
    for (qint64 id : ids)
        texts << QString::number(id);
    if (!ledger.execute(QStringLiteral("UPDATE tOrder SET State=2,Remark=%1,Finished=%2 WHERE "
                                       "State=0 AND OrderID IN (%3)")
                                .arg(sqlLiteral(LapsedAtClose),
                                     sqlLiteral(when.toString(LedgerTimeFormat)),
                                     texts.join(QLatin1Char(','))) +
                            placeable(),
                        error))
        return false;
    LedgerRows rows;
    if (!ledger.select(QStringLiteral("SELECT changes()"), rows, error))
        return false;
    *count = int(rows.integer(0, 0));
    return true;
}

} // namespace orderstore

} // namespace yanlan
