#include "TradeMessages.h"

#include "common/NumberFormat.h"
#include "common/Text.h"

namespace yanlan::msg::trade {

QString orderQuestion(const QString &question, const QString &prefixedCode, const QString &name,
                      int quantity, double price) {
    return question + QChar(13) + prefixedCode + QLatin1Char(' ') + trimText(name) +
           QLatin1Char(' ') + QString::number(quantity) + QStringLiteral(" 股 × ") +
           formatFixed2(price) + QStringLiteral(" = ") +
           formatFixed2(static_cast<double>(quantity) * price) + QStringLiteral(" 元");
}

} // namespace yanlan::msg::trade
