#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVector>

namespace yanlan {

// Brings a ledger that has the four original tables up to the current layout. Each step
// creates only what is missing, so the whole upgrade is safe to run on every opening; the
// original tables keep their columns, new data lives in tables of its own.

// One named step of the upgrade and its statements.
struct LedgerUpgradeStep
{
    QString name;
    QStringList statements;
};

// The steps in the order they run.
const QVector<LedgerUpgradeStep> &ledgerUpgradeSteps();

// The statements of every step, one after another (a fresh ledger runs them too).
QStringList ledgerUpgradeStatements();

// Runs every step in one transaction on an open connection; on failure nothing is kept
// and *error holds the engine's message.
bool upgradeLedger(QSqlDatabase &db, QString *error);

} // namespace yanlan
