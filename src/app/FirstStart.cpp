#include "FirstStart.h"

#include "common/AccountDefaults.h"
#include "common/Messages.h"
#include "common/Seams.h"
#include "storage/Ledger.h"

namespace yanlan {

namespace {

const QString RulesQuestion =
    QStringLiteral("是否让三个帐户都按A股规则交易?") + QChar(13) +
    QStringLiteral("按A股规则交易:买卖收取佣金和税费,以100股为一手买入,有涨跌停限制,"
                   "指数不能买卖。以后可在系统设置的交易规则中更改。");

// Nothing traded, nothing ordered and no account's rules chosen yet.
bool isUnused(Ledger &ledger, bool *unused, QString *error)
{
    LedgerRows rows;
    if (!ledger.select(QStringLiteral("SELECT (SELECT COUNT(*) FROM tJXC) + "
                                      "(SELECT COUNT(*) FROM tOrder) + "
                                      "(SELECT COUNT(*) FROM tRule) AS Used"),
                       rows, error))
        return false;
    *unused = !rows.isEmpty() && rows.integer(0, 0) == 0;
    return true;
}

bool saveAnswer(Ledger &ledger, bool byRules, QString *error)
{
    if (!ledger.beginTransaction(error))
        return false;
    const QString statement =
        QStringLiteral("INSERT INTO tRule (Code,Enabled,CommissionRate,MinCommission,"
                       "SessionsOnly) VALUES (1,%1,%2,%3,0),(2,%1,%2,%3,0),(3,%1,%2,%3,0)")
            .arg(byRules ? 1 : 0)
            .arg(QString::number(DefaultCommissionRate), QString::number(DefaultMinCommission));
    if (!ledger.execute(statement, error) || !ledger.commitTransaction(error)) {
        ledger.rollbackTransaction();
        return false;
    }
    return true;
}

} // namespace

bool askTradeRulesOnFirstStart(Ledger &ledger, Prompter &prompter)
{
    bool unused = false;
    QString error;
    if (!isUnused(ledger, &unused, &error)) {
        prompter.inform(failureText(msg::ReadTableFailed, error));
        return false;
    }
    if (!unused)
        return false;
    const bool byRules = prompter.confirm(RulesQuestion);
    if (!saveAnswer(ledger, byRules, &error))
        prompter.inform(failureText(QStringLiteral("对不起,保存失败!"), error));
    return true;
}

} // namespace yanlan
