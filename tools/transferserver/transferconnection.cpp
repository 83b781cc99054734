/*
 * Serves one client of the transfer protocol. receive collects raw bytes until hasWholeRequest
 * sees a header and its announced body; handleRequest splits that request off and builds the
 * answer; send writes it out. answerRequest checks the token on the first request only, inflates
 * the body, and passes upload and read commands to handleUpload and handleRead, which work on the
 * store, chunk store and reply cache shared through the context. Each answer is a header carrying
 * the first request's token field, a flag and the body length, followed by a zlib body.
 */
#include "transferconnection.h"

#include "chunkstore.h"
#include "replycache.h"
#include "transferstore.h"

#include "core/transfer/transferprotocol.h"

#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <zlib.h>

#include <sys/socket.h>
#include <unistd.h>

using namespace TransferProtocol;

namespace {

QByteArray textField(const QByteArray& field)
{
    // Text fields are NUL-padded; a field without a NUL is taken whole.
    const qsizetype end = field.indexOf('\0');
    return end < 0 ? field : field.left(end);
}

qint32 fieldAt(const QByteArray& content, int offset)
{
    // A little-endian 32-bit field at a byte offset of the inflated request.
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
    // compressBound is the largest output zlib can produce for this input; the array is cut to the
    // real length afterwards.
    QByteArray body(qsizetype(compressBound(static_cast<uLong>(content.size()))), '\0');
    uLongf length = static_cast<uLongf>(body.size());
    compress2(reinterpret_cast<Bytef*>(body.data()), &length, reinterpret_cast<const Bytef*>(content.constData()),
              static_cast<uLong>(content.size()), ReplyCompressionLevel);
    body.resize(qsizetype(length));
    return body;
}

// Says on the service's log why a request gets a failure reply, so that whoever runs the service can
// tell a client's fault from the service's.
std::nullopt_t refused(const QByteArray& dataId, const QString& why)
{
    // Percent-encoding keeps raw bytes of the identifier out of the log line; spaces are left as
    // they are.
    qWarning().noquote() << QStringLiteral("transfer port: refused a request for \"%1\": %2")
                                .arg(QString::fromLatin1(dataId.toPercentEncoding(" ")), why);
    // Returning nullopt lets callers write return refused(...).
    return std::nullopt;
}

// Bytes [offset, offset + length) of data, no more than one chunk.
std::optional<QByteArray> slice(const QByteArray& dataId, const QByteArray& data, qint32 offset, qint32 length)
{
    // An offset equal to the size is allowed and yields an empty slice; mid also cuts a range that
    // runs past the end.
    if (offset < 0 || length < 0 || offset > data.size()) {
        return refused(dataId, QStringLiteral("offset %1 and length %2 outside the %3 bytes of the report pages")
                                   .arg(offset)
                                   .arg(length)
                                   .arg(data.size()));
    }
    // Never more than ChunkSize bytes, whatever length asks for.
    return compressed(data.mid(offset, qMin(length, ChunkSize)));
}

} // namespace

TransferConnection::TransferConnection(int fd, const TransferContext& context)
    : m_fd(fd)
    , m_context(context)
{
}

// The descriptor belongs to the connection and is closed with it.
TransferConnection::~TransferConnection()
{
    ::close(m_fd);
}

bool TransferConnection::receive(char* scratch, qsizetype scratchSize)
{
    for (;;) {
        // Loops until the socket has nothing more, the client has closed (0), or an error occurs.
        const ssize_t n = ::recv(m_fd, scratch, static_cast<size_t>(scratchSize), 0);
        if (n == 0) {
            return false;
        }
        if (n < 0) {
            // No data at the moment is not a failure; any other error ends the connection.
            return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
        }
        // Grown by what arrives rather than by what the header announces, so that a client that stops
        // halfway through a body costs only the bytes it sent.
        m_received.append(scratch, qsizetype(n));
        if (m_received.size() >= HeaderSize
            && readLe32(m_received.constData() + LengthOffset) > quint32(BufferSize - HeaderSize)) {
            return false;
        }
        // A client may close its side right after a request: that is seen once it has been answered.
        if (n < scratchSize || hasWholeRequest()) {
            return true;
        }
    }
}

bool TransferConnection::hasWholeRequest() const
{
    // Compares the bytes after the header with the announced body length; any extra bytes belong
    // to a next request.
    return m_received.size() >= HeaderSize
        && m_received.size() - HeaderSize >= qsizetype(readLe32(m_received.constData() + LengthOffset));
}

void TransferConnection::handleRequest()
{
    // Called only after hasWholeRequest has held, so length never exceeds what has arrived.
    const qsizetype length = HeaderSize + qsizetype(readLe32(m_received.constData() + LengthOffset));
    const QByteArray header = m_received.left(HeaderSize);
    const QByteArray body = m_received.mid(HeaderSize, length - HeaderSize);
    // Bytes past the request are the start of the next one; a connection that sent nothing more keeps
    // no buffer while it waits.
    m_received = m_received.size() == length ? QByteArray() : m_received.mid(length);
    const std::optional<QByteArray> message = answerRequest(header, body);
    // No message leaves an empty answer, which the server takes as the sign to close without
    // replying.
    m_answer = message.value_or(QByteArray());
    m_sent = 0;
    // Once set, the flag stays set for the rest of the connection.
    m_endAfterAnswer = m_endAfterAnswer || !message;
}

bool TransferConnection::send()
{
    while (m_sent < m_answer.size()) {
        const ssize_t n =
            ::send(m_fd, m_answer.constData() + m_sent, static_cast<size_t>(m_answer.size() - m_sent), MSG_NOSIGNAL);
        if (n < 0) {
            // True on a full socket: the caller sees answerSent() false and waits for the socket
            // to drain.
            return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
        }
        m_sent += n;
    }
    return true;
}

void TransferConnection::nextRequest()
{
    m_answer = QByteArray();
    m_sent = 0;
}

QByteArray TransferConnection::answer(const QByteArray& body, bool success) const
{
    QByteArray message(HeaderSize, '\0');
    message += body;
    std::memcpy(message.data(), m_tokenField.constData(), TextFieldSize);
    // Flag 0 is success; failFlag forces 1 on every answer.
    message[FlagOffset] = success && !m_context.faults.failFlag.load() ? 0 : 1;
    writeLe32(message.data() + LengthOffset, static_cast<quint32>(body.size()));
    return message;
}

std::optional<QByteArray> TransferConnection::answerRequest(const QByteArray& header, const QByteArray& body)
{
    if (m_first) {
        m_first = false;
        // The token field of the first header is kept and echoed in every answer; later requests
        // are not checked again.
        m_tokenField = header.left(TextFieldSize);
        if (!m_context.store.isIssuedToken(textField(m_tokenField))) {
            refused(QByteArray(), QStringLiteral("the connection's token was not issued by a login"));
            ++m_context.counters.refusedTokens;
            // The refusal is answered with flag 1, and then the connection ends.
            m_endAfterAnswer = true;
            return answer(compressed({}), false);
        }
    }
    QByteArray request(BodySizeLimit, Qt::Uninitialized);
    uLongf contentLength = BodySizeLimit;
    // Inflated into a buffer of BodySizeLimit bytes. Content larger than that makes zlib fail, and
    // is refused like a corrupt stream.
    if (uncompress(reinterpret_cast<Bytef*>(request.data()), &contentLength,
                   reinterpret_cast<const Bytef*>(body.constData()), static_cast<uLong>(body.size()))
            != Z_OK
        || contentLength < uLongf(RequestHeadSize)) {
        refused(QByteArray(), QStringLiteral("the body is not a zlib stream of a request head and at most one chunk"));
        return answer(compressed({}), false);
    }
    request.truncate(qsizetype(contentLength));
    const QByteArray dataId = textField(request.left(TextFieldSize));
    const auto command = static_cast<Command>(header.at(CommandOffset));
    std::optional<QByteArray> replyBody;
    if (command == Command::Upload) {
        // Only uploads that carry a chunk (field at 64 above 0) are counted and can be dropped;
        // status queries cannot.
        if (fieldAt(request, 64) > 0) {
            ++m_context.counters.chunksReceived;
            TransferFaults& faults = m_context.faults;
            // Shared by all connections: counting down from K, the K-th chunk closes its
            // connection, and -1 disarms the switch so it fires once.
            if (faults.dropAfterChunks.load() > 0 && --faults.dropAfterChunks == 0) {
                faults.dropAfterChunks = -1;
                return std::nullopt;
            }
            // The count on each connection starts at 1, so the default -1 never matches.
            if (++m_chunksOnConnection == faults.dropEachConnectionAt.load()) {
                return std::nullopt;
            }
        }
        const std::optional<QByteArray> reply = handleUpload(dataId, request);
        // Upload replies are compressed here. handleRead returns its replies already compressed,
        // because the reply cache holds compressed bodies.
        replyBody = reply ? std::optional(compressed(*reply)) : std::nullopt;
    } else if (command == Command::ReadData) {
        ++m_context.counters.readRequests;
        replyBody = handleRead(dataId, request);
    } else {
        // An unknown command gets flag 1 and an empty body, and the connection stays open.
        refused(dataId, QStringLiteral("unknown command %1").arg(int(header.at(CommandOffset))));
    }
    return answer(replyBody.value_or(compressed({})), replyBody.has_value());
}

std::optional<QByteArray> TransferConnection::handleUpload(const QByteArray& dataId, const QByteArray& request)
{
    const qint64 size = fieldAt(request, 60);
    const std::optional<qint64> registered = m_context.store.registeredSize(dataId);
    if (!registered) {
        return refused(dataId, QStringLiteral("upload of an unknown data identifier"));
    }
    // The announced size must equal the registered one and be positive.
    if (*registered != size || size <= 0) {
        return refused(dataId,
                       QStringLiteral("upload with the size %1, registered with %2").arg(size).arg(*registered));
    }
    const int chunk = fieldAt(request, 64);
    // A chunk number of 0 or less stores nothing; the reply just reports the bitmap.
    if (chunk > 0) {
        // A chunk past the end, or of the wrong length, is refused rather than stored.
        const qsizetype bytes = request.size() - RequestHeadSize;
        if (!m_context.chunks.storeChunk(dataId, size, chunk, request.mid(RequestHeadSize))) {
            return refused(dataId,
                           QStringLiteral("chunk %1 of %2 bytes does not fit a file of %3 bytes, or was not stored")
                               .arg(chunk)
                               .arg(bytes)
                               .arg(size));
        }
        // The chunk that completes the set triggers assembly, and the store is told where the
        // whole file lies.
        if (m_context.chunks.isComplete(dataId, size)) {
            const std::optional<QString> path = m_context.chunks.assemble(dataId, size);
            if (!path) {
                return refused(dataId, QStringLiteral("the chunks could not be joined into one file"));
            }
            m_context.store.uploadComplete(dataId, *path);
        }
    }
    // Reply content is a zero 32-bit field followed by the bitmap; after assembly every bit reads
    // 1.
    return le32(0) + m_context.chunks.bitmap(dataId, size);
}

std::optional<QByteArray> TransferConnection::handleRead(const QByteArray& dataId, const QByteArray& request)
{
    const qint32 kind = fieldAt(request, 56);
    const qint32 offset = fieldAt(request, 60);
    const qint32 length = fieldAt(request, 64);
    if (kind == KindReportPages) {
        const std::optional<QByteArray> pages = m_context.store.reportPages(dataId);
        if (!pages) {
            return refused(dataId, QStringLiteral("no report pages for this data identifier"));
        }
        // Length 0 asks for the size: the reply is that byte count as a 32-bit field.
        return length == 0 ? std::optional(compressed(le32(pages->size()))) : slice(dataId, *pages, offset, length);
    }
    if (kind != KindRecording) {
        return refused(dataId, QStringLiteral("read of the unknown data kind %1").arg(kind));
    }
    const std::optional<QString> path = m_context.store.recordingPath(dataId);
    if (!path) {
        return refused(dataId,
                       QStringLiteral("no recording to read: the identifier is unknown or its upload unfinished"));
    }
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly)) {
        return refused(dataId, QStringLiteral("the recording %1 cannot be opened: %2").arg(*path, file.errorString()));
    }
    // The same size query for recordings, answered before the range is checked.
    if (length == 0) {
        return compressed(le32(file.size()));
    }
    if (offset < 0 || length < 0 || offset > file.size() || !file.seek(offset)) {
        return refused(dataId, QStringLiteral("offset %1 and length %2 outside the %3 bytes of the recording")
                                   .arg(offset)
                                   .arg(length)
                                   .arg(file.size()));
    }
    // Looked up only after the range check, so refused ranges never reach the cache.
    const QString key =
        ReplyCache::key(*path, file.size(), QFileInfo(file).lastModified().toMSecsSinceEpoch(), offset, length);
    if (std::optional<QByteArray> cached = m_context.replies.find(key)) {
        return cached;
    }
    // Reads at most one chunk from the sought offset; fewer bytes come back near the end of the
    // file.
    const QByteArray body = compressed(file.read(qMin(length, ChunkSize)));
    m_context.replies.insert(key, body);
    return body;
}
