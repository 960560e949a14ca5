#include "LimitOrder.h"

#include "LimitChecks.h"
#include "OrderChecks.h"
#include "OrderStore.h"
#include "TradeBooking.h"
#include "TradeMessages.h"
#include "TradingSessions.h"
#include "common/Messages.h"
#include "common/NumberFormat.h"

#include <cmath>

namespace yanlan {

namespace {

// What the user is told of an order just placed, after the looked-up book had its chance to
// fill it.
QString placedOrderMessage(const QuoteMatchResult &result, const WaitingOrder &order)
{
    const qint64 orderId = order.id;
    const TradeSide side = order.side;
    QString message = msg::trade::OrderWaiting;
    for (const QuoteMatchResult::Event &event : std::as_const(result.events)) {
        if (event.order.id != orderId)
            continue;
        switch (event.outcome.kind) {
        case FillOutcome::Kind::Filled:
            message = event.outcome.complete && event.outcome.quantity == order.quantity
                          ? (side == TradeSide::Buy ? msg::trade::BuyDone : msg::trade::SellDone)
                          : msg::trade::limitOrderPartFilled(event.outcome.quantity, order.quantity,
                                                             event.outcome.price,
                                                             priceDecimals(boardOf(order.code)));
            break;
        case FillOutcome::Kind::Refused: message = event.outcome.text; break;
        case FillOutcome::Kind::Failed:
            // the order stays waiting; the next quote tries again
            message = failureText(msg::trade::OrderWaiting, event.outcome.text);
            break;
        case FillOutcome::Kind::Gone: break;
        }
    }
    return message;
}

// Why an order of `quantity` at `limit` cannot be placed, or an empty text; `frozen` is then
// the cash a buy puts aside.
QString limitOrderRefusal(const TradeRuleSettings &accountRules, const Clock &clock, TradeSide side,
                          const CurrentQuote &current, int quantity, double limit,
                          const Booking &atLimit, double *frozen)
{
    // by the rules an order at a sealed limit joins the queue there (排队)
    QString refusal = checkTradeRules(accountRules, clock, side, current, quantity, true);
    if (refusal.isEmpty())
        refusal = checkLimitPrice(accountRules, side, current, limit, quantity);
    if (!refusal.isEmpty())
        return refusal;
    if (!std::isfinite(static_cast<double>(quantity) * limit))
        return msg::trade::AmountTooLarge;
    *frozen = 0;
    if (side == TradeSide::Buy) {
        *frozen = bookingDebit(atLimit, accountRules);
        // compared as the two-decimal values the screen shows, as an order at the market is
        if (roundTo2(current.cash) < roundTo2(*frozen))
            return msg::trade::CashShort;
    } else if (quantity > current.sellableQuantity) {
        return msg::trade::sellableExceeded(current.sellableQuantity);
    }
    return {};
}

} // namespace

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
    const double limit = textToNumber(limitPriceText);
    const int decimals = priceDecimals(boardOf(current.code));
    const double price = roundTo(limit, decimals);
    const Booking atLimit{input.account, current.code, current.name, side, quantity, price, 0,
                          std::nullopt};
    double frozen = 0;
    const QString refusal =
        limitOrderRefusal(accountRules, clock, side, current, quantity, limit, atLimit, &frozen);
    if (!refusal.isEmpty()) {
        prompter.inform(refusal);
        return OrderOutcome::Refused;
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
    // under the sessions rule an order placed after the close or on a closed day waits for the
    // next trading day's opening call auction
    const bool sessions = accountRules.enabled && accountRules.sessionsOnly;
    order.day = sessions ? orderTradingDay(clock.now()) : clock.today();
    QString error;
    if (!orderstore::insertWaiting(ledger, order, clock.now(), &order.id, &error)) {
        prompter.inform(failureText(
            side == TradeSide::Buy ? msg::trade::BuyFailed : msg::trade::SellFailed, error));
        return OrderOutcome::Failed;
    }

    // the looked-up book may fill it at once, after any earlier order on the code
    QuoteMatchResult result;
    const bool meetsTheMarket = !sessions || ordersMatchAt(order.day, clock.now());
    if (current.quote.fieldCount() > 0 && meetsTheMarket)
        result = matchQuote(current.code, current.quote, rules, clock, ledger);
    if (matched)
        *matched = result;
    const bool beforeTheOpen = order.day > clock.today() ||
                               (sessions && clock.now().time() < QTime(9, 25) && !meetsTheMarket);
    prompter.inform(beforeTheOpen ? msg::trade::WaitsForTheOpen
                                  : placedOrderMessage(result, order));
    return OrderOutcome::Done;
}

} // namespace yanlan
