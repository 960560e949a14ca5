#include "OrderCancel.h"

#include "LimitChecks.h"
#include "TradingSessions.h"
#include "common/Messages.h"
#include "common/NumberFormat.h"
#include "common/Text.h"

namespace yanlan {

namespace {

const QString CancelFailed = QStringLiteral("对不起,撤单失败!");
const QString NotWaiting = QStringLiteral("对不起,该委托已不在等待成交,不能撤单!");

} // namespace

bool cancelOrder(const OrderRecord &record, Ledger &ledger, Prompter &prompter, const Clock &clock,
                 bool sessionsOnly)
{
    const WaitingOrder &order = record.order;
    if (record.state != OrderState::Waiting) {
        prompter.inform(NotWaiting);
        return false;
    }
    const QString locked = sessionsOnly ? cancelSessionRefusal(order.day, clock.now()) : QString();
    if (!locked.isEmpty()) {
        prompter.inform(locked);
        return false;
    }
    const QString question =
        QStringLiteral("请确认是否撤单") + QChar(13) +
        (order.side == TradeSide::Buy ? QStringLiteral("买入 ") : QStringLiteral("卖出 ")) +
        order.code + QLatin1Char(' ') + trimText(order.name) + QLatin1Char(' ') +
        QString::number(order.quantity) + QStringLiteral(" 股 × ") +
        formatFixed(order.limit, priceDecimals(boardOf(order.code)));
    if (!prompter.confirmDestructive(question))
        return false;
    QString error;
    bool ended = false;
    if (!orderstore::endWaiting(ledger, order.id, OrderState::Cancelled, CancelledByUser,
                                clock.now(), &ended, &error)) {
        prompter.inform(failureText(CancelFailed, error));
        return false;
    }
    if (!ended) {
        prompter.inform(NotWaiting);
        return false;
    }
    prompter.inform(QStringLiteral("撤单成功!"));
    return true;
}

int cancelAllOrders(AccountCode account, Ledger &ledger, Prompter &prompter, const Clock &clock,
                    bool sessionsOnly)
{
    QVector<WaitingOrder> all;
    QString error;
    if (!orderstore::readWaiting(ledger, QString(), &all, &error)) {
        prompter.inform(failureText(msg::ReadTableFailed, error));
        return 0;
    }
    all.removeIf([&](const WaitingOrder &order) { return !(order.account == account); });
    QString locked;
    all.removeIf([&](const WaitingOrder &order) {
        const QString refusal =
            sessionsOnly ? cancelSessionRefusal(order.day, clock.now()) : QString();
        if (!refusal.isEmpty())
            locked = refusal;
        return !refusal.isEmpty();
    });
    if (all.isEmpty() && !locked.isEmpty()) {
        prompter.inform(locked);
        return 0;
    }
    if (all.isEmpty()) {
        prompter.inform(QStringLiteral("对不起,没有可撤的委托!"));
        return 0;
    }
    if (!prompter.confirmDestructive(
            QStringLiteral("请确认是否撤销全部 %1 笔未成交委托").arg(all.size())))
        return 0;
    LedgerTransaction transaction(ledger);
    if (!transaction.begin(&error)) {
        prompter.inform(failureText(CancelFailed, error));
        return 0;
    }
    int cancelled = 0;
    for (const WaitingOrder &order : std::as_const(all)) {
        bool ended = false;
        if (!orderstore::endWaiting(ledger, order.id, OrderState::Cancelled, CancelledByUser,
                                    clock.now(), &ended, &error)) {
            transaction.rollback();
            prompter.inform(failureText(CancelFailed, error));
            return 0;
        }
        cancelled += ended ? 1 : 0;
    }
    if (!transaction.commit(&error)) {
        prompter.inform(failureText(CancelFailed, error));
        return 0;
    }
    prompter.inform(QStringLiteral("已撤销 %1 笔委托!").arg(cancelled));
    return cancelled;
}

} // namespace yanlan
