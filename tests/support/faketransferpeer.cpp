#include "faketransferpeer.h"

#include "core/transfer/transferprotocol.h"

#include <zlib.h>

#include <chrono>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Calls recv until all `length` bytes are in, since a stream socket may hand back fewer per call.
// Returns false on end of stream (0) or an error, with `data` then only partly filled.
bool readExactly(int fd, char* data, int length)
{
    int got = 0;
    while (got < length) {
        const ssize_t n = ::recv(fd, data + got, static_cast<size_t>(length - got), 0);
        if (n <= 0) {
            return false;
        }
        got += static_cast<int>(n);
    }
    return true;
}

} // namespace

FakeTransferPeer::FakeTransferPeer(Script script, int closeAfter, int dripMs)
    : m_script(std::move(script))
    , m_closeAfter(closeAfter)
    , m_dripMs(dripMs)
{
    m_listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // The zeroed address leaves port 0, so bind picks a free port, which getsockname then reports.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(m_listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(m_listenFd, 1);
    socklen_t length = sizeof address;
    ::getsockname(m_listenFd, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);
    // The thread starts last, after m_port is set, and runs on `this`; the destructor's join keeps
    // the object alive until serve ends.
    m_thread = std::thread(&FakeTransferPeer::serve, this);
}

FakeTransferPeer::~FakeTransferPeer()
{
    ::shutdown(m_listenFd, SHUT_RDWR);
    ::close(m_listenFd);
    // Shutting and closing the listening socket first makes an accept still waiting for a client
    // fail, so serve returns; with a connection open, join waits for its loop to end.
    m_thread.join();
}

QList<FakeTransferPeer::Request> FakeTransferPeer::requests() const
{
    // Returns a copy under the lock, because serve appends from its own thread.
    const std::lock_guard lock(m_mutex);
    return m_requests;
}

void FakeTransferPeer::serve()
{
    // Only one connection is ever served; a failed accept ends the thread at once.
    const int fd = ::accept(m_listenFd, nullptr, nullptr);
    if (fd < 0) {
        return;
    }
    for (int index = 0;; ++index) {
        Request request;
        request.header.resize(TransferProtocol::HeaderSize);
        if (!readExactly(fd, request.header.data(), TransferProtocol::HeaderSize)) {
            break;
        }
        // The body length is the little-endian 32-bit value at header byte 60; a header carrying
        // 300 there makes the next read wait for exactly 300 body bytes.
        QByteArray body(static_cast<qsizetype>(TransferProtocol::readLe32(request.header.constData() + 60)), '\0');
        if (!readExactly(fd, body.data(), static_cast<int>(body.size()))) {
            break;
        }
        // The output buffer starts at BodySizeLimit and is then trimmed to the length uncompress
        // writes back.
        request.content.resize(TransferProtocol::BodySizeLimit);
        uLongf length = TransferProtocol::BodySizeLimit;
        uncompress(reinterpret_cast<Bytef*>(request.content.data()), &length,
                   reinterpret_cast<const Bytef*>(body.constData()), static_cast<uLong>(body.size()));
        request.content.resize(static_cast<qsizetype>(length));
        {
            const std::lock_guard lock(m_mutex);
            m_requests.append(request);
        }
        // The script runs outside the lock and after the request is recorded, so requests()
        // already shows it while the script sleeps or builds its answer.
        const QByteArray answer = m_script(index, request);
        // An empty answer or a failed send closes the connection.
        if (answer.isEmpty() || !send(fd, answer)) {
            break;
        }
        // index counts from 0, so closeAfter 2 stops after the second answer; -1 never matches,
        // leaving the end to the client.
        if (index + 1 == m_closeAfter) {
            break;
        }
    }
    ::close(fd);
}

// False once the client has gone.
bool FakeTransferPeer::send(int fd, const QByteArray& answer) const
{
    // MSG_NOSIGNAL turns a send to a closed client into an error return instead of SIGPIPE.
    if (m_dripMs <= 0) {
        return ::send(fd, answer.constData(), static_cast<size_t>(answer.size()), MSG_NOSIGNAL) >= 0;
    }
    // Drip mode: a 70-byte answer with dripMs 5 takes at least 350 ms, sent byte by byte.
    for (const char byte : answer) {
        if (::send(fd, &byte, 1, MSG_NOSIGNAL) < 0) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(m_dripMs));
    }
    return true;
}

QByteArray FakeTransferPeer::reply(const QByteArray& content, char flag, const QByteArray& token)
{
    // compressBound gives the worst-case size, so compress2 at level 9 fits in one call; the real
    // compressed length then trims the body and fills the header's length field.
    QByteArray body(static_cast<qsizetype>(compressBound(static_cast<uLong>(content.size()))), '\0');
    uLongf length = static_cast<uLongf>(body.size());
    compress2(reinterpret_cast<Bytef*>(body.data()), &length, reinterpret_cast<const Bytef*>(content.constData()),
              static_cast<uLong>(content.size()), 9);
    body.resize(static_cast<qsizetype>(length));
    QByteArray answer = replyWithRawBody(body, static_cast<quint32>(length), flag);
    // With a token, writeTextField fills the text field of the finished answer; without one, those
    // header bytes stay zero.
    if (!token.isEmpty()) {
        TransferProtocol::writeTextField(answer.data(), token);
    }
    return answer;
}

QByteArray FakeTransferPeer::replyWithRawBody(const QByteArray& rawBody, quint32 lengthField, char flag)
{
    QByteArray header(TransferProtocol::HeaderSize, '\0');
    header[TransferProtocol::CommandOffset] = 2;
    header[TransferProtocol::FlagOffset] = flag;
    // The length field is taken as given, not from rawBody's size, so a test can frame a body with
    // a length that over- or understates it.
    TransferProtocol::writeLe32(header.data() + TransferProtocol::LengthOffset, lengthField);
    return header + rawBody;
}
