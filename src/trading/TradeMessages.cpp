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

QString fillOrKillShort(int available, TradeSide side)
{
    return QStringLiteral("对不起,%1只有 %2 股,全额成交或撤销委托不能全部成交!")
        .arg(side == TradeSide::Buy ? QStringLiteral("卖盘") : QStringLiteral("买盘"))
        .arg(available);
}

QString marketOrderQuantityTooLarge(int maximum)
{
    return QStringLiteral("对不起,单笔市价委托数量不能超过%1股!").arg(maximum);
}

QString marketOrderQuestion(const MarketQuestion &q)
{
    const QString book = q.question == ConfirmBuy ? QStringLiteral("卖盘") : QStringLiteral("买盘");
    QString text = q.question + QChar(13) + MarketOrder + QStringLiteral(" ") + q.kindName +
                   QChar(13) + q.prefixedCode + QLatin1Char(' ') + readableName(q.name) +
                   QLatin1Char(' ') + QString::number(q.quantity) + QStringLiteral(" 股") +
                   QChar(13);
    if (q.filled == 0 && q.restPrice) // 本方最优价格: it joins its own side
        return text + QStringLiteral("以本方最优价格 %1 元委托,等待成交")
                          .arg(formatFixed(*q.restPrice, q.decimals));
    text += QStringLiteral("成交价格事先无法确定。按现在的") + book +
            QStringLiteral(",最好情况为成交 %1 股,均价 %2 元,金额 %3 元")
                .arg(q.filled)
                .arg(formatFixed(q.averagePrice, q.decimals + 1), formatFixed2(q.amount));
    if (q.costs)
        text += QStringLiteral(",费用 ") + formatFixed2(*q.costs) + QStringLiteral(" 元");
    if (q.rest > 0)
        text += q.restPrice ? QStringLiteral(";其余 %1 股以 %2 元的限价等待成交")
                                  .arg(q.rest)
                                  .arg(formatFixed(*q.restPrice, q.decimals))
                            : QStringLiteral(";其余 %1 股撤销").arg(q.rest);
    return text;
}

QString marketOrderDone(TradeSide side, int filled, double averagePrice, int rest, bool rests,
                        int decimals)
{
    QString text =
        (side == TradeSide::Buy ? QStringLiteral("买入成功!") : QStringLiteral("卖出成功!")) +
        QStringLiteral("成交 %1 股,成交均价 %2 元")
            .arg(filled)
            .arg(formatFixed(averagePrice, decimals + 1));
    if (rest > 0)
        text += rests ? QStringLiteral(";其余 %1 股等待成交").arg(rest)
                      : QStringLiteral(";其余 %1 股已撤销").arg(rest);
    return text;
}

QString limitOrderPartFilled(int filled, int quantity, double averagePrice, int decimals)
{
    return QStringLiteral("委托成功,已成交 %1 股(委托 %2 股),成交均价 %3 元,其余等待成交!")
        .arg(filled)
        .arg(quantity)
        .arg(formatFixed(averagePrice, decimals + 1));
}

} // namespace yanlan::msg::trade
