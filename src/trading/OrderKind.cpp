#include "OrderKind.h"

namespace yanlan {

QString orderKindName(OrderKind kind)
{
    switch (kind) {
    case OrderKind::Limit: return QStringLiteral("限价委托");
    case OrderKind::FiveLevelsCancel: return QStringLiteral("最优五档即时成交剩余撤销");
    case OrderKind::FiveLevelsToLimit: return QStringLiteral("最优五档即时成交剩余转限价");
    case OrderKind::OppositeBest: return QStringLiteral("对手方最优价格");
    case OrderKind::ImmediateCancel: return QStringLiteral("即时成交剩余撤销");
    case OrderKind::FillOrKill: return QStringLiteral("全额成交或撤销");
    case OrderKind::OwnBest: return QStringLiteral("本方最优价格");
    case OrderKind::AtLatest: return QStringLiteral("市价委托");
    }
    return {};
}

QVector<OrderKind> marketKindsOf(const QString &prefixedCode)
{
    if (prefixedCode.startsWith(QLatin1String("sh"), Qt::CaseInsensitive))
        return {OrderKind::FiveLevelsCancel, OrderKind::FiveLevelsToLimit};
    if (prefixedCode.startsWith(QLatin1String("sz"), Qt::CaseInsensitive))
        return {OrderKind::OppositeBest, OrderKind::FiveLevelsCancel, OrderKind::ImmediateCancel,
                OrderKind::FillOrKill, OrderKind::OwnBest};
    return {};
}

bool isExchangeMarketKind(OrderKind kind)
{
    return kind != OrderKind::Limit && kind != OrderKind::AtLatest;
}

OrderKind orderKindFromNumber(int number)
{
    switch (number) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 9: return static_cast<OrderKind>(number);
    default: return OrderKind::Limit;
    }
}

} // namespace yanlan
