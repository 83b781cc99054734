/*
 * Fetches a report's pages as a file read piece by piece: a 4-byte little-endian page count at
 * offset 0, then one 8-byte entry per page (offset, then size), then the pages those entries point
 * at. read() parses that layout through any Reader. fetch() supplies a Reader that sends one
 * ReadData request per piece over a single connection and keeps the last transport failure for its
 * caller.
 */
#include "core/report/stripfetch.h"

#include "core/common/appsettings.h"
#include "core/common/log.h"
#include "core/common/textcodec.h"
#include "core/service/serviceconfig.h"
#include "core/service/servicetoken.h"
#include "core/transfer/transferprotocol.h"
#include "core/transfer/transfersocket.h"

#include <limits>
#include <memory>

using namespace TransferProtocol;

namespace StripFetch {

namespace {

constexpr int CountSize = 4;
constexpr int EntrySize = 8;
// Every request is answered in one reply, so neither the table nor one page can be larger than that.
constexpr int MaxEntries = BodySizeLimit / EntrySize;

std::optional<QByteArray> readExactly(const Reader& reader, std::int32_t offset, std::int32_t length)
{
    std::optional<QByteArray> reply = reader(offset, length);
    // A reply of any other length, shorter or longer, fails the whole read.
    if (!reply || reply->size() != length) {
        return std::nullopt;
    }
    return reply;
}

} // namespace

std::optional<QList<QByteArray>> read(const Reader& reader)
{
    const std::optional<QByteArray> countReply = readExactly(reader, 0, CountSize);
    if (!countReply) {
        return std::nullopt;
    }
    const auto count = static_cast<std::int32_t>(readLe32(countReply->constData()));
    // With count at most MaxEntries, count * 8 never exceeds BodySizeLimit, so the table fits in
    // one reply and the product cannot overflow.
    if (count < 0 || count > MaxEntries) {
        return std::nullopt;
    }
    QList<QByteArray> pages;
    if (count == 0) {
        return pages;
    }
    // Example: a count of 2 reads 16 bytes at offset 4, and entry 1 starts at byte 8 of that
    // table.
    const std::optional<QByteArray> table = readExactly(reader, CountSize, count * EntrySize);
    if (!table) {
        return std::nullopt;
    }
    pages.reserve(count);
    for (int i = 0; i < count; ++i) {
        const auto offset = static_cast<std::int32_t>(readLe32(table->constData() + i * EntrySize));
        const auto size = static_cast<std::int32_t>(readLe32(table->constData() + i * EntrySize + 4));
        // The last test is offset + size ≤ INT32_MAX, rearranged so that the test itself cannot
        // overflow.
        if (offset < 0 || size <= 0 || size > BodySizeLimit
            || offset > std::numeric_limits<std::int32_t>::max() - size) {
            return std::nullopt;
        }
        std::optional<QByteArray> page = readExactly(reader, offset, size);
        if (!page) {
            return std::nullopt;
        }
        pages.append(std::move(*page));
    }
    return pages;
}

std::optional<QList<QByteArray>> fetch(const QString& host, const QString& port, const QString& token,
                                       const QString& dataId, const WorkDeadline* deadline, TransportFailure* failure)
{
    TransferSocket socket;
    socket.setWorkDeadline(deadline);
    socket.Connect(host, port, TextCodec::toAnsi(token));
    const QByteArray ansiId = TextCodec::toAnsi(dataId);
    // One heap buffer of BodySizeLimit bytes serves every request. Each reply is copied into its
    // own QByteArray before the next request reuses the buffer.
    const auto reply = std::make_unique<char[]>(BodySizeLimit);
    // A strip file that read() refuses came over a working connection: the reply was wrong, not the link.
    TransportFailure why = TransportFailure::BadReply;
    const Reader overSocket = [&](std::int32_t offset, std::int32_t length) -> std::optional<QByteArray> {
        const QByteArray request = buildRequest(ansiId, KindReportPages, offset, length);
        int replyLength = BodySizeLimit;
        // replyLength goes in as the buffer's capacity and comes back as the reply's length. Any
        // result of Exchange other than 1 counts as a failure.
        if (socket.Exchange(Command::ReadData, request.constData(), int(request.size()), reply.get(), &replyLength)
            != 1) {
            MLOG_DEBUG(socket.lastError());
            // The socket's own failure replaces BadReply, so the caller can tell a broken link
            // from a malformed page file.
            why = socket.lastFailure();
            return std::nullopt;
        }
        return QByteArray(reply.get(), replyLength);
    };
    std::optional<QList<QByteArray>> pages = read(overSocket);
    socket.Close();
    if (!pages) {
        MLOG_DEBUG(QStringLiteral("tcp连接失败"));
    }
    if (failure != nullptr) {
        *failure = pages ? TransportFailure::None : why;
    }
    return pages;
}

std::optional<QList<QByteArray>> fetchForReport(const QString& dataId, const WorkDeadline* deadline,
                                                TransportFailure* failure)
{
    // Host, port and token are taken from the process-wide settings singletons on every call.
    return fetch(ServiceConfig::instance().values().host, AppSettings::instance().tcpPort(),
                 ServiceToken::instance().value(), dataId, deadline, failure);
}

} // namespace StripFetch
