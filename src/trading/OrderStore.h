#pragma once

#include "OrderMatcher.h"
#include "common/AccountCode.h"
#include "storage/Ledger.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVector>

namespace yanlan {

// How an order in tOrder stands.
enum class OrderState { Waiting = 0, Filled = 1, Cancelled = 2, Refused = 3 };

// "已报", "已成", "已撤", "废单".
QString orderStateText(OrderState state);
// The same, with the states of an order partly filled: "部成" (waiting) and "部撤" (cancelled).
QString orderStateText(OrderState state, int filled);

inline const QString CancelledByUser = QStringLiteral("用户撤单");
inline const QString LapsedAtClose = QStringLiteral("收盘未成交");

// One row of the order list.
struct OrderRecord
{
    WaitingOrder order;
    QString placed; // "yyyy-MM-dd hh:mm:ss"
    OrderState state = OrderState::Waiting;
    double fillPrice = 0; // the average price of the shares filled, when any
    QString remark;
};

// What an account's waiting orders hold back: cash of its buys, shares of its sells of one code.
struct FrozenFigures
{
    double cash = 0;
    qint64 shares = 0;
};

// Statements on tOrder. Each returns false with the engine's message in *error.
namespace orderstore {

// The order as waiting, with what it freezes, its kind and its queue; *id is its number.
bool insertWaiting(Ledger &ledger, const WaitingOrder &order, const QDateTime &placed, qint64 *id,
                   QString *error);
// The waiting orders of one code (all codes when empty), earliest first.
bool readWaiting(Ledger &ledger, const QString &prefixedCode, QVector<WaitingOrder> *orders,
                 QString *error);
// The codes with waiting orders.
bool readWaitingCodes(Ledger &ledger, QStringList *codes, QString *error);
// What the account's waiting orders freeze; the shares of `prefixedCode` (none when empty).
bool readFrozen(Ledger &ledger, AccountCode account, const QString &prefixedCode,
                FrozenFigures *frozen, QString *error);
// The account's orders placed between two days, both included, in the order they were placed.
bool readOrders(Ledger &ledger, AccountCode account, const QDate &begin, const QDate &end,
                QVector<OrderRecord> *orders, QString *error);
// Ends a waiting order without a trade (已撤 with the remark, or 废单 with the reason); *ended
// is false when it was no longer waiting.
bool endWaiting(Ledger &ledger, qint64 id, OrderState state, const QString &remark,
                const QDateTime &when, bool *ended, QString *error);
// Cancels with "收盘未成交" every waiting order placed before `day` (of one code when given);
// *count is how many.
bool lapseBefore(Ledger &ledger, const QDate &day, const QString &prefixedCode,
                 const QDateTime &when, int *count, QString *error);

// Cancels the waiting orders of the given numbers with "收盘未成交"; *count is how many.
bool lapseOrders(Ledger &ledger, const QVector<qint64> &ids, const QDateTime &when, int *count,
                 QString *error);

} // namespace orderstore

} // namespace yanlan
