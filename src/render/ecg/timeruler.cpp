/*
 * Lays out and paints the time ruler. It first picks one tick step at which labels fit, then draws
 * a middle line with clock ticks and labels above it and elapsed ticks and labels below it. The
 * text helpers drop the seconds at steps of a minute or more. paint keeps the end of the last
 * label for each half, so a label pulled in at the right edge is skipped rather than overlapped.
 */
#include "timeruler.h"

#include "ecgstyle.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>

namespace TimeRuler {

namespace {

// Candidate steps in seconds, in ascending order, from one second to one day; step returns the
// first that fits.
constexpr std::array<int, 19> Steps = {1,   2,    5,    10,   15,    30,    60,    120,   300,  600,
                                       900, 1800, 3600, 7200, 10800, 14400, 21600, 43200, 86400};
constexpr QRgb Elapsed = 0xFFA0C8C8;

QString twoDigits(qint64 value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

// Ticks at the multiples of step on a time line that reads `origin` at the left edge: x of each.
template <typename Draw> void forEachTick(double origin, double totalSeconds, int step, Draw draw)
{
    // Starts at the first multiple of step at or after origin. With origin 33000 (09:10) and step
    // 900, ceil(36.67) is 37, giving a tick at 33300 that draw receives with an offset of 300 s.
    const auto first = static_cast<qint64>(std::ceil(origin / step)) * step;
    for (qint64 at = first; at <= origin + totalSeconds; at += step) {
        draw(at, at - origin);
    }
}

} // namespace

int step(double totalSeconds, int width, int labelWidth)
{
    for (const int candidate : Steps) {
        // candidate / totalSeconds * width is the pixel gap between ticks. With 86400 s over 864
        // px and 80-px labels, 7200 gives 72 px and 10800 gives 108, so 10800 is chosen. A width
        // of 0 or less skips every candidate.
        if (width > 0 && candidate / totalSeconds * width >= labelWidth) {
            return candidate;
        }
    }
    return Steps.back();
}

QString clockText(qint64 secondsOfDay, int step)
{
    // Wraps any value into one day, also negative ones: -60 becomes 86340, shown as "23:59".
    const qint64 inDay = ((secondsOfDay % 86400) + 86400) % 86400;
    QString text = twoDigits(inDay / 3600) + QLatin1Char(':') + twoDigits(inDay / 60 % 60);
    if (step < 60) {
        text += QLatin1Char(':') + twoDigits(inDay % 60);
    }
    return text;
}

QString elapsedText(qint64 seconds, int step)
{
    // Hours are not wrapped, so 90000 s reads "+25:00".
    QString text = QLatin1Char('+') + QString::number(seconds / 3600) + QLatin1Char(':') + twoDigits(seconds / 60 % 60);
    if (step < 60) {
        text += QLatin1Char(':') + twoDigits(seconds % 60);
    }
    return text;
}

void paint(QPainter& painter, const QRect& area, qint64 startTime, int utcOffset, double totalSeconds,
           const QFont& font)
{
    painter.save();
    painter.fillRect(area, QColor::fromRgba(EcgStyle::Background));
    if (totalSeconds <= 0 || area.width() <= 0) {
        painter.restore();
        return;
    }
    painter.setFont(font);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    const QFontMetrics metrics(font);
    // The step is sized for the widest elapsed label plus 8 px of gap.
    const int every = step(totalSeconds, area.width(), metrics.horizontalAdvance(QStringLiteral("+00:00:00")) + 8);
    const int middle = area.top() + area.height() / 2;
    const auto xOf = [&](double seconds) { return area.left() + seconds / totalSeconds * area.width(); };
    // Where the last label of each half ended: a label pulled back inside at the right edge must not
    // run into the one before it.
    double labelEnd[2] = {-1e9, -1e9};
    const auto label = [&](double x, int half, const QString& text) {
        const double width = metrics.horizontalAdvance(text);
        // A label starts 3 px right of its tick but is pulled left so that it ends at the area's
        // right edge. It is dropped if it would then start within 4 px of the previous label in
        // its half.
        const double left = std::min(x + 3, area.right() - width);
        if (left < labelEnd[half] + 4) {
            return;
        }
        labelEnd[half] = left + width;
        const int top = half == 0 ? area.top() : middle + 2;
        painter.drawText(QPointF(left, top + metrics.ascent()), text);
    };
    painter.setPen(QPen(QColor::fromRgba(EcgStyle::Text), 0));
    painter.drawLine(area.left(), middle, area.right(), middle);
    // The local clock at the start, as seconds of day. Ticks past midnight carry values of 86400
    // and more, and clockText wraps them, so a start at 23:00 gets a "00:00" tick.
    const double clockAtStart = static_cast<double>(((startTime + utcOffset) % 86400 + 86400) % 86400);
    forEachTick(clockAtStart, totalSeconds, every, [&](qint64 clock, double elapsed) {
        const double x = xOf(elapsed);
        painter.drawLine(QPointF(x, middle - 4), QPointF(x, middle));
        label(x, 0, clockText(clock, every));
    });
    painter.setPen(QPen(QColor::fromRgba(Elapsed), 0));
    // Elapsed ticks count from 0 rather than from the clock, so the two halves share a step but
    // their ticks may sit at different x.
    forEachTick(0, totalSeconds, every, [&](qint64 elapsed, double) {
        const double x = xOf(static_cast<double>(elapsed));
        painter.drawLine(QPointF(x, middle), QPointF(x, middle + 4));
        label(x, 1, elapsedText(elapsed, every));
    });
    painter.restore();
}

} // namespace TimeRuler
