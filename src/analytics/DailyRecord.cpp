#include "DailyRecord.h"

#include "common/Dates.h"
#include "common/Messages.h"
#include "common/NumberFormat.h"
#include "common/Text.h"
#include "market/QuoteClient.h"
#include "market/QuoteReading.h"
#include "market/StockQuote.h"

#include <QHash>

namespace yanlan {

namespace {

QString amount(double value)
{
    return formatShort(value);
}

// Today's trades of one security: shares bought and sold, and the cash they moved.
struct TodaysTrades
{
    QString gp;
    qint64 bought = 0;
    qint64 sold = 0;
    double paid = 0;     // the buys' amounts and costs
    double received = 0; // the sales' amounts less their costs
};

// The account's value at the previous trading day's close: the positions held then (held
// now, less today's buys, plus today's sales) at the quotes' previous close, and the cash
// before today's trades. Securities sold out today are quoted once more for their previous
// close. None when a statement or a quote fails.
std::optional<double> dayStartValue(AccountCode account, const HoldingsRefresh &valued, double cash,
                                    Ledger &ledger, const QuoteSource &quotes, const Clock &clock)
{
    LedgerRows rows;
    QString error;
    if (!ledger.select(
            QStringLiteral(
                "SELECT tJXC.GP,tJXC.flag,SUM(IFNULL(tJXC.sl,0)),SUM(IFNULL(tJXC.je,0)),"
                "SUM(IFNULL(tFee.Commission+tFee.StampDuty+tFee.TransferFee,0)) FROM tJXC "
                "LEFT JOIN tFee ON tFee.JXCID=tJXC.AutoID WHERE tJXC.code=%1 AND "
                "format(tJXC.dtDate,\"yyyymmdd\")=%2 GROUP BY tJXC.GP,tJXC.flag")
                .arg(account.digitText(), sqlLiteral(yyyymmdd(clock.today()))),
            rows, &error))
        return std::nullopt;
    QHash<QString, TodaysTrades> trades; // by code, without regard to case as the ledger does
    for (int i = 0; i < rows.rowCount(); ++i) {
        TodaysTrades &t = trades[trimText(rows.text(i, 0)).toLower()];
        t.gp = trimText(rows.text(i, 0));
        if (rows.integer(i, 1) == 1) {
            t.bought += rows.integer(i, 2);
            t.paid += rows.number(i, 3) + rows.number(i, 4);
        } else if (rows.integer(i, 1) == 2) {
            t.sold += rows.integer(i, 2);
            t.received += rows.number(i, 3) - rows.number(i, 4);
        }
    }

    double start = cash;
    for (const TodaysTrades &t : std::as_const(trades))
        start += t.paid - t.received;
    for (const HoldingRow &row : valued.rows) {
        const TodaysTrades t = trades.take(row.gp.toLower());
        start += static_cast<double>(row.zqsl - t.bought + t.sold) * row.prevClose;
    }
    // what is left was sold out today (or bought and sold within the day)
    QStringList soldOut;
    QList<qint64> heldThen;
    for (const TodaysTrades &t : std::as_const(trades)) {
        if (t.sold - t.bought > 0) {
            soldOut << t.gp;
            heldThen << t.sold - t.bought;
        }
    }
    if (!soldOut.isEmpty()) {
        const QVector<FetchResult> replies = quotes(soldOut);
        for (qsizetype i = 0; i < replies.size() && i < soldOut.size(); ++i) {
            const QuoteReading reading = readQuote(soldOut.at(i), replies.at(i), nullptr);
            if (!reading.found())
                return std::nullopt;
            start += static_cast<double>(heldThen.at(i)) * reading.quote.prevClose();
        }
    }
    return roundTo2(start);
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
    value.benchmarkPrev = result.benchmarkPrevClose;
    value.dayStart = dayStartValue(account, result, value.cash, ledger, quotes, clock);
    QString error;
    if (!writeDailyValue(account, value, ledger, &error))
        prompter.inform(failureText(QStringLiteral("对不起,保存每日记录失败!"), error));
    return result;
}

bool writeDailyValue(AccountCode account, const DailyValue &value, Ledger &ledger, QString *error)
{
    const QString digit = account.digitText();
    const QString day = sqlLiteral(value.day.toString(LedgerDayFormat));
    const QStringList statements{
        QStringLiteral("DELETE FROM tDaily WHERE CODE=%1 AND Day=%2").arg(digit, day),
        QStringLiteral("INSERT INTO tDaily (Code,Day,Assets,Cash,MarketValue,Capital,Benchmark) "
                       "VALUES (%1,%2,%3,%4,%5,%6,%7)")
            .arg(digit, day, amount(value.assets), amount(value.cash), amount(value.marketValue),
                 amount(value.capital),
                 value.benchmark ? amount(*value.benchmark) : QStringLiteral("NULL")),
    };
    QStringList dayStart;
    if (value.dayStart)
        dayStart << QStringLiteral(
                        "INSERT OR REPLACE INTO tDayStart (Code,Day,Value) VALUES (%1,%2,%3)")
                        .arg(digit, day, amount(*value.dayStart));
    // the day is live until its close is written from the market's history
    if (value.benchmarkPrev)
        dayStart << QStringLiteral("INSERT OR REPLACE INTO tDayClose (Code,Day,BenchmarkPrev,"
                                   "Closed) VALUES (%1,%2,%3,%4)")
                        .arg(digit, day, amount(*value.benchmarkPrev), value.closed ? "1" : "0");
    LedgerTransaction transaction(ledger);
    if (!transaction.begin(error))
        return false;
    for (const QString &sql : statements + dayStart) {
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
    if (!ledger.select(
            QStringLiteral("SELECT tDaily.Day,Assets,Cash,MarketValue,Capital,Benchmark,"
                           "tDayStart.Value,tDayClose.BenchmarkPrev FROM tDaily LEFT JOIN "
                           "tDayStart ON tDayStart.Code=tDaily.Code AND tDayStart.Day=tDaily.Day "
                           "LEFT JOIN tDayClose ON tDayClose.Code=tDaily.Code AND "
                           "tDayClose.Day=tDaily.Day WHERE tDaily.CODE=%1 ORDER BY tDaily.Day")
                .arg(account.digitText()),
            rows, error))
        return false;
    days.reserve(rows.rowCount());
    for (int i = 0; i < rows.rowCount(); ++i) {
        DailyValue value;
        value.day = QDate::fromString(trimText(rows.text(i, 0)), LedgerDayFormat);
        if (!value.day.isValid())
            continue; // not a day this program wrote
        value.assets = rows.number(i, 1);
        value.cash = rows.number(i, 2);
        value.marketValue = rows.number(i, 3);
        value.capital = rows.number(i, 4);
        if (!rows.value(i, 5).isNull())
            value.benchmark = rows.number(i, 5);
        if (!rows.value(i, 6).isNull())
            value.dayStart = rows.number(i, 6);
        if (!rows.value(i, 7).isNull())
            value.benchmarkPrev = rows.number(i, 7);
        days.append(value);
    }
    return true;
}

} // namespace yanlan
