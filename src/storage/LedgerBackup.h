#pragma once

#include <QString>

namespace yanlan {

// Copies the ledger at source to dest with SQLite's online backup, so the copy is consistent
// even while the program writes to the ledger. Refuses when dest exists; on failure nothing is
// left at dest and *error says why.
bool backupLedgerFile(const QString &source, const QString &dest, QString *error);

} // namespace yanlan
