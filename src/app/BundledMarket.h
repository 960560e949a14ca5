#pragma once

#include <QProcess>
#include <QString>

namespace yanlan {

// The simulated quote service installed beside the program (yanlan-market), started on a free
// loopback port for a run that was given no quote service of its own, and stopped with it.
class BundledMarket
{
public:
    BundledMarket() = default;
    ~BundledMarket();
    BundledMarket(const BundledMarket &) = delete;
    BundledMarket &operator=(const BundledMarket &) = delete;

    // Starts programDir/yanlan-market and waits until it listens; false when there is none
    // or it does not come up within a few seconds.
    bool start(const QString &programDir);
    // "127.0.0.1:PORT" of the running service.
    QString host() const { return m_host; }

private:
    QProcess m_process;
    QString m_host;
};

} // namespace yanlan
