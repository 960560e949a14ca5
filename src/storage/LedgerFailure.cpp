#include "LedgerFailure.h"

#include <QChar>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace yanlan {

QString ledgerFailureCause(int sqliteResultCode)
{
    switch (sqliteResultCode & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return QStringLiteral("账本正被其他程序使用(已锁定),请稍后再试");
    case SQLITE_FULL: return QStringLiteral("磁盘已满,账本无法写入");
    case SQLITE_READONLY: return QStringLiteral("账本文件只读,无法写入");
    case SQLITE_PERM:
    case SQLITE_AUTH: return QStringLiteral("没有访问账本文件的权限");
    case SQLITE_CANTOPEN: return QStringLiteral("无法打开账本文件");
    case SQLITE_IOERR: return QStringLiteral("读写账本文件时出错");
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB: return QStringLiteral("账本文件已损坏或不是账本");
    case SQLITE_NOMEM: return QStringLiteral("内存不足");
    case SQLITE_CONSTRAINT: return QStringLiteral("账本拒绝了这项修改");
    default: return QStringLiteral("账本语句执行出错");
    }
}

QString ledgerFailureDetail(int sqliteResultCode, const QString &engineText)
{
    return ledgerFailureCause(sqliteResultCode) + QChar(13) + engineText;
}

QString unusableLedgerFile(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return QStringLiteral("%1 不存在").arg(path);
    if (info.isDir())
        return QStringLiteral("%1 是文件夹,不是账本文件").arg(path);
    if (!info.isFile())
        return QStringLiteral("%1 不是普通文件,不是账本文件").arg(path);
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0)
        return QStringLiteral("不能读取 %1:%2")
            .arg(path, errno == EACCES || errno == EPERM
                           ? QStringLiteral("没有读取权限")
                           : QString::fromLocal8Bit(std::strerror(errno)));
    ::close(fd);
    if (info.size() == 0)
        return QStringLiteral("%1 是空文件,不是账本").arg(path);
    return {};
}

} // namespace yanlan
