/*
 * Carries one request and its reply at a time over a non-blocking IPv4 TCP socket. Connect
 * resolves the host, connects within the connect timeout and allocates one buffer whose start is
 * the header; Send and ExchangeCompressed put the body after it and send both together, and
 * Receive and ReceiveInto read the reply header into the same buffer and inflate the body into the
 * caller's memory. Every wait goes through waitReady, which polls in 100 ms slices and also ends
 * at the exchange deadline or on the work deadline. Request methods return 1 or 0, leaving
 * m_lastError and m_lastFailure set on failure.
 */
#include "core/transfer/transfersocket.h"

#include "core/common/lenientint.h"
#include "core/common/workdeadline.h"
#include "core/transfer/inflatingreply.h"

#include <zlib.h>

#include <algorithm>
#include <optional>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace TransferProtocol;

namespace {

// Tries a name lookup limited to IPv4 and takes its first address; only when that fails is the
// text parsed as a dotted address, and found is freed before the address is returned.
std::optional<in_addr> resolveIpv4(const QString& host)
{
    const QByteArray name = host.toUtf8();
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(name.constData(), nullptr, &hints, &found) == 0 && found) {
        const in_addr address = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr;
        freeaddrinfo(found);
        return address;
    }
    in_addr dotted{};
    if (inet_pton(AF_INET, name.constData(), &dotted) == 1) {
        return dotted;
    }
    return std::nullopt;
}

// Waits are cut into slices this long, so that a cancel or a deadline is noticed within one.
constexpr int kWaitSliceMs = 100;

} // namespace

TransferSocket::TransferSocket() = default;

TransferSocket::~TransferSocket()
{
    Close();
}

// All three are in milliseconds: connectMs bounds the connect, ioMs each wait for the socket to
// become ready, and exchangeMs a whole request and its reply from the moment it is sent.
void TransferSocket::setTimeouts(int connectMs, int ioMs, int exchangeMs)
{
    m_connectTimeoutMs = connectMs;
    m_ioTimeoutMs = ioMs;
    m_exchangeMs = exchangeMs;
}

// Waits until fd is ready for events: false when idleMs pass without it, `end` passes, or the work's
// deadline passes or is cancelled (m_lastError and m_lastFailure then say which).
bool TransferSocket::waitReady(int fd, short events, int idleMs, Clock::time_point end)
{
    // The idle limit restarts with every call while end stays fixed: with idleMs 5000 and end 2 s
    // away the wait ends after 2 s, with end 10 s away after 5 s.
    end = std::min(end, Clock::now() + std::chrono::milliseconds(idleMs));
    for (;;) {
        if (m_workDeadline != nullptr && m_workDeadline->cancelled()) {
            m_lastError = QStringLiteral("cancelled");
            m_lastFailure = TransportFailure::Cancelled;
            return false;
        }
        auto leftMs = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        if (m_workDeadline != nullptr) {
            leftMs = std::min<long long>(leftMs, m_workDeadline->remainingMs(kWaitSliceMs));
        }
        if (leftMs <= 0) {
            m_lastError = QStringLiteral("timed out");
            m_lastFailure = TransportFailure::TimedOut;
            return false;
        }
        pollfd entry{fd, events, 0};
        // poll waits at most one slice; a zero result just loops, checking the cancel and the time
        // left again.
        const int ready = ::poll(&entry, 1, static_cast<int>(std::min<long long>(leftMs, kWaitSliceMs)));
        if (ready > 0) {
            return true;
        }
        if (ready < 0 && errno != EINTR) {
            m_lastError = QStringLiteral("poll: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
            m_lastFailure = TransportFailure::ServiceError;
            return false;
        }
    }
}

void TransferSocket::Close()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

int TransferSocket::Connect(const QString& host, const QString& port, const QByteArray& token)
{
    // Any earlier socket is closed first and the buffer is allocated anew, so a reconnect starts
    // from a header that is zeroed and then given the token.
    Close();
    m_buffer = std::make_unique<char[]>(BufferSize);
    std::memset(m_buffer.get(), 0, HeaderSize);
    writeTextField(m_buffer.get(), token);

    // Set before the lookup so that an unknown host or a port outside 1 to 65535 reports
    // Unreachable.
    m_lastFailure = TransportFailure::Unreachable;
    const std::optional<in_addr> address = resolveIpv4(host);
    const int portNumber = LenientToInt(port);
    if (!address || portNumber <= 0 || portNumber > 65535) {
        m_lastError = QStringLiteral("cannot resolve %1 or bad port %2").arg(host, port);
        return 1;
    }
    // Non-blocking from the start, so the connect below can be bounded by the connect timeout
    // instead of the system's.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        m_lastError = QString::fromLocal8Bit(std::strerror(errno));
        m_lastFailure = TransportFailure::ServiceError;
        return 1;
    }
    const int size = BufferSize;
    ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);

    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(static_cast<uint16_t>(portNumber));
    peer.sin_addr = *address;
    int result = ::connect(fd, reinterpret_cast<sockaddr*>(&peer), sizeof peer);
    // EINPROGRESS means the connect goes on in the background: writability signals that it ended
    // and SO_ERROR tells its outcome.
    if (result != 0 && errno == EINPROGRESS) {
        if (!waitReady(fd, POLLOUT, m_connectTimeoutMs, Clock::time_point::max())) {
            // A connection that does not come about in time is a service out of reach, not a slow one.
            if (m_lastFailure == TransportFailure::TimedOut) {
                m_lastFailure = TransportFailure::Unreachable;
            }
            m_lastError = QStringLiteral("connect: %1").arg(m_lastError);
            ::close(fd);
            return 1;
        }
        int error = 0;
        socklen_t length = sizeof error;
        ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length);
        result = error == 0 ? 0 : -1;
        // errno takes the connect's own error so that the message below names it.
        errno = error;
    }
    if (result != 0) {
        m_lastError = QStringLiteral("connect: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        m_lastFailure = TransportFailure::Unreachable;
        ::close(fd);
        return 1;
    }
    m_fd = fd;
    m_lastFailure = TransportFailure::None;
    return 1;
}

// Loops until every byte is out; MSG_NOSIGNAL turns a write to a closed peer into an error instead
// of a SIGPIPE.
bool TransferSocket::sendAll(const char* data, int length)
{
    int sent = 0;
    while (sent < length) {
        const ssize_t n = ::send(m_fd, data + sent, static_cast<size_t>(length - sent), MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<int>(n);
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
            if (errno != EINTR && !waitReady(m_fd, POLLOUT, m_ioTimeoutMs, m_exchangeEnd)) {
                m_lastError = QStringLiteral("send: %1").arg(m_lastError);
                return false;
            }
        } else {
            m_lastError = QStringLiteral("send: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
            m_lastFailure = TransportFailure::Dropped;
            return false;
        }
    }
    return true;
}

// Returns the bytes that one receive brought (at most length), 0 when the peer has closed, or -1 on an
// error or when the wait ended.
int TransferSocket::receiveSome(char* data, int length)
{
    for (;;) {
        const ssize_t n = ::recv(m_fd, data, static_cast<size_t>(length), 0);
        if (n >= 0) {
            return static_cast<int>(n);
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            m_lastError = QStringLiteral("receive: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
            m_lastFailure = TransportFailure::Dropped;
            return -1;
        }
        // Nothing to read yet: waits for data and then receives again; the failure kind set by the
        // wait is kept.
        if (!waitReady(m_fd, POLLIN, m_ioTimeoutMs, m_exchangeEnd)) {
            m_lastError = QStringLiteral("receive: %1").arg(m_lastError);
            return -1;
        }
    }
}

// Returns the bytes received before the peer closed (may be fewer than length), or -1 on an error.
int TransferSocket::receiveUpTo(char* data, int length)
{
    // Stops early only when the peer closes, so a short count means the connection ended inside
    // the read.
    int received = 0;
    while (received < length) {
        const int n = receiveSome(data + received, length - received);
        if (n < 0) {
            return -1;
        }
        if (n == 0) {
            break;
        }
        received += n;
    }
    return received;
}

// An empty why keeps the earlier text and kind, so a cause set deeper down is not overwritten; the
// constant 0 lets callers return the call directly.
int TransferSocket::fail(const QString& why, TransportFailure failure)
{
    if (!why.isEmpty()) {
        m_lastError = why;
        m_lastFailure = failure;
    }
    return 0;
}

bool TransferSocket::prepareHeader(Command command)
{
    if (!m_buffer) {
        fail(QStringLiteral("not connected"), TransportFailure::Unreachable);
        return false;
    }
    m_buffer[CommandOffset] = static_cast<char>(command);
    m_buffer[FlagOffset] = 1;
    if (m_fd < 0) {
        // The connect said why it failed; keep that.
        fail(m_lastError.isEmpty() ? QStringLiteral("no connection") : QString(), TransportFailure::Unreachable);
        return false;
    }
    return true;
}

bool TransferSocket::sendBody(int bodyLength)
{
    // Each request starts a fresh exchange deadline that the reply's waits share: with exchangeMs
    // 30000 the send and the whole reply must finish within 30 s.
    m_lastFailure = TransportFailure::None;
    m_exchangeEnd = Clock::now() + std::chrono::milliseconds(m_exchangeMs);
    // The body length goes into the header little-endian, and header and body leave together in
    // one sendAll.
    writeLe32(m_buffer.get() + LengthOffset, static_cast<std::uint32_t>(bodyLength));
    return sendAll(m_buffer.get(), HeaderSize + bodyLength);
}

int TransferSocket::Send(Command command, const char* content, int contentLength)
{
    if (!prepareHeader(command)) {
        return 0;
    }
    // compress2 reads compressedLength as the room after the header and rewrites it with the
    // number of bytes it produced.
    uLongf compressedLength = BufferSize - HeaderSize;
    // Negative or oversize content, or a body that does not compress into the room left, fails
    // before anything is sent.
    if (contentLength < 0 || contentLength > BodySizeLimit
        || compress2(reinterpret_cast<Bytef*>(m_buffer.get() + HeaderSize), &compressedLength,
                     reinterpret_cast<const Bytef*>(content), static_cast<uLong>(contentLength), CompressionLevel)
               != Z_OK) {
        return fail(QStringLiteral("request cannot be compressed"), TransportFailure::ServiceError);
    }
    return sendBody(static_cast<int>(compressedLength)) ? 1 : 0;
}

int TransferSocket::Exchange(Command command, const char* content, int contentLength, char* reply, int* replyLength)
{
    if (Send(command, content, contentLength) != 1) {
        *replyLength = 0;
        return 0;
    }
    return Receive(reply, replyLength);
}

int TransferSocket::ExchangeCompressed(Command command, const char* body, int bodyLength, char* reply, int* replyLength)
{
    if (!prepareHeader(command)) {
        *replyLength = 0;
        return 0;
    }
    // The body is already compressed and is sent as it is, so its limit is the room after the
    // header rather than BodySizeLimit.
    if (bodyLength < 0 || bodyLength > BufferSize - HeaderSize) {
        *replyLength = 0;
        return fail(QStringLiteral("request body too large"), TransportFailure::ServiceError);
    }
    std::memcpy(m_buffer.get() + HeaderSize, body, static_cast<size_t>(bodyLength));
    if (!sendBody(bodyLength)) {
        *replyLength = 0;
        return 0;
    }
    return Receive(reply, replyLength);
}

int TransferSocket::Receive(char* reply, int* replyLength)
{
    // On entry *replyLength is the room in reply; it is zeroed at once so that every failure
    // reports no bytes.
    const int capacity = *replyLength;
    *replyLength = 0;
    if (m_fd < 0) {
        return fail(QStringLiteral("no connection"), TransportFailure::Unreachable);
    }
    InflatingReply body(m_buffer.get() + HeaderSize);
    if (ReceiveInto(body, reply, capacity) != 1) {
        return 0;
    }
    const int inflated = body.finish();
    if (inflated < 0) {
        return fail(body.error(), TransportFailure::BadReply);
    }
    *replyLength = inflated;
    if (body.flag() != 0) {
        return fail(QStringLiteral("reply flag %1").arg(static_cast<int>(static_cast<std::uint8_t>(body.flag()))),
                    TransportFailure::ServiceError);
    }
    m_lastError.clear();
    return 1;
}

int TransferSocket::ReceiveInto(InflatingReply& body, char* out, int capacity)
{
    if (m_fd < 0) {
        return fail(QStringLiteral("no connection"), TransportFailure::Unreachable);
    }
    char* header = m_buffer.get();
    m_lastFailure = TransportFailure::None;
    const int headerBytes = receiveUpTo(header, HeaderSize);
    // A negative count keeps the text and kind the receive left; a short count means the peer
    // closed inside the header and is reported as Dropped.
    if (headerBytes != HeaderSize) {
        return fail(headerBytes < 0 ? QString() : QStringLiteral("connection closed in a reply header"),
                    TransportFailure::Dropped);
    }
    // The length comes from the peer: it must fit the body area before a single byte is received into it.
    const std::uint32_t bodyLength = readLe32(header + LengthOffset);
    if (bodyLength > static_cast<std::uint32_t>(InflatingReply::BodyCapacity)) {
        return fail(QStringLiteral("reply body of %1 bytes exceeds the buffer").arg(bodyLength),
                    TransportFailure::BadReply);
    }
    // A refusal by begin is reported with begin's own reason as a ServiceError.
    if (!body.begin(static_cast<int>(bodyLength), header[FlagOffset], out, capacity)) {
        return fail(body.error(), TransportFailure::ServiceError);
    }
    while (body.missing() > 0) {
        const ssize_t n = ::recv(m_fd, body.receiveArea(), static_cast<size_t>(body.missing()), 0);
        const int error = errno;
        if (n > 0) {
            body.received(static_cast<int>(n));
            continue;
        }
        if (n < 0 && error == EINTR) {
            continue;
        }
        // Before waiting for more, or giving up on a closed connection, what came is inflated: a body that
        // is already wrong is the peer's fault, not the connection's.
        if (!body.catchUp()) {
            return fail(body.error(), TransportFailure::BadReply);
        }
        // A 1000-byte body closed with 400 bytes missing reports "after 600 of 1000".
        if (n == 0) {
            return fail(QStringLiteral("connection closed after %1 of %2 reply body bytes")
                            .arg(static_cast<int>(bodyLength) - body.missing())
                            .arg(bodyLength),
                        TransportFailure::Dropped);
        }
        if (error != EAGAIN && error != EWOULDBLOCK) {
            return fail(QStringLiteral("receive: %1").arg(QString::fromLocal8Bit(std::strerror(error))),
                        TransportFailure::Dropped);
        }
        if (!waitReady(m_fd, POLLIN, m_ioTimeoutMs, m_exchangeEnd)) {
            return fail(QStringLiteral("receive: %1").arg(m_lastError), m_lastFailure);
        }
    }
    return 1;
}
