#pragma once

#include <QString>

// Lengths of time as the lists, the waveform, the report and the command line show them. A negative
// length has no clock reading (an end before its start, from a damaged header or a remote list): it
// shows as Unknown, as other figures that cannot be known do, never as "-1:-1:-40".
namespace DurationText {

inline const QString Unknown = QStringLiteral("-");

// "hh:mm:ss", or "d<dayWord> hh:mm:ss" from one day on (90061 s is "1天 01:01:01").
QString withDays(qint64 seconds, const QString& dayWord);

// "hh:mm:ss" with all the hours first, however many (93784 s is "26:03:04").
QString totalHours(qint64 seconds);

} // namespace DurationText
