#include "OrdersModel.h"

#include "common/Dates.h"
#include "common/NumberFormat.h"
#include "common/Text.h"
#include "trading/LimitChecks.h"
#include "trading/OrderKind.h"
#include "trading/TradeMessages.h"

#include <QDateTime>

namespace yanlan {

OrdersModel::OrdersModel(QObject *parent) : TableGridModel(parent)
{
    using K = GridColumnKind;
    using R = OrderRecord;
    using Number = std::optional<double>;
    setTable({
        {{QStringLiteral("委托时间"), K::DateTime, K::Text},
         [](const R &r) {
             const QDateTime when = QDateTime::fromString(r.placed, LedgerTimeFormat);
             return when.isValid() ? Number(workbookDayNumber(when.date(), when.time()))
                                   : std::nullopt;
         },
         [](const R &r) { return r.placed; }},
        // the code as the other grids show it, without its market
        {{QStringLiteral("证券代码"), K::Text, K::Text},
         {},
         [](const R &r) { return r.order.code.mid(2); }},
        {{QStringLiteral("证券名称"), K::Text, K::Text},
         {},
         [](const R &r) { return trimText(r.order.name); }},
        {{QStringLiteral("买卖"), K::Text, K::Text},
         {},
         [](const R &r) {
             return r.order.side == TradeSide::Buy ? QStringLiteral("买入")
                                                   : QStringLiteral("卖出");
         }},
        {{QStringLiteral("委托方式"), K::Text, K::Text},
         {},
         [](const R &r) { return orderKindName(r.order.kind); }},
        {{QStringLiteral("委托价格"), K::Plain, K::Text},
         [](const R &r) { return Number(r.order.limit); },
         [](const R &r) {
             return formatFixed(r.order.limit, priceDecimals(boardOf(r.order.code)));
         }},
        {{QStringLiteral("委托数量"), K::Whole, K::Text},
         [](const R &r) { return Number(r.order.quantity); },
         [](const R &r) { return QString::number(r.order.quantity); }},
        {{QStringLiteral("成交数量"), K::Whole, K::Text},
         [](const R &r) { return Number(r.order.filled); },
         [](const R &r) { return QString::number(r.order.filled); }},
        {{QStringLiteral("成交均价"), K::Plain, K::Text},
         [](const R &r) { return r.order.filled > 0 ? Number(r.fillPrice) : std::nullopt; },
         [](const R &r) { return r.order.filled > 0 ? formatFixed(r.fillPrice, 3) : QString(); }},
        {{QStringLiteral("状态"), K::Text, K::Text},
         {},
         [](const R &r) { return orderStateText(r.state, r.order.filled); }},
        {{QStringLiteral("备注"), K::Text, K::Text}, {}, [](const R &r) { return r.remark; }},
    });
}

QString OrdersModel::footerText(int column) const
{
    if (column == Placed)
        return QStringLiteral("合计");
    if (column == Gp)
        return QStringLiteral("%1 笔").arg(rows().size());
    return {};
}

} // namespace yanlan
