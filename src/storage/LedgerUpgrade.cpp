#include "LedgerUpgrade.h"

#include <sqlite3.h>

namespace yanlan {

namespace {

// Every column the holdings valuation reads of a journal row, after the three it
// looks rows up by: its statements are answered from the index alone, without reading
// the table, however long the journal grows.
const char *const ValuationIndex =
    "CREATE INDEX IF NOT EXISTS ix_tJXC_valuation ON tJXC "
    "(Code, flag, GP, GPName, sl, je, dj, cbj, dtDate)";
const char *const HistoryIndex =
    "CREATE INDEX IF NOT EXISTS ix_tJXC_account_date ON tJXC (Code, dtDate, AutoID)";
const char *const StoreIndex = "CREATE INDEX IF NOT EXISTS ix_tStore_account_code ON tStore (CODE, GP)";
// the valuation index begins with these columns
const char *const ReplacedIndex = "ix_tJXC_account_flag_code";

bool exec(sqlite3 *handle, const char *sql, QString *error)
{
    if (sqlite3_exec(handle, sql, nullptr, nullptr, nullptr) == SQLITE_OK)
        return true;
    if (error)
        *error = QString::fromUtf8(sqlite3_errmsg(handle));
    return false;
}

int indexCount(sqlite3 *handle, const QStringList &names)
{
    int found = 0;
    for (const QString &name : names) {
        sqlite3_stmt *statement = nullptr;
        const QByteArray sql = "SELECT 1 FROM sqlite_master WHERE type='index' AND name='" +
                               name.toUtf8() + "'";
        if (sqlite3_prepare_v2(handle, sql.constData(), -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW)
            ++found;
        sqlite3_finalize(statement);
    }
    return found;
}

} // namespace

QStringList ledgerIndexStatements()
{
    return {QString::fromUtf8(StoreIndex), QString::fromUtf8(ValuationIndex),
            QString::fromUtf8(HistoryIndex)};
}

bool upgradeLedger(sqlite3 *handle, QString *error)
{
    const QStringList wanted{QStringLiteral("ix_tStore_account_code"),
                             QStringLiteral("ix_tJXC_valuation"),
                             QStringLiteral("ix_tJXC_account_date")};
    if (indexCount(handle, wanted) == wanted.size() &&
        indexCount(handle, {QString::fromUtf8(ReplacedIndex)}) == 0)
        return true;

    if (!exec(handle, "BEGIN IMMEDIATE", error))
        return false;
    bool ok = true;
    for (const QString &statement : ledgerIndexStatements())
        ok = ok && exec(handle, statement.toUtf8().constData(), error);
    ok = ok && exec(handle, (QByteArray("DROP INDEX IF EXISTS ") + ReplacedIndex).constData(), error);
    if (ok && exec(handle, "COMMIT", error))
        return true;
    sqlite3_exec(handle, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
}

} // namespace yanlan
