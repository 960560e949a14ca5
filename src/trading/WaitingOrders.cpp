#include "WaitingOrders.h"

#include "OrderStore.h"
#include "common/NumberFormat.h"
#include "common/Text.h"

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
    if (!orderstore::lapseBefore(m_ledger, m_clock.today(), QString(), m_clock.now(), &count,
                                 &message)) {
        if (error)
            *error = message;
        return -1;
    }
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

QString WaitingOrders::fillNotice(const WaitingOrder &order, double price)
{
    return (order.side == TradeSide::Buy ? QStringLiteral("买入 ") : QStringLiteral("卖出 ")) +
           order.code + QLatin1Char(' ') + trimText(order.name) + QLatin1Char(' ') +
           QString::number(order.quantity) + QStringLiteral(" 股 已成交,成交均价 ") +
           formatFixed(price, 3) + QStringLiteral(" 元");
}

void WaitingOrders::onQuote(const QString &prefixedCode, const StockQuote &quote)
{
    const QVector<WaitingOrder> &orders = ordersOf(prefixedCode);
    if (orders.isEmpty())
        return;
    const QuoteMatchResult result =
        matchQuote(prefixedCode, quote, orders, m_rules, m_clock, m_ledger);
    if (result.events.isEmpty() && result.lapsed == 0)
        return;
    QStringList lines;
    for (const QuoteMatchResult::Event &event : result.events) {
        if (event.outcome.kind == FillOutcome::Kind::Filled)
            lines << fillNotice(event.order, event.price);
        else if (event.outcome.kind == FillOutcome::Kind::Refused)
            lines << QStringLiteral("委托 %1 %2 成为废单:%3")
                         .arg(event.order.code, trimText(event.order.name), event.outcome.text);
    }
    if (result.lapsed > 0)
        lines << QStringLiteral("%1 笔委托收盘未成交,已撤单").arg(result.lapsed);
    reload();
    emit ordersChanged();
    if (!lines.isEmpty())
        emit notice(lines.join(QStringLiteral(";")));
}

} // namespace yanlan
