#include "core/transfer/transfersocket.h"

#include "core/common/lenientint.h"

#include <zlib.h>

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

bool waitFor(int fd, short events, int timeoutMs)
{
    pollfd entry{fd, events, 0};
    int ready = 0;
    do {
        ready = ::poll(&entry, 1, timeoutMs);
    } while (ready < 0 && errno == EINTR);
    return ready > 0;
}

} // namespace

TransferSocket::TransferSocket() = default;

TransferSocket::~TransferSocket()
{
    Close();
}

void TransferSocket::setTimeouts(int connectMs, int ioMs)
{
    m_connectTimeoutMs = connectMs;
    m_ioTimeoutMs = ioMs;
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
    Close();
    m_buffer = std::make_unique<char[]>(BufferSize);
    std::memset(m_buffer.get(), 0, HeaderSize);
    writeTextField(m_buffer.get(), token);

    const std::optional<in_addr> address = resolveIpv4(host);
    const int portNumber = LenientToInt(port);
    if (!address || portNumber <= 0 || portNumber > 65535) {
        m_lastError = QStringLiteral("cannot resolve %1 or bad port %2").arg(host, port);
        return 1;
    }
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        m_lastError = QString::fromLocal8Bit(std::strerror(errno));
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
    if (result != 0 && errno == EINPROGRESS && waitFor(fd, POLLOUT, m_connectTimeoutMs)) {
        int error = 0;
        socklen_t length = sizeof error;
        ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length);
        result = error == 0 ? 0 : -1;
        errno = error;
    }
    if (result != 0) {
        m_lastError = QStringLiteral("connect: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        ::close(fd);
        return 1;
    }
    m_fd = fd;
    return 1;
}

bool TransferSocket::sendAll(const char* data, int length)
{
    int sent = 0;
    while (sent < length) {
        const ssize_t n = ::send(m_fd, data + sent, static_cast<size_t>(length - sent), MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<int>(n);
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
            if (errno != EINTR && !waitFor(m_fd, POLLOUT, m_ioTimeoutMs)) {
                m_lastError = QStringLiteral("send timed out");
                return false;
            }
        } else {
            m_lastError = QStringLiteral("send: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
            return false;
        }
    }
    return true;
}

// Returns the bytes received before the peer closed (may be fewer than length), or -1 on an error.
int TransferSocket::receiveUpTo(char* data, int length)
{
    int received = 0;
    while (received < length) {
        const ssize_t n = ::recv(m_fd, data + received, static_cast<size_t>(length - received), 0);
        if (n > 0) {
            received += static_cast<int>(n);
        } else if (n == 0) {
            break;
        } else if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
            if (errno != EINTR && !waitFor(m_fd, POLLIN, m_ioTimeoutMs)) {
                m_lastError = QStringLiteral("receive timed out");
                return -1;
            }
        } else {
            m_lastError = QStringLiteral("receive: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
            return -1;
        }
    }
    return received;
}

int TransferSocket::fail(int* replyLength, const QString& why)
{
    *replyLength = 0;
    if (!why.isEmpty()) {
        m_lastError = why;
    }
    return 0;
}

bool TransferSocket::prepareHeader(Command command, int* replyLength)
{
    if (!m_buffer) {
        fail(replyLength, QStringLiteral("not connected"));
        return false;
    }
    m_buffer[CommandOffset] = static_cast<char>(command);
    m_buffer[FlagOffset] = 1;
    if (m_fd < 0) {
        fail(replyLength, m_lastError.isEmpty() ? QStringLiteral("no connection") : QString());
        return false;
    }
    return true;
}

int TransferSocket::Exchange(Command command, const char* content, int contentLength, char* reply, int* replyLength)
{
    if (!prepareHeader(command, replyLength)) {
        return 0;
    }
    uLongf compressedLength = BufferSize - HeaderSize;
    if (contentLength < 0 || contentLength > BodySizeLimit
        || compress2(reinterpret_cast<Bytef*>(m_buffer.get() + HeaderSize), &compressedLength,
                     reinterpret_cast<const Bytef*>(content), static_cast<uLong>(contentLength), CompressionLevel)
               != Z_OK) {
        return fail(replyLength, QStringLiteral("request cannot be compressed"));
    }
    return sendAndReceive(static_cast<int>(compressedLength), reply, replyLength);
}

int TransferSocket::ExchangeCompressed(Command command, const char* body, int bodyLength, char* reply, int* replyLength)
{
    if (!prepareHeader(command, replyLength)) {
        return 0;
    }
    if (bodyLength < 0 || bodyLength > BufferSize - HeaderSize) {
        return fail(replyLength, QStringLiteral("request body too large"));
    }
    std::memcpy(m_buffer.get() + HeaderSize, body, static_cast<size_t>(bodyLength));
    return sendAndReceive(bodyLength, reply, replyLength);
}

int TransferSocket::sendAndReceive(int bodyLength, char* reply, int* replyLength)
{
    const int capacity = *replyLength;
    char* header = m_buffer.get();
    char* body = header + HeaderSize;
    writeLe32(header + LengthOffset, static_cast<std::uint32_t>(bodyLength));
    if (!sendAll(header, HeaderSize + bodyLength)) {
        return fail(replyLength, QString());
    }

    const int headerBytes = receiveUpTo(header, HeaderSize);
    if (headerBytes != HeaderSize) {
        return fail(replyLength, headerBytes < 0 ? QString() : QStringLiteral("connection closed in a reply header"));
    }
    // The length comes from the peer: it must fit the body area before a single byte is received into it.
    const std::uint32_t replyBodyLength = readLe32(header + LengthOffset);
    if (replyBodyLength > static_cast<std::uint32_t>(BufferSize - HeaderSize)) {
        return fail(replyLength, QStringLiteral("reply body of %1 bytes exceeds the buffer").arg(replyBodyLength));
    }
    const int bodyBytes = receiveUpTo(body, static_cast<int>(replyBodyLength));
    if (bodyBytes < 0) {
        return fail(replyLength, QString());
    }

    uLongf decompressedLength = static_cast<uLongf>(qMax(capacity, 0));
    if (uncompress(reinterpret_cast<Bytef*>(reply), &decompressedLength, reinterpret_cast<const Bytef*>(body),
                   static_cast<uLong>(bodyBytes))
        != Z_OK) {
        return fail(replyLength, QStringLiteral("reply body is not a zlib stream within %1 bytes").arg(capacity));
    }
    *replyLength = static_cast<int>(decompressedLength);
    if (header[FlagOffset] != 0) {
        m_lastError =
            QStringLiteral("reply flag %1").arg(static_cast<int>(static_cast<std::uint8_t>(header[FlagOffset])));
        return 0;
    }
    m_lastError.clear();
    return 1;
}
