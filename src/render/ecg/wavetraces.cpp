#include "wavetraces.h"

#include "core/ecg/ecgleads.h"
#include "core/ecg/ecgsamples.h"
#include "ecgstyle.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

namespace WaveTraces {

namespace {

// std::floor for values well inside the int range, without the library call per point.
int floorToInt(double value)
{
    const int truncated = static_cast<int>(value);
    return truncated - (value < truncated ? 1 : 0);
}

// Accumulates the vertical extent of the polyline within one pixel column and writes it out.
class ColumnWriter
{
public:
    ColumnWriter(QImage& image, QRgb colour)
        : m_bits(image.bits())
        , m_stride(image.bytesPerLine())
        , m_width(image.width())
        , m_height(image.height())
        , m_colour(colour)
    {
    }

    void include(double y)
    {
        m_low = std::min(m_low, y);
        m_high = std::max(m_high, y);
    }

    void start(int column, double y)
    {
        m_column = column;
        m_low = m_high = y;
    }

    void flush()
    {
        if (m_column < 0 || m_column >= m_width) {
            return;
        }
        const int top = std::max(0, floorToInt(m_low));
        const int bottom = std::min(m_height - 1, floorToInt(m_high));
        uchar* pixel = m_bits + top * m_stride + qsizetype{m_column} * qsizetype{sizeof(QRgb)};
        for (int row = top; row <= bottom; ++row, pixel += m_stride) {
            *reinterpret_cast<QRgb*>(pixel) = m_colour;
        }
        if (top <= bottom) {
            m_touched.first = std::min(m_touched.first, top);
            m_touched.second = std::max(m_touched.second, bottom);
        }
    }

    std::pair<int, int> touched() const { return m_touched; }

private:
    uchar* m_bits;
    qsizetype m_stride;
    int m_width;
    int m_height;
    QRgb m_colour;
    int m_column = -1;
    double m_low = 0;
    double m_high = 0;
    std::pair<int, int> m_touched{INT_MAX, INT_MIN};
};

// Point i of a trace: x = i * pixels per sample, y = baseline - window[i] * pixels per unit for the
// `available` samples of the window, y = baseline past the end of the recording. Worked out in float
// like the polyline's points, so that both drawings place every point alike.
class TracePoints
{
public:
    TracePoints(const qint16* window, qint64 available, const WaveLayout& layout, double baseline)
        : m_window(window)
        , m_available(available)
        , m_pixelsPerSample(layout.pixelsPerSample)
        , m_pixelsPerUnit(layout.pixelsPerUnit)
        , m_baseline(static_cast<float>(baseline))
        , m_count(std::max(layout.samplesPerScreen, 0))
    {
    }

    int count() const { return m_count; }
    double x(int i) const { return static_cast<float>(i) * m_pixelsPerSample; }
    double y(int i) const { return i < m_available ? yOf(m_window[i]) : m_baseline; }

    // The first point from `from` on whose x is at least `edge` (count() when none): x never decreases
    // with i, so an estimate from the scale is corrected by a step or two against x itself.
    int firstAtOrBeyond(double edge, int from) const
    {
        int at = from;
        if (m_pixelsPerSample > 0) {
            at = static_cast<int>(std::clamp<double>(std::ceil(edge / m_pixelsPerSample), from, m_count));
        }
        while (at > from && x(at - 1) >= edge) {
            --at;
        }
        while (at < m_count && x(at) < edge) {
            ++at;
        }
        return at;
    }

    // The lowest and highest y of points first .. end - 1. y falls as the sample rises, and rounding
    // keeps that order, so the extremes are the y of the extreme samples: one pass over integers.
    std::pair<double, double> yRange(int first, int end) const
    {
        const int sampled = static_cast<int>(std::clamp<qint64>(m_available, first, end));
        double low = sampled < end ? m_baseline : std::numeric_limits<double>::infinity();
        double high = sampled < end ? m_baseline : -std::numeric_limits<double>::infinity();
        if (first < sampled) {
            qint16 least = m_window[first];
            qint16 most = m_window[first];
            for (int i = first + 1; i < sampled; ++i) {
                least = std::min(least, m_window[i]);
                most = std::max(most, m_window[i]);
            }
            low = std::min({low, yOf(most), yOf(least)});
            high = std::max({high, yOf(most), yOf(least)});
        }
        return {low, high};
    }

private:
    double yOf(qint16 sample) const { return m_baseline - static_cast<float>(sample) * m_pixelsPerUnit; }

    const qint16* m_window;
    qint64 m_available;
    float m_pixelsPerSample;
    float m_pixelsPerUnit;
    float m_baseline;
    int m_count;
};

void polylinePoints(const TracePoints& trace, std::vector<QPointF>& points)
{
    points.clear();
    for (int i = 0; i < trace.count(); ++i) {
        points.emplace_back(trace.x(i), trace.y(i));
    }
}

// Column-span rasterisation of the trace's polyline (x increases) into a 32-bit image. Returns the
// lowest and highest rows written (first > second when nothing was written).
std::pair<int, int> drawSpans(QImage& image, const TracePoints& trace, QRgb colour)
{
    ColumnWriter writer(image, colour);
    if (trace.count() == 0) {
        return writer.touched();
    }
    // Pixel (c, r) covers x in [c - 0.5, c + 0.5) and y in [r - 0.5, r + 0.5), as for aliased painting.
    double fromX = trace.x(0);
    double fromY = trace.y(0);
    int column = floorToInt(fromX);
    writer.start(column, fromY);
    for (int i = 1; i < trace.count(); ++i) {
        // The points that still lie in the current column only widen its run: their extremes suffice.
        const int beyond = trace.firstAtOrBeyond(column + 1, i);
        if (beyond > i) {
            const auto [low, high] = trace.yRange(i, beyond);
            writer.include(low);
            writer.include(high);
            i = beyond - 1;
            fromX = trace.x(i);
            fromY = trace.y(i);
            continue;
        }
        const double toX = trace.x(i);
        const double toY = trace.y(i);
        const int target = floorToInt(toX);
        // Each column edge the segment crosses ends one column and starts the next at the crossing.
        while (column < target) {
            const double edge = column + 1;
            const double y = fromY + (toY - fromY) * (edge - fromX) / (toX - fromX);
            writer.include(y);
            writer.flush();
            ++column;
            writer.start(column, y);
        }
        writer.include(toY);
        fromX = toX;
        fromY = toY;
    }
    writer.flush();
    return writer.touched();
}

} // namespace

std::pair<int, int> draw(QImage& image, const EcgSamples& samples, const WaveLayout& layout, int position,
                         const QFont& font, const EcgStyle::Palette& palette, Detail detail,
                         std::vector<qint16>& window, std::vector<QPointF>& points)
{
    const EcgRecordingInfo& info = samples.info();
    // The samples on screen; past the end of the recording the trace lies on the baseline.
    const qint64 available =
        std::clamp<qint64>(qint64{info.samplesPerLead} - position, 0, std::max(layout.samplesPerScreen, 0));
    window.resize(static_cast<std::size_t>(std::max(layout.samplesPerScreen, 0)));
    QPainter painter(&image);
    painter.setFont(font);
    const QPen tracePen(QColor::fromRgba(palette.trace), 0);
    const QPen textPen(QColor::fromRgba(palette.text));
    const int textHeight = QFontMetrics(font).height();
    std::pair<int, int> band{INT_MAX, INT_MIN};
    int row = 0;
    for (int lead = 0; lead < EcgLeads::Count; ++lead) {
        if (!layout.shows(lead)) {
            continue;
        }
        ++row;
        const int top = layout.rowHeight() * row;
        const double baseline = top + layout.rowHeight() * EcgStyle::baselineFraction(lead);
        samples.copySamples(lead, position, available, window.data());
        const TracePoints trace(window.data(), available, layout, baseline);
        if (detail == Detail::ColumnSpans) {
            const auto [low, high] = drawSpans(image, trace, palette.trace);
            band = {std::min(band.first, low), std::max(band.second, high)};
        } else {
            polylinePoints(trace, points);
            painter.setRenderHint(QPainter::Antialiasing, false);
            painter.setPen(tracePen);
            painter.drawPolyline(points.data(), static_cast<int>(points.size()));
            band = {0, image.height() - 1};
        }
        painter.setRenderHint(QPainter::TextAntialiasing, true);
        painter.setPen(textPen);
        painter.drawText(QRectF(0, baseline, layout.width, textHeight), Qt::AlignLeft | Qt::AlignTop,
                         EcgLeads::name(lead));
        band = {std::min(band.first, static_cast<int>(baseline)),
                std::max(band.second, static_cast<int>(baseline) + textHeight + 1)};
    }
    return band;
}

} // namespace WaveTraces
