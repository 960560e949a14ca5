#include "TradeMessages.h"

#include "common/NumberFormat.h"
#include "common/Text.h"

namespace yanlan::msg::trade {

QString orderQuestion(const QString &question, const QString &prefixedCode, const QString &name,
                      int quantity, double price, std::optional<double> costs) {
    QString text = question + QChar(13) + prefixedCode + QLatin1Char(' ') + readableName(name) +
                   QLatin1Char(' ') + QString::number(quantity) + QStringLiteral(" 股 × ") +
                   formatFixed2(price) + QStringLiteral(" = ") +
                   formatFixed2(static_cast<double>(quantity) * price) + QStringLiteral(" 元");
    if (costs)
        text += QStringLiteral(",费用 ") + formatFixed2(*costs) + QStringLiteral(" 元");
    return text;
}

} // namespace yanlan::msg::trade
