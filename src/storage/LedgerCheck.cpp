#include "LedgerCheck.h"

#include "Ledger.h"
#include "LedgerSchema.h"
#include "OrderCheck.h"
#include "TableRowCheck.h"
#include "common/NumberFormat.h"
#include "common/TradeSide.h"

#include <QFileInfo>
#include <QMap>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace yanlan {

namespace {

// What the journal says of one stock in one account.
struct JournalPosition
{
    QString code; // as the journal spells it
    qint64 bought = 0;
    qint64 sold = 0;
    qint64 credited = 0; // bonus and transfer shares (tDividend)
};

// What the positions table says of it.
struct StoredPosition
{
    QString code;
    qint64 quantity = 0;
    int rows = 0;
};

using PositionKey = std::pair<qint64, QString>; // account, code in upper case

class Checker;

// One bookkeeping check and the tables it reads. A check whose tables are not all there is
// passed over: the missing table is reported as a problem of its own.
struct BookkeepingCheck
{
    QStringList tables;
    void (Checker::*run)();
};

class Checker
{
public:
    Checker(Ledger &ledger, const QString &path) : m_ledger(ledger), m_path(path) {}

    QVector<LedgerProblem> run()
    {
        if (!checkIntegrity() || !checkLayout())
            return m_problems;
        // a new table's checks go here, with the tables they read
        static const BookkeepingCheck checks[] = {
            {{QStringLiteral("tJXC")}, &Checker::checkJournalFlags},
            {{QStringLiteral("tJXC"), QStringLiteral("tStore")}, &Checker::checkPositions},
            {{QStringLiteral("tJXC"), QStringLiteral("tAccount")}, &Checker::checkCash},
            {{QStringLiteral("tJXC"), QStringLiteral("tFee")}, &Checker::checkCostsWithoutTrade},
            {{QStringLiteral("tJXC"), QStringLiteral("tFee"), QStringLiteral("tRule")},
             &Checker::checkTradesWithoutCosts},
            {{QStringLiteral("tOrder"), QStringLiteral("tJXC"), QStringLiteral("tAccount"),
              QStringLiteral("tStore")},
             &Checker::checkWaitingOrders},
            {{QStringLiteral("tDividend"), QStringLiteral("tJXC")}, &Checker::checkDividends},
        };
        for (const BookkeepingCheck &check : checks) {
            if (std::all_of(check.tables.cbegin(), check.tables.cend(),
                            [this](const QString &table) { return has(table); }))
                (this->*check.run)();
        }
        m_problems += checkTableRows(m_ledger, m_present);
        return m_problems;
    }

private:
    void add(int account, const QString &code, const QString &text)
    {
        // codes are shown as the program writes them, whatever case a row has
        m_problems.append({account, code.toLower(), text});
    }

    bool has(const QString &object) const { return m_present.contains(object.toLower()); }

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

    // Every table, index and trigger of the current layout is there. False when the file has
    // none of the original tables: it is not a ledger, and nothing else is worth saying.
    bool checkLayout()
    {
        LedgerRows rows;
        if (!select(QStringLiteral("SELECT name FROM sqlite_master"), rows))
            return false;
        for (int r = 0; r < rows.rowCount(); ++r)
            m_present.insert(rows.text(r, 0).toLower());
        const QStringList original = originalLedgerTables();
        if (std::none_of(original.cbegin(), original.cend(),
                         [this](const QString &table) { return has(table); })) {
            add(0, {}, notALedgerText(m_path));
            return false;
        }
        for (const LedgerObject &object : ledgerLayout()) {
            if (has(object.name))
                continue;
            const QString kind = object.type == QLatin1String("table")   ? QStringLiteral("表")
                                 : object.type == QLatin1String("index") ? QStringLiteral("索引")
                                                                         : QStringLiteral("触发器");
            add(0, {}, QStringLiteral("缺少%1 %2").arg(kind, object.name));
        }
        return true;
    }

    void checkJournalFlags()
    {
        LedgerRows rows;
        if (!select(QStringLiteral("SELECT AutoID, Code, GP, flag FROM tJXC "
                                   "WHERE flag IS NULL OR flag NOT IN (%1,%2) ORDER BY AutoID")
                        .arg(journalFlag(TradeSide::Buy))
                        .arg(journalFlag(TradeSide::Sell)),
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
        if (!readJournalPositions(journal) || !readStoredPositions(stored))
            return;
        compareStoredPositions(journal, stored);
        for (auto it = journal.cbegin(); it != journal.cend(); ++it) {
            const int account = int(it.key().first);
            const JournalPosition &trades = it.value();
            const qint64 net = trades.bought + trades.credited - trades.sold;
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

    // What the journal bought and sold of each position.
    bool readJournalPositions(QMap<PositionKey, JournalPosition> &journal)
    {
        LedgerRows rows;
        if (!select(QStringLiteral(
                        "SELECT Code, GP, SUM(CASE WHEN flag=%1 THEN IFNULL(sl,0) ELSE 0 END),"
                        " SUM(CASE WHEN flag=%2 THEN IFNULL(sl,0) ELSE 0 END)"
                        " FROM tJXC GROUP BY Code, GP")
                        .arg(journalFlag(TradeSide::Buy))
                        .arg(journalFlag(TradeSide::Sell)),
                    rows))
            return false;
        for (int r = 0; r < rows.rowCount(); ++r) {
            JournalPosition &p = journal[{rows.integer(r, 0), rows.text(r, 1).toUpper()}];
            p.code = rows.text(r, 1);
            p.bought += rows.integer(r, 2);
            p.sold += rows.integer(r, 3);
        }
        if (!has(QStringLiteral("tDividend")))
            return true;
        LedgerRows shares;
        if (!select(QStringLiteral("SELECT Code, GP, SUM(IFNULL(Quantity,0)) FROM tDividend"
                                   " WHERE Kind IN (2,3) GROUP BY Code, GP"),
                    shares))
            return false;
        for (int r = 0; r < shares.rowCount(); ++r) {
            JournalPosition &p = journal[{shares.integer(r, 0), shares.text(r, 1).toUpper()}];
            if (p.code.isEmpty())
                p.code = shares.text(r, 1);
            p.credited += shares.integer(r, 2);
        }
        return true;
    }

    // The positions as stored; a negative quantity is a problem of its own.
    bool readStoredPositions(QMap<PositionKey, StoredPosition> &stored)
    {
        LedgerRows rows;
        if (!select(QStringLiteral("SELECT CODE, GP, SL FROM tStore ORDER BY CODE, GP"), rows))
            return false;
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
        return true;
    }

    // Each stored position has one row, holding what the journal bought less what it sold.
    void compareStoredPositions(const QMap<PositionKey, JournalPosition> &journal,
                                const QMap<PositionKey, StoredPosition> &stored)
    {
        for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
            const int account = int(it.key().first);
            const StoredPosition &position = it.value();
            if (position.rows > 1)
                add(account, position.code,
                    QStringLiteral("持股表有 %1 行,应只有一行").arg(position.rows));
            const JournalPosition trades = journal.value(it.key());
            const qint64 net = trades.bought + trades.credited - trades.sold;
            if (position.quantity != net && trades.credited == 0)
                add(account, position.code,
                    QStringLiteral("持股 %1,交易明细中买入 %2 − 卖出 %3 = %4")
                        .arg(position.quantity)
                        .arg(trades.bought)
                        .arg(trades.sold)
                        .arg(net));
            else if (position.quantity != net)
                add(account, position.code,
                    QStringLiteral("持股 %1,交易明细中买入 %2 + 送转 %3 − 卖出 %4 = %5")
                        .arg(position.quantity)
                        .arg(trades.bought)
                        .arg(trades.credited)
                        .arg(trades.sold)
                        .arg(net));
        }
    }

    void checkCash()
    {
        // each journal row's costs, 0 where the ledger keeps none
        const QString costs =
            has(QStringLiteral("tFee"))
                ? QStringLiteral("IFNULL((SELECT SUM(IFNULL(f.Commission,0)+IFNULL(f.StampDuty,0)"
                                 "+IFNULL(f.TransferFee,0)) FROM tFee f WHERE f.JXCID=j.AutoID),0)")
                : QStringLiteral("0");
        LedgerRows rows;
        if (!select(QStringLiteral(
                        "SELECT a.Code, IFNULL(a.Init,0), IFNULL(a.YE,0),"
                        " (SELECT IFNULL(SUM(CASE WHEN j.flag=%2 THEN IFNULL(j.je,0) ELSE 0 END),0)"
                        "  FROM tJXC j WHERE j.Code=a.Code),"
                        " (SELECT IFNULL(SUM(CASE WHEN j.flag=%3 THEN IFNULL(j.je,0) ELSE 0 END),0)"
                        "  FROM tJXC j WHERE j.Code=a.Code),"
                        " (SELECT IFNULL(SUM(%1),0) FROM tJXC j WHERE j.Code=a.Code AND j.flag IN "
                        "(%2,%3)), %4"
                        " FROM tAccount a ORDER BY a.Code")
                        .arg(costs, journalFlagText(TradeSide::Buy),
                             journalFlagText(TradeSide::Sell), dividendCash()),
                    rows))
            return;
        for (int r = 0; r < rows.rowCount(); ++r) {
            const double capital = rows.number(r, 1);
            const double cash = rows.number(r, 2);
            const double bought = rows.number(r, 3);
            const double sold = rows.number(r, 4);
            const double cost = rows.number(r, 5);
            const double dividends = rows.number(r, 6);
            const double expected = capital - bought - cost + sold + dividends;
            // every amount is in cents, so anything from half a cent on is a real difference
            if (std::fabs(cash - expected) >= 0.005 && dividends != 0)
                add(int(rows.integer(r, 0)), {},
                    QStringLiteral("现金 %1,应为 初始资金 %2 − 买入 %3 − 费用 %4 + 卖出 %5 + "
                                   "红利(税后) %6 = %7")
                        .arg(formatFixed2(cash), formatFixed2(capital), formatFixed2(bought),
                             formatFixed2(cost), formatFixed2(sold), formatFixed2(dividends),
                             formatFixed2(expected)));
            else if (std::fabs(cash - expected) >= 0.005)
                add(int(rows.integer(r, 0)), {},
                    QStringLiteral("现金 %1,应为 初始资金 %2 − 买入 %3 − 费用 %4 + 卖出 %5 = %6")
                        .arg(formatFixed2(cash), formatFixed2(capital), formatFixed2(bought),
                             formatFixed2(cost), formatFixed2(sold), formatFixed2(expected)));
        }
    }

    // A cost row whose trade is gone: a journal row deleted without its costs.
    void checkCostsWithoutTrade()
    {
        LedgerRows rows;
        if (!select(
                QStringLiteral("SELECT f.JXCID FROM tFee f WHERE NOT EXISTS"
                               " (SELECT 1 FROM tJXC j WHERE j.AutoID=f.JXCID) ORDER BY f.JXCID"),
                rows))
            return;
        for (int r = 0; r < rows.rowCount(); ++r)
            add(0, {},
                QStringLiteral("费用表有交易 AutoID %1 的费用,交易明细中却没有这笔交易")
                    .arg(rows.text(r, 0)));
    }

    // In an account trading by the rules every trade books its costs. The rules may have been
    // switched on after some plain trades, so only the trades since the account's first trade
    // with costs are held to it.
    void checkTradesWithoutCosts()
    {
        LedgerRows rows;
        if (!select(
                QStringLiteral("WITH firstCost AS (SELECT k.Code AS Code, MIN(f.JXCID) AS FirstID"
                               "  FROM tFee f JOIN tJXC k ON k.AutoID=f.JXCID GROUP BY k.Code)"
                               " SELECT j.AutoID, j.Code, j.GP FROM tRule r"
                               " JOIN firstCost c ON c.Code=r.Code"
                               " JOIN tJXC j ON j.Code=r.Code AND j.AutoID>c.FirstID"
                               " WHERE IFNULL(r.Enabled,0)<>0 AND j.flag IN (1,2)"
                               " AND NOT EXISTS (SELECT 1 FROM tFee f WHERE f.JXCID=j.AutoID)"
                               " ORDER BY j.AutoID"),
                rows))
            return;
        for (int r = 0; r < rows.rowCount(); ++r)
            add(int(rows.integer(r, 1)), rows.text(r, 2),
                QStringLiteral("交易 AutoID %1 没有费用记录(账户按A股规则交易)")
                    .arg(rows.text(r, 0)));
    }

    void checkWaitingOrders() { m_problems += checkOrders(m_ledger); }

    // The cash dividends received less the dividend tax sales paid, per account, as a column
    // of checkCash's statement; 0 where the ledger keeps no dividends.
    QString dividendCash() const
    {
        if (!has(QStringLiteral("tDividend")))
            return QStringLiteral("0");
        QString sql = QStringLiteral("(SELECT IFNULL(SUM(IFNULL(d.Amount,0)),0) FROM tDividend d"
                                     " WHERE d.Code=a.Code AND d.Kind=1)");
        if (has(QStringLiteral("tDividendTax")))
            sql += QStringLiteral("-(SELECT IFNULL(SUM(IFNULL(x.Amount,0)),0) FROM tDividendTax x"
                                  " JOIN tJXC j ON j.AutoID=x.JXCID WHERE j.Code=a.Code)");
        return sql;
    }

    void checkDividends()
    {
        checkDoubleCredits();
        checkCreditedHoldings();
    }

    // One event credited twice to one account: two rows of the same security, record date and
    // kind.
    void checkDoubleCredits()
    {
        LedgerRows rows;
        if (!select(QStringLiteral("SELECT Code, GP, RecordDate, Kind, COUNT(*) FROM tDividend"
                                   " GROUP BY Code, GP, RecordDate, Kind HAVING COUNT(*)>1"
                                   " ORDER BY Code, GP, RecordDate, Kind"),
                    rows))
            return;
        for (int r = 0; r < rows.rowCount(); ++r)
            add(int(rows.integer(r, 0)), rows.text(r, 1),
                QStringLiteral("股权登记日 %1 的%2入账了 %3 次")
                    .arg(rows.text(r, 2), dividendKindName(rows.integer(r, 3)))
                    .arg(rows.integer(r, 4)));
    }

    // Each credit was made on the holding at its record date's close (the journal's buys less
    // its sales up to that day, plus the shares credited before it) and is that holding's due.
    void checkCreditedHoldings()
    {
        LedgerRows rows;
        if (!select(
                QStringLiteral(
                    "SELECT d.Code, d.GP, d.RecordDate, d.Kind, d.Held, d.Per10, d.Quantity,"
                    " d.Amount,"
                    " (SELECT IFNULL(SUM(CASE WHEN j.flag=%1 THEN IFNULL(j.sl,0)"
                    "  WHEN j.flag=%2 THEN -IFNULL(j.sl,0) ELSE 0 END),0) FROM tJXC j"
                    "  WHERE j.Code=d.Code AND j.GP=d.GP AND substr(j.dtDate,1,10)<=d.RecordDate)"
                    " + (SELECT IFNULL(SUM(e.Quantity),0) FROM tDividend e WHERE e.Code=d.Code"
                    "  AND e.GP=d.GP AND e.Kind IN (2,3) AND e.Due<=d.RecordDate)"
                    " FROM tDividend d ORDER BY d.Code, d.GP, d.RecordDate, d.Kind")
                    .arg(journalFlagText(TradeSide::Buy), journalFlagText(TradeSide::Sell)),
                rows))
            return;
        for (int r = 0; r < rows.rowCount(); ++r) {
            const int account = int(rows.integer(r, 0));
            const QString what = QStringLiteral("股权登记日 %1 的%2")
                                     .arg(rows.text(r, 2), dividendKindName(rows.integer(r, 3)));
            const qint64 held = rows.integer(r, 4), actual = rows.integer(r, 8);
            if (held != actual) {
                add(account, rows.text(r, 1),
                    QStringLiteral("%1按持股 %2 入账,登记日收盘持股却是 %3")
                        .arg(what)
                        .arg(held)
                        .arg(actual));
                continue;
            }
            const double due = double(held) * rows.number(r, 5) / 10.0;
            if (rows.integer(r, 3) == 1 ? std::fabs(rows.number(r, 7) - due) >= 0.006
                                        : rows.integer(r, 6) != qint64(std::floor(due + 1e-9)))
                add(account, rows.text(r, 1),
                    QStringLiteral("%1与持股 %2 不符:每10股 %3,入账 %4")
                        .arg(what)
                        .arg(held)
                        .arg(rows.text(r, 5), rows.integer(r, 3) == 1
                                                  ? formatFixed2(rows.number(r, 7))
                                                  : rows.text(r, 6)));
        }
    }

    static QString dividendKindName(qint64 kind)
    {
        return kind == 1   ? QStringLiteral("红利")
               : kind == 2 ? QStringLiteral("送股")
               : kind == 3 ? QStringLiteral("转增")
                           : QStringLiteral("类型 %1").arg(kind);
    }

    Ledger &m_ledger;
    QString m_path;
    QSet<QString> m_present; // the names in sqlite_master, in lower case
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
    const QString unusable = unusableLedgerFile(path);
    if (!unusable.isEmpty())
        return {{0, {}, QStringLiteral("不能作为账本打开:%1").arg(unusable)}};
    Ledger ledger;
    if (!ledger.openReadOnly(path)) {
        // a read-only look cannot roll back what a stopped writer left half done
        const QFileInfo journal(path + QStringLiteral("-journal"));
        if (journal.isFile() && journal.size() > 0)
            return {{0,
                     {},
                     QStringLiteral("账本留有一次没有完成的写入(%1),检查时读不了它。启动一次砚澜"
                                    "或运行 yanlan-ledger backup 会先撤销这次写入,然后再检查。")
                         .arg(journal.filePath())}};
        return {{0, {}, QStringLiteral("不能作为账本打开:%1").arg(ledger.openError())}};
    }
    return Checker(ledger, path).run();
}

} // namespace yanlan
