/*
 * Formats seconds as zero-padded clock text with all the hours first, adding a day count only in
 * withDays.
 */
#include "core/common/durationtext.h"

namespace DurationText {

QString totalHours(qint64 seconds)
{
    if (seconds < 0) {
        return Unknown;
    }
    // Hours do not wrap at 24; the field widens instead: 360000 s is "100:00:00".
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString withDays(qint64 seconds, const QString& dayWord)
{
    if (seconds < 86400) {
        return totalHours(seconds);
    }
    return QStringLiteral("%1%2 %3").arg(seconds / 86400).arg(dayWord, totalHours(seconds % 86400));
}

} // namespace DurationText
