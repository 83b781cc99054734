#pragma once

#include "core/service/servicereply.h"
#include "core/service/servicerequest.h"

#include <QString>

#include <functional>
#include <vector>

// One page of a remote list, fetched the way both lists (recordings, expert reports) ask for it.
namespace RemotePage {

// Asks `path` for the page `page` (already bounded by RemotePaging::requestPage) between the times
// `from` and `to`. `addFilters` adds the list's own keys before the paging keys; `readRow` is handed
// each element of the reply's row array in order. True, with `total` set to the service's row count,
// only when the reply was usable as a whole; the caller keeps what readRow collected only then.
bool fetch(const QString& path, const std::function<void(ServiceRequest&)>& addFilters, qint64 from, qint64 to,
           int page, const std::function<void(const ReplyObject&)>& readRow, int& total);

// The recording keys both lists' rows carry: data id, file name, start, duration and upload time.
template <typename Row> void readRecordingKeys(const ReplyObject& element, Row& row)
{
    row.dataId = element.string("ds");
    row.fileName = element.string("dn");
    row.startTime = element.string("dst");
    row.duration = element.decimalText("dct", true);
    row.uploadTime = element.string("dlt");
}

// fetch() for a list whose rows are recordings: each row gets the shared recording keys, then its own
// from `readOwnKeys`. `rows` is replaced only when the reply was usable as a whole.
template <typename Row, typename ReadOwnKeys>
bool fetchRows(const QString& path, const std::function<void(ServiceRequest&)>& addFilters, qint64 from, qint64 to,
               int page, ReadOwnKeys readOwnKeys, std::vector<Row>& rows, int& total)
{
    std::vector<Row> read;
    const bool fetched = fetch(
        path, addFilters, from, to, page,
        [&read, &readOwnKeys](const ReplyObject& element) {
            Row row;
            readRecordingKeys(element, row);
            readOwnKeys(element, row);
            read.push_back(std::move(row));
        },
        total);
    if (fetched) {
        rows = std::move(read);
    }
    return fetched;
}

} // namespace RemotePage
