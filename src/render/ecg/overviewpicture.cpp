/*
 * Draws the overview strip once into an opaque image: the trend picture, the heart-rate scale
 * labels and the time ruler. The frame of the stretch on screen is painted over it separately.
 * paintFrame and frameBounds both go through frameOf, so the bounds reported are exactly the
 * rectangle that gets filled and outlined.
 */
#include "overviewpicture.h"

#include "ecgstyle.h"
#include "timeruler.h"
#include "trendpicture.h"

#include <QPainter>

#include <algorithm>
#include <optional>

namespace OverviewPicture {

namespace {

constexpr QRgb Panel = 0xFF002222;
constexpr QRgb Frame = 0xFFFFFFFF;
constexpr QRgb FrameFill = 0x38FFFFFF;

// Maps samples to x over the trend. Take a 600-pixel trend and 360000 samples: start 180000 lands
// 300 px in, and a count of 500 (0.83 px) widens to 3 px. The width is clipped at the trend's
// right edge, and the height is one less so the outline's bottom stays inside.
std::optional<QRectF> frameOf(const QRect& trend, qint64 start, qint64 count, qint64 samplesPerLead)
{
    if (samplesPerLead <= 0 || trend.isEmpty()) {
        return std::nullopt;
    }
    const double perSample = static_cast<double>(trend.width()) / static_cast<double>(samplesPerLead);
    const double left = trend.left() + static_cast<double>(start) * perSample;
    const double shown = std::max(3.0, static_cast<double>(count) * perSample);
    return QRectF(left, trend.top(), std::min(shown, trend.right() + 1 - left), trend.height() - 1);
}

} // namespace

QImage render(QSize size, const Areas& areas, const EcgAnalysisResult& result, const Recording& recording,
              const QFont& font, const QString& unitWord)
{
    // Opaque, so that putting it on screen at each move of the view is a plain copy.
    QImage image(size, QImage::Format_RGB32);
    if (image.isNull()) {
        return image;
    }
    image.fill(QColor::fromRgba(Panel));
    // A zero-length recording or an empty trend area leaves only the panel fill.
    if (recording.totalSeconds <= 0 || areas.trend.isEmpty()) {
        return image;
    }
    QPainter painter(&image);
    painter.drawImage(areas.trend.topLeft(), TrendPicture::render(areas.trend.size(), result, recording.totalSeconds));
    TimeRuler::paint(painter, areas.ruler, recording.startTime, recording.utcOffset, recording.totalSeconds, font);
    painter.setFont(font);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setPen(QColor::fromRgba(EcgStyle::Text));
    // Uses the same scale TrendPicture draws with, so the top and bottom numbers match the band's
    // edges.
    const TrendPicture::Scale scale = TrendPicture::scaleFor(result);
    painter.drawText(areas.axis, Qt::AlignRight | Qt::AlignTop, QString::number(scale.high));
    painter.drawText(areas.axis, Qt::AlignRight | Qt::AlignVCenter, unitWord);
    painter.drawText(areas.axis, Qt::AlignRight | Qt::AlignBottom, QString::number(scale.low));
    return image;
}

void paintFrame(QPainter& painter, const QRect& trend, qint64 start, qint64 count, qint64 samplesPerLead)
{
    const std::optional<QRectF> frame = frameOf(trend, start, count, samplesPerLead);
    if (!frame) {
        return;
    }
    painter.fillRect(*frame, QColor::fromRgba(FrameFill));
    // A pen width of 0 is a cosmetic one-pixel outline at any transform.
    painter.setPen(QPen(QColor::fromRgba(Frame), 0));
    painter.drawRect(*frame);
}

QRect frameBounds(const QRect& trend, qint64 start, qint64 count, qint64 samplesPerLead)
{
    const std::optional<QRectF> frame = frameOf(trend, start, count, samplesPerLead);
    // The outline's pixels may round outwards by one either way.
    return frame ? frame->toAlignedRect().adjusted(-1, -1, 2, 2) : QRect();
}

} // namespace OverviewPicture
