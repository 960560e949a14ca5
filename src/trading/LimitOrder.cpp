#include "LimitOrder.h"

#include "LimitChecks.h"
#include "OrderChecks.h"
#include "OrderStore.h"
#include "TradeBooking.h"
#include "TradeMessages.h"
#include "common/Messages.h"
#include "common/NumberFormat.h"

#include <cmath>

namespace yanlan {

OrderOutcome placeLimitOrder(const OrderInput &input, TradeSide side, const QString &limitPriceText,
                             const CurrentQuote &current, const AccountRules &rules,
                             const Clock &clock, Ledger &ledger, Prompter &prompter,
                             QuoteMatchResult *matched)
{
    const TradeRuleSettings &accountRules = rules.of(input.account);
    const FieldCheck check = checkOrderFields(input);
    if (!check.passed()) {
        prompter.inform(check.refusal);
        return OrderOutcome::Refused;
    }
    const int quantity = check.quantity;
    auto refuse = [&](const QString &text) {
        prompter.inform(text);
        return OrderOutcome::Refused;
    };
    QString refusal = checkTradeRules(accountRules, clock, side, current, quantity);
    if (!refusal.isEmpty())
        return refuse(refusal);

    const double limit = textToNumber(limitPriceText);
    refusal = checkLimitPrice(accountRules, side, current, limit, quantity);
    if (!refusal.isEmpty())
        return refuse(refusal);
    if (!std::isfinite(static_cast<double>(quantity) * limit))
        return refuse(msg::trade::AmountTooLarge);

    const Board board = boardOf(current.code);
    const int decimals = priceDecimals(board);
    const double price = roundTo(limit, decimals);
    Booking atLimit{input.account, current.code, current.name, side, quantity, price, 0};
    double frozen = 0;
    if (side == TradeSide::Buy) {
        frozen = bookingDebit(atLimit, accountRules);
        // compared as the two-decimal values the screen shows, as an order at the market is
        if (roundTo2(current.cash) < roundTo2(frozen))
            return refuse(msg::trade::CashShort);
    } else if (quantity > current.sellableQuantity) {
        return refuse(msg::trade::sellableExceeded(current.sellableQuantity));
    }

    const QString question =
        side == TradeSide::Buy ? msg::trade::ConfirmBuy : msg::trade::ConfirmSell;
    if (!prompter.confirm(msg::trade::limitOrderQuestion(
            question, current.code, current.name, quantity, price, decimals,
            accountRules.enabled
                ? std::optional<double>(bookingCosts(atLimit, accountRules).total())
                : std::nullopt)))
        return OrderOutcome::Cancelled;

    WaitingOrder order;
    order.account = input.account;
    order.code = current.code;
    order.name = current.name;
    order.side = side;
    order.limit = price;
    order.quantity = quantity;
    order.frozen = roundTo2(frozen);
    order.day = clock.today();
    QString error;
    if (!orderstore::insertWaiting(ledger, order, clock.now(), &order.id, &error)) {
        prompter.inform(failureText(
            side == TradeSide::Buy ? msg::trade::BuyFailed : msg::trade::SellFailed, error));
        return OrderOutcome::Failed;
    }

    // the looked-up book may fill it at once, after any earlier order on the code
    QuoteMatchResult result;
    if (current.quote.fieldCount() > 0)
        result = matchQuote(current.code, current.quote, rules, clock, ledger);
    QString message = msg::trade::OrderWaiting;
    for (const QuoteMatchResult::Event &event : std::as_const(result.events)) {
        if (event.order.id != order.id)
            continue;
        switch (event.outcome.kind) {
        case FillOutcome::Kind::Filled:
            message = side == TradeSide::Buy ? msg::trade::BuyDone : msg::trade::SellDone;
            break;
        case FillOutcome::Kind::Refused: message = event.outcome.text; break;
        case FillOutcome::Kind::Failed:
            // the order stays waiting; the next quote tries again
            message = failureText(msg::trade::OrderWaiting, event.outcome.text);
            break;
        case FillOutcome::Kind::Gone: break;
        }
    }
    if (matched)
        *matched = result;
    prompter.inform(message);
    return OrderOutcome::Done;
}

} // namespace yanlan
