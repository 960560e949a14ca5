#include "QuoteMatching.h"

#include "BookWalk.h"
#include "OrderStore.h"
#include "TradingSessions.h"
#include "market/KLineSeries.h"

#include <QMap>
#include <QSet>

namespace yanlan {

namespace {

// An order of an account trading plainly: whole or not at all, at the levels' average price.
void matchPlain(const WaitingOrder &order, StockQuote &book, const TradeRuleSettings &rules,
                const Clock &clock, Ledger &ledger, QuoteMatchResult &result)
{
    const OrderMatch match = matchOrder(order, book);
    if (!match.fills)
        return;
    QuoteMatchResult::Event event{order, fillWaitingOrder(order, match.price, rules, clock, ledger),
                                  match.price};
    if (event.outcome.kind == FillOutcome::Kind::Filled)
        takeFromBook(book, order);
    if (event.outcome.kind != FillOutcome::Kind::Gone)
        result.events.append(event);
}

// The queues that moved without a fill, written together once the quote is through: orders given
// a queue (their first quote) or emptied by it are set, the others lowered by what traded ahead
// of them, one statement for each value.
struct QueueMoves
{
    QMap<int, QVector<qint64>> setTo;
    QMap<int, QVector<qint64>> lowerBy;
    QVector<std::pair<qint64, int>> moved;

    void add(const WaitingOrder &order, int ahead)
    {
        if (order.ahead < 0 || ahead == 0)
            setTo[ahead].append(order.id);
        else
            lowerBy[order.ahead - ahead].append(order.id);
        moved.append({order.id, ahead});
    }
    bool write(Ledger &ledger, QString *error) const;
};

QString idList(const QVector<qint64> &ids)
{
    QStringList texts;
    texts.reserve(ids.size());
    for (qint64 id : ids)
        texts << QString::number(id);
    return texts.join(QLatin1Char(','));
}

bool QueueMoves::write(Ledger &ledger, QString *error) const
{
    if (moved.isEmpty())
        return true;
    LedgerTransaction transaction(ledger);
    if (!transaction.begin(error))
        return false;
    for (auto it = setTo.cbegin(); it != setTo.cend(); ++it) {
        if (!ledger.execute(QStringLiteral("UPDATE tOrder SET Ahead=%1 WHERE State=0 AND "
                                           "OrderID IN (%2)")
                                .arg(QString::number(it.key()), idList(it.value())),
                            error))
            return false;
    }
    for (auto it = lowerBy.cbegin(); it != lowerBy.cend(); ++it) {
        if (!ledger.execute(QStringLiteral("UPDATE tOrder SET Ahead=MAX(0,Ahead-%1) WHERE "
                                           "State=0 AND OrderID IN (%2)")
                                .arg(QString::number(it.key()), idList(it.value())),
                            error))
            return false;
    }
    return transaction.commit(error);
}

// An order of an account trading by the rules: on arrival the levels within its limit, later at
// its own price after its queue.
void matchByRules(const WaitingOrder &order, const StockQuote &quote, Liquidity &liquidity,
                  const TradeRuleSettings &rules, const Clock &clock, Ledger &ledger,
                  QuoteMatchResult &result, QueueMoves &queues)
{
    QVector<LevelFill> fills;
    int ahead = order.ahead;
    if (order.ahead < 0) {
        fills = walkWithinLimit(order.side, order.remaining(), order.limit, liquidity.book);
        ahead = ownSideVolumeAt(order.side, order.limit, quote);
        takeLevelFills(liquidity.book, order.side, fills);
    } else {
        const RestingMatch match =
            matchResting(order.side, order.limit, order.remaining(), order.ahead, liquidity);
        ahead = match.ahead;
        if (match.quantity > 0)
            fills = {{order.limit, match.quantity}};
    }
    if (fills.isEmpty()) {
        if (ahead != order.ahead)
            queues.add(order, ahead);
        return;
    }
    const FillOutcome outcome = fillWaitingOrder(order, fills, ahead, rules, clock, ledger);
    if (outcome.kind != FillOutcome::Kind::Gone)
        result.events.append({order, outcome, outcome.price});
}

// Under the sessions rule an order lapses at its day's close and meets only its day's market
// in its hours: lapses those orders, and leaves out of `orders` the ones that do not meet this
// quote. False when the lapse failed (result.failure says why).
bool keepSessions(QVector<WaitingOrder> &orders, const QDate &quoteDay, const AccountRules &rules,
                  const Clock &clock, Ledger &ledger, QuoteMatchResult &result)
{
    const QDateTime now = clock.now();
    auto sessions = [&](const WaitingOrder &order) {
        const TradeRuleSettings &settings = rules.of(order.account);
        return settings.enabled && settings.sessionsOnly;
    };
    QVector<qint64> closed;
    for (const WaitingOrder &order : std::as_const(orders)) {
        if (sessions(order) && orderLapsedAt(order.day, now))
            closed.append(order.id);
    }
    if (!closed.isEmpty()) {
        int count = 0;
        if (!orderstore::lapseOrders(ledger, closed, now, &count, &result.failure))
            return false;
        result.lapsed += count;
        const QSet<qint64> gone(closed.cbegin(), closed.cend());
        orders.removeIf([&](const WaitingOrder &order) { return gone.contains(order.id); });
    }
    orders.removeIf([&](const WaitingOrder &order) {
        return sessions(order) &&
               (!ordersMatchAt(order.day, now) || (quoteDay.isValid() && quoteDay != order.day));
    });
    return true;
}

} // namespace

QuoteMatchResult matchQuote(const QString &prefixedCode, const StockQuote &quote,
                            const AccountRules &rules, const Clock &clock, Ledger &ledger,
                            double traded)
{
    QVector<WaitingOrder> orders;
    QString error;
    if (!orderstore::readWaiting(ledger, prefixedCode, &orders, &error)) {
        QuoteMatchResult result;
        result.failure = error;
        return result;
    }
    return matchQuote(prefixedCode, quote, orders, rules, clock, ledger, traded);
}

QuoteMatchResult matchQuote(const QString &prefixedCode, const StockQuote &quote,
                            const QVector<WaitingOrder> &waiting, const AccountRules &rules,
                            const Clock &clock, Ledger &ledger, double traded)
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

    if (!keepSessions(orders, day, rules, clock, ledger, result))
        return result;

    StockQuote book = quote;
    Liquidity liquidity{quote, traded};
    QueueMoves queues;
    for (const WaitingOrder &order : std::as_const(orders)) {
        const TradeRuleSettings &settings = rules.of(order.account);
        if (settings.enabled)
            matchByRules(order, quote, liquidity, settings, clock, ledger, result, queues);
        else
            matchPlain(order, book, settings, clock, ledger, result);
    }
    QString error;
    if (queues.write(ledger, &error))
        result.queues = queues.moved;
    else if (result.failure.isEmpty())
        result.failure = error;
    return result;
}

} // namespace yanlan
