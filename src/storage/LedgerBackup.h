#pragma once

#include <QString>

namespace yanlan {

// Copies the ledger at source to dest with SQLite's online backup, so the copy is consistent
// even while the program writes to the ledger. A write that a stopped program left half done
// is rolled back first, as opening the ledger does. Refuses when dest exists, when its folder
// is missing or not writable, and when source is not a ledger (missing, a folder, unreadable,
// empty, not SQLite, or without the ledger's tables); on failure nothing is left at dest and
// *error says why, naming the path and the cause.
bool backupLedgerFile(const QString &source, const QString &dest, QString *error);

} // namespace yanlan
