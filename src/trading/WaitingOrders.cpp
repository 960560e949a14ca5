#include "WaitingOrders.h"

#include "OrderStore.h"
#include "TradingSessions.h"
#include "common/NumberFormat.h"
#include "common/Text.h"
#include "market/KLineSeries.h"

namespace yanlan {

WaitingOrders::WaitingOrders(Ledger &ledger, const AccountRules &rules, const Clock &clock,
                             QObject *parent)
    : QObject(parent), m_ledger(ledger), m_rules(rules), m_clock(clock)
{
}

bool WaitingOrders::reload(QString *error)
{
    QVector<WaitingOrder> orders;
    QString message;
    if (!orderstore::readWaiting(m_ledger, QString(), &orders, &message)) {
        if (error)
            *error = message;
        return false;
    }
    m_byCode.clear();
    for (const WaitingOrder &order : std::as_const(orders))
        m_byCode[order.code.toLower()].append(order);
    QStringList codes = m_byCode.keys();
    codes.sort();
    if (codes != m_codes) {
        m_codes = codes;
        emit codesChanged(m_codes);
    }
    return true;
}

int WaitingOrders::lapseEarlierDays(QString *error)
{
    int count = 0;
    QString message;
    QVector<WaitingOrder> waiting;
    if (!orderstore::lapseBefore(m_ledger, m_clock.today(), QString(), m_clock.now(), &count,
                                 &message) ||
        !orderstore::readWaiting(m_ledger, QString(), &waiting, &message)) {
        if (error)
            *error = message;
        return -1;
    }
    // under the sessions rule today's orders lapse at today's close
    QVector<qint64> closed;
    for (const WaitingOrder &order : std::as_const(waiting)) {
        const TradeRuleSettings &settings = m_rules.of(order.account);
        if (settings.enabled && settings.sessionsOnly && orderLapsedAt(order.day, m_clock.now()))
            closed.append(order.id);
    }
    int atClose = 0;
    if (!orderstore::lapseOrders(m_ledger, closed, m_clock.now(), &atClose, &message)) {
        if (error)
            *error = message;
        return -1;
    }
    count += atClose;
    reload();
    if (count > 0)
        emit ordersChanged();
    return count;
}

QStringList WaitingOrders::codes() const
{
    return m_codes;
}

const QVector<WaitingOrder> &WaitingOrders::ordersOf(const QString &prefixedCode) const
{
    static const QVector<WaitingOrder> none;
    const auto it = m_byCode.constFind(prefixedCode.toLower());
    return it == m_byCode.cend() ? none : it.value();
}

QString WaitingOrders::fillNotice(const WaitingOrder &order, const FillOutcome &outcome)
{
    QString text =
        (order.side == TradeSide::Buy ? QStringLiteral("买入 ") : QStringLiteral("卖出 ")) +
        order.code + QLatin1Char(' ') + trimText(order.name) + QLatin1Char(' ');
    if (outcome.quantity == order.quantity)
        text += QString::number(order.quantity) + QStringLiteral(" 股 已成交");
    else
        text += QStringLiteral("成交 %1 股(委托 %2 股)").arg(outcome.quantity).arg(order.quantity);
    return text + QStringLiteral(",成交均价 ") + formatFixed(outcome.price, 3) +
           QStringLiteral(" 元");
}

double WaitingOrders::tradedSince(const QString &prefixedCode, const StockQuote &quote)
{
    const QDate day = quoteDate(quote);
    const double volume = quote.volume();
    SeenVolume &seen = m_seen[prefixedCode.toLower()];
    const bool comparable = seen.day.isValid() && seen.day == day && volume >= seen.volume;
    const double traded = comparable ? volume - seen.volume : 0;
    if (!seen.day.isValid() || seen.day <= day)
        seen = {day, volume};
    return traded;
}

void WaitingOrders::noteQuote(const QString &prefixedCode, const StockQuote &quote)
{
    if (quote.fieldCount() > 0)
        tradedSince(prefixedCode, quote);
}

void WaitingOrders::onQuote(const QString &prefixedCode, const StockQuote &quote)
{
    const QVector<WaitingOrder> &orders = ordersOf(prefixedCode);
    if (orders.isEmpty())
        return;
    const QuoteMatchResult result = matchQuote(prefixedCode, quote, orders, m_rules, m_clock,
                                               m_ledger, tradedSince(prefixedCode, quote));
    if (result.events.isEmpty() && result.lapsed == 0) {
        // the queues that moved, kept for the next quote
        QHash<qint64, int> moved;
        for (const auto &[id, ahead] : result.queues)
            moved.insert(id, ahead);
        for (WaitingOrder &order : m_byCode[prefixedCode.toLower()])
            order.ahead = moved.value(order.id, order.ahead);
        return;
    }
    QStringList lines;
    for (const QuoteMatchResult::Event &event : result.events) {
        if (event.outcome.kind == FillOutcome::Kind::Filled)
            lines << fillNotice(event.order, event.outcome);
        else if (event.outcome.kind == FillOutcome::Kind::Refused)
            // an order that had filled in part keeps its fills: the rest is cancelled (部撤)
            lines << QStringLiteral("委托 %1 %2 %3:%4")
                         .arg(event.order.code, trimText(event.order.name),
                              event.order.filled > 0 ? QStringLiteral("其余部分撤销")
                                                     : QStringLiteral("成为废单"),
                              event.outcome.text);
    }
    if (result.lapsed > 0)
        lines << QStringLiteral("%1 笔委托收盘未成交,已撤单").arg(result.lapsed);
    reload();
    emit ordersChanged();
    if (!lines.isEmpty())
        emit notice(lines.join(QStringLiteral(";")));
}

} // namespace yanlan
