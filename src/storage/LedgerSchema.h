#pragma once

#include "common/AccountDefaults.h"
#include <QList>
#include <QStringList>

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

// The ledger's version (SQLite's user_version) once it has the current layout: the number of
// upgrade steps. createLedgerFile sets it, and so does bringing a ledger up to date; a ledger at
// version 0 was made before versions were kept.
int ledgerLayoutVersion();

// A table added since the first layout and the columns of its primary key.
struct LedgerTableKey
{
    QString table;
    QStringList key;
};

// The tables the upgrade steps add, each with its primary key as the layout makes it.
QList<LedgerTableKey> addedTableKeys();

// "tUser", "tAccount", "tStore", "tJXC": the tables every ledger has had from the first.
QStringList originalLedgerTables();

// The tables that a ledger at `version` has had since the steps up to it, and that are not among
// `present` (names in any case): a table lost, not one still to be made.
QStringList tablesMissingForVersion(const QStringList &present, int version);

// "PATH 不是账本:没有 tUser、tAccount、tStore、tJXC 表": a database without the original tables.
QString notALedgerText(const QString &path);
// "PATH 已损坏:缺少表 tOrder" and, for a ledger with a version, why nothing is made in its place.
QString missingTablesText(const QString &path, const QStringList &tables, int version);

// What bringing a ledger up to date came to: the engine's message when it could not be changed,
// or the tables that its version says it has and that are missing; neither when all is well.
struct LedgerUpgrade
{
    QString error;
    QStringList missingTables;
    int version = 0; // as found
};

// Brings an opened ledger up to the current layout: creates the tables, triggers and indexes that
// it lacks and sets its version, in one transaction, and does nothing on a ledger that is up to
// date. A table of a step at or below the ledger's version that is missing is never made again:
// the ledger is left as it was and the table named. The four original tables keep their columns.
// Nothing is changed when the ledger could not be changed.
LedgerUpgrade upgradeLedgerSchema(QSqlDatabase &db);

} // namespace yanlan
