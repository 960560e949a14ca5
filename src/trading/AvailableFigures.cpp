#include "AvailableFigures.h"

#include "OrderStore.h"
#include "common/NumberFormat.h"

namespace yanlan {

bool applyFrozenFigures(PanelOutcome &outcome, TradeSide side, AccountCode account,
                        CurrentQuote &current, Ledger &ledger, QString *error)
{
    if (outcome.kind != PanelOutcome::Kind::Filled)
        return true;
    FrozenFigures frozen;
    if (!orderstore::readFrozen(ledger, account, current.code, &frozen, error))
        return false;
    PanelView &view = outcome.view;
    if (side == TradeSide::Buy) {
        current.cash -= frozen.cash;
        view.cashText = formatFixed2(current.cash);
        view.buyableText = buyableQuantityText(current.cash, view.priceText);
    } else {
        current.sellableQuantity -= static_cast<int>(frozen.shares);
        view.sellableText = QString::number(current.sellableQuantity);
    }
    return true;
}

QString buyableAtPrice(const TradeRuleSettings &rules, const CurrentQuote &current, double price)
{
    if (price <= 0)
        return {};
    if (rules.enabled)
        return QString::number(
            largestBuyableQuantity(rules, boardOf(current.code), price, current.cash));
    return buyableQuantityText(current.cash, formatShort(price, 3));
}

} // namespace yanlan
