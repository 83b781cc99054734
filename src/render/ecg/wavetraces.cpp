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

namespace WaveTraces {

namespace {

// Accumulates the vertical extent of the polyline within one pixel column and writes it out.
class ColumnWriter
{
public:
    ColumnWriter(QImage& image, QRgb colour)
        : m_image(image)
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
        if (m_column < 0 || m_column >= m_image.width()) {
            return;
        }
        const int top = std::max(0, static_cast<int>(std::floor(m_low)));
        const int bottom = std::min(m_image.height() - 1, static_cast<int>(std::floor(m_high)));
        for (int row = top; row <= bottom; ++row) {
            reinterpret_cast<QRgb*>(m_image.scanLine(row))[m_column] = m_colour;
        }
        if (top <= bottom) {
            m_touched.first = std::min(m_touched.first, top);
            m_touched.second = std::max(m_touched.second, bottom);
        }
    }

    std::pair<int, int> touched() const { return m_touched; }

private:
    QImage& m_image;
    QRgb m_colour;
    int m_column = -1;
    double m_low = 0;
    double m_high = 0;
    std::pair<int, int> m_touched{INT_MAX, INT_MIN};
};

} // namespace

void tracePoints(const qint16* window, qint64 available, const WaveLayout& layout, double baseline,
                 std::vector<QPointF>& points)
{
    points.clear();
    const auto base = static_cast<float>(baseline);
    for (int i = 0; i < layout.samplesPerScreen; ++i) {
        const float x = static_cast<float>(i) * layout.pixelsPerSample;
        const float y = i < available ? base - static_cast<float>(window[i]) * layout.pixelsPerUnit : base;
        points.emplace_back(x, y);
    }
}

std::pair<int, int> drawSpans(QImage& image, const std::vector<QPointF>& points, QRgb colour)
{
    ColumnWriter writer(image, colour);
    if (points.empty()) {
        return writer.touched();
    }
    // Pixel (c, r) covers x in [c - 0.5, c + 0.5) and y in [r - 0.5, r + 0.5), as for aliased painting.
    int column = static_cast<int>(std::floor(points.front().x()));
    writer.start(column, points.front().y());
    for (std::size_t i = 1; i < points.size(); ++i) {
        const QPointF& from = points[i - 1];
        const QPointF& to = points[i];
        const int target = static_cast<int>(std::floor(to.x()));
        // Each column edge the segment crosses ends one column and starts the next at the crossing.
        while (column < target) {
            const double edge = column + 1;
            const double y = from.y() + (to.y() - from.y()) * (edge - from.x()) / (to.x() - from.x());
            writer.include(y);
            writer.flush();
            ++column;
            writer.start(column, y);
        }
        writer.include(to.y());
    }
    writer.flush();
    return writer.touched();
}

std::pair<int, int> draw(QImage& image, const EcgSamples& samples, const WaveLayout& layout, int position,
                         const QFont& font, Detail detail, std::vector<qint16>& window, std::vector<QPointF>& points)
{
    const EcgRecordingInfo& info = samples.info();
    // The samples on screen; past the end of the recording the trace lies on the baseline.
    const qint64 available =
        std::clamp<qint64>(qint64{info.samplesPerLead} - position, 0, std::max(layout.samplesPerScreen, 0));
    window.resize(static_cast<std::size_t>(std::max(layout.samplesPerScreen, 0)));
    QPainter painter(&image);
    painter.setFont(font);
    const QPen tracePen(QColor::fromRgba(EcgStyle::Trace), 0);
    const QPen textPen(QColor::fromRgba(EcgStyle::Text));
    const int textHeight = QFontMetrics(font).height();
    std::pair<int, int> band{INT_MAX, INT_MIN};
    int row = 0;
    for (int lead = 0; lead < EcgLeads::Count; ++lead) {
        if (!info.displays(lead)) {
            continue;
        }
        ++row;
        const int top = layout.rowHeight() * row;
        const double baseline = top + layout.rowHeight() * EcgStyle::baselineFraction(lead);
        samples.copySamples(lead, position, available, window.data());
        tracePoints(window.data(), available, layout, baseline, points);
        if (detail == Detail::ColumnSpans) {
            const auto [low, high] = drawSpans(image, points, EcgStyle::Trace);
            band = {std::min(band.first, low), std::max(band.second, high)};
        } else {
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
