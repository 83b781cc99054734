#include "benchoverlay.h"

#include "render/ecg/timeruler.h"
#include "render/ecg/tracegeometry.h"
#include "render/ecg/trendpicture.h"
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
    , m_strip(width, StripHeight, QImage::Format_ARGB32_Premultiplied)
    , m_markFont(BeatMarks::labelFont(QString()))
{
    m_rulerFont.setPixelSize(12);
    const double seconds = static_cast<double>(samplesPerLead) / m_analysis.samplingRate;
    m_trend = TrendPicture::render(QSize(width - 150, StripHeight - RulerHeight - 4), m_analysis, seconds);
}

void BenchOverlay::paint(QPainter& window, const WaveView& view)
{
    BeatMarks::paint(window, m_analysis.beats, 350, TraceGeometry::of(view), BeatMarks::Label::HeartRate, m_markFont);

    QPainter strip(&m_strip);
    strip.fillRect(m_strip.rect(), QColor(0, 34, 34));
    strip.drawImage(44, 2, m_trend);
    const double seconds = static_cast<double>(m_samplesPerLead) / m_analysis.samplingRate;
    TimeRuler::paint(strip, QRect(44, StripHeight - RulerHeight, m_trend.width(), RulerHeight), 1781425800, 0, seconds,
                     m_rulerFont);
    const double perSample = m_trend.width() / static_cast<double>(m_samplesPerLead);
    const QRectF frame(44 + view.position() * perSample, 2, std::max(3.0, view.layout().samplesPerScreen * perSample),
                       m_trend.height() - 1);
    strip.fillRect(frame, QColor(255, 255, 255, 56));
    strip.setPen(QPen(Qt::white, 0));
    strip.drawRect(frame);
}
