/*
 * Builds a caliper from screen points through TraceGeometry, turns its two ends into milliseconds,
 * heart rate and a millivolt difference, and paints it. startAt fixes the lead from the row under
 * the first point. dragTo then measures the second end against that same row, so both ends share
 * one baseline. figures feeds text, and paint draws that string in a box beside the second end.
 */
#include "caliper.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Bright yellow reads on the dark paper and differs from the green trace and the beat marks.
constexpr QRgb Line = 0xFFFFE040;
// Level is Line at a lower alpha, for the dashed voltage levels; Box is a mostly opaque black
// behind the figures.
constexpr QRgb Level = 0x90FFE040;
constexpr QRgb Box = 0xD0000000;

} // namespace

std::optional<Caliper> Caliper::startAt(const TraceGeometry& geometry, double x, double y)
{
    const TraceGeometry::Row* row = geometry.rowAt(y);
    if (!geometry.valid() || row == nullptr) {
        return std::nullopt;
    }
    Caliper caliper;
    caliper.lead = row->lead;
    caliper.from = {geometry.sampleAt(x), geometry.millivoltsAt(*row, y)};
    caliper.to = caliper.from;
    return caliper;
}

void Caliper::dragTo(const TraceGeometry& geometry, double x, double y)
{
    // The row comes from the stored lead, not from the point's y. Dragging over another row still
    // reads millivolts against the first row's baseline, and with no such row the end stays where
    // it was.
    const TraceGeometry::Row* row = geometry.rowOf(lead);
    if (!geometry.valid() || row == nullptr) {
        return;
    }
    to = {geometry.sampleAt(x), geometry.millivoltsAt(*row, y)};
}

Caliper::Figures Caliper::figures(qint32 samplingRate) const
{
    Figures figures;
    if (samplingRate > 0) {
        // Example: ends 250 samples apart at 500 Hz give 250 * 1000 / 500 = 500 ms, and so 120 bpm
        // below. A rate of 0 or less leaves 0 ms and no bpm.
        figures.milliseconds = static_cast<double>(std::llabs(to.sample - from.sample)) * 1000.0 / samplingRate;
    }
    if (figures.milliseconds > 0) {
        figures.bpm = 60000.0 / figures.milliseconds;
    }
    figures.millivolts = to.millivolts - from.millivolts;
    return figures;
}

namespace CaliperPainter {

QString text(const Caliper::Figures& figures, const QString& format)
{
    const QString rate = figures.bpm ? QString::number(*figures.bpm, 'f', 0) : QStringLiteral("-");
    // A signed zero would read "-0.00".
    const double millivolts = std::abs(figures.millivolts) < 0.005 ? 0.0 : figures.millivolts;
    return QString(format).arg(QString::number(figures.milliseconds, 'f', 0), rate,
                               QString::number(millivolts, 'f', 2));
}

void paint(QPainter& painter, const Caliper& caliper, const TraceGeometry& geometry, const QFont& font,
           const QString& text)
{
    const TraceGeometry::Row* row = geometry.rowOf(caliper.lead);
    if (!geometry.valid() || row == nullptr) {
        return;
    }
    const QPointF from(geometry.xOf(caliper.from.sample), geometry.yOf(*row, caliper.from.millivolts));
    const QPointF to(geometry.xOf(caliper.to.sample), geometry.yOf(*row, caliper.to.millivolts));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(QColor::fromRgba(Line), 0));
    for (const double x : {from.x(), to.x()}) {
        painter.drawLine(QPointF(x, 0), QPointF(x, geometry.height));
    }
    painter.setPen(QPen(QColor::fromRgba(Level), 0, Qt::DashLine));
    // The dashed levels reach 12 pixels past both time lines.
    const double left = std::min(from.x(), to.x()) - 12;
    const double right = std::max(from.x(), to.x()) + 12;
    for (const double y : {from.y(), to.y()}) {
        painter.drawLine(QPointF(left, y), QPointF(right, y));
    }
    painter.setPen(QPen(QColor::fromRgba(Line), 0));
    painter.drawLine(from, to);

    painter.setFont(font);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    const QFontMetrics metrics(font);
    const QSize size(metrics.horizontalAdvance(text) + 12, metrics.height() + 6);
    // Beside the second end, on the side away from the first, pulled back inside the view.
    QPointF corner(to.x() >= from.x() ? to.x() + 8 : to.x() - 8 - size.width(), to.y() - size.height() - 8);
    // The clamps keep the box inside the view; a box wider or taller than the view is pinned at 0.
    corner.setX(std::clamp(corner.x(), 0.0, std::max(0.0, double(geometry.width - size.width()))));
    corner.setY(std::clamp(corner.y(), 0.0, std::max(0.0, double(geometry.height - size.height()))));
    const QRectF box(corner, QSizeF(size));
    painter.fillRect(box, QColor::fromRgba(Box));
    painter.drawRect(box);
    painter.drawText(box, Qt::AlignCenter, text);
    painter.restore();
}

} // namespace CaliperPainter
