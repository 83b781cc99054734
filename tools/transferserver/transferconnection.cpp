#include "transferconnection.h"

#include "chunkstore.h"
#include "replycache.h"
#include "transferstore.h"

#include "core/transfer/transferprotocol.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <cstring>

#include <zlib.h>

#include <sys/socket.h>
#include <sys/time.h>

using namespace TransferProtocol;

namespace {

QByteArray textField(const QByteArray& field)
{
    const qsizetype end = field.indexOf('\0');
    return end < 0 ? field : field.left(end);
}

qint32 fieldAt(const QByteArray& content, int offset)
{
    return static_cast<qint32>(readLe32(content.constData() + offset));
}

QByteArray le32(qint64 value)
{
    QByteArray out(4, '\0');
    writeLe32(out.data(), static_cast<quint32>(value));
    return out;
}

// Any zlib stream is a valid reply body; the fastest level keeps the reference service from being the
// bottleneck when downloads are measured.
constexpr int ReplyCompressionLevel = Z_BEST_SPEED;

QByteArray compressed(const QByteArray& content)
{
    QByteArray body(qsizetype(compressBound(static_cast<uLong>(content.size()))), '\0');
    uLongf length = static_cast<uLongf>(body.size());
    compress2(reinterpret_cast<Bytef*>(body.data()), &length, reinterpret_cast<const Bytef*>(content.constData()),
              static_cast<uLong>(content.size()), ReplyCompressionLevel);
    body.resize(qsizetype(length));
    return body;
}

// Bytes [offset, offset + length) of data, no more than one chunk.
std::optional<QByteArray> slice(const QByteArray& data, qint32 offset, qint32 length)
{
    if (offset < 0 || length < 0 || offset > data.size()) {
        return std::nullopt;
    }
    return compressed(data.mid(offset, qMin(length, ChunkSize)));
}

} // namespace

TransferConnection::TransferConnection(int fd, TransferStore& store, ChunkStore& chunks, ReplyCache& replies,
                                       TransferFaults& faults, TransferCounters& counters,
                                       std::chrono::milliseconds idleTimeout)
    : m_fd(fd)
    , m_store(store)
    , m_chunks(chunks)
    , m_replies(replies)
    , m_faults(faults)
    , m_counters(counters)
    , m_idleTimeout(idleTimeout)
{
}

bool TransferConnection::readExactly(char* data, qsizetype length)
{
    qsizetype got = 0;
    while (got < length) {
        // Also 0 or -1 when the receive time-out passed without a byte.
        const ssize_t n = ::recv(m_fd, data + got, static_cast<size_t>(length - got), 0);
        if (n <= 0) {
            return false;
        }
        got += n;
    }
    return true;
}

bool TransferConnection::sendAll(const QByteArray& data)
{
    qsizetype sent = 0;
    while (sent < data.size()) {
        // The send time-out bounds one call; a call that moved some bytes returns their count, so a
        // client that reads slowly but steadily is served to the end.
        const ssize_t n = ::send(m_fd, data.constData() + sent, static_cast<size_t>(data.size() - sent), MSG_NOSIGNAL);
        if (n <= 0) {
            return false;
        }
        sent += n;
    }
    return true;
}

bool TransferConnection::answer(const QByteArray& body, bool success)
{
    if (const int delay = m_faults.delayMs.load(); delay > 0) {
        QThread::msleep(static_cast<unsigned long>(delay));
    }
    QByteArray message(HeaderSize, '\0');
    message += body;
    std::memcpy(message.data(), m_tokenField.constData(), TextFieldSize);
    message[FlagOffset] = success && !m_faults.failFlag.load() ? 0 : 1;
    writeLe32(message.data() + LengthOffset, static_cast<quint32>(body.size()));
    return sendAll(message);
}

void TransferConnection::run()
{
    // Every receive and send gives up once the client has made no progress for the idle time-out.
    timeval limit{};
    limit.tv_sec = static_cast<time_t>(m_idleTimeout.count() / 1000);
    limit.tv_usec = static_cast<suseconds_t>(m_idleTimeout.count() % 1000 * 1000);
    ::setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    ::setsockopt(m_fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    QByteArray header(HeaderSize, '\0');
    for (bool first = true; readExactly(header.data(), HeaderSize) && handleRequest(header, first); first = false) {
    }
}

bool TransferConnection::handleRequest(const QByteArray& header, bool first)
{
    const quint32 bodyLength = readLe32(header.constData() + LengthOffset);
    if (bodyLength > quint32(BufferSize - HeaderSize)) {
        return false;
    }
    // Uninitialised: pages the client never fills are never touched, so they cost no memory.
    QByteArray body(qsizetype(bodyLength), Qt::Uninitialized);
    if (!readExactly(body.data(), body.size())) {
        return false;
    }
    if (first) {
        m_tokenField = header.left(TextFieldSize);
        if (!m_store.isIssuedToken(textField(m_tokenField))) {
            ++m_counters.refusedTokens;
            answer(compressed({}), false);
            return false;
        }
    }
    QByteArray request(BodySizeLimit, Qt::Uninitialized);
    uLongf contentLength = BodySizeLimit;
    if (uncompress(reinterpret_cast<Bytef*>(request.data()), &contentLength,
                   reinterpret_cast<const Bytef*>(body.constData()), static_cast<uLong>(body.size()))
            != Z_OK
        || contentLength < uLongf(RequestHeadSize)) {
        answer(compressed({}), false);
        return true;
    }
    request.truncate(qsizetype(contentLength));
    const QByteArray dataId = textField(request.left(TextFieldSize));
    const auto command = static_cast<Command>(header.at(CommandOffset));
    std::optional<QByteArray> replyBody;
    if (command == Command::Upload) {
        if (fieldAt(request, 64) > 0) {
            ++m_counters.chunksReceived;
            if (m_faults.dropAfterChunks.load() > 0 && --m_faults.dropAfterChunks == 0) {
                m_faults.dropAfterChunks = -1;
                return false;
            }
        }
        const std::optional<QByteArray> reply = handleUpload(dataId, request);
        replyBody = reply ? std::optional(compressed(*reply)) : std::nullopt;
    } else if (command == Command::ReadData) {
        ++m_counters.readRequests;
        replyBody = handleRead(dataId, request);
    }
    return answer(replyBody.value_or(compressed({})), replyBody.has_value());
}

std::optional<QByteArray> TransferConnection::handleUpload(const QByteArray& dataId, const QByteArray& request)
{
    const qint64 size = fieldAt(request, 60);
    const std::optional<qint64> registered = m_store.registeredSize(dataId);
    if (!registered || *registered != size || size <= 0) {
        return std::nullopt;
    }
    const int chunk = fieldAt(request, 64);
    if (chunk > 0) {
        // A chunk past the end, or of the wrong length, is refused rather than stored.
        if (!m_chunks.storeChunk(dataId, size, chunk, request.mid(RequestHeadSize))) {
            return std::nullopt;
        }
        if (m_chunks.isComplete(dataId, size)) {
            const std::optional<QString> path = m_chunks.assemble(dataId, size);
            if (!path) {
                return std::nullopt;
            }
            m_store.uploadComplete(dataId, *path);
        }
    }
    return le32(0) + m_chunks.bitmap(dataId, size);
}

std::optional<QByteArray> TransferConnection::handleRead(const QByteArray& dataId, const QByteArray& request)
{
    const qint32 kind = fieldAt(request, 56);
    const qint32 offset = fieldAt(request, 60);
    const qint32 length = fieldAt(request, 64);
    if (kind == KindReportPages) {
        const std::optional<QByteArray> pages = m_store.reportPages(dataId);
        if (!pages) {
            return std::nullopt;
        }
        return length == 0 ? std::optional(compressed(le32(pages->size()))) : slice(*pages, offset, length);
    }
    if (kind != KindRecording) {
        return std::nullopt;
    }
    const std::optional<QString> path = m_store.recordingPath(dataId);
    QFile file(path.value_or(QString()));
    if (!path || !file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    if (length == 0) {
        return compressed(le32(file.size()));
    }
    if (offset < 0 || length < 0 || offset > file.size() || !file.seek(offset)) {
        return std::nullopt;
    }
    const QString key =
        ReplyCache::key(*path, file.size(), QFileInfo(file).lastModified().toMSecsSinceEpoch(), offset, length);
    if (std::optional<QByteArray> cached = m_replies.find(key)) {
        return cached;
    }
    const QByteArray body = compressed(file.read(qMin(length, ChunkSize)));
    m_replies.insert(key, body);
    return body;
}
