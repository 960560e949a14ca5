#include "MarketOrder.h"

#include "BookWalk.h"
#include "LimitChecks.h"
#include "OrderChecks.h"
#include "OrderFill.h"
#include "OrderStore.h"
#include "TradeBooking.h"
#include "TradeMessages.h"
#include "common/Messages.h"
#include "common/NumberFormat.h"

#include <cmath>

namespace yanlan {

namespace {

// Why the walk cannot go ahead, or an empty text.
QString walkRefusal(const MarketWalk &walk, OrderKind kind, TradeSide side)
{
    switch (walk.restIs) {
    case MarketWalk::Rest::NothingToTrade:
        if (kind == OrderKind::OwnBest)
            return side == TradeSide::Buy ? msg::trade::NoBidsToJoin : msg::trade::NoAsksToJoin;
        return side == TradeSide::Buy ? msg::trade::NoAsksToBuy : msg::trade::NoBidsToSell;
    case MarketWalk::Rest::WholeCancelled: return msg::trade::fillOrKillShort(walk.offered, side);
    default: return {};
    }
}

// What the fills and a waiting rest hold of the cash: the fills' amount with the order's costs,
// and the rest at its price with its costs.
double cashNeeded(const MarketWalk &walk, const Booking &order, const TradeRuleSettings &rules,
                  double *costs)
{
    double amount = 0;
    for (const LevelFill &fill : walk.fills)
        amount += roundTo2(fill.quantity * fill.price);
    // nothing filled (本方最优价格) costs nothing now
    const TradeCosts paid = walk.fills.isEmpty()
                                ? TradeCosts{}
                                : partCosts(rules, boardOf(order.code), order.side, 0, amount);
    *costs = paid.total();
    double needed = amount + paid.total();
    if (walk.restIs == MarketWalk::Rest::Rests) {
        Booking rest = order;
        rest.quantity = walk.rest;
        rest.price = walk.restPrice;
        needed += bookingDebit(rest, rules);
    }
    return needed;
}

// Checks of the order before the walk; the refusal or an empty text.
QString orderRefusal(TradeSide side, OrderKind kind, const CurrentQuote &current,
                     const TradeRuleSettings &rules, const Clock &clock, int quantity)
{
    if (!marketKindsOf(current.code).contains(kind))
        return msg::trade::MarketKindNotOffered;
    QString refusal = checkTradeRules(rules, clock, side, current, quantity);
    if (refusal.isEmpty() && quantity > maximumMarketOrderQuantity(current.code))
        refusal = msg::trade::marketOrderQuantityTooLarge(maximumMarketOrderQuantity(current.code));
    if (refusal.isEmpty() && side == TradeSide::Sell && quantity > current.sellableQuantity)
        refusal = msg::trade::sellableExceeded(current.sellableQuantity);
    return refusal;
}

// Writes the order and its fills in one transaction; the message to show, with *outcome.
QString bookMarketOrder(const WaitingOrder &placed, const MarketWalk &walk,
                        const TradeRuleSettings &rules, const Clock &clock, Ledger &ledger,
                        int ahead, OrderOutcome *outcome)
{
    const QString failedText =
        placed.side == TradeSide::Buy ? msg::trade::BuyFailed : msg::trade::SellFailed;
    LedgerTransaction transaction(ledger);
    QString error;
    WaitingOrder order = placed;
    order.ahead = ahead;
    *outcome = OrderOutcome::Failed;
    if (!transaction.begin(&error) ||
        !orderstore::insertWaiting(ledger, order, clock.now(), &order.id, &error)) {
        transaction.rollback();
        return failureText(failedText, error);
    }
    if (walk.fills.isEmpty()) { // 本方最优价格: the order joins its own side and waits
        if (!transaction.commit(&error))
            return failureText(failedText, error);
        *outcome = OrderOutcome::Done;
        return msg::trade::OrderWaiting;
    }
    const FillOutcome fill = fillInsideTransaction(order, walk.fills, ahead, rules, clock, ledger);
    if (fill.kind != FillOutcome::Kind::Filled) {
        transaction.rollback();
        if (fill.kind == FillOutcome::Kind::Refused) {
            *outcome = OrderOutcome::Refused;
            return fill.text;
        }
        return failureText(failedText, fill.text);
    }
    bool ended = true;
    if (walk.restIs == MarketWalk::Rest::Cancelled &&
        !orderstore::endWaiting(ledger, order.id, OrderState::Cancelled, msg::trade::RestCancelled,
                                clock.now(), &ended, &error)) {
        transaction.rollback();
        return failureText(failedText, error);
    }
    if (!transaction.commit(&error))
        return failureText(failedText, error);
    *outcome = OrderOutcome::Done;
    return msg::trade::marketOrderDone(placed.side, fill.quantity, fill.price, walk.rest,
                                       walk.restIs == MarketWalk::Rest::Rests,
                                       priceDecimals(boardOf(placed.code)));
}

} // namespace

int maximumMarketOrderQuantity(const QString &prefixedCode)
{
    switch (boardOf(prefixedCode)) {
    case Board::ChiNext: return 150000;
    case Board::Star: return 50000;
    default: return 1000000;
    }
}

OrderOutcome placeMarketOrder(const OrderInput &input, TradeSide side, OrderKind kind,
                              const CurrentQuote &current, const TradeRuleSettings &rules,
                              const Clock &clock, Ledger &ledger, Prompter &prompter)
{
    const FieldCheck check = checkOrderFields(input, rules, current);
    QString refusal = check.refusal;
    if (refusal.isEmpty())
        refusal = orderRefusal(side, kind, current, rules, clock, check.quantity);
    const MarketWalk walk = walkMarketOrder(kind, side, check.quantity, current.quote);
    if (refusal.isEmpty())
        refusal = walkRefusal(walk, kind, side);
    const Booking asBooking{input.account, current.code, current.name, side, check.quantity, 0, 0,
                            std::nullopt};
    double costs = 0;
    const double needed = cashNeeded(walk, asBooking, rules, &costs);
    if (refusal.isEmpty() && !std::isfinite(needed))
        refusal = msg::trade::AmountTooLarge;
    if (refusal.isEmpty() && side == TradeSide::Buy && roundTo2(current.cash) < roundTo2(needed))
        refusal = msg::trade::CashShort;
    if (!refusal.isEmpty()) {
        prompter.inform(refusal);
        return OrderOutcome::Refused;
    }

    const int decimals = priceDecimals(boardOf(current.code));
    const int filled = filledQuantity(walk.fills);
    const double amount = filledAmount(walk.fills);
    const bool rests = walk.restIs == MarketWalk::Rest::Rests;
    if (!prompter.confirm(msg::trade::marketOrderQuestion(
            {side == TradeSide::Buy ? msg::trade::ConfirmBuy : msg::trade::ConfirmSell,
             current.code, current.name, check.quantity, orderKindName(kind), filled, amount,
             filled > 0 ? amount / filled : 0, costs, walk.rest,
             rests ? std::optional<double>(walk.restPrice) : std::nullopt, decimals})))
        return OrderOutcome::Cancelled;

    WaitingOrder order;
    order.account = input.account;
    order.code = current.code;
    order.name = current.name;
    order.side = side;
    order.kind = kind;
    order.quantity = check.quantity;
    // the rest waits at the type's price; an order that cancels its rest keeps its last price
    order.limit = rests ? walk.restPrice : walk.fills.constLast().price;
    order.day = clock.today();
    order.frozen = side == TradeSide::Buy ? roundTo2(needed) : 0;
    order.ahead = 0;
    OrderOutcome outcome = OrderOutcome::Failed;
    const QString message =
        bookMarketOrder(order, walk, rules, clock, ledger,
                        rests ? ownSideVolumeAt(side, walk.restPrice, current.quote) : 0, &outcome);
    prompter.inform(message);
    return outcome;
}

} // namespace yanlan
