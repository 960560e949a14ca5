#include "QuoteMatching.h"

#include "OrderStore.h"
#include "market/KLineSeries.h"

namespace yanlan {

QuoteMatchResult matchQuote(const QString &prefixedCode, const StockQuote &quote,
                            const AccountRules &rules, const Clock &clock, Ledger &ledger)
{
    QVector<WaitingOrder> orders;
    QString error;
    if (!orderstore::readWaiting(ledger, prefixedCode, &orders, &error)) {
        QuoteMatchResult result;
        result.failure = error;
        return result;
    }
    return matchQuote(prefixedCode, quote, orders, rules, clock, ledger);
}

QuoteMatchResult matchQuote(const QString &prefixedCode, const StockQuote &quote,
                            const QVector<WaitingOrder> &waiting, const AccountRules &rules,
                            const Clock &clock, Ledger &ledger)
{
    QuoteMatchResult result;
    if (waiting.isEmpty())
        return result;
    QVector<WaitingOrder> orders = waiting;

    const QDate day = quoteDate(quote);
    if (day.isValid()) {
        bool anyEarlier = false;
        for (const WaitingOrder &order : std::as_const(orders))
            anyEarlier = anyEarlier || order.day < day;
        if (anyEarlier) {
            if (!orderstore::lapseBefore(ledger, day, prefixedCode, clock.now(), &result.lapsed,
                                         &result.failure))
                return result;
            orders.removeIf([&](const WaitingOrder &order) { return order.day < day; });
        }
    }

    StockQuote book = quote;
    for (const WaitingOrder &order : std::as_const(orders)) {
        const OrderMatch match = matchOrder(order, book);
        if (!match.fills)
            continue;
        QuoteMatchResult::Event event{
            order, fillWaitingOrder(order, match.price, rules.of(order.account), clock, ledger),
            match.price};
        if (event.outcome.kind == FillOutcome::Kind::Filled)
            takeFromBook(book, order);
        if (event.outcome.kind != FillOutcome::Kind::Gone)
            result.events.append(event);
    }
    return result;
}

} // namespace yanlan
