/*
 * Holds the analysis and caliper state drawn over the wave view and turns mouse gestures into
 * caliper edits. press starts a caliper, drag moves it while m_drawing is set, and release ends
 * it. Each returns whether it took the event, so that CWaveCtrl falls back to moving the paper
 * when it did not.
 */
#include "waveoverlay.h"

#include "core/ecg/ecgsamples.h"
#include "render/ecg/ecgstyle.h"
#include "render/ecg/waveview.h"

#include <QMouseEvent>
#include <QPainter>

WaveOverlay::WaveOverlay()
{
    // Only the pixel size is set here; the family comes later through setFontFamily.
    m_caliperFont.setPixelSize(EcgStyle::TextPixelSize);
}

void WaveOverlay::setFontFamily(const QString& family)
{
    m_marks.setFont(BeatMarks::labelFont(family));
    m_caliperFont.setFamily(family);
}

void WaveOverlay::paint(QPainter& painter, const WaveView& view)
{
    if (view.data() == nullptr) {
        return;
    }
    // Marks need an analysis that has beats, and labels not switched off.
    const bool marks = m_analysis && m_beatLabel != BeatMarks::Label::Off && !m_analysis->beats.empty();
    if (!marks && !m_caliper) {
        return;
    }
    // One geometry per paint, shared by the marks and the caliper.
    const TraceGeometry geometry = TraceGeometry::of(view);
    if (marks) {
        m_marks.paint(painter, m_analysis->beats, m_lag, geometry, m_beatLabel);
    }
    if (m_caliper) {
        CaliperPainter::paint(painter, *m_caliper, geometry, m_caliperFont, caliperText(geometry.samplingRate));
    }
}

bool WaveOverlay::press(const QMouseEvent& event, const WaveView& view)
{
    const bool measuring = event.button() == Qt::RightButton
                           || (event.button() == Qt::LeftButton && event.modifiers().testFlag(Qt::ShiftModifier));
    if (!measuring || view.data() == nullptr) {
        return false;
    }
    const QPointF at = event.position();
    m_caliper = Caliper::startAt(TraceGeometry::of(view), at.x(), at.y());
    // When startAt gives no caliper the press is not taken, and the caliper shown before is gone
    // as well.
    m_drawing = m_caliper.has_value();
    return m_drawing;
}

bool WaveOverlay::drag(QPointF at, const WaveView& view)
{
    if (!m_drawing || !m_caliper) {
        return false;
    }
    m_caliper->dragTo(TraceGeometry::of(view), at.x(), at.y());
    return true;
}

bool WaveOverlay::release()
{
    const bool was = m_drawing;
    m_drawing = false;
    // A click that did not move measures nothing: it clears instead.
    if (was && m_caliper && m_caliper->from.sample == m_caliper->to.sample
        && m_caliper->from.millivolts == m_caliper->to.millivolts) {
        m_caliper.reset();
    }
    return was;
}

bool WaveOverlay::clearCaliper()
{
    // A drag in progress ends too, so later moves no longer reach a caliper.
    m_drawing = false;
    const bool had = m_caliper.has_value();
    m_caliper.reset();
    return had;
}

QString WaveOverlay::caliperText(qint32 samplingRate) const
{
    return m_caliper ? CaliperPainter::text(m_caliper->figures(samplingRate), m_caliperFormat) : QString();
}
