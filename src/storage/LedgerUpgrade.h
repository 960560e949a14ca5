#pragma once

#include <QString>
#include <QStringList>

struct sqlite3;

namespace yanlan {

// The indexes a current ledger has, as CREATE INDEX IF NOT EXISTS statements.
QStringList ledgerIndexStatements();

// Brings an older ledger's indexes up to date in one transaction: creates what is missing
// and drops the index the valuation's index replaces. Does nothing on a ledger that is up
// to date. False with the engine's message when the ledger cannot be changed (read-only,
// locked); the ledger is then left as it was and still usable.
bool upgradeLedger(sqlite3 *handle, QString *error);

} // namespace yanlan
