#pragma once

#include "core/service/transportfailure.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

class WorkDeadline;

// The strip pages of a report: the page images the service prepared for it, read over the transfer
// connection (data kind 3) from the report's strip file, which holds a 32-bit page count at offset 0,
// a table of (offset, size) pairs at offset 4 and the images where the table says.
namespace StripFetch {

// One read of the strip file: the bytes the service returned for (offset, length), or nullopt when the
// exchange failed. The reply may hold any number of bytes; read() checks it.
using Reader = std::function<std::optional<QByteArray>(std::int32_t offset, std::int32_t length)>;

// The page images in table order; nullopt when a reply does not hold exactly what was asked for, the
// count or an entry is negative, or an entry cannot be read in one exchange. Nothing is sized from a
// reply before it has been checked.
std::optional<QList<QByteArray>> read(const Reader& reader);

// read() over a new transfer connection to host:port with the service token; the data identifier and
// both texts go out in the ANSI code page. A failure is logged once ("tcp连接失败") and its cause left in
// `failure` (may be null): the connection's, or BadReply for a strip file that read() refuses. The
// connection ends early when `deadline` (may be null) passes or is cancelled.
std::optional<QList<QByteArray>> fetch(const QString& host, const QString& port, const QString& token,
                                       const QString& dataId, const WorkDeadline* deadline = nullptr,
                                       TransportFailure* failure = nullptr);

// fetch() with the service host, transfer port and token of the running program.
std::optional<QList<QByteArray>> fetchForReport(const QString& dataId, const WorkDeadline* deadline = nullptr,
                                                TransportFailure* failure = nullptr);

} // namespace StripFetch
