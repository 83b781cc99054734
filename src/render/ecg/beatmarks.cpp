#include "beatmarks.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace BeatMarks {

namespace {

// Normal beats in a light cyan, premature ones in orange and larger: both stand apart from the green
// trace, the yellow caliper and each other on the dark paper.
constexpr QRgb Normal = 0xFF7FE8FF;
constexpr QRgb Premature = 0xFFFF9020;
constexpr int LabelGap = 4; // pixels kept free between two labels; a label that would crowd is left out

void drawNormal(QPainter& painter, double x, double y)
{
    const QPointF triangle[] = {{x - 4, y}, {x + 4, y}, {x, y + 6}};
    painter.drawPolygon(triangle, 3);
}

void drawPremature(QPainter& painter, double x, double y)
{
    const QPointF diamond[] = {{x, y - 1}, {x + 5, y + 4}, {x, y + 9}, {x - 5, y + 4}};
    painter.drawPolygon(diamond, 4);
}

} // namespace

std::pair<std::size_t, std::size_t> visible(const std::vector<EcgBeat>& beats, qint64 from, qint64 to)
{
    const auto bySample = [](const EcgBeat& beat, qint64 sample) { return beat.sample < sample; };
    const auto first = std::lower_bound(beats.begin(), beats.end(), from, bySample);
    const auto end = std::lower_bound(first, beats.end(), std::max(from, to), bySample);
    return {static_cast<std::size_t>(first - beats.begin()), static_cast<std::size_t>(end - beats.begin())};
}

QString labelOf(const EcgBeat& beat, Label label)
{
    if (beat.rrMs <= 0 || label == Label::Off) {
        return {};
    }
    return QString::number(std::lround(label == Label::HeartRate ? 60000.0 / beat.rrMs : beat.rrMs));
}

QFont labelFont(const QString& family)
{
    QFont font(family);
    font.setPixelSize(12);
    return font;
}

void paint(QPainter& painter, const std::vector<EcgBeat>& beats, qint64 lag, const TraceGeometry& geometry, Label label,
           const QFont& font)
{
    if (label == Label::Off || !geometry.valid()) {
        return;
    }
    // A mark half off the left edge still shows: take the beats a few pixels either side of the view.
    const qint64 margin = static_cast<qint64>(std::ceil(8 / geometry.pixelsPerSample));
    const qint64 from = geometry.position - lag - margin;
    const auto [first, end] = visible(beats, from, from + geometry.samplesPerScreen + 2 * margin);
    if (first == end) {
        return;
    }
    painter.save();
    painter.setFont(font);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    const QFontMetrics metrics(font);
    const int markTop = BandTop + metrics.height();
    double labelsEnd = -1e9;
    for (std::size_t i = first; i < end; ++i) {
        const EcgBeat& beat = beats[i];
        const double x = geometry.xOf(beat.sample + lag);
        const QColor colour = QColor::fromRgba(beat.premature ? Premature : Normal);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        if (beat.premature) {
            drawPremature(painter, x, markTop);
        } else {
            drawNormal(painter, x, markTop);
        }
        const QString text = labelOf(beat, label);
        if (text.isEmpty()) {
            continue;
        }
        const double width = metrics.horizontalAdvance(text);
        const double left = x - width / 2;
        if (left < labelsEnd + LabelGap) {
            continue;
        }
        labelsEnd = left + width;
        painter.setPen(colour);
        painter.drawText(QPointF(left, BandTop + metrics.ascent()), text);
    }
    painter.restore();
}

} // namespace BeatMarks
