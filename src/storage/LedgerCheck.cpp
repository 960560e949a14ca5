#include "LedgerCheck.h"

#include "Ledger.h"
#include "OrderCheck.h"
#include "common/NumberFormat.h"

#include <QMap>

#include <cmath>

namespace yanlan {

namespace {

// What the journal says of one stock in one account.
struct JournalPosition
{
    QString code; // as the journal spells it
    qint64 bought = 0;
    qint64 sold = 0;
};

// What the positions table says of it.
struct StoredPosition
{
    QString code;
    qint64 quantity = 0;
    int rows = 0;
};

using PositionKey = std::pair<qint64, QString>; // account, code in upper case

class Checker
{
public:
    explicit Checker(Ledger &ledger) : m_ledger(ledger) {}

    QVector<LedgerProblem> run()
    {
        if (!checkIntegrity())
            return m_problems;
        checkJournalFlags();
        checkPositions();
        checkCash();
        m_problems += checkOrders(m_ledger);
        return m_problems;
    }

private:
    void add(int account, const QString &code, const QString &text)
    {
        // codes are shown as the program writes them, whatever case a row has
        m_problems.append({account, code.toLower(), text});
    }

    bool select(const QString &sql, LedgerRows &rows)
    {
        QString error;
        if (m_ledger.select(sql, rows, &error))
            return true;
        add(0, {}, QStringLiteral("读取失败:%1").arg(error));
        return false;
    }

    bool checkIntegrity()
    {
        LedgerRows rows;
        QString error;
        // a badly damaged file fails the check itself instead of listing what is wrong
        if (!m_ledger.select(QStringLiteral("PRAGMA integrity_check"), rows, &error)) {
            add(0, {}, QStringLiteral("SQLite 完整性检查:%1").arg(error));
            return false;
        }
        bool ok = true;
        for (int r = 0; r < rows.rowCount(); ++r) {
            const QString line = rows.text(r, 0);
            if (line != QLatin1String("ok")) {
                add(0, {}, QStringLiteral("SQLite 完整性检查:%1").arg(line));
                ok = false;
            }
        }
        return ok;
    }

    void checkJournalFlags()
    {
        LedgerRows rows;
        if (!select(QStringLiteral("SELECT AutoID, Code, GP, flag FROM tJXC "
                                   "WHERE flag IS NULL OR flag NOT IN (1,2) ORDER BY AutoID"),
                    rows))
            return;
        for (int r = 0; r < rows.rowCount(); ++r)
            add(int(rows.integer(r, 1)), rows.text(r, 2),
                QStringLiteral("交易明细第 %1 行的交易类型 %2 既非买入(1)也非卖出(2)")
                    .arg(rows.text(r, 0), rows.text(r, 3)));
    }

    void checkPositions()
    {
        QMap<PositionKey, JournalPosition> journal;
        QMap<PositionKey, StoredPosition> stored;
        LedgerRows rows;
        if (!select(QStringLiteral("SELECT Code, GP, SUM(CASE WHEN flag=1 THEN IFNULL(sl,0) ELSE 0 END),"
                                   " SUM(CASE WHEN flag=2 THEN IFNULL(sl,0) ELSE 0 END)"
                                   " FROM tJXC GROUP BY Code, GP"),
                    rows))
            return;
        for (int r = 0; r < rows.rowCount(); ++r) {
            JournalPosition &p = journal[{rows.integer(r, 0), rows.text(r, 1).toUpper()}];
            p.code = rows.text(r, 1);
            p.bought += rows.integer(r, 2);
            p.sold += rows.integer(r, 3);
        }
        rows = LedgerRows();
        if (!select(QStringLiteral("SELECT CODE, GP, SL FROM tStore ORDER BY CODE, GP"), rows))
            return;
        for (int r = 0; r < rows.rowCount(); ++r) {
            const int account = int(rows.integer(r, 0));
            const QString code = rows.text(r, 1);
            const qint64 quantity = rows.integer(r, 2);
            if (quantity < 0)
                add(account, code, QStringLiteral("持股数量为负:%1").arg(quantity));
            StoredPosition &p = stored[{account, code.toUpper()}];
            p.code = code;
            p.quantity += quantity;
            ++p.rows;
        }

        for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
            const int account = int(it.key().first);
            const StoredPosition &position = it.value();
            if (position.rows > 1)
                add(account, position.code,
                    QStringLiteral("持股表有 %1 行,应只有一行").arg(position.rows));
            const JournalPosition trades = journal.value(it.key());
            const qint64 net = trades.bought - trades.sold;
            if (position.quantity != net)
                add(account, position.code,
                    QStringLiteral("持股 %1,交易明细中买入 %2 − 卖出 %3 = %4")
                        .arg(position.quantity)
                        .arg(trades.bought)
                        .arg(trades.sold)
                        .arg(net));
        }
        for (auto it = journal.cbegin(); it != journal.cend(); ++it) {
            const int account = int(it.key().first);
            const JournalPosition &trades = it.value();
            const qint64 net = trades.bought - trades.sold;
            if (net < 0)
                add(account, trades.code,
                    QStringLiteral("卖出 %1 多于买入 %2").arg(trades.sold).arg(trades.bought));
            else if (net != 0 && !stored.contains(it.key()))
                add(account, trades.code,
                    QStringLiteral("交易明细中买入 %1 − 卖出 %2 = %3,持股表却没有这只股票")
                        .arg(trades.bought)
                        .arg(trades.sold)
                        .arg(net));
        }
    }

    bool hasFeeTable()
    {
        LedgerRows rows;
        return select(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type='table' "
                                     "AND name='tFee' COLLATE NOCASE"),
                      rows) &&
               rows.integer(0, 0) > 0;
    }

    void checkCash()
    {
        // each journal row's costs, 0 where the ledger keeps none
        const QString costs =
            hasFeeTable()
                ? QStringLiteral("IFNULL((SELECT SUM(IFNULL(f.Commission,0)+IFNULL(f.StampDuty,0)"
                                 "+IFNULL(f.TransferFee,0)) FROM tFee f WHERE f.JXCID=j.AutoID),0)")
                : QStringLiteral("0");
        LedgerRows rows;
        if (!select(QStringLiteral(
                        "SELECT a.Code, IFNULL(a.Init,0), IFNULL(a.YE,0),"
                        " (SELECT IFNULL(SUM(CASE WHEN j.flag=1 THEN IFNULL(j.je,0) ELSE 0 END),0)"
                        "  FROM tJXC j WHERE j.Code=a.Code),"
                        " (SELECT IFNULL(SUM(CASE WHEN j.flag=2 THEN IFNULL(j.je,0) ELSE 0 END),0)"
                        "  FROM tJXC j WHERE j.Code=a.Code),"
                        " (SELECT IFNULL(SUM(%1),0) FROM tJXC j WHERE j.Code=a.Code AND j.flag IN (1,2))"
                        " FROM tAccount a ORDER BY a.Code")
                        .arg(costs),
                    rows))
            return;
        for (int r = 0; r < rows.rowCount(); ++r) {
            const double capital = rows.number(r, 1);
            const double cash = rows.number(r, 2);
            const double bought = rows.number(r, 3);
            const double sold = rows.number(r, 4);
            const double cost = rows.number(r, 5);
            const double expected = capital - bought - cost + sold;
            // every amount is in cents, so anything from half a cent on is a real difference
            if (std::fabs(cash - expected) >= 0.005)
                add(int(rows.integer(r, 0)), {},
                    QStringLiteral("现金 %1,应为 初始资金 %2 − 买入 %3 − 费用 %4 + 卖出 %5 = %6")
                        .arg(formatFixed2(cash), formatFixed2(capital), formatFixed2(bought),
                             formatFixed2(cost), formatFixed2(sold), formatFixed2(expected)));
        }
    }

    Ledger &m_ledger;
    QVector<LedgerProblem> m_problems;
};

} // namespace

QString LedgerProblem::describe() const
{
    QString where;
    if (account != 0)
        where = QStringLiteral("账户 %1").arg(account);
    if (!code.isEmpty())
        where += (where.isEmpty() ? QString() : QStringLiteral(" ")) + code;
    return where.isEmpty() ? text : where + QStringLiteral(": ") + text;
}

QVector<LedgerProblem> checkLedgerFile(const QString &path)
{
    Ledger ledger;
    if (!ledger.open(path))
        return {{0, {}, QStringLiteral("不能作为账本打开:%1").arg(ledger.openError())}};
    return Checker(ledger).run();
}

} // namespace yanlan
