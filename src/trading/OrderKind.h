#pragma once

#include <QString>
#include <QVector>

namespace yanlan {

// How an order is priced. Limit orders carry their price; the market types are the exchanges'
// own (the number is what tOrder.Kind keeps). AtLatest is the plain account's market order,
// booked at once at the latest price.
enum class OrderKind {
    Limit = 0,
    FiveLevelsCancel = 1,  // 最优五档即时成交剩余撤销 (both exchanges)
    FiveLevelsToLimit = 2, // 最优五档即时成交剩余转限价 (SSE)
    OppositeBest = 3,      // 对手方最优价格 (SZSE)
    ImmediateCancel = 4,   // 即时成交剩余撤销 (SZSE)
    FillOrKill = 5,        // 全额成交或撤销 (SZSE)
    OwnBest = 6,           // 本方最优价格 (SZSE): waits at the best price of its own side
    AtLatest = 9,
};

// The type's name as the 委托方式 box and the messages show it.
QString orderKindName(OrderKind kind);

// The market types the exchange of a prefixed code accepts, in the order the box lists them:
// "sh" codes 最优五档即时成交剩余撤销 and 最优五档即时成交剩余转限价; "sz" codes 对手方最优价格,
// 最优五档即时成交剩余撤销, 即时成交剩余撤销, 全额成交或撤销 and 本方最优价格.
QVector<OrderKind> marketKindsOf(const QString &prefixedCode);

// One of the exchange's market types (not Limit, not AtLatest).
bool isExchangeMarketKind(OrderKind kind);

// The kind a stored number names; Limit for any number outside the list.
OrderKind orderKindFromNumber(int number);

} // namespace yanlan
