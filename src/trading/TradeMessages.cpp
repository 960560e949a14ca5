#include "TradeMessages.h"

#include "common/NumberFormat.h"
#include "common/Text.h"

#include <cmath>

namespace yanlan::msg::trade {

QString orderQuestion(const QString &question, const QString &prefixedCode, const QString &name,
                      int quantity, double price, std::optional<double> costs)
{
    QString text = question + QChar(13) + prefixedCode + QLatin1Char(' ') + readableName(name) +
                   QLatin1Char(' ') + QString::number(quantity) + QStringLiteral(" 股 × ") +
                   formatFixed2(price) + QStringLiteral(" = ") +
                   formatFixed2(static_cast<double>(quantity) * price) + QStringLiteral(" 元");
    if (costs)
        text += QStringLiteral(",费用 ") + formatFixed2(*costs) + QStringLiteral(" 元");
    return text;
}

QString limitPriceNotWholeTicks(int decimals)
{
    return QStringLiteral("对不起,委托价格必须是%1元的整数倍!")
        .arg(formatFixed(std::pow(10.0, -decimals), decimals));
}

QString limitPriceOutsideCage(double low, double high, int decimals)
{
    return QStringLiteral("对不起,委托价格超出价格笼子,有效范围为 %1 至 %2 元!")
        .arg(formatFixed(low, decimals), formatFixed(high, decimals));
}

QString orderQuantityTooLarge(int maximum)
{
    return QStringLiteral("对不起,单笔委托数量不能超过%1股!").arg(maximum);
}

QString limitOrderQuestion(const QString &question, const QString &prefixedCode,
                           const QString &name, int quantity, double limitPrice, int decimals,
                           std::optional<double> costs)
{
    // the order's type and price on a line of their own, then the order as a market order names it
    const QString line = LimitOrder + QStringLiteral(" 委托价格 ") +
                         formatFixed(limitPrice, decimals) + QStringLiteral(" 元");
    QString text = orderQuestion(question, prefixedCode, name, quantity, limitPrice, costs);
    return text.insert(question.size() + 1, line + QChar(13));
}

} // namespace yanlan::msg::trade
