#pragma once

#include <QRect>
#include <QString>

class QFont;
class QPainter;

// The time scale under the overview of a whole recording: its upper half ticks whole clock times
// ("09:00"), its lower half whole elapsed times from the start ("+1:00"), at the same step, the
// smallest of the usual steps that leaves room for a label between two ticks.
namespace TimeRuler {

// Seconds between ticks for a recording of totalSeconds drawn `width` pixels wide with labels
// `labelWidth` pixels wide; the longest step when even that crowds.
int step(double totalSeconds, int width, int labelWidth);

// "09:00" (or "09:00:30" below a minute's step) of a clock time in seconds since midnight, any day.
QString clockText(qint64 secondsOfDay, int step);
// "+1:30" (hours:minutes, the hours running on past a day) or "+0:00:30" below a minute's step.
QString elapsedText(qint64 seconds, int step);

// startTime: the recording's start in seconds since the epoch; utcOffset: the local time's offset from
// UTC at the start, in seconds.
void paint(QPainter& painter, const QRect& area, qint64 startTime, int utcOffset, double totalSeconds,
           const QFont& font);

} // namespace TimeRuler
