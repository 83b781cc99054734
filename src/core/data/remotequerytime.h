#pragma once

#include "core/data/remotepaging.h"
#include "core/service/servicerequest.h"

#include <QDateTime>
#include <QString>

// A list filter time (seconds since 1970, 0 = none) as the service expects it: local time in 14 digits
// "%Y%m%d%H%M%S"; empty for 0 so that the optional key is skipped.
inline QString RemoteQueryTime(qint64 seconds)
{
    return seconds == 0 ? QString() : QDateTime::fromSecsSinceEpoch(seconds).toString(QStringLiteral("yyyyMMddHHmmss"));
}

// The keys that end both remote list queries: the times when set, the page counted from 0 (so page 1
// sends 0 and a page below 1 sends -1), 14 rows, and the always-sent empty sort key and order.
inline void AppendRemotePageKeys(ServiceRequest& request, qint64 from, qint64 to, int page)
{
    request.optional("st", RemoteQueryTime(from))
        .optional("et", RemoteQueryTime(to))
        .always("pg", QString::number(page - 1))
        .always("ppg", QString::number(RemotePaging::kRowsPerPage))
        .always("srt", QString())
        .always("od", QString());
}
