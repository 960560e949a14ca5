#include "RawReplyServer.h"

#include <QtGlobal>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace yanlan::test {

namespace {

constexpr int PollMilliseconds = 20; // how soon a stop is noticed

// What the scripts' connections share with the server.
struct Shared
{
    std::mutex mutex;
    std::condition_variable stopped;
    std::atomic<bool> stopping{false};
    std::atomic<qint64> bytesSent{0};
};

class SocketConnection : public RawConnection
{
public:
    SocketConnection(int socket, Shared &state) : m_socket(socket), m_state(state) {}

    bool readRequestHead()
    {
        char buffer[4096];
        while (!m_request.contains("\r\n\r\n")) {
            if (m_state.stopping)
                return false;
            pollfd readable{m_socket, POLLIN, 0};
            const int ready = ::poll(&readable, 1, PollMilliseconds);
            if (ready < 0 && errno != EINTR)
                return false;
            if (ready <= 0)
                continue;
            const ssize_t got = ::recv(m_socket, buffer, sizeof buffer, 0);
            if (got <= 0)
                return false;
            m_request.append(buffer, static_cast<qsizetype>(got));
        }
        return true;
    }

    QByteArray request() const override { return m_request; }

    bool send(const QByteArray &bytes) override
    {
        qsizetype offset = 0;
        while (offset < bytes.size()) {
            if (m_state.stopping)
                return false;
            pollfd writable{m_socket, POLLOUT, 0};
            const int ready = ::poll(&writable, 1, PollMilliseconds);
            if (ready < 0 && errno != EINTR)
                return false;
            if (ready <= 0)
                continue;
            if (writable.revents & (POLLERR | POLLHUP))
                return false;
            const ssize_t sent = ::send(m_socket, bytes.constData() + offset,
                                        static_cast<size_t>(bytes.size() - offset), MSG_NOSIGNAL);
            if (sent < 0) {
                if (errno == EINTR || errno == EAGAIN)
                    continue;
                return false;
            }
            offset += sent;
            m_state.bytesSent += sent;
        }
        return true;
    }

    bool pause(int milliseconds) override
    {
        std::unique_lock lock(m_state.mutex);
        return !m_state.stopped.wait_for(lock, std::chrono::milliseconds(milliseconds),
                                         [this] { return m_state.stopping.load(); });
    }

private:
    int m_socket;
    Shared &m_state;
    QByteArray m_request;
};

} // namespace

struct RawReplyServer::State : Shared
{
    Script script;
    int listener = -1;
    int port = 0;
    std::thread acceptor;
    std::vector<std::thread> connections;
    std::vector<int> sockets;
    std::atomic<int> connectionCount{0};

    void serve(int socket)
    {
        SocketConnection connection(socket, *this);
        if (connection.readRequestHead())
            script(connection);
        ::shutdown(socket, SHUT_RDWR);
    }
};

RawReplyServer::RawReplyServer(Script script) : m_state(std::make_unique<State>())
{
    State *state = m_state.get();
    state->script = std::move(script);

    state->listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (state->listener < 0 ||
        ::bind(state->listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
        ::getsockname(state->listener, reinterpret_cast<sockaddr *>(&address), &length) != 0 ||
        ::listen(state->listener, SOMAXCONN) != 0)
        qFatal("the raw reply server cannot listen on a loopback port");
    state->port = ntohs(address.sin_port);

    state->acceptor = std::thread([state] {
        while (!state->stopping) {
            pollfd incoming{state->listener, POLLIN, 0};
            if (::poll(&incoming, 1, PollMilliseconds) <= 0)
                continue;
            const int socket = ::accept(state->listener, nullptr, nullptr);
            if (socket < 0)
                continue;
            ++state->connectionCount;
            std::lock_guard lock(state->mutex);
            state->sockets.push_back(socket);
            state->connections.emplace_back([state, socket] { state->serve(socket); });
        }
    });
}

RawReplyServer::~RawReplyServer()
{
    {
        std::lock_guard lock(m_state->mutex);
        m_state->stopping = true;
    }
    m_state->stopped.notify_all();
    m_state->acceptor.join();
    // no new connections from here on; the scripts notice the stop within a poll
    for (std::thread &connection : m_state->connections)
        connection.join();
    for (const int socket : m_state->sockets)
        ::close(socket);
    ::close(m_state->listener);
}

QString RawReplyServer::host() const
{
    return QStringLiteral("127.0.0.1:%1").arg(m_state->port);
}

int RawReplyServer::connectionCount() const
{
    return m_state->connectionCount;
}

qint64 RawReplyServer::bytesSent() const
{
    return m_state->bytesSent;
}

} // namespace yanlan::test
