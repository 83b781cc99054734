#include "timejump.h"

#include <QDateTime>
#include <QStringList>
#include <QTimeZone>

namespace TimeJump {

namespace {

// "H:MM:SS" as seconds, and two parts or one as the caller's units (pairUnit for the last of two,
// loneUnit for one); every part after the first below 60.
std::optional<qint64> clockSeconds(const QString& text, qint64 pairUnit, qint64 loneUnit)
{
    const QStringList parts = text.split(QLatin1Char(':'));
    if (parts.isEmpty() || parts.size() > 3) {
        return std::nullopt;
    }
    qint64 total = 0;
    for (int i = 0; i < parts.size(); ++i) {
        bool ok = false;
        const qint64 value = parts[i].trimmed().toLongLong(&ok);
        if (!ok || value < 0 || parts[i].trimmed().size() > 6 || (i > 0 && value >= 60)) {
            return std::nullopt;
        }
        total = total * 60 + value;
    }
    if (parts.size() == 2) {
        total *= pairUnit;
    } else if (parts.size() == 1) {
        total *= loneUnit;
    }
    return total;
}

std::optional<qint64> within(qint64 seconds, qint64 durationSeconds)
{
    if (seconds < 0 || seconds > durationSeconds) {
        return std::nullopt;
    }
    return seconds;
}

} // namespace

std::optional<qint64> secondsInto(const QString& typed, qint64 startTime, qint64 durationSeconds)
{
    QString text = typed.trimmed();
    text.replace(QChar(0xFF1A), QLatin1Char(':'));
    if (text.isEmpty() || durationSeconds < 0) {
        return std::nullopt;
    }
    if (text.startsWith(QLatin1Char('+'))) {
        // "+MM:SS" is minutes and seconds, "+H:MM:SS" hours too, a lone "+M" minutes.
        const std::optional<qint64> elapsed = clockSeconds(text.mid(1), 1, 60);
        return elapsed ? within(*elapsed, durationSeconds) : std::nullopt;
    }
    const QDateTime dated = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (dated.isValid()) {
        return within(dated.toSecsSinceEpoch() - startTime, durationSeconds);
    }
    // "HH:MM" is hours and minutes, a lone "HH" an hour.
    const std::optional<qint64> timeOfDay = clockSeconds(text, 60, 3600);
    if (!timeOfDay) {
        return std::nullopt;
    }
    if (*timeOfDay < 24 * 3600) {
        // The recording may pass midnight, or several: the first day on which that time falls in it.
        const QDate firstDay = QDateTime::fromSecsSinceEpoch(startTime).date();
        const QTime time = QTime(0, 0).addSecs(static_cast<int>(*timeOfDay));
        for (QDate day = firstDay; day.isValid(); day = day.addDays(1)) {
            const qint64 at = QDateTime(day, time).toSecsSinceEpoch() - startTime;
            if (at > durationSeconds) {
                break;
            }
            if (at >= 0) {
                return at;
            }
        }
    }
    return within(*timeOfDay, durationSeconds);
}

} // namespace TimeJump
