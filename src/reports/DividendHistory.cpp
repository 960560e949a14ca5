#include "DividendHistory.h"

#include "common/NumberFormat.h"
#include "common/Text.h"

#include <QHash>

#include <algorithm>

namespace yanlan {

namespace {

// 09:00: before the day's trades, as the ledger books a credit before the market opens
const QTime CreditTime(9, 0);

QString creditStatement(AccountCode account, const HistoryFilter &filter)
{
    QString sql = QStringLiteral("SELECT ID,GP,GPName,Kind,Due,Per10,Quantity,Amount FROM "
                                 "tDividend WHERE Code=") +
                  account.digitText();
    if (filter.begin.isValid())
        sql += QStringLiteral(" AND Due>=") + sqlLiteral(filter.begin.toString(Qt::ISODate));
    if (filter.end.isValid())
        sql += QStringLiteral(" AND Due<=") + sqlLiteral(filter.end.toString(Qt::ISODate));
    const QString text = trimText(filter.text);
    if (!text.isEmpty()) {
        QString typed = text;
        typed.replace(QLatin1Char('\''), QLatin1String("''"));
        sql += QStringLiteral(" AND (GP like '%") + typed + QStringLiteral("%' OR GPName like '%") +
               typed + QStringLiteral("%')");
    }
    return sql + QStringLiteral(" ORDER BY Due,ID");
}

bool readCredits(AccountCode account, const HistoryFilter &filter, Ledger &ledger,
                 QVector<HistoryRow> &credits, QString *error)
{
    LedgerRows rows;
    if (!ledger.select(creditStatement(account, filter), rows, error))
        return false;
    for (int r = 0; r < rows.rowCount(); ++r) {
        HistoryRow row;
        row.autoId = rows.integer(r, 0);
        row.gp = rows.text(r, 1);
        row.gpName = rows.text(r, 2);
        row.creditKind = int(rows.integer(r, 3));
        row.date = QDate::fromString(rows.text(r, 4), Qt::ISODate);
        row.time = CreditTime;
        if (row.creditKind == 1) { // cash: the amount is income
            row.dj = rows.number(r, 5) / 10.0;
            row.je = rows.number(r, 7);
            row.sy = roundTo2(row.je);
        } else {
            row.sl = rows.integer(r, 6);
        }
        credits.append(std::move(row));
    }
    return true;
}

// The tax each sale of the account paid on the dividends of the shares it sold.
bool applyDividendTax(AccountCode account, Ledger &ledger, QVector<HistoryRow> &rows,
                      QString *error)
{
    LedgerRows taxes;
    if (!ledger.select(QStringLiteral("SELECT x.JXCID,x.Amount FROM tDividendTax x JOIN tJXC j ON "
                                      "j.AutoID=x.JXCID WHERE j.Code=") +
                           account.digitText(),
                       taxes, error))
        return false;
    if (taxes.isEmpty())
        return true;
    QHash<qint64, double> bySale;
    for (int r = 0; r < taxes.rowCount(); ++r)
        bySale.insert(taxes.integer(r, 0), taxes.number(r, 1));
    for (HistoryRow &row : rows) {
        if (row.creditKind != 0 || row.side != TradeSide::Sell)
            continue;
        const auto found = bySale.constFind(row.autoId);
        if (found == bySale.cend())
            continue;
        row.fee = roundTo2(row.fee.value_or(0) + *found);
        if (row.sy)
            row.sy = roundTo2(*row.sy - *found);
    }
    return true;
}

} // namespace

QString creditKindText(int kind)
{
    switch (kind) {
    case 1: return QStringLiteral("红利");
    case 2: return QStringLiteral("送股");
    case 3: return QStringLiteral("转增");
    default: return {};
    }
}

bool mergeDividendRows(AccountCode account, const HistoryFilter &filter, Ledger &ledger,
                       bool withCosts, QVector<HistoryRow> &rows, QString *error)
{
    if (withCosts && !applyDividendTax(account, ledger, rows, error))
        return false;
    if (filter.direction)
        return true;
    QVector<HistoryRow> credits;
    if (!readCredits(account, filter, ledger, credits, error))
        return false;
    if (credits.isEmpty())
        return true;
    QVector<HistoryRow> merged;
    merged.reserve(rows.size() + credits.size());
    // both in time order: a credit goes before the trades of a later time
    std::merge(std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()),
               std::make_move_iterator(credits.begin()), std::make_move_iterator(credits.end()),
               std::back_inserter(merged), [](const HistoryRow &a, const HistoryRow &b) {
                   return a.dateTime() < b.dateTime();
               });
    rows = std::move(merged);
    return true;
}

} // namespace yanlan
