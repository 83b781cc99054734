/*
 * Renders the overview picture once for a fixed analysis. Each paint then draws the beat marks
 * onto the window and refreshes the strip image only inside the frame's last and current bounds.
 * m_frame carries those bounds from one paint to the next, and starts as an empty rectangle, so
 * the first paint repaints only the new frame.
 */
#include "benchoverlay.h"

#include "render/ecg/tracegeometry.h"
#include "render/ecg/waveview.h"

#include <QPainter>

#include <algorithm>

namespace {
constexpr int StripHeight = 96;
constexpr int RulerHeight = 34;
} // namespace

BenchOverlay::BenchOverlay(EcgAnalysisResult analysis, qint64 samplesPerLead, int width)
    : m_analysis(std::move(analysis))
    , m_samplesPerLead(samplesPerLead)
    , m_areas{QRect(0, 2, 40, StripHeight - RulerHeight - 4), QRect(44, 2, width - 150, StripHeight - RulerHeight - 4),
              QRect(44, StripHeight - RulerHeight, width - 150, RulerHeight)}
    , m_strip(width, StripHeight, QImage::Format_RGB32)
{
    QFont font;
    font.setPixelSize(12);
    // Reads m_analysis rather than the parameter, because the parameter has already been moved
    // from; e.g. 300000 samples at 500 Hz give 600 s.
    const double seconds = static_cast<double>(samplesPerLead) / m_analysis.samplingRate;
    m_picture = OverviewPicture::render(m_strip.size(), m_areas, m_analysis, {1781425800, 0, seconds}, font,
                                        QStringLiteral("bpm"));
}

void BenchOverlay::paint(QPainter& window, const WaveView& view)
{
    m_marks.paint(window, m_analysis.beats, 350, TraceGeometry::of(view), BeatMarks::Label::HeartRate);
    const qint64 shown = view.layout().samplesPerScreen;
    const QRect frame = OverviewPicture::frameBounds(m_areas.trend, view.position(), shown, m_samplesPerLead);
    QPainter strip(&m_strip);
    // Clipping to the old and new frames lets the picture erase the previous frame there, while
    // the rest of the strip keeps its pixels.
    strip.setClipRegion(QRegion(m_frame).united(frame));
    strip.drawImage(0, 0, m_picture);
    OverviewPicture::paintFrame(strip, m_areas.trend, view.position(), shown, m_samplesPerLead);
    m_frame = frame;
}
