#include "DailyRecord.h"

#include "common/Messages.h"
#include "common/NumberFormat.h"
#include "common/Text.h"

namespace yanlan {

namespace {

const QString DayFormat = QStringLiteral("yyyy-MM-dd");

QString amount(double value)
{
    return formatShort(value);
}

} // namespace

HoldingsRefresh refreshHoldingsAndRecordDay(AccountCode account, Ledger &ledger,
                                            const QuoteSettings &quotes, const Clock &clock,
                                            Prompter &prompter, bool withCosts)
{
    return refreshHoldingsAndRecordDay(
        account, ledger, [&quotes](const QStringList &codes) { return fetchQuotes(quotes, codes); },
        clock, prompter, withCosts, true);
}

HoldingsRefresh refreshHoldingsAndRecordDay(AccountCode account, Ledger &ledger,
                                            const QuoteSource &quotes, const Clock &clock,
                                            Prompter &prompter, bool withCosts, bool recordDay)
{
    HoldingsRefresh result =
        refreshHoldings(account, ledger, quotes, clock, prompter, withCosts, BenchmarkCode);
    if (!recordDay || !result.completed || !result.summary || !result.summary->accountRead)
        return result;

    DailyValue value;
    value.day = clock.today();
    value.marketValue = result.marketValue;
    value.cash = result.summary->cashAmount;
    value.assets = value.cash + value.marketValue;
    value.capital = result.summary->initialCapital;
    value.benchmark = result.benchmarkPrice;
    QString error;
    if (!writeDailyValue(account, value, ledger, &error))
        prompter.inform(failureText(QStringLiteral("对不起,保存每日记录失败!"), error));
    return result;
}

bool writeDailyValue(AccountCode account, const DailyValue &value, Ledger &ledger, QString *error)
{
    const QString digit = account.digitText();
    const QString day = sqlLiteral(value.day.toString(DayFormat));
    const QStringList statements{
        QStringLiteral("DELETE FROM tDaily WHERE CODE=%1 AND Day=%2").arg(digit, day),
        QStringLiteral("INSERT INTO tDaily (Code,Day,Assets,Cash,MarketValue,Capital,Benchmark) "
                       "VALUES (%1,%2,%3,%4,%5,%6,%7)")
            .arg(digit, day, amount(value.assets), amount(value.cash), amount(value.marketValue),
                 amount(value.capital),
                 value.benchmark ? amount(*value.benchmark) : QStringLiteral("NULL")),
    };
    LedgerTransaction transaction(ledger);
    if (!transaction.begin(error))
        return false;
    for (const QString &sql : statements) {
        if (!ledger.execute(sql, error)) {
            transaction.rollback();
            return false;
        }
    }
    return transaction.commit(error);
}

bool readDailyValues(AccountCode account, Ledger &ledger, QVector<DailyValue> &days, QString *error)
{
    days.clear();
    LedgerRows rows;
    if (!ledger.select(QStringLiteral("SELECT Day,Assets,Cash,MarketValue,Capital,Benchmark FROM "
                                      "tDaily WHERE CODE=%1 ORDER BY Day")
                           .arg(account.digitText()),
                       rows, error))
        return false;
    days.reserve(rows.rowCount());
    for (int i = 0; i < rows.rowCount(); ++i) {
        DailyValue value;
        value.day = QDate::fromString(trimText(rows.text(i, 0)), DayFormat);
        if (!value.day.isValid())
            continue; // not a day this program wrote
        value.assets = rows.number(i, 1);
        value.cash = rows.number(i, 2);
        value.marketValue = rows.number(i, 3);
        value.capital = rows.number(i, 4);
        if (!rows.value(i, 5).isNull())
            value.benchmark = rows.number(i, 5);
        days.append(value);
    }
    return true;
}

} // namespace yanlan
