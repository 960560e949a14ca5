#include "OrderChecks.h"

#include "TradingSessions.h"

#include "OrderQuantity.h"
#include "TradeMessages.h"
#include "common/NumberFormat.h"
#include "common/Text.h"

namespace yanlan {

namespace {

FieldCheck refuse(const QString &message)
{
    FieldCheck check;
    check.refusal = message;
    return check;
}

} // namespace

FieldCheck checkOrderFields(const OrderInput &input)
{
    return checkOrderFields(input, TradeRuleSettings{}, CurrentQuote{});
}

FieldCheck checkOrderFields(const OrderInput &input, const TradeRuleSettings &rules,
                            const CurrentQuote &current)
{
    if (trimText(input.codeText).isEmpty())
        return refuse(msg::trade::CodeEmpty);
    // a suspended security is quoted at 0
    if (textToNumber(input.priceText) == 0)
        return refuse(msg::trade::Suspended);
    if (rules.enabled) {
        const QString refusal = kindRefusal(boardOf(current.code));
        if (!refusal.isEmpty())
            return refuse(refusal);
    }
    if (textToNumber(input.quantityText) == 0)
        return refuse(msg::trade::QuantityEmpty);
    if (trimText(input.quantityText).contains(QLatin1Char('.')))
        return refuse(msg::trade::QuantityNotWhole);

    // Reading the text as a decimal number lets "1e3", "+100", "-100" and numbers
    // past the 32-bit range through; none of them may reach the statements.
    const OrderQuantity quantity = parseOrderQuantity(input.quantityText);
    switch (quantity.problem) {
    case OrderQuantity::Problem::None: break;
    case OrderQuantity::Problem::Zero: return refuse(msg::trade::QuantityEmpty);
    case OrderQuantity::Problem::NotWhole: return refuse(msg::trade::QuantityNotWhole);
    case OrderQuantity::Problem::Negative: return refuse(msg::trade::QuantityNegative);
    case OrderQuantity::Problem::TooLarge: return refuse(msg::trade::QuantityTooLarge);
    }
    FieldCheck check;
    check.quantity = quantity.value;
    return check;
}

QString tradabilityNotice(const TradeRuleSettings &rules, const QString &prefixedCode)
{
    if (!rules.enabled)
        return {};
    QString notice = kindRefusal(boardOf(prefixedCode));
    // the refusal without its apology and exclamation mark: "指数不能交易"
    if (notice.startsWith(QStringLiteral("对不起,")))
        notice.remove(0, 4);
    if (notice.endsWith(QLatin1Char('!')))
        notice.chop(1);
    return notice;
}

QString checkTradeRules(const TradeRuleSettings &rules, const Clock &clock, TradeSide side,
                        const CurrentQuote &current, int quantity, bool atAPrice)
{
    if (!rules.enabled)
        return {};
    const Board board = boardOf(current.code);
    QString refusal = kindRefusal(board);
    if (refusal.isEmpty())
        refusal = lotRefusal(board, side, quantity, current.heldQuantity, current.sellableQuantity);
    if (refusal.isEmpty() && !atAPrice)
        refusal = limitRefusal(board, side, current.price, current.prevClose, current.bestAskVolume,
                               current.bestBidVolume);
    // an order at a price is taken at any hour and waits for its session
    if (refusal.isEmpty() && rules.sessionsOnly && !atAPrice)
        refusal = marketOrderSessionRefusal(clock.now());
    return refusal;
}

} // namespace yanlan
