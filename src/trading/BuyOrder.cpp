#include "BuyOrder.h"

#include "OrderChecks.h"
#include "TradeBooking.h"
#include "TradeMessages.h"
#include "common/Messages.h"
#include "common/NumberFormat.h"
#include "common/Text.h"

#include <cmath>

namespace yanlan {

OrderOutcome placeBuyOrder(const OrderInput &input, const CurrentQuote &current, Ledger &ledger,
                           Prompter &prompter)
{
    return placeBuyOrder(input, current, TradeRuleSettings{}, SystemClock{}, ledger, prompter);
}

OrderOutcome placeBuyOrder(const OrderInput &input, const CurrentQuote &current,
                           const TradeRuleSettings &rules, const Clock &clock, Ledger &ledger,
                           Prompter &prompter)
{
    const FieldCheck check = checkOrderFields(input, rules, current);
    if (!check.passed()) {
        prompter.inform(check.refusal);
        return OrderOutcome::Refused;
    }
    const int quantity = check.quantity;
    const double amount = static_cast<double>(quantity) * current.price; // kept unrounded
    if (!std::isfinite(amount)) {
        prompter.inform(msg::trade::AmountTooLarge);
        return OrderOutcome::Refused;
    }
    // the costs are reckoned on the amount as the journal keeps it
    const TradeCosts costs =
        rules.enabled ? tradeCosts(rules, boardOf(current.code), TradeSide::Buy, roundTo2(amount))
                      : TradeCosts{};
    const double debit = rules.enabled ? roundTo2(amount) + costs.total() : amount;
    // compared as the two-decimal values the screen shows, so equal cash buys
    if (roundTo2(current.cash) < roundTo2(debit)) {
        prompter.inform(msg::trade::CashShort);
        return OrderOutcome::Refused;
    }
    const QString ruleRefusal = checkTradeRules(rules, clock, TradeSide::Buy, current, quantity);
    if (!ruleRefusal.isEmpty()) {
        prompter.inform(ruleRefusal);
        return OrderOutcome::Refused;
    }
    if (!prompter.confirm(msg::trade::orderQuestion(
            msg::trade::ConfirmBuy, current.code, current.name, quantity, current.price,
            rules.enabled ? std::optional<double>(costs.total()) : std::nullopt)))
        return OrderOutcome::Cancelled;

    const Booking booking{
        input.account, current.code, current.name, TradeSide::Buy, quantity, current.price, 0,
        std::nullopt};
    LedgerTransaction transaction(ledger);
    QString error;
    auto fail = [&](const QString &fixedText) {
        transaction.rollback(); // before the message: nothing stays locked behind the box
        prompter.inform(failureText(fixedText, error));
        return OrderOutcome::Failed;
    };

    if (!transaction.begin(&error))
        return fail(msg::trade::BuyFailed);
    switch (book(booking, rules, ledger, &error)) {
    case BookingResult::Booked: break;
    case BookingResult::Failed: return fail(msg::trade::BuyFailed);
    case BookingResult::ReadFailed: return fail(msg::ReadTableFailed);
    case BookingResult::PositionTooLarge:
        transaction.rollback();
        prompter.inform(msg::trade::PositionTooLarge);
        return OrderOutcome::Refused;
    }
    // a commit that fails has been rolled back by the ledger when this returns
    if (!transaction.commit(&error))
        return fail(msg::trade::BuyFailed);

    prompter.inform(msg::trade::BuyDone);
    return OrderOutcome::Done;
}

} // namespace yanlan
