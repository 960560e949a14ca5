#pragma once

#include <QString>

namespace yanlan {

// The usual cause of a failed ledger statement in the user's words, from SQLite's result
// code (primary or extended): locked by another program, disk full, read-only and so on.
QString ledgerFailureCause(int sqliteResultCode);

// What a failure message shows after its fixed text: the cause, a carriage return and the
// engine's own message, which helps a support request.
QString ledgerFailureDetail(int sqliteResultCode, const QString &engineText);

// Why the file at path cannot be a ledger, naming the path and the cause (missing, a folder,
// unreadable, empty), or an empty text when it is a readable file with something in it.
QString unusableLedgerFile(const QString &path);

} // namespace yanlan
