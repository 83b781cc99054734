/*
 * Wraps one blocking IPv4 TCP connection to the loopback address: the constructor connects at
 * once, send writes a buffer in one call, and the receive methods poll with a time-out before each
 * read. receive and closedByPeer set m_closed when a read returns zero or fails, and receiveAll
 * and closedByPeer stop on it.
 */
#include "rawclient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

// The socket is made in the initialiser; when socket() fails, m_fd is negative and connect is
// never tried, so connected() stays false.
RawClient::RawClient(int port)
    : m_fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0))
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(quint16(port));
    m_connected = m_fd >= 0 && ::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
}

RawClient::~RawClient()
{
    ::close(m_fd);
}

bool RawClient::send(const QByteArray& bytes)
{
    // Success needs the whole buffer taken by a single send(); MSG_NOSIGNAL turns a write to a
    // closed peer into an error return instead of SIGPIPE.
    return ::send(m_fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL) == bytes.size();
}

QByteArray RawClient::receive(qsizetype length, int waitMs)
{
    QByteArray bytes;
    char buffer[4096];
    pollfd entry{m_fd, POLLIN, 0};
    // Each read asks only for what is still missing, capped at the 4096-byte buffer, so 10000
    // bytes take at least three reads; a poll time-out ends the loop with what has come.
    while (bytes.size() < length && ::poll(&entry, 1, waitMs) == 1) {
        const ssize_t n = ::recv(m_fd, buffer, size_t(qMin<qsizetype>(length - bytes.size(), sizeof buffer)), 0);
        // Zero is an orderly close and a negative value a failure; both count as closed.
        if (n <= 0) {
            m_closed = true;
            break;
        }
        bytes.append(buffer, qsizetype(n));
    }
    return bytes;
}

QByteArray RawClient::receiveAll(int waitMs)
{
    QByteArray bytes;
    while (!m_closed) {
        const QByteArray more = receive(4096, waitMs);
        if (more.isEmpty()) {
            break;
        }
        bytes += more;
    }
    return bytes;
}

bool RawClient::closedByPeer(int waitMs)
{
    pollfd entry{m_fd, POLLIN, 0};
    char buffer[4096];
    while (!m_closed && ::poll(&entry, 1, waitMs) == 1) {
        // Pending data is drained without blocking; only a zero or failing read marks the close,
        // so a peer that keeps sending keeps the loop going.
        m_closed = ::recv(m_fd, buffer, sizeof buffer, MSG_DONTWAIT) <= 0;
    }
    return m_closed;
}
