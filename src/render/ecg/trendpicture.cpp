/*
 * Paints a recording's heart-rate trend as layers, each over the ones before it. In order: dotted
 * guides at 60 and 100 bpm, a column-by-column shade for unusable seconds, a band from the minute
 * minimum to maximum, a mean line joining neighbouring columns, and hatching over the part not yet
 * analysed. columns bins each rated minute into every pixel column it covers, so the painting
 * passes read one Column per x. scaleFor fixes the vertical mapping that every layer shares.
 */
#include "trendpicture.h"

#include "ecgstyle.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>

namespace TrendPicture {

namespace {

constexpr QRgb Band = 0x7000C000;
constexpr QRgb Mean = 0xFF00FF00;
constexpr QRgb Guide = 0xFF005A5A;
constexpr QRgb Unusable = 0xFFC84848;
constexpr QRgb NotYet = 0x50FFFFFF;

// What the minutes that fall in one pixel column say together.
struct Column
{
    // Start at the extremes so that the first minute's values replace them; they are read only
    // when minutes is above 0.
    float low = std::numeric_limits<float>::max();
    float high = std::numeric_limits<float>::lowest();
    double rateSum = 0; // mean rate times beats, summed
    int beats = 0;
    int minutes = 0; // minutes with a rate

    bool hasRate() const { return minutes > 0; }
    double mean() const { return beats > 0 ? rateSum / beats : 0; }
};

// The columns a stretch of [from, to) seconds covers, at least one.
std::pair<int, int> columnsOf(double from, double to, double totalSeconds, int width)
{
    // With 3600 s over 360 px, a minute at 120 s spans x 12 to 18, so columns 12 to 17. At a day
    // over 300 px, a minute at 0 reaches x 0.21; clamping last to at least first still gives
    // column 0.
    const int first = std::clamp(static_cast<int>(std::floor(xOf(from, totalSeconds, width))), 0, width - 1);
    const int last = std::clamp(static_cast<int>(std::ceil(xOf(to, totalSeconds, width))) - 1, first, width - 1);
    return {first, last};
}

std::vector<Column> columns(const EcgAnalysisResult& result, double totalSeconds, int width)
{
    std::vector<Column> out(static_cast<std::size_t>(width));
    for (const EcgMinuteRate& minute : result.minutes) {
        if (!minute.bpm) {
            continue;
        }
        const auto [first, last] = columnsOf(minute.start, minute.start + 60.0, totalSeconds, width);
        for (int c = first; c <= last; ++c) {
            Column& column = out[static_cast<std::size_t>(c)];
            // A minute without its own minimum or maximum uses its mean rate for both.
            column.low = std::min(column.low, minute.min.value_or(*minute.bpm));
            column.high = std::max(column.high, minute.max.value_or(*minute.bpm));
            // A minute with a rate but no counted beat still weighs as one.
            const int weight = std::max(minute.beats, 1);
            // The column's mean is weighted by beats, so a busy minute counts more than a sparse
            // one.
            column.rateSum += double(*minute.bpm) * weight;
            column.beats += weight;
            ++column.minutes;
        }
    }
    return out;
}

void shadeUnusable(QPainter& painter, const std::vector<std::uint8_t>& usable, double totalSeconds, QSize size)
{
    for (int c = 0; c < size.width(); ++c) {
        // usableBySecond has one entry per second. Column c covers seconds floor(c*T/w) up to
        // ceil((c+1)*T/w), and at least one of them.
        const auto first = static_cast<std::size_t>(std::floor(c * totalSeconds / size.width()));
        const auto end =
            std::max(first + 1, static_cast<std::size_t>(std::ceil((c + 1) * totalSeconds / size.width())));
        const std::size_t known = std::min(end, usable.size());
        if (first >= known) {
            // Later columns start no earlier, so once a column lies past the known seconds, none
            // of the rest has data.
            break;
        }
        const auto bad = std::count(usable.begin() + static_cast<std::ptrdiff_t>(first),
                                    usable.begin() + static_cast<std::ptrdiff_t>(known), std::uint8_t{0});
        if (bad == 0) {
            continue;
        }
        // Even one bad second in a column shows, faintly; a column of bad signal is dark red.
        QColor colour = QColor::fromRgba(Unusable);
        // Alpha rises with the bad fraction: 3 bad seconds of 12 give 50 + 37 = 87, and a wholly
        // bad column gives 200.
        colour.setAlpha(50 + static_cast<int>(150.0 * static_cast<double>(bad) / static_cast<double>(known - first)));
        painter.setPen(QPen(colour, 0));
        painter.drawLine(c, 0, c, size.height() - 1);
    }
}

} // namespace

double xOf(double seconds, double totalSeconds, int width)
{
    return totalSeconds > 0 ? seconds / totalSeconds * width : 0;
}

Scale scaleFor(const EcgAnalysisResult& result)
{
    Scale scale;
    for (const EcgMinuteRate& minute : result.minutes) {
        if (minute.bpm) {
            // The bounds move outwards to multiples of 20: a minimum of 47 gives 40 and a maximum
            // of 171 gives 180. The default 40 to 160 is only ever widened.
            scale.low = std::min(scale.low, static_cast<int>(std::floor(minute.min.value_or(*minute.bpm) / 20)) * 20);
            scale.high = std::max(scale.high, static_cast<int>(std::ceil(minute.max.value_or(*minute.bpm) / 20)) * 20);
        }
    }
    scale.low = std::clamp(scale.low, 20, 280);
    // Keeping high at least 20 above low keeps yOf's divisor from being zero.
    scale.high = std::clamp(scale.high, scale.low + 20, 300);
    return scale;
}

QImage render(QSize size, const EcgAnalysisResult& result, double totalSeconds)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) {
        return image;
    }
    image.fill(QColor::fromRgba(EcgStyle::Background));
    if (totalSeconds <= 0) {
        return image;
    }
    QPainter painter(&image);
    const Scale scale = scaleFor(result);
    const double height = size.height() - 1;
    // scale.low maps to the bottom row and scale.high to row 0. Every column's values lie inside
    // the scale, since scaleFor covers every minute's range.
    const auto yOf = [&](double bpm) { return height - (bpm - scale.low) / (scale.high - scale.low) * height; };
    // The edges of the normal resting range.
    painter.setPen(QPen(QColor::fromRgba(Guide), 0, Qt::DotLine));
    for (const int bpm : {60, 100}) {
        painter.drawLine(QPointF(0, yOf(bpm)), QPointF(size.width(), yOf(bpm)));
    }
    shadeUnusable(painter, result.quality.usableBySecond, totalSeconds, size);

    const std::vector<Column> rates = columns(result, totalSeconds, size.width());
    painter.setPen(QPen(QColor::fromRgba(Band), 0));
    for (int c = 0; c < size.width(); ++c) {
        const Column& column = rates[static_cast<std::size_t>(c)];
        if (column.hasRate()) {
            painter.drawLine(QPointF(c, yOf(column.high)), QPointF(c, yOf(column.low)));
        }
    }
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(QColor::fromRgba(Mean), 1.2));
    for (int c = 0; c < size.width(); ++c) {
        const Column& column = rates[static_cast<std::size_t>(c)];
        if (!column.hasRate()) {
            continue;
        }
        const Column* before = c > 0 ? &rates[static_cast<std::size_t>(c - 1)] : nullptr;
        // The mean line joins only neighbouring columns that both have a rate; a column standing
        // alone shows as a point.
        if (before != nullptr && before->hasRate()) {
            painter.drawLine(QPointF(c - 1, yOf(before->mean())), QPointF(c, yOf(column.mean())));
        } else {
            painter.drawPoint(QPointF(c, yOf(column.mean())));
        }
    }
    painter.setRenderHint(QPainter::Antialiasing, false);

    // The hatch starts at the analysed time. With 3600 s analysed of 7200 over 400 px, it covers
    // columns 200 onwards.
    if (!result.complete && result.samplingRate > 0) {
        const double analysed = static_cast<double>(result.samplesAnalysed) / result.samplingRate;
        const int from = static_cast<int>(std::floor(xOf(analysed, totalSeconds, size.width())));
        painter.fillRect(QRect(from, 0, size.width() - from, size.height()),
                         QBrush(QColor::fromRgba(NotYet), Qt::BDiagPattern));
        painter.setPen(QPen(QColor::fromRgba(EcgStyle::Text), 0));
        painter.drawLine(from, 0, from, size.height() - 1);
    }
    return image;
}

} // namespace TrendPicture
