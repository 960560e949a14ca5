#include "DayCloses.h"

#include "common/Dates.h"
#include "common/NumberFormat.h"
#include "common/Text.h"
#include "common/TradeSide.h"

#include <QSet>

#include <algorithm>
#include <optional>

namespace yanlan {

namespace {

// The close of the security on the day: its last row on or before it; none when the history
// has no row by then.
std::optional<double> closeOn(const DailyHistory &history, const QDate &day)
{
    const auto after =
        std::upper_bound(history.rows.cbegin(), history.rows.cend(), day,
                         [](const QDate &d, const DailyBar &bar) { return d < bar.day; });
    if (after == history.rows.cbegin())
        return std::nullopt;
    return std::prev(after)->close;
}

// The close of the trading day before `day` in the history; none when it has none.
std::optional<double> closeBefore(const DailyHistory &history, const QDate &day)
{
    return closeOn(history, day.addDays(-1));
}

// What the account held at the end of the day, by code (lower case).
bool positionsAt(AccountCode account, Ledger &ledger, const QDate &day,
                 QHash<QString, qint64> *held, QString *error)
{
    LedgerRows rows;
    if (!ledger.select(QStringLiteral("SELECT GP,SUM(IIF(flag=%2,IFNULL(sl,0),-IFNULL(sl,0))) "
                                      "FROM tJXC WHERE code=%1 AND dtDate<%3 GROUP BY GP")
                           .arg(account.digitText(), journalFlagText(TradeSide::Buy),
                                sqlLiteral(day.addDays(1).toString(LedgerDayFormat))),
                       rows, error))
        return false;
    held->clear();
    for (int r = 0; r < rows.rowCount(); ++r)
        (*held)[trimText(rows.text(r, 0)).toLower()] += rows.integer(r, 1);
    // bonus and transfer shares count from their listing day on
    if (!ledger.select(QStringLiteral("SELECT GP,SUM(Quantity) FROM tDividend WHERE Code=%1 AND "
                                      "Kind IN (2,3) AND Due<=%2 GROUP BY GP")
                           .arg(account.digitText(), sqlLiteral(day.toString(LedgerDayFormat))),
                       rows, error))
        return false;
    for (int r = 0; r < rows.rowCount(); ++r)
        (*held)[trimText(rows.text(r, 0)).toLower()] += rows.integer(r, 1);
    held->removeIf([](const auto &position) { return position.value() == 0; });
    return true;
}

// The account's cash at the end of the day: today's cash less what the later trades (with their
// costs and dividend tax) and the later cash dividends did to it.
bool cashAt(AccountCode account, Ledger &ledger, const QDate &day, double *cash, double *capital,
            QString *error)
{
    LedgerRows rows;
    if (!ledger.select(
            QStringLiteral("SELECT YE,Init FROM tAccount WHERE Code=%1").arg(account.digitText()),
            rows, error))
        return false;
    const double now = rows.number(0, 0);
    *capital = rows.number(0, 1);
    if (!ledger.select(
            QStringLiteral("SELECT SUM(IIF(tJXC.flag=%2,-(IFNULL(tJXC.je,0)+IFNULL(tFee.Commission+"
                           "tFee.StampDuty+tFee.TransferFee,0)),IFNULL(tJXC.je,0)-IFNULL("
                           "tFee.Commission+tFee.StampDuty+tFee.TransferFee,0))) FROM tJXC LEFT "
                           "JOIN tFee ON tFee.JXCID=tJXC.AutoID WHERE tJXC.code=%1 AND "
                           "tJXC.dtDate>=%3")
                .arg(account.digitText(), journalFlagText(TradeSide::Buy),
                     sqlLiteral(day.addDays(1).toString(LedgerDayFormat))),
            rows, error))
        return false;
    const double laterTrades = rows.number(0, 0);
    if (!ledger.select(
            QStringLiteral("SELECT (SELECT IFNULL(SUM(Amount),0) FROM tDividend WHERE Code=%1 AND "
                           "Kind=1 AND Due>%2)-(SELECT IFNULL(SUM(x.Amount),0) FROM tDividendTax "
                           "x JOIN tJXC j ON j.AutoID=x.JXCID WHERE j.Code=%1 AND j.dtDate>=%3)")
                .arg(account.digitText(), sqlLiteral(day.toString(LedgerDayFormat)),
                     sqlLiteral(day.addDays(1).toString(LedgerDayFormat))),
            rows, error))
        return false;
    *cash = roundTo2(now - laterTrades - rows.number(0, 0));
    return true;
}

// The days of the account's record, and which of them are closed.
bool recordedDays(AccountCode account, Ledger &ledger, QVector<QDate> *days, QSet<QDate> *closed,
                  QString *error)
{
    LedgerRows rows;
    if (!ledger.select(QStringLiteral("SELECT tDaily.Day,IFNULL(tDayClose.Closed,0) FROM tDaily "
                                      "LEFT JOIN tDayClose ON tDayClose.Code=tDaily.Code AND "
                                      "tDayClose.Day=tDaily.Day WHERE tDaily.Code=%1 ORDER BY "
                                      "tDaily.Day")
                           .arg(account.digitText()),
                       rows, error))
        return false;
    for (int r = 0; r < rows.rowCount(); ++r) {
        const QDate day = QDate::fromString(trimText(rows.text(r, 0)), LedgerDayFormat);
        if (!day.isValid())
            continue;
        days->append(day);
        if (rows.integer(r, 1) == 1)
            closed->insert(day);
    }
    return true;
}

// The row of the day at its close; false without a row when a close it needs is not known.
bool closeOfDay(AccountCode account, Ledger &ledger, const QDate &day,
                const DailyHistory &benchmark, const QHash<QString, DailyHistory> &histories,
                QStringList *statements, QString *error)
{
    QHash<QString, qint64> held;
    double cash = 0;
    double capital = 0;
    if (!positionsAt(account, ledger, day, &held, error) ||
        !cashAt(account, ledger, day, &cash, &capital, error))
        return false;
    double marketValue = 0;
    for (auto it = held.cbegin(); it != held.cend(); ++it) {
        const auto history = histories.constFind(it.key());
        const std::optional<double> close =
            history == histories.cend() ? std::nullopt : closeOn(*history, day);
        if (!close)
            return false;
        marketValue += static_cast<double>(it.value()) * *close;
    }
    marketValue = roundTo2(marketValue);
    const std::optional<double> index = closeOn(benchmark, day);
    const std::optional<double> indexBefore = closeBefore(benchmark, day);
    const QString digit = account.digitText();
    const QString d = sqlLiteral(day.toString(LedgerDayFormat));
    auto figure = [](const std::optional<double> &value) {
        return value ? formatShort(*value) : QStringLiteral("NULL");
    };
    *statements = {
        QStringLiteral("DELETE FROM tDaily WHERE CODE=%1 AND Day=%2").arg(digit, d),
        QStringLiteral("INSERT INTO tDaily (Code,Day,Assets,Cash,MarketValue,Capital,Benchmark) "
                       "VALUES (%1,%2,%3,%4,%5,%6,%7)")
            .arg(digit, d, formatShort(roundTo2(cash + marketValue)), formatShort(cash),
                 formatShort(marketValue), formatShort(capital), figure(index)),
        QStringLiteral("INSERT OR REPLACE INTO tDayClose (Code,Day,BenchmarkPrev,Closed) VALUES "
                       "(%1,%2,%3,1)")
            .arg(digit, d, figure(indexBefore)),
    };
    return true;
}

} // namespace

bool dayCloseNeeds(AccountCode account, Ledger &ledger, const QString &benchmarkCode,
                   DayCloseNeeds *needs, QString *error)
{
    *needs = {};
    LedgerRows rows;
    if (!ledger.select(
            QStringLiteral("SELECT MIN(Day) FROM tDaily WHERE Code=%1").arg(account.digitText()),
            rows, error))
        return false;
    needs->firstDay = QDate::fromString(trimText(rows.text(0, 0)), LedgerDayFormat);
    if (!needs->firstDay.isValid())
        return true;
    if (!ledger.select(QStringLiteral("SELECT DISTINCT lower(GP) FROM tJXC WHERE code=%1")
                           .arg(account.digitText()),
                       rows, error))
        return false;
    for (int r = 0; r < rows.rowCount(); ++r)
        needs->codes << trimText(rows.text(r, 0));
    needs->codes << benchmarkCode;
    return true;
}

bool writeDayCloses(AccountCode account, Ledger &ledger, const QString &benchmarkCode,
                    const QHash<QString, DailyHistory> &histories, const QDate &today, int *written,
                    QString *error)
{
    *written = 0;
    const auto benchmark = histories.constFind(benchmarkCode);
    if (benchmark == histories.cend())
        return true; // without the trading days nothing can be closed
    QVector<QDate> recorded;
    QSet<QDate> closed;
    if (!recordedDays(account, ledger, &recorded, &closed, error))
        return false;
    if (recorded.isEmpty())
        return true;
    // the recorded days and the trading days since the first, before today, not yet closed
    QSet<QDate> days(recorded.cbegin(), recorded.cend());
    for (const DailyBar &bar : benchmark->rows) {
        if (bar.day >= recorded.first())
            days.insert(bar.day);
    }
    QVector<QDate> open;
    for (const QDate &day : std::as_const(days)) {
        if (day < today && !closed.contains(day))
            open.append(day);
    }
    std::sort(open.begin(), open.end());
    for (const QDate &day : std::as_const(open)) {
        QStringList statements;
        if (!closeOfDay(account, ledger, day, *benchmark, histories, &statements, error)) {
            if (!error->isEmpty())
                return false;
            continue; // a close not known yet: another time
        }
        LedgerTransaction transaction(ledger);
        if (!transaction.begin(error))
            return false;
        for (const QString &sql : std::as_const(statements)) {
            if (!ledger.execute(sql, error)) {
                transaction.rollback();
                return false;
            }
        }
        if (!transaction.commit(error))
            return false;
        ++*written;
    }
    return true;
}

} // namespace yanlan
