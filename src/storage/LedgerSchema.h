#pragma once

#include <QString>

namespace yanlan {

// The password a fresh ledger accepts for the user "Admin".
inline const QString InitialPassword = QStringLiteral("123456");
// The starting capital of each of the three accounts of a fresh ledger.
inline constexpr int InitialCapital = 100000;

// Makes a fresh Sys.dat in the current layout: the four tables, their indexes, the tables
// added since (LedgerUpgrade), the user "Admin" and the three accounts with InitialCapital
// each. Refuses to overwrite an existing file.
bool createLedgerFile(const QString &path, QString *error);

} // namespace yanlan
