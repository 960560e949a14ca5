#pragma once

#include <QDateTime>

namespace market {

// Where the service takes the time from; tests put a clock of their own in its place.
class MarketClock
{
public:
    virtual ~MarketClock() = default;
    virtual QDateTime now() const = 0;
};

// The local time of the machine, optionally shifted so that the service starts at a chosen
// moment and runs on from there.
class SystemMarketClock : public MarketClock
{
public:
    SystemMarketClock() = default;
    explicit SystemMarketClock(const QDateTime &startAt)
        : m_offsetMs(QDateTime::currentDateTime().msecsTo(startAt))
    {
    }

    QDateTime now() const override { return QDateTime::currentDateTime().addMSecs(m_offsetMs); }

private:
    qint64 m_offsetMs = 0;
};

} // namespace market
