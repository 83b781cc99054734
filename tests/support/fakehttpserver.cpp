/*
 * Runs an HTTP server on a loopback socket that handles one connection at a time. The constructor
 * binds a free port and starts serve on a thread. serve accepts clients; handle reads up to the
 * end of the headers, records the target and user agents under m_mutex, then answers with the next
 * queued reply, which may stall, stream without end or trickle out byte by byte. Every wait polls
 * m_stop in 50 ms slices, so once the destructor sets it the thread returns and can be joined.
 */
#include "fakehttpserver.h"

#include <QMutexLocker>

#include <chrono>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int kPollMs = 50;
constexpr int kDripMs = 200;

// A stop is noticed within about 50 ms. Returns false on stop or on a poll error; a hangup counts
// as readable and leaves recv to report it.
bool waitReadable(int fd, const std::atomic<bool>& stop)
{
    while (!stop) {
        pollfd entry{fd, POLLIN, 0};
        const int ready = poll(&entry, 1, kPollMs);
        if (ready > 0) {
            return true;
        }
        if (ready < 0) {
            return false;
        }
    }
    return false;
}

void sendAll(int fd, const QByteArray& bytes)
{
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL keeps a client that closed early from raising SIGPIPE in the test process;
        // a failed send just ends the reply.
        const ssize_t n = ::send(fd, bytes.constData() + sent, static_cast<size_t>(bytes.size() - sent), MSG_NOSIGNAL);
        if (n <= 0) {
            return;
        }
        sent += n;
    }
}

} // namespace

FakeHttpServer::FakeHttpServer()
{
    m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, which getsockname reads back below.
    address.sin_port = 0;
    ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    ::listen(m_listener, 8);
    socklen_t length = sizeof(address);
    ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);
    m_thread = std::thread(&FakeHttpServer::serve, this);
}

FakeHttpServer::~FakeHttpServer()
{
    // The flag must be set before join, because serve only returns once it sees the flag or poll
    // fails.
    m_stop = true;
    m_thread.join();
    ::close(m_listener);
}

void FakeHttpServer::push(const Reply& reply)
{
    const QMutexLocker locker(&m_mutex);
    m_replies.push_back(reply);
}

void FakeHttpServer::pushJson(const QByteArray& body, int status)
{
    push(Reply{status, body, Reply::Kind::Normal});
}

QStringList FakeHttpServer::targets() const
{
    const QMutexLocker locker(&m_mutex);
    return m_targets;
}

QStringList FakeHttpServer::userAgents() const
{
    const QMutexLocker locker(&m_mutex);
    return m_userAgents;
}

FakeHttpServer::Reply FakeHttpServer::nextReply()
{
    const QMutexLocker locker(&m_mutex);
    if (m_replies.empty()) {
        return Reply{200, QByteArrayLiteral("{\"en\":0}"), Reply::Kind::Normal};
    }
    Reply reply = m_replies.front();
    m_replies.pop_front();
    return reply;
}

void FakeHttpServer::serve()
{
    while (waitReadable(m_listener, m_stop)) {
        const int client = ::accept(m_listener, nullptr, nullptr);
        if (client >= 0) {
            handle(client);
            ::close(client);
        }
    }
}

void FakeHttpServer::handle(int client)
{
    QByteArray request;
    char buffer[4096];
    // Reading stops once the blank line after the headers has arrived; a request body is not
    // waited for.
    while (!request.contains("\r\n\r\n") && waitReadable(client, m_stop)) {
        const ssize_t n = ::recv(client, buffer, sizeof(buffer), 0);
        if (n <= 0) {
            return;
        }
        request.append(buffer, n);
    }
    const QList<QByteArray> lines = request.split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    {
        const QMutexLocker locker(&m_mutex);
        // The target is the second word of the request line; a malformed line records an empty
        // string.
        m_targets.append(QString::fromLatin1(first.value(1)));
        for (const QByteArray& line : lines) {
            // Header names match in any case; the 11 characters of the name and colon are dropped.
            if (line.toLower().startsWith("user-agent:")) {
                m_userAgents.append(QString::fromLatin1(line.mid(11).trimmed()));
            }
        }
    }
    const Reply reply = nextReply();
    switch (reply.kind) {
    case Reply::Kind::NeverAnswer:
        // Holds the connection open until the client gives up, the test releases it or ends.
        ++m_held;
        // m_held counts connections inside this loop, which heldConnections reports. The loop ends
        // on release, on stop, or when the client closes or fails; anything the client sends
        // meanwhile is read and discarded.
        while (!m_release && !m_stop) {
            pollfd entry{client, POLLIN, 0};
            const int ready = poll(&entry, 1, kPollMs);
            if (ready < 0 || (ready > 0 && ::recv(client, buffer, sizeof(buffer), 0) <= 0)) {
                break;
            }
        }
        --m_held;
        return;
    case Reply::Kind::Endless: {
        // No Content-Length is sent, and the body opens a JSON string that is never closed; up to
        // 1024 chunks of 64 KiB (64 MiB) follow unless a send fails or the server stops.
        sendAll(client, QByteArrayLiteral("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                                          "Connection: close\r\n\r\n{\"en\":0,\"msg\":\""));
        const QByteArray chunk(64 * 1024, 'x');
        for (int i = 0; i < 1024 && !m_stop; ++i) {
            const ssize_t n = ::send(client, chunk.constData(), static_cast<size_t>(chunk.size()), MSG_NOSIGNAL);
            if (n <= 0) {
                return;
            }
        }
        return;
    }
    case Reply::Kind::Drip:
        // Each byte is followed by a 200 ms pause, so a 100-byte answer takes 20 s; m_stop is
        // checked before each byte.
        for (const char byte : response(reply)) {
            if (m_stop || ::send(client, &byte, 1, MSG_NOSIGNAL) <= 0) {
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(kDripMs));
        }
        return;
    case Reply::Kind::Normal:
        break;
    }
    sendAll(client, response(reply));
}

QByteArray FakeHttpServer::response(const Reply& reply)
{
    // Content-Length is the body size, and Connection: close matches the server closing each
    // connection after one answer.
    const QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + " X\r\nContent-Type: application/json\r\n"
                            + "Content-Length: " + QByteArray::number(reply.body.size())
                            + "\r\nConnection: close\r\n\r\n";
    return head + reply.body;
}
