#include "LedgerBackup.h"

#include "LedgerCheck.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QThread>

#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace yanlan {

namespace {

// Waits this long in all for a writer to let go of the ledger.
constexpr int LockWaitMilliseconds = 30000;

// The cause in words from a C library error number.
QString systemCause(int number)
{
    switch (number) {
    case EACCES:
    case EPERM: return QStringLiteral("没有权限");
    case EROFS: return QStringLiteral("文件系统只读");
    case ENOSPC: return QStringLiteral("磁盘已满");
    case ENOENT: return QStringLiteral("不存在");
    default: return QString::fromLocal8Bit(std::strerror(number));
    }
}

QString sqliteMessage(sqlite3 *db, int rc)
{
    return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
}

// Why no copy can be made in the folder of dest, naming the folder and the cause; empty
// when the folder is there and takes new files.
QString unusableDestinationFolder(const QString &dest)
{
    const QFileInfo folder(QFileInfo(dest).absolutePath());
    if (!folder.exists())
        return QStringLiteral("目标文件夹 %1 不存在").arg(folder.filePath());
    if (!folder.isDir())
        return QStringLiteral("%1 不是文件夹").arg(folder.filePath());
    if (::access(QFile::encodeName(folder.filePath()).constData(), W_OK | X_OK) != 0)
        return QStringLiteral("不能在目标文件夹 %1 中写入:%2")
            .arg(folder.filePath(), systemCause(errno));
    return {};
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

// Whether the open source is a ledger: it has the four original tables. Reading the schema
// is also the first read, which rolls back a write that a stopped program left half done.
QString notALedger(sqlite3 *db, const QString &source)
{
    sqlite3_stmt *statement = nullptr;
    int rc = sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type='table'", -1,
                                &statement, nullptr);
    QStringList missing{QStringLiteral("tUser"), QStringLiteral("tAccount"),
                        QStringLiteral("tStore"), QStringLiteral("tJXC")};
    if (rc == SQLITE_OK) {
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
            const QString name = QString::fromUtf8(
                reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
            missing.removeIf([&](const QString &table) {
                return table.compare(name, Qt::CaseInsensitive) == 0;
            });
        }
    }
    sqlite3_finalize(statement);
    if (rc != SQLITE_DONE) {
        const int extended = sqlite3_extended_errcode(db);
        if (extended == SQLITE_READONLY_ROLLBACK || extended == SQLITE_READONLY)
            return QStringLiteral("%1 留有一次没有完成的写入(%1-journal),要撤销它须能写这个账本:"
                                  "请用能写它的用户重新备份,或以这个用户启动一次砚澜")
                .arg(source);
        if ((extended & 0xff) == SQLITE_NOTADB)
            return QStringLiteral("%1 不是账本: %2").arg(source, sqliteMessage(db, rc));
        return QStringLiteral("不能读取 %1: %2").arg(source, sqliteMessage(db, rc));
    }
    if (!missing.isEmpty())
        return QStringLiteral("%1 不是账本:没有 %2 表")
            .arg(source, missing.join(QStringLiteral("、")));
    return {};
}

// Why no copy of source can be made at dest, found before anything is opened; empty when
// nothing is in the way.
QString unusablePaths(const QString &source, const QString &dest)
{
    QString problem = unusableLedgerFile(source);
    if (!problem.isEmpty())
        return problem;
    if (QFileInfo::exists(dest))
        return QStringLiteral("%1 已存在,不会覆盖它").arg(dest);
    problem = unusableDestinationFolder(dest);
    if (!problem.isEmpty())
        return problem;
    const QString partPath = dest + QStringLiteral(".part");
    if (QFileInfo::exists(partPath))
        return QStringLiteral("%1 已存在,不会覆盖它").arg(partPath);
    return {};
}

// Copies the open source into the open copy and closes the copy; why that failed, or an empty
// text.
QString copyWhole(BackupFiles &files)
{
    sqlite3_backup *backup = sqlite3_backup_init(files.copy, "main", files.source, "main");
    if (!backup)
        return QStringLiteral("不能开始备份: %1").arg(sqliteMessage(files.copy, SQLITE_ERROR));
    // the whole file in one step under one read lock, so no write lands half-way; a writer
    // holding the lock is waited for
    int waited = 0;
    int rc = SQLITE_OK;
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
    if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
        return QStringLiteral("账本一直被其他程序占用(已等 %1 秒),请稍后再试")
            .arg(LockWaitMilliseconds / 1000);
    if (rc != SQLITE_DONE)
        return QStringLiteral("复制时出错: %1").arg(QString::fromUtf8(sqlite3_errstr(rc)));
    rc = sqlite3_close(files.copy);
    files.copy = nullptr;
    if (rc != SQLITE_OK)
        return QStringLiteral("写完 %1 时出错: %2")
            .arg(files.partPath, QString::fromUtf8(sqlite3_errstr(rc)));
    return {};
}

} // namespace

bool backupLedgerFile(const QString &source, const QString &dest, QString *error)
{
    auto fail = [error](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    const QString unusable = unusablePaths(source, dest);
    if (!unusable.isEmpty())
        return fail(unusable);
    const QString partPath = dest + QStringLiteral(".part");
    BackupFiles files;

    // read and write, as the program opens it, so that a write a stopped program left half
    // done is rolled back; the copy itself only reads (a file the user may not write is
    // opened for reading only)
    int rc = sqlite3_open_v2(QFile::encodeName(source).constData(), &files.source,
                             SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK)
        return fail(QStringLiteral("不能打开 %1: %2").arg(source, sqliteMessage(files.source, rc)));
    sqlite3_busy_timeout(files.source, LockWaitMilliseconds);
    const QString notLedger = notALedger(files.source, source);
    if (!notLedger.isEmpty())
        return fail(notLedger);

    files.partPath = partPath;
    rc = sqlite3_open_v2(QFile::encodeName(files.partPath).constData(), &files.copy,
                         SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        const int number = files.copy ? sqlite3_system_errno(files.copy) : 0;
        return fail(
            QStringLiteral("不能新建 %1: %2")
                .arg(partPath, number ? systemCause(number) : sqliteMessage(files.copy, rc)));
    }
    const QString copyProblem = copyWhole(files);
    if (!copyProblem.isEmpty())
        return fail(copyProblem);

    // link() never replaces an existing file, so a copy that appeared meanwhile is kept
    if (::link(QFile::encodeName(files.partPath).constData(),
               QFile::encodeName(dest).constData()) != 0)
        return fail(QStringLiteral("不能建立 %1: %2").arg(dest, systemCause(errno)));
    return true; // the part file goes with files
}

} // namespace yanlan
