#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

namespace yanlan::test {

// One accepted connection of a RawReplyServer, as its script sees it.
class RawConnection
{
public:
    virtual ~RawConnection() = default;
    // The request head as received, up to and including the blank line.
    virtual QByteArray request() const = 0;
    // Sends all of the bytes; false once the peer has gone or the server stops.
    virtual bool send(const QByteArray &bytes) = 0;
    // Waits, cut short when the server stops; false when it was cut short.
    virtual bool pause(int milliseconds) = 0;
};

// A TCP server on 127.0.0.1 at a port of the system's choosing that answers every
// connection by running a script over the raw socket, for replies that no HTTP library
// sends: no status line, no end, a trickle. The connection is closed when the script
// returns. Scripts run on threads of their own and must return once send() or pause()
// returns false.
class RawReplyServer
{
public:
    using Script = std::function<void(RawConnection &)>;

    explicit RawReplyServer(Script script);
    ~RawReplyServer(); // stops every script and waits for it
    RawReplyServer(const RawReplyServer &) = delete;
    RawReplyServer &operator=(const RawReplyServer &) = delete;

    QString host() const; // "127.0.0.1:<port>"
    int connectionCount() const;
    // Bytes the scripts have sent, all connections together.
    qint64 bytesSent() const;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace yanlan::test
