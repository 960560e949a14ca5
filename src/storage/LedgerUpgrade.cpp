#include "LedgerUpgrade.h"

#include <QSqlError>
#include <QSqlQuery>

namespace yanlan {

namespace {

QString engineMessage(const QSqlError &error)
{
    const QString text = error.databaseText();
    return text.isEmpty() ? error.text() : text;
}

// The value of each account at the end of every day it was valued: one row per account
// and day ('yyyy-MM-dd'), the day's last valuation replacing the earlier ones.
LedgerUpgradeStep dailyRecordStep()
{
    return {QStringLiteral("daily record of the accounts"), QStringLiteral("tDaily"),
            {QStringLiteral("CREATE TABLE IF NOT EXISTS tDaily (Code INTEGER NOT NULL,"
                            " Day TEXT NOT NULL COLLATE NOCASE, Assets NUMERIC, Cash NUMERIC,"
                            " MarketValue NUMERIC, Capital NUMERIC, Benchmark NUMERIC,"
                            " PRIMARY KEY (Code, Day))")}};
}

bool hasTable(QSqlDatabase &db, const QString &table)
{
    QSqlQuery q(db);
    return q.exec(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type='table' AND "
                                 "lower(name)=lower('%1')")
                      .arg(table)) &&
           q.next();
}

} // namespace

const QVector<LedgerUpgradeStep> &ledgerUpgradeSteps()
{
    static const QVector<LedgerUpgradeStep> steps{dailyRecordStep()};
    return steps;
}

QStringList ledgerUpgradeStatements()
{
    QStringList out;
    for (const LedgerUpgradeStep &step : ledgerUpgradeSteps())
        out << step.statements;
    return out;
}

bool upgradeLedger(QSqlDatabase &db, QString *error)
{
    QVector<LedgerUpgradeStep> needed;
    for (const LedgerUpgradeStep &step : ledgerUpgradeSteps()) {
        if (!hasTable(db, step.table))
            needed << step;
    }
    if (needed.isEmpty())
        return true;

    if (!db.transaction()) {
        if (error)
            *error = engineMessage(db.lastError());
        return false;
    }
    {
        QSqlQuery q(db);
        for (const LedgerUpgradeStep &step : std::as_const(needed)) {
            for (const QString &sql : step.statements) {
                if (!q.exec(sql)) {
                    if (error)
                        *error = QStringLiteral("%1: %2").arg(step.name, engineMessage(q.lastError()));
                    q.finish();
                    db.rollback();
                    return false;
                }
            }
        }
    }
    if (!db.commit()) {
        if (error)
            *error = engineMessage(db.lastError());
        db.rollback();
        return false;
    }
    return true;
}

} // namespace yanlan
