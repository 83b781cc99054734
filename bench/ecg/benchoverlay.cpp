#include "benchoverlay.h"

#include "render/ecg/tracegeometry.h"
#include "render/ecg/waveview.h"

#include <QPainter>

#include <algorithm>

namespace {
constexpr int StripHeight = 96;
constexpr int RulerHeight = 34;
} // namespace

EcgAnalysisResult BenchOverlay::regularAnalysis(qint64 samples, qint32 rate, int rrSamples)
{
    EcgAnalysisResult result;
    result.samplingRate = rate;
    result.samplesAnalysed = samples;
    result.complete = true;
    const float rrMs = static_cast<float>(rrSamples) * 1000.0F / static_cast<float>(rate);
    int index = 0;
    for (qint64 sample = rrSamples / 2; sample < samples; sample += rrSamples, ++index) {
        result.beats.push_back({sample, index == 0 ? 0.0F : rrMs, index % 50 == 49});
    }
    const auto seconds = static_cast<std::int32_t>(samples / rate);
    for (std::int32_t start = 0; start < seconds; start += 60) {
        const float bpm = 60000.0F / rrMs + static_cast<float>(start % 3600) / 200.0F;
        result.minutes.push_back({start, 75, bpm, bpm - 8, bpm + 12});
    }
    result.quality.usableBySecond.assign(static_cast<std::size_t>(seconds), 1);
    return result;
}

BenchOverlay::BenchOverlay(EcgAnalysisResult analysis, qint64 samplesPerLead, int width)
    : m_analysis(std::move(analysis))
    , m_samplesPerLead(samplesPerLead)
    , m_areas{QRect(0, 2, 40, StripHeight - RulerHeight - 4), QRect(44, 2, width - 150, StripHeight - RulerHeight - 4),
              QRect(44, StripHeight - RulerHeight, width - 150, RulerHeight)}
    , m_strip(width, StripHeight, QImage::Format_RGB32)
{
    QFont font;
    font.setPixelSize(12);
    const double seconds = static_cast<double>(samplesPerLead) / m_analysis.samplingRate;
    m_picture = OverviewPicture::render(m_strip.size(), m_areas, m_analysis, {1781425800, 0, seconds}, font,
                                        QStringLiteral("bpm"));
}

void BenchOverlay::paint(QPainter& window, const WaveView& view)
{
    m_marks.paint(window, m_analysis.beats, 350, TraceGeometry::of(view), BeatMarks::Label::HeartRate);
    QPainter strip(&m_strip);
    strip.drawImage(0, 0, m_picture);
    OverviewPicture::paintFrame(strip, m_areas.trend, view.position(), view.layout().samplesPerScreen,
                                m_samplesPerLead);
}
