#include "BundledMarket.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <csignal>
#include <sys/prctl.h>

namespace yanlan {

BundledMarket::~BundledMarket()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(3000))
        m_process.kill();
    m_process.waitForFinished(1000);
}

bool BundledMarket::start(const QString &programDir)
{
    const QString program = QDir(programDir).filePath(QStringLiteral("yanlan-market"));
    if (!QFileInfo(program).isExecutable())
        return false;
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // the service goes with the program even when the program is killed
    m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    // the market trades around the clock, so practice does not wait for the exchange's hours
    m_process.start(program, {QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"),
                              QStringLiteral("--clock"), QStringLiteral("always")});
    if (!m_process.waitForStarted(3000))
        return false;

    static const QRegularExpression listening(QStringLiteral("^listening on (\\S+:\\d+)"));
    const QDeadlineTimer deadline(5000);
    while (!deadline.hasExpired()) {
        if (!m_process.canReadLine() && !m_process.waitForReadyRead(int(deadline.remainingTime())))
            break;
        while (m_process.canReadLine()) {
            const QRegularExpressionMatch match =
                listening.match(QString::fromLocal8Bit(m_process.readLine()));
            if (match.hasMatch()) {
                m_host = match.captured(1);
                return true;
            }
        }
    }
    m_process.kill();
    m_process.waitForFinished(1000);
    return false;
}

} // namespace yanlan
