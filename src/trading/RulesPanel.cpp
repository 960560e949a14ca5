#include "RulesPanel.h"

#include "OrderChecks.h"
#include "OrderQuantity.h"
#include "common/NumberFormat.h"

namespace yanlan {

void applyTradeRules(PanelOutcome &outcome, TradeSide side, const CurrentQuote &current,
                     const TradeRuleSettings &rules)
{
    if (!rules.enabled || outcome.kind != PanelOutcome::Kind::Filled)
        return;
    const Board board = boardOf(current.code);
    PanelView &view = outcome.view;
    if (!view.suspended)
        view.notice = tradabilityNotice(rules, current.code);
    if (view.quoteFields.size() >= 2 && kindRefusal(board).isEmpty()) {
        const PriceLimits limits = priceLimits(board, current.prevClose);
        view.quoteFields[0] = formatFixed(limits.up, limits.decimals);
        view.quoteFields[1] = formatFixed(limits.down, limits.decimals);
    }
    if (side == TradeSide::Buy && !view.buyableText.isEmpty()) {
        // at the price as the panel shows it, as the plain count does
        const double shownPrice = textToNumber(view.priceText);
        view.buyableText =
            QString::number(largestBuyableQuantity(rules, board, shownPrice, current.cash));
    }
}

QString estimatedCostsText(const TradeRuleSettings &rules, TradeSide side,
                           const CurrentQuote &current, const QString &quantityText)
{
    if (!rules.enabled || current.price <= 0)
        return {};
    const OrderQuantity quantity = parseOrderQuantity(quantityText);
    const Board board = boardOf(current.code);
    if (!quantity.isValid() || !kindRefusal(board).isEmpty())
        return {}; // nothing to reckon for a security that is not traded
    const double amount = roundTo2(static_cast<double>(quantity.value) * current.price);
    const TradeCosts costs = tradeCosts(rules, board, side, amount);
    return QStringLiteral("预计费用: ") + formatFixed2(costs.total()) + QStringLiteral(" 元");
}

} // namespace yanlan
