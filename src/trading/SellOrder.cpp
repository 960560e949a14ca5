#include "SellOrder.h"

#include "FeeRecord.h"
#include "OrderChecks.h"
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
    const FieldCheck check = checkOrderFields(input);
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
    const TradeCosts costs = rules.enabled ? tradeCosts(rules, boardOf(current.code),
                                                        TradeSide::Sell, roundTo2(amount))
                                           : TradeCosts{};
    if (!prompter.confirm(msg::trade::orderQuestion(
            msg::trade::ConfirmSell, current.code, current.name, quantity, current.price,
            rules.enabled ? std::optional<double>(costs.total()) : std::nullopt)))
        return OrderOutcome::Cancelled;

    const QString account = input.account.digitText();
    const QString code = sqlLiteral(current.code);
    const QString quantityText = QString::number(quantity);
    const QString amountText = formatShort(amount);
    const QString creditText =
        rules.enabled ? formatShort(roundTo2(amount) - costs.total()) : amountText;
    const QString costPriceText = rules.enabled ? formatShort(current.heldCost, CostPriceDecimals)
                                                : formatShort(current.heldCost);

    LedgerTransaction transaction(ledger);
    QString error;
    auto fail = [&]() {
        transaction.rollback(); // before the message: nothing stays locked behind the box
        prompter.inform(failureText(msg::trade::SellFailed, error));
        return OrderOutcome::Failed;
    };

    if (!transaction.begin(&error))
        return fail();

    // the journal keeps the cost price of the sale, from which the history derives the profit
    if (!ledger.execute(QStringLiteral("INSERT INTO tJXC (CODE,GP,GPNAME,sl,dj,je,cbj,flag) VALUES (") +
                            account + QLatin1Char(',') + code + QLatin1Char(',') +
                            sqlLiteral(current.name) + QLatin1Char(',') + quantityText +
                            QLatin1Char(',') + formatShort(current.price) + QLatin1Char(',') +
                            amountText + QLatin1Char(',') + costPriceText + QLatin1Char(',') +
                            journalFlagText(TradeSide::Sell) + QLatin1Char(')'),
                        &error))
        return fail();

    if (rules.enabled && !ledger.execute(feeInsertStatement(costs), &error))
        return fail();

    // the row stays, also at 0 shares, and keeps its cost price for the next buy to replace
    if (!ledger.execute(QStringLiteral("UPDATE tStore SET SL=IIF(SL IS NULL,0,SL)-") + quantityText +
                            QStringLiteral(" WHERE CODE=") + account + QStringLiteral(" AND GP=") + code,
                        &error))
        return fail();

    if (!ledger.execute(QStringLiteral("UPDATE tAccount SET YE=iif(YE IS NULL,0,YE)+") + creditText +
                            QStringLiteral(" WHERE CODE=") + account,
                        &error))
        return fail();

    // a commit that fails has been rolled back by the ledger when this returns
    if (!transaction.commit(&error))
        return fail();

    prompter.inform(msg::trade::SellDone);
    return OrderOutcome::Done;
}

} // namespace yanlan
