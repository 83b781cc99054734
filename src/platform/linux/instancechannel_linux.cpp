/*
 * Implements the single-instance channel over a Unix stream socket at an abstract address hashed
 * from the program directory and lock name. The running copy listens without blocking. A notifier
 * on the listener accepts connections from the same user, and each accepted connection gets its
 * own notifier. readFrom() collects bytes until the peer shuts down its write side. It then
 * answers one acknowledgement byte, closes the connection and emits received(). The second copy
 * connects, writes the whole UTF-8 text, half-closes and waits for that byte.
 */
#include "platform/instancechannel.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

constexpr char Acknowledged = '1';
// Serves both as the listen backlog and as the cap on connections being read at once in accept().
constexpr int Backlog = 8;

sockaddr_un addressOf(const QByteArray& name, socklen_t& length)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // An abstract address begins with a zero byte; its name is not zero-terminated.
    const std::size_t size = std::min<std::size_t>(std::size_t(name.size()), sizeof(address.sun_path) - 1);
    std::memcpy(address.sun_path + 1, name.constData(), size);
    // Only the leading zero byte and the name are counted, because any further byte would join the
    // abstract name. For the 47-byte name this gives 2 + 1 + 47 = 50 on Linux.
    length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + size);
    return address;
}

bool sameUser(int fd)
{
    ucred peer{};
    socklen_t length = sizeof(peer);
    // A failed credentials query counts as another user.
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && peer.uid == ::getuid();
}

// Waits for fd to become ready for `events` until the deadline; false on a time-out or an error.
bool waitFor(int fd, short events, const QDeadlineTimer& deadline)
{
    pollfd ready{fd, events, 0};
    int result = 0;
    do {
        // After each EINTR the remaining time is recomputed; once the deadline has passed, poll
        // runs with a zero wait.
        result = ::poll(&ready, 1, static_cast<int>(std::max<qint64>(0, deadline.remainingTime())));
    } while (result < 0 && errno == EINTR);
    return result > 0 && (ready.revents & events) != 0;
}

} // namespace

InstanceChannel::InstanceChannel(const QString& programDir, const QString& name, QObject* parent)
    : QObject(parent)
    // The folder's path can be long, and a socket name cannot: a digest of it names the channel.
    , m_address("movira-"
                + QCryptographicHash::hash((programDir + QLatin1Char('\n') + name).toUtf8(), QCryptographicHash::Sha256)
                      .toHex()
                      .left(40))
{
}

InstanceChannel::~InstanceChannel()
{
    for (auto it = m_incoming.begin(); it != m_incoming.end(); ++it) {
        ::close(it.key());
    }
    if (m_listener >= 0) {
        ::close(m_listener);
    }
}

bool InstanceChannel::listen()
{
    if (m_listener >= 0) {
        return true;
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    socklen_t length = 0;
    const sockaddr_un address = addressOf(m_address, length);
    // While another copy holds the abstract name, bind fails, which is how a second listener is
    // refused.
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0 || ::listen(fd, Backlog) != 0) {
        ::close(fd);
        return false;
    }
    m_listener = fd;
    m_accepting = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(m_accepting, &QSocketNotifier::activated, this, &InstanceChannel::accept);
    return true;
}

void InstanceChannel::accept()
{
    for (;;) {
        // The listener is non-blocking: the loop takes every pending connection and ends when
        // accept4 has none left or fails.
        const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            return;
        }
        // Connections from another user, and any beyond Backlog already being read, are closed
        // unread.
        if (!sameUser(fd) || m_incoming.size() >= Backlog) {
            ::close(fd);
            continue;
        }
        Incoming& incoming = m_incoming[fd];
        incoming.notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        connect(incoming.notifier, &QSocketNotifier::activated, this, [this, fd] { readFrom(fd); });
    }
}

void InstanceChannel::readFrom(int fd)
{
    auto it = m_incoming.find(fd);
    if (it == m_incoming.end()) {
        return;
    }
    char buffer[1024];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof(buffer));
        if (got > 0) {
            // Bounded before it is kept: a sender that talks on is cut off.
            if (it->bytes.size() + got > MaxMessageBytes) {
                drop(fd);
                return;
            }
            it->bytes.append(buffer, static_cast<qsizetype>(got));
            continue;
        }
        // The sender has not finished, so the notifier wakes this method again when more arrives.
        if (got < 0 && (errno == EAGAIN || errno == EINTR)) {
            return;
        }
        break;
    }
    // The sender has finished writing (or failed): a whole message is acknowledged and announced.
    const QByteArray message = it->bytes;
    // An empty connection is dropped with no acknowledgement and no signal.
    const bool whole = !message.isEmpty();
    if (whole) {
        const char ack = Acknowledged;
        // MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE; a failed acknowledgement does not
        // stop the announcement.
        [[maybe_unused]] const ssize_t sent = ::send(fd, &ack, 1, MSG_NOSIGNAL);
    }
    // The connection is dropped before the signal, so its entry and fd are gone whatever the
    // connected slots do.
    drop(fd);
    if (whole) {
        Q_EMIT received(QString::fromUtf8(message));
    }
}

void InstanceChannel::drop(int fd)
{
    auto it = m_incoming.find(fd);
    if (it == m_incoming.end()) {
        return;
    }
    // The notifier is disabled at once and deleted later, because drop() can run inside that
    // notifier's own activated signal.
    it->notifier->setEnabled(false);
    it->notifier->deleteLater();
    m_incoming.erase(it);
    ::close(fd);
}

bool InstanceChannel::send(const QString& message, int timeoutMs) const
{
    const QByteArray bytes = message.toUtf8();
    if (bytes.isEmpty() || bytes.size() > MaxMessageBytes) {
        return false;
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    // The deadline starts here, so connecting and writing shorten the wait for the
    // acknowledgement; those blocking calls are not bounded by it.
    const QDeadlineTimer deadline(timeoutMs);
    socklen_t length = 0;
    const sockaddr_un address = addressOf(m_address, length);
    bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0;
    for (qsizetype written = 0; ok && written < bytes.size();) {
        const ssize_t put = ::send(fd, bytes.constData() + written, std::size_t(bytes.size() - written), MSG_NOSIGNAL);
        if (put > 0) {
            written += put;
        } else if (put < 0 && errno != EINTR) {
            ok = false;
        }
    }
    char ack = 0;
    // Half-closing the write side gives the listener its end of file, which is what makes it
    // acknowledge.
    ok = ok && ::shutdown(fd, SHUT_WR) == 0 && waitFor(fd, POLLIN, deadline) && ::read(fd, &ack, 1) == 1
         && ack == Acknowledged;
    ::close(fd);
    return ok;
}
