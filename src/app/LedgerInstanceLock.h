#pragma once

#include <QString>

namespace yanlan {

// Keeps a second 砚澜 off a ledger this one has open: an exclusive advisory lock (flock)
// on the ledger file, held for the life of the object and let go by the system when the
// process ends, however it ends. It leaves SQLite's own locks alone.
class LedgerInstanceLock
{
public:
    LedgerInstanceLock() = default;
    ~LedgerInstanceLock();
    LedgerInstanceLock(const LedgerInstanceLock &) = delete;
    LedgerInstanceLock &operator=(const LedgerInstanceLock &) = delete;

    // True when the lock is held now, or when the file cannot be opened (opening the
    // ledger then says what is wrong). False when another program holds it.
    bool acquire(const QString &ledgerPath);

    // The refusal a second start on the same ledger shows.
    static QString inUseMessage(const QString &ledgerPath);

private:
    int m_fd = -1;
};

} // namespace yanlan
