#include "OrdersModel.h"

#include "common/NumberFormat.h"
#include "common/Text.h"
#include "trading/LimitChecks.h"
#include "trading/TradeMessages.h"

#include <QDateTime>

namespace yanlan {

OrdersModel::OrdersModel(QObject *parent) : ReportGridModel(parent) {}

const QVector<ReportGridModel::Column> &OrdersModel::columns() const
{
    using K = GridColumnKind;
    static const QVector<ReportGridModel::Column> list{
        {QStringLiteral("委托时间"), K::DateTime, K::Text},
        {QStringLiteral("证券代码"), K::Text, K::Text},
        {QStringLiteral("证券名称"), K::Text, K::Text},
        {QStringLiteral("买卖"), K::Text, K::Text},
        {QStringLiteral("委托方式"), K::Text, K::Text},
        {QStringLiteral("委托价格"), K::Plain, K::Text},
        {QStringLiteral("委托数量"), K::Whole, K::Text},
        {QStringLiteral("成交均价"), K::Plain, K::Text},
        {QStringLiteral("状态"), K::Text, K::Text},
        {QStringLiteral("备注"), K::Text, K::Text},
    };
    return list;
}

void OrdersModel::setRows(QVector<OrderRecord> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

QString OrdersModel::rowText(int row, int column) const
{
    const OrderRecord &r = m_rows.at(row);
    const int decimals = priceDecimals(boardOf(r.order.code));
    switch (column) {
    case Placed: return r.placed;
    case Gp:
        // the code as the other grids show it, without its market
        return r.order.code.mid(2);
    case GpName: return trimText(r.order.name);
    case Side:
        return r.order.side == TradeSide::Buy ? QStringLiteral("买入") : QStringLiteral("卖出");
    case Kind: return msg::trade::LimitOrder;
    case Price: return formatFixed(r.order.limit, decimals);
    case Quantity: return QString::number(r.order.quantity);
    case FillPrice: return r.state == OrderState::Filled ? formatFixed(r.fillPrice, 3) : QString();
    case State: return orderStateText(r.state);
    case Remark: return r.remark;
    default: return {};
    }
}

std::optional<double> OrdersModel::rowNumber(int row, int column) const
{
    const OrderRecord &r = m_rows.at(row);
    switch (column) {
    case Placed: {
        const QDateTime when =
            QDateTime::fromString(r.placed, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        if (!when.isValid())
            return std::nullopt;
        return workbookDayNumber(when.date(), when.time());
    }
    case Price: return r.order.limit;
    case Quantity: return r.order.quantity;
    case FillPrice:
        return r.state == OrderState::Filled ? std::optional<double>(r.fillPrice) : std::nullopt;
    default: return std::nullopt;
    }
}

QString OrdersModel::footerText(int column) const
{
    if (column == Placed)
        return QStringLiteral("合计");
    if (column == Gp)
        return QStringLiteral("%1 笔").arg(m_rows.size());
    return {};
}

} // namespace yanlan
