#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVector>

namespace yanlan {

// Brings a ledger that has the four original tables up to the current layout. Each step
// creates only what is missing, so the upgrade is safe to run on every opening; the
// original tables keep their columns, new data lives in tables of its own.

// One named step of the upgrade: the table it adds and the statements that add it.
struct LedgerUpgradeStep
{
    QString name;
    QString table;
    QStringList statements;
};

// The steps in the order they run.
const QVector<LedgerUpgradeStep> &ledgerUpgradeSteps();

// The statements of every step, one after another (a fresh ledger runs them too).
QStringList ledgerUpgradeStatements();

// Runs the steps whose table is missing, all in one transaction, on an open connection.
// Does nothing on a ledger that is up to date. On failure (a read-only or locked file)
// nothing is kept and *error holds the engine's message; the ledger is usable as it was.
bool upgradeLedger(QSqlDatabase &db, QString *error);

} // namespace yanlan
