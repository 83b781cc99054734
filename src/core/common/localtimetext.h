#pragma once

#include <QString>
#include <QtGlobal>

// A time written as "year-month-day hour:minute:second" (SQLite's datetime text, the service's list
// times, the search fields) read as local time: seconds since 1970-01-01 UTC. Only the six leading
// fields count, whatever follows them is ignored; 0 when they are unreadable or not a valid time.
qint64 LocalTimeTextSeconds(const QString& text);
