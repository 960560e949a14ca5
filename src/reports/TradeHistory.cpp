#include "TradeHistory.h"

#include "DividendHistory.h"
#include "RealisedProfit.h"

#include "common/Dates.h"
#include "common/Messages.h"
#include "common/NumberFormat.h"
#include "common/Text.h"

#include <QHash>

#include <algorithm>
#include <cstring>

namespace yanlan {

namespace {

const QString DayOfRow = QStringLiteral("format(dtDate,\"yyyymmdd\")");

// Reads dtDate as the ledger stores it, 'yyyy-MM-dd hh:mm:ss', straight from the engine's
// bytes: a history can hold a million rows. The trades of one day come together, so the
// date of the previous row is kept.
class StoredDateTimeReader
{
public:
    void read(QByteArrayView text, QDate &date, QTime &time)
    {
        if (text.size() < 10 || !hasDigits(text, 0, 4) || !hasDigits(text, 5, 2) ||
            !hasDigits(text, 8, 2)) {
            const QDateTime other = QDateTime::fromString(QString::fromUtf8(text), Qt::ISODate);
            date = other.date();
            time = other.time();
            return;
        }
        if (std::memcmp(text.data(), m_day, 10) != 0) {
            std::copy_n(text.data(), 10, m_day);
            m_date = QDate(number(text, 0, 4), number(text, 5, 2), number(text, 8, 2));
        }
        date = m_date;
        time = QTime(0, 0);
        if (text.size() >= 19 && hasDigits(text, 11, 2) && hasDigits(text, 14, 2) &&
            hasDigits(text, 17, 2))
            time = QTime(number(text, 11, 2), number(text, 14, 2), number(text, 17, 2));
    }

private:
    static bool hasDigits(QByteArrayView text, int from, int count)
    {
        for (int i = from; i < from + count; ++i) {
            if (text.at(i) < '0' || text.at(i) > '9')
                return false;
        }
        return true;
    }
    static int number(QByteArrayView text, int from, int count)
    {
        int n = 0;
        for (int i = from; i < from + count; ++i)
            n = n * 10 + (text.at(i) - '0');
        return n;
    }

    char m_day[10] = {};
    QDate m_date;
};

// One shared copy of the code and the name of each stock, however many rows repeat them:
// one look-up a row, by the code; the name is compared as it comes.
class SharedTexts
{
public:
    void get(QByteArrayView code, QByteArrayView name, QString &codeText, QString &nameText)
    {
        const QByteArray key = QByteArray::fromRawData(code.data(), code.size());
        auto found = m_stocks.find(key);
        if (found == m_stocks.end())
            found = m_stocks.insert(QByteArray(code.data(), code.size()),
                                    Stock{QString::fromUtf8(code), {}, {}});
        Stock &stock = *found;
        if (stock.nameUtf8.isNull() || QByteArrayView(stock.nameUtf8) != name) {
            stock.nameUtf8 = QByteArray(name.data(), name.size());
            stock.name = QString::fromUtf8(name);
        }
        codeText = stock.code;
        nameText = stock.name;
    }

private:
    struct Stock
    {
        QString code;
        QByteArray nameUtf8;
        QString name;
    };
    QHash<QByteArray, Stock> m_stocks;
};

} // namespace

std::optional<TradeSide> historyDirection(const QString &choice)
{
    const QString t = trimText(choice);
    if (t == QStringLiteral("买入"))
        return TradeSide::Buy;
    if (t == QStringLiteral("卖出"))
        return TradeSide::Sell;
    return std::nullopt;
}

QString historyStatement(AccountCode account, const HistoryFilter &filter, bool withCosts)
{
    QString sql = withCosts
                      ? QStringLiteral("SELECT tJXC.*,tFee.Commission+tFee.StampDuty+"
                                       "tFee.TransferFee AS FY,tSaleCost.Amount AS CB FROM tJXC "
                                       "LEFT JOIN tFee ON tFee.JXCID=tJXC.AutoID LEFT JOIN "
                                       "tSaleCost ON tSaleCost.JXCID=tJXC.AutoID WHERE CODE=")
                      : QStringLiteral("SELECT * FROM tJXC WHERE CODE=");
    sql += account.digitText();
    if (filter.begin.isValid())
        sql += QStringLiteral(" AND ") + DayOfRow + QStringLiteral(" >='") +
               yyyymmdd(filter.begin) + QLatin1Char('\'');
    if (filter.end.isValid())
        sql += QStringLiteral(" AND ") + DayOfRow + QStringLiteral(" <='") + yyyymmdd(filter.end) +
               QLatin1Char('\'');
    if (filter.direction)
        sql += QStringLiteral(" AND FLAG=") + journalFlagText(*filter.direction);
    const QString text = trimText(filter.text);
    if (!text.isEmpty()) {
        // quotes doubled so typed text stays inside its literal; % and _ keep their meaning
        QString typed = text;
        typed.replace(QLatin1Char('\''), QLatin1String("''"));
        sql += QStringLiteral(" AND (GP like '%") + typed + QStringLiteral("%' OR GPNAME like '%") +
               typed + QStringLiteral("%')");
    }
    return sql + QStringLiteral(" ORDER BY dtDate,AutoID");
}

HistoryResult queryHistory(AccountCode account, const HistoryFilter &filter, Ledger &ledger,
                           Prompter &prompter, bool withCosts)
{
    HistoryResult result;
    LedgerCursor rows(ledger);
    QString error;
    auto fail = [&] {
        prompter.inform(failureText(msg::ReadTableFailed, error));
        return HistoryResult();
    };
    if (!rows.open(historyStatement(account, filter, withCosts), &error))
        return fail();

    const int autoId = rows.columnIndex(QStringLiteral("AutoID"));
    const int gp = rows.columnIndex(QStringLiteral("GP"));
    const int gpName = rows.columnIndex(QStringLiteral("GPName"));
    const int dtDate = rows.columnIndex(QStringLiteral("dtDate"));
    const int flag = rows.columnIndex(QStringLiteral("flag"));
    const int sl = rows.columnIndex(QStringLiteral("sl"));
    const int dj = rows.columnIndex(QStringLiteral("dj"));
    const int je = rows.columnIndex(QStringLiteral("je"));
    const int cbj = rows.columnIndex(QStringLiteral("cbj"));
    const int fy = withCosts ? rows.columnIndex(QStringLiteral("FY")) : -1;
    const int cb = withCosts ? rows.columnIndex(QStringLiteral("CB")) : -1;

    StoredDateTimeReader dates;
    SharedTexts texts;
    while (rows.next(&error)) {
        HistoryRow row;
        row.autoId = rows.integer(autoId);
        texts.get(rows.utf8(gp), rows.utf8(gpName), row.gp, row.gpName);
        if (!rows.isNull(dtDate))
            dates.read(rows.utf8(dtDate), row.date, row.time);
        row.side = tradeSideOfJournalFlag(rows.integer(flag));
        row.sl = rows.integer(sl);
        row.dj = rows.number(dj);
        row.je = rows.number(je);
        if (!rows.isNull(cbj))
            row.cbj = rows.number(cbj);
        if (fy >= 0 && !rows.isNull(fy))
            row.fee = rows.number(fy);
        if (row.side == TradeSide::Sell && cb >= 0 &&
            !rows.isNull(cb)) // what the cash got less what it cost
            row.sy = roundTo2(roundTo2(row.je) - row.fee.value_or(0) - rows.number(cb));
        else if (row.side == TradeSide::Sell)
            row.sy = saleProfit(row.dj, row.cbj.value_or(0), row.sl, row.fee.value_or(0));
        result.rows.append(std::move(row));
    }
    if (!error.isEmpty())
        return fail();
    if (!mergeDividendRows(account, filter, ledger, withCosts, result.rows, &error))
        return fail();
    result.opened = true;
    return result;
}

} // namespace yanlan
