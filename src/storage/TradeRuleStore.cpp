#include "TradeRuleStore.h"

#include "common/Messages.h"
#include "common/NumberFormat.h"
#include "common/Text.h"

#include <cmath>

namespace yanlan {

namespace {

// A typed number: plain decimal digits with at most one point, nothing else.
bool readPlainNumber(const QString &text, double &value)
{
    const QString t = trimText(text);
    if (t.isEmpty())
        return false;
    int points = 0;
    for (const QChar c : t) {
        if (c == QLatin1Char('.'))
            ++points;
        else if (c.unicode() < '0' || c.unicode() > '9')
            return false;
    }
    if (points > 1 || t == QLatin1String("."))
        return false;
    value = t.toDouble();
    return std::isfinite(value);
}

} // namespace

bool loadAccountRules(Ledger &ledger, AccountRules &rules, QString *error)
{
    AccountRules loaded;
    LedgerRows rows;
    if (!ledger.select(
            QStringLiteral("SELECT Code,Enabled,CommissionRate,MinCommission,SessionsOnly "
                           "FROM tRule ORDER BY Code"),
            rows, error))
        return false;
    for (int i = 0; i < rows.rowCount(); ++i) {
        const qint64 code = rows.integer(i, 0);
        if (code < 1 || code > 3)
            continue;
        TradeRuleSettings &s = loaded.settings[code - 1];
        s.enabled = rows.integer(i, 1) != 0;
        if (!rows.value(i, 2).isNull())
            s.commissionRate = rows.number(i, 2);
        if (!rows.value(i, 3).isNull())
            s.minCommission = rows.number(i, 3);
        s.sessionsOnly = rows.integer(i, 4) != 0;
    }
    if (!ledger.select(QStringLiteral("SELECT DISTINCT tJXC.Code FROM tFee INNER JOIN tJXC ON "
                                      "tJXC.AutoID=tFee.JXCID"),
                       rows, error))
        return false;
    for (int i = 0; i < rows.rowCount(); ++i) {
        const qint64 code = rows.integer(i, 0);
        if (code >= 1 && code <= 3)
            loaded.hasFees[code - 1] = true;
    }
    rules = loaded;
    return true;
}

bool saveTradeRules(AccountCode account, bool enabled, const QString &rateText,
                    const QString &minimumText, bool sessionsOnly, Ledger &ledger,
                    Prompter &prompter)
{
    double rate = 0;
    if (!readPlainNumber(rateText, rate) || rate >= 100) {
        prompter.inform(QStringLiteral("对不起,佣金费率应为0到100之间的数!"));
        return false;
    }
    double minimum = 0;
    if (!readPlainNumber(minimumText, minimum) || minimum > 1000000) {
        prompter.inform(QStringLiteral("对不起,最低佣金应为不小于0的金额!"));
        return false;
    }
    if (!prompter.confirm(QStringLiteral("请确认是否保存交易规则")))
        return false;
    const QString digit = account.digitText();
    const QString sql = QStringLiteral("INSERT OR REPLACE INTO tRule (Code,Enabled,CommissionRate,"
                                       "MinCommission,SessionsOnly) VALUES (") +
                        digit + QLatin1Char(',') + (enabled ? QLatin1Char('1') : QLatin1Char('0')) +
                        QLatin1Char(',') + formatShort(rate, 6) + QLatin1Char(',') +
                        formatShort(minimum) + QLatin1Char(',') +
                        (sessionsOnly ? QLatin1Char('1') : QLatin1Char('0')) + QLatin1Char(')');
    QString error;
    if (!ledger.execute(sql, &error)) {
        prompter.inform(failureText(QStringLiteral("对不起,保存失败!"), error));
        return false;
    }
    prompter.inform(QStringLiteral("保存成功!"));
    return true;
}

} // namespace yanlan
