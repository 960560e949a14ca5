#include "LedgerBackup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace yanlan {

namespace {

// Waits this long in all for a writer to let go of the ledger.
constexpr int LockWaitMilliseconds = 30000;

QString sqliteMessage(sqlite3 *db, int rc)
{
    return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
}

// Closes the connections and removes a half-made copy on every way out.
struct BackupFiles
{
    sqlite3 *source = nullptr;
    sqlite3 *copy = nullptr;
    QString partPath;

    ~BackupFiles()
    {
        sqlite3_close(copy);
        sqlite3_close(source);
        if (!partPath.isEmpty())
            QFile::remove(partPath);
    }
};

} // namespace

bool backupLedgerFile(const QString &source, const QString &dest, QString *error)
{
    auto fail = [error](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    if (!QFileInfo(source).isFile())
        return fail(QStringLiteral("%1: no such file").arg(source));
    if (QFileInfo::exists(dest))
        return fail(QStringLiteral("%1 already exists; it is left as it is").arg(dest));

    const QString partPath = dest + QStringLiteral(".part");
    if (QFileInfo::exists(partPath))
        return fail(QStringLiteral("%1 already exists; it is left as it is").arg(partPath));
    BackupFiles files;
    files.partPath = partPath;

    int rc = sqlite3_open_v2(QFile::encodeName(source).constData(), &files.source,
                             SQLITE_OPEN_READONLY, nullptr);
    if (rc != SQLITE_OK)
        return fail(sqliteMessage(files.source, rc));
    sqlite3_busy_timeout(files.source, LockWaitMilliseconds);
    rc = sqlite3_open_v2(QFile::encodeName(files.partPath).constData(), &files.copy,
                         SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK)
        return fail(sqliteMessage(files.copy, rc));

    sqlite3_backup *backup = sqlite3_backup_init(files.copy, "main", files.source, "main");
    if (!backup)
        return fail(sqliteMessage(files.copy, SQLITE_ERROR));
    // the whole file in one step under one read lock, so no write lands half-way; a writer
    // holding the lock is waited for
    int waited = 0;
    do {
        rc = sqlite3_backup_step(backup, -1);
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
            if (waited >= LockWaitMilliseconds)
                break;
            QThread::msleep(20);
            waited += 20;
        }
    } while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
    sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE)
        return fail(QStringLiteral("backup failed: %1").arg(QString::fromUtf8(sqlite3_errstr(rc))));
    rc = sqlite3_close(files.copy);
    files.copy = nullptr;
    if (rc != SQLITE_OK)
        return fail(QString::fromUtf8(sqlite3_errstr(rc)));

    // link() never replaces an existing file, so a copy that appeared meanwhile is kept
    if (::link(QFile::encodeName(files.partPath).constData(), QFile::encodeName(dest).constData()) != 0)
        return fail(QStringLiteral("%1: %2").arg(dest, QString::fromLocal8Bit(std::strerror(errno))));
    return true; // the part file goes with files
}

} // namespace yanlan
