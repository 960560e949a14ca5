#include "SellOrder.h"

#include "OrderChecks.h"
#include "TradeBooking.h"
#include "TradeMessages.h"
#include "common/Messages.h"
#include "common/NumberFormat.h"
#include "common/Text.h"

#include <cmath>

namespace yanlan {

OrderOutcome placeSellOrder(const OrderInput &input, const CurrentQuote &current, Ledger &ledger,
                            Prompter &prompter)
{
    return placeSellOrder(input, current, TradeRuleSettings{}, SystemClock{}, ledger, prompter);
}

OrderOutcome placeSellOrder(const OrderInput &input, const CurrentQuote &current,
                            const TradeRuleSettings &rules, const Clock &clock, Ledger &ledger,
                            Prompter &prompter)
{
    const FieldCheck check = checkOrderFields(input, rules, current);
    if (!check.passed()) {
        prompter.inform(check.refusal);
        return OrderOutcome::Refused;
    }
    const int quantity = check.quantity;
    if (quantity > current.sellableQuantity) {
        prompter.inform(msg::trade::sellableExceeded(current.sellableQuantity));
        return OrderOutcome::Refused;
    }
    if (!std::isfinite(static_cast<double>(quantity) * current.price)) {
        prompter.inform(msg::trade::AmountTooLarge);
        return OrderOutcome::Refused;
    }
    const QString ruleRefusal = checkTradeRules(rules, clock, TradeSide::Sell, current, quantity);
    if (!ruleRefusal.isEmpty()) {
        prompter.inform(ruleRefusal);
        return OrderOutcome::Refused;
    }
    const double amount = static_cast<double>(quantity) * current.price;
    // the costs are reckoned on the amount as the journal keeps it and come off the proceeds
    const TradeCosts costs =
        rules.enabled ? tradeCosts(rules, boardOf(current.code), TradeSide::Sell, roundTo2(amount))
                      : TradeCosts{};
    if (!prompter.confirm(msg::trade::orderQuestion(
            msg::trade::ConfirmSell, current.code, current.name, quantity, current.price,
            rules.enabled ? std::optional<double>(costs.total()) : std::nullopt)))
        return OrderOutcome::Cancelled;

    const Booking booking{input.account, current.code,  current.name,     TradeSide::Sell,
                          quantity,      current.price, current.heldCost, std::nullopt};
    LedgerTransaction transaction(ledger);
    QString error;
    auto fail = [&]() {
        transaction.rollback(); // before the message: nothing stays locked behind the box
        prompter.inform(failureText(msg::trade::SellFailed, error));
        return OrderOutcome::Failed;
    };

    if (!transaction.begin(&error))
        return fail();
    if (book(booking, rules, ledger, &error) != BookingResult::Booked)
        return fail();
    // a commit that fails has been rolled back by the ledger when this returns
    if (!transaction.commit(&error))
        return fail();

    prompter.inform(msg::trade::SellDone);
    return OrderOutcome::Done;
}

} // namespace yanlan
