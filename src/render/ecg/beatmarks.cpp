#include "beatmarks.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace BeatMarks {

namespace {

// Normal beats in a light cyan, premature ones in orange and larger: both stand apart from the green
// trace, the yellow caliper and each other on the dark paper.
constexpr QRgb Normal = 0xFF7FE8FF;
constexpr QRgb Premature = 0xFFFF9020;
constexpr int LabelGap = 4; // pixels kept free between two labels

constexpr int MarkSize = 12; // pixels of the square each mark is drawn in, centred on the beat

QImage blank(QSize size, qreal ratio)
{
    QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    return image;
}

QImage markImage(bool premature, qreal ratio)
{
    QImage image = blank(QSize(MarkSize, MarkSize), ratio);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(premature ? Premature : Normal));
    const double c = MarkSize / 2.0;
    if (premature) {
        const QPointF diamond[] = {{c, 1}, {c + 5, 6}, {c, 11}, {c - 5, 6}};
        painter.drawPolygon(diamond, 4);
    } else {
        const QPointF triangle[] = {{c - 4, 2}, {c + 4, 2}, {c, 8}};
        painter.drawPolygon(triangle, 3);
    }
    return image;
}

} // namespace

std::pair<std::size_t, std::size_t> visible(const std::vector<EcgBeat>& beats, qint64 from, qint64 to)
{
    const auto bySample = [](const EcgBeat& beat, qint64 sample) { return beat.sample < sample; };
    const auto first = std::lower_bound(beats.begin(), beats.end(), from, bySample);
    const auto end = std::lower_bound(first, beats.end(), std::max(from, to), bySample);
    return {static_cast<std::size_t>(first - beats.begin()), static_cast<std::size_t>(end - beats.begin())};
}

std::optional<long> labelNumber(const EcgBeat& beat, Label label)
{
    if (beat.rrMs <= 0 || label == Label::Off) {
        return std::nullopt;
    }
    return std::lround(label == Label::HeartRate ? 60000.0 / beat.rrMs : beat.rrMs);
}

QFont labelFont(const QString& family)
{
    QFont font(family);
    font.setPixelSize(12);
    return font;
}

Painter::Painter(const QFont& font)
{
    setFont(font);
}

void Painter::setFont(const QFont& font)
{
    m_font = font;
    m_lineHeight = QFontMetrics(m_font).height();
    m_texts.clear();
}

const QImage& Painter::mark(bool premature, qreal ratio)
{
    if (ratio != m_ratio) {
        m_ratio = ratio;
        m_normal = markImage(false, ratio);
        m_premature = markImage(true, ratio);
        m_texts.clear();
    }
    return premature ? m_premature : m_normal;
}

const QImage& Painter::text(long number, bool premature, qreal ratio)
{
    // Looked up by the number, so that a screen of beats makes no text until a new figure appears.
    const long key = 2 * number + (premature ? 1 : 0);
    const auto found = m_texts.find(key);
    if (found != m_texts.end()) {
        return found->second;
    }
    // Rates and intervals are whole numbers in a narrow range; this only guards against a pathological run.
    if (m_texts.size() > 2000) {
        m_texts.clear();
    }
    const QString label = QString::number(number);
    const QFontMetrics metrics(m_font);
    QImage image = blank(QSize(metrics.horizontalAdvance(label) + 2, metrics.height()), ratio);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setFont(m_font);
    painter.setPen(QColor::fromRgba(premature ? Premature : Normal));
    painter.drawText(QPointF(1, metrics.ascent()), label);
    painter.end();
    return m_texts.emplace(key, std::move(image)).first->second;
}

void Painter::paint(QPainter& painter, const std::vector<EcgBeat>& beats, qint64 lag, const TraceGeometry& geometry,
                    Label label)
{
    if (label == Label::Off || !geometry.valid()) {
        return;
    }
    // A mark half off the left edge still shows: take the beats a few pixels either side of the view.
    const qint64 margin = static_cast<qint64>(std::ceil(MarkSize / geometry.pixelsPerSample));
    const qint64 from = geometry.position - lag - margin;
    const auto [first, end] = visible(beats, from, from + geometry.samplesPerScreen + 2 * margin);
    if (first == end) {
        return;
    }
    const qreal ratio = painter.device() != nullptr ? painter.device()->devicePixelRatio() : 1.0;
    const int markTop = BandTop + m_lineHeight - 2;
    double labelsEnd = -1e9;
    for (std::size_t i = first; i < end; ++i) {
        const EcgBeat& beat = beats[i];
        const double x = geometry.xOf(beat.sample + lag);
        const int left = static_cast<int>(std::lround(x)) - MarkSize / 2;
        painter.drawImage(QPoint(left, markTop), mark(beat.premature, ratio));
        const std::optional<long> number = labelNumber(beat, label);
        if (!number) {
            continue;
        }
        const QImage& picture = text(*number, beat.premature, ratio);
        const double width = picture.deviceIndependentSize().width();
        const double textLeft = x - width / 2;
        // A label that would crowd the one before it is left out; its mark stays.
        if (textLeft < labelsEnd + LabelGap) {
            continue;
        }
        labelsEnd = textLeft + width;
        painter.drawImage(QPoint(static_cast<int>(std::lround(textLeft)), BandTop), picture);
    }
}

} // namespace BeatMarks
