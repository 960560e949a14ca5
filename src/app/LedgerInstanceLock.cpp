#include "LedgerInstanceLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace yanlan {

LedgerInstanceLock::~LedgerInstanceLock()
{
    if (m_fd >= 0)
        ::close(m_fd); // lets the lock go
}

bool LedgerInstanceLock::acquire(const QString &ledgerPath)
{
    if (m_fd >= 0)
        return true;
    const QByteArray path = QFile::encodeName(ledgerPath);
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return true;
    int result;
    do {
        result = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        const bool heldElsewhere = errno == EWOULDBLOCK;
        ::close(fd);
        return !heldElsewhere; // a file system without locks keeps working as before
    }
    m_fd = fd;
    return true;
}

QString LedgerInstanceLock::inUseMessage(const QString &ledgerPath)
{
    return QStringLiteral(
               "对不起,账本 %1 正在被另一个砚澜使用!\n请在那个窗口里继续,或先退出它再启动。")
        .arg(QDir::toNativeSeparators(QFileInfo(ledgerPath).absoluteFilePath()));
}

} // namespace yanlan
