#pragma once

#include "common/AccountDefaults.h"
#include <QList>

#include <QSqlDatabase>
#include <QString>

namespace yanlan {

// The password a fresh ledger accepts for the user "Admin".
inline const QString InitialPassword = QStringLiteral("123456");

// Makes a fresh Sys.dat: the four tables, their indexes, the user "Admin" and the
// three accounts with InitialCapital each, and the tables added since (see
// upgradeLedgerSchema). With tradeByRules all three accounts trade by the A-share
// rules with the default rates. Refuses to overwrite an existing file.
bool createLedgerFile(const QString &path, QString *error, bool tradeByRules = false);

// One table, index or trigger of the ledger's layout: its kind as sqlite_master names it
// ("table", "index", "trigger") and its name as the layout spells it.
struct LedgerObject
{
    QString type;
    QString name;
};

// Every table, index and trigger a ledger of the current layout has: the four original
// tables and what each upgrade step adds, in the order they are made.
QList<LedgerObject> ledgerLayout();

// Brings an opened ledger up to the current layout: creates the tables, triggers and
// indexes that it lacks, in one transaction, and does nothing on a ledger that has
// them all. The four original tables keep their columns. Returns an empty text, or
// the engine's message when the ledger could not be changed (nothing is then changed).
QString upgradeLedgerSchema(QSqlDatabase &db);

} // namespace yanlan
