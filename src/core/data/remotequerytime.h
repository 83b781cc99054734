#pragma once

#include <QDateTime>
#include <QString>

// A list filter time (seconds since 1970, 0 = none) as the service expects it: local time in 14 digits
// "%Y%m%d%H%M%S"; empty for 0 so that the optional key is skipped.
inline QString RemoteQueryTime(qint64 seconds)
{
    return seconds == 0 ? QString() : QDateTime::fromSecsSinceEpoch(seconds).toString(QStringLiteral("yyyyMMddHHmmss"));
}
