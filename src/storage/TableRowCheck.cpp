#include "TableRowCheck.h"

#include "LedgerSchema.h"
#include "OrderRows.h"

#include <QDate>

#include <cmath>

namespace yanlan {

namespace {

// No amount of an account comes near this: a thousand times the largest starting capital.
constexpr double LargestAmount = 1e15;

class RowChecker
{
public:
    RowChecker(Ledger &ledger, const QSet<QString> &present) : m_ledger(ledger), m_present(present)
    {
    }

    QVector<LedgerProblem> run()
    {
        for (const LedgerTableKey &table : addedTableKeys()) {
            if (has(table.table))
                checkKey(table);
        }
        if (has(QStringLiteral("tWatch")))
            checkWatchlist();
        if (has(QStringLiteral("tDaily")))
            checkDays(QStringLiteral("tDaily"),
                      {QStringLiteral("Assets"), QStringLiteral("Cash"),
                       QStringLiteral("MarketValue"), QStringLiteral("Capital")},
                      {QStringLiteral("Benchmark")});
        if (has(QStringLiteral("tDayStart")))
            checkDays(QStringLiteral("tDayStart"), {QStringLiteral("Value")}, {});
        return m_problems;
    }

private:
    bool has(const QString &table) const { return m_present.contains(table.toLower()); }

    void add(const QString &text) { m_problems.append({0, {}, text}); }

    bool select(const QString &sql, LedgerRows &rows)
    {
        QString error;
        if (m_ledger.select(sql, rows, &error))
            return true;
        add(QStringLiteral("读取失败:%1").arg(error));
        return false;
    }

    // The table keeps the layout's key; one that lost it may hold two rows of one key.
    void checkKey(const LedgerTableKey &table)
    {
        LedgerRows rows;
        if (!select(
                QStringLiteral("SELECT name FROM pragma_table_info('%1') WHERE pk>0 ORDER BY pk")
                    .arg(table.table),
                rows))
            return;
        QStringList key;
        for (int r = 0; r < rows.rowCount(); ++r)
            key << rows.text(r, 0);
        if (key.join(QLatin1Char(','))
                .compare(table.key.join(QLatin1Char(',')), Qt::CaseInsensitive) == 0)
            return;
        const QString wanted = table.key.join(QStringLiteral(", "));
        add(key.isEmpty() ? QStringLiteral("表 %1 没有主键(%2)").arg(table.table, wanted)
                          : QStringLiteral("表 %1 的主键是(%2),应为(%3)")
                                .arg(table.table, key.join(QStringLiteral(", ")), wanted));
        checkDuplicates(table);
    }

    void checkDuplicates(const LedgerTableKey &table)
    {
        QStringList quoted;
        for (const QString &column : table.key)
            quoted << QStringLiteral("quote(%1)").arg(column);
        LedgerRows rows;
        if (!select(QStringLiteral("SELECT %1, COUNT(*) FROM %2 GROUP BY %3 HAVING COUNT(*)>1")
                        .arg(quoted.join(QLatin1Char(',')), table.table,
                             table.key.join(QLatin1Char(','))),
                    rows))
            return;
        for (int r = 0; r < rows.rowCount(); ++r) {
            QStringList values;
            for (int c = 0; c < table.key.size(); ++c)
                values << table.key.at(c) + QLatin1Char('=') + shownValue(rows.value(r, c));
            add(QStringLiteral("表 %1 中 %2 有 %3 行,应只有一行")
                    .arg(table.table, values.join(QStringLiteral("、")),
                         rows.text(r, table.key.size())));
        }
    }

    void checkWatchlist()
    {
        LedgerRows rows;
        if (!select(
                QStringLiteral("SELECT rowid, quote(Seq), quote(GP) FROM tWatch WHERE (%1) IS NOT 1"
                               " ORDER BY rowid")
                    .arg(quotableCodeCondition(QStringLiteral("GP"))),
                rows))
            return;
        for (int r = 0; r < rows.rowCount(); ++r)
            add(QStringLiteral("自选股第 %1 行(Seq %2): 代码 %3 不是沪深代码(sh 或 sz 加六位数字)")
                    .arg(rows.text(r, 0), shownValue(rows.value(r, 1)),
                         shownValue(rows.value(r, 2))));
    }

    // Each row of a table of days: an account 1–3, a 'yyyy-MM-dd' day, amounts that are finite
    // numbers within reason (the optional ones may be empty).
    void checkDays(const QString &table, const QStringList &amounts, const QStringList &optional)
    {
        const QStringList columns = amounts + optional;
        QStringList selected{QStringLiteral("rowid"), QStringLiteral("quote(Code)"),
                             QStringLiteral("typeof(Code)='integer' AND Code BETWEEN 1 AND 3"),
                             QStringLiteral("quote(Day)"),
                             ledgerDayCondition(QStringLiteral("Day"))};
        for (const QString &column : columns)
            selected << QStringLiteral("typeof(%1)").arg(column) << column
                     << QStringLiteral("quote(%1)").arg(column);
        LedgerRows rows;
        if (!select(QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid")
                        .arg(selected.join(QLatin1Char(',')), table),
                    rows))
            return;
        for (int r = 0; r < rows.rowCount(); ++r) {
            QStringList faults;
            if (rows.integer(r, 2) != 1)
                faults << QStringLiteral("账户 %1 不存在").arg(shownValue(rows.value(r, 1)));
            if (rows.integer(r, 4) != 1)
                faults << QStringLiteral("日期 %1 不是日期(yyyy-MM-dd)")
                              .arg(shownValue(rows.value(r, 3)));
            for (int c = 0; c < columns.size(); ++c) {
                const int at = 5 + 3 * c;
                const QString fault =
                    amountFault(rows.text(r, at), rows.number(r, at + 1), c >= amounts.size());
                if (!fault.isEmpty())
                    faults << QStringLiteral("%1 %2 %3")
                                  .arg(columns.at(c), shownValue(rows.value(r, at + 2)), fault);
            }
            if (!faults.isEmpty())
                add(QStringLiteral("表 %1 第 %2 行(rowid): %3")
                        .arg(table, rows.text(r, 0), faults.join(QStringLiteral(";"))));
        }
    }

    // What is wrong with an amount of SQLite type `type`, or an empty text.
    static QString amountFault(const QString &type, double value, bool mayBeEmpty)
    {
        if (type == QLatin1String("null") && mayBeEmpty)
            return {};
        if (type != QLatin1String("integer") && type != QLatin1String("real"))
            return QStringLiteral("不是数值");
        if (!std::isfinite(value) || std::fabs(value) > LargestAmount)
            return QStringLiteral("超出合理范围");
        return {};
    }

    Ledger &m_ledger;
    const QSet<QString> &m_present;
    QVector<LedgerProblem> m_problems;
};

} // namespace

QVector<LedgerProblem> checkTableRows(Ledger &ledger, const QSet<QString> &present)
{
    return RowChecker(ledger, present).run();
}

} // namespace yanlan
