#include "core/common/localtimetext.h"

#include <QByteArray>
#include <QDateTime>

#include <cstdio>

qint64 LocalTimeTextSeconds(const QString& text)
{
    // The service may follow the seconds with a fraction or a zone, and SQLite's datetime text has
    // nothing after them.
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    const QByteArray latin = text.toLatin1();
    if (std::sscanf(latin.constData(), "%4d-%2d-%2d %2d:%2d:%2d", &year, &month, &day, &hour, &minute, &second) != 6) {
        return 0;
    }
    const QDateTime time(QDate(year, month, day), QTime(hour, minute, second));
    return time.isValid() ? time.toSecsSinceEpoch() : 0;
}
