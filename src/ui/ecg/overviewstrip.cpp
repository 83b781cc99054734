/*
 * Draws the overview strip from a cached image and keeps an analysis run polled. setRun cancels
 * any previous run and polls at once. poll starts a 250 ms timer that calls it again until the run
 * reports finished, and each new snapshot clears the cached picture and emits resultChanged.
 * paintEvent renders the picture again only when its size differs from the widget's, then paints
 * the window frame and a status box over it every time. A left press on the trend or ruler starts
 * a seek, and a drag keeps emitting seekRequested until that button is released.
 */
#include "overviewstrip.h"

#include "beatmarkbutton.h"
#include "core/analysis/ecganalysisrun.h"
#include "core/ecg/ecgsamples.h"
#include "render/ecg/ecgstyle.h"
#include "render/ecg/overviewpicture.h"
#include "ui/kui/uiresources.h"

#include <QDateTime>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr int AxisWidth = 44; // the heart-rate scale left of the trend
// Space kept between the trend's right end and the beat-mark button.
constexpr int Gap = 6;

QString text(int id)
{
    return UiResources::instance().text(id);
}

} // namespace

COverviewStrip::COverviewStrip(QWidget* parent)
    : QWidget(parent)
    , m_beatMarks(new CBeatMarkButton(this))
{
    setObjectName(QStringLiteral("overview"));
    setFixedHeight(FixedHeight);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setToolTip(text(4845));
    m_font.setPixelSize(12);
}

COverviewStrip::~COverviewStrip()
{
    // A run still held is cancelled, not just released.
    dropRun();
}

void COverviewStrip::setFontFamily(const QString& family)
{
    m_font.setFamily(family);
    m_beatMarks->setFont(QFont(family));
    // A null picture differs in size from the widget, so the next paint renders it again with the
    // new font.
    m_picture = QImage();
    update();
}

void COverviewStrip::setRecording(const EcgRecordingInfo* info)
{
    dropRun();
    m_result.reset();
    m_progress = 0;
    m_samplesPerLead = info != nullptr ? info->samplesPerLead : 0;
    m_samplingRate = info != nullptr ? info->samplingRate : 0;
    m_startTime = info != nullptr ? info->startTime : 0;
    // The local UTC offset at the recording's start, taken once for the ruler's clock.
    m_utcOffset = info != nullptr ? QDateTime::fromSecsSinceEpoch(info->startTime).offsetFromUtc() : 0;
    m_windowStart = 0;
    m_windowSamples = 0;
    m_picture = QImage();
    // Listeners learn that no analysis result applies any more.
    Q_EMIT resultChanged(nullptr);
    update();
}

void COverviewStrip::setRun(std::shared_ptr<EcgAnalysisRun> run)
{
    dropRun();
    m_run = std::move(run);
    if (m_run) {
        poll();
    }
}

void COverviewStrip::dropRun()
{
    m_poll.stop();
    if (m_run) {
        m_run->cancel();
        m_run.reset();
    }
}

void COverviewStrip::setWindow(qint64 position, qint64 samples)
{
    if (position != m_windowStart || samples != m_windowSamples) {
        // Only where the frame was and where it goes: the rest is on screen already, and a copy of the
        // whole strip at every step of the paper slows the traces' redraw that follows it.
        const QRect trend = trendArea();
        update(OverviewPicture::frameBounds(trend, m_windowStart, m_windowSamples, m_samplesPerLead));
        m_windowStart = position;
        m_windowSamples = samples;
        update(OverviewPicture::frameBounds(trend, m_windowStart, m_windowSamples, m_samplesPerLead));
    }
}

void COverviewStrip::poll()
{
    if (!m_run) {
        return;
    }
    // Read before the snapshot: a run that says it has finished has published its last snapshot.
    const bool finished = m_run->finished();
    // Progress is read on every poll so the status box can show how far the run has got.
    m_progress = m_run->progress();
    std::shared_ptr<const EcgAnalysisResult> latest = m_run->snapshot();
    if (finished) {
        m_poll.stop();
    } else if (!m_poll.isActive()) {
        m_poll.start(PollMs, this);
    }
    // A pointer comparison: the same snapshot object means nothing new, so the cached picture is
    // kept.
    if (latest != m_result) {
        m_result = std::move(latest);
        m_picture = QImage();
        Q_EMIT resultChanged(m_result);
    }
    // Repaints on every poll so the progress figure advances even without a new snapshot.
    update();
}

double COverviewStrip::totalSeconds() const
{
    // A zero sampling rate gives 0 seconds rather than a division by zero.
    return m_samplingRate > 0 ? static_cast<double>(m_samplesPerLead) / m_samplingRate : 0;
}

QRect COverviewStrip::trendArea() const
{
    // The right end depends on where resizeEvent placed the beat-mark button.
    const int right = m_beatMarks->x() - Gap;
    // The trend fills the height above the ruler with a 2-pixel margin at top and bottom; width
    // and height are clamped at 0 on a narrow or short widget.
    return {AxisWidth, 2, std::max(0, right - AxisWidth), std::max(0, height() - rulerArea().height() - 4)};
}

QRect COverviewStrip::rulerArea() const
{
    // Room for two lines of text, clock and elapsed time, plus 4 pixels.
    const int rulerHeight = 2 * QFontMetrics(m_font).height() + 4;
    const int right = m_beatMarks->x() - Gap;
    return {AxisWidth, height() - rulerHeight, std::max(0, right - AxisWidth), rulerHeight};
}

qint64 COverviewStrip::sampleAt(int x) const
{
    const QRect area = trendArea();
    if (area.width() <= 0) {
        return 0;
    }
    // With the trend starting at x 44 and 1000 pixels wide, a click at x 544 gives 0.5, so a
    // 360000-sample recording maps to sample 180000; clicks beyond either end clamp to the first
    // or last sample.
    const double fraction = std::clamp(static_cast<double>(x - area.left()) / area.width(), 0.0, 1.0);
    return std::llround(fraction * static_cast<double>(m_samplesPerLead));
}

void COverviewStrip::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_beatMarks->adjustSize();
    // Pinned 2 pixels from the top right corner at its preferred size; the trend and ruler widths
    // follow from this position.
    m_beatMarks->move(width() - m_beatMarks->width() - 2, 2);
    m_picture = QImage();
}

void COverviewStrip::timerEvent(QTimerEvent* event)
{
    // Only the poll timer's ticks are handled here; other timers go to the base class.
    if (event->timerId() == m_poll.timerId()) {
        poll();
        return;
    }
    QWidget::timerEvent(event);
}

void COverviewStrip::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    // The frame and status change more often than the trend, so they are painted over the cached
    // picture each time instead of being part of it.
    if (m_picture.size() != size()) {
        // The scale area is the leftmost AxisWidth minus 4 pixels, level with the trend.
        const OverviewPicture::Areas areas{QRect(0, trendArea().top(), AxisWidth - 4, trendArea().height()),
                                           trendArea(), rulerArea()};
        const OverviewPicture::Recording recording{m_startTime, m_utcOffset, totalSeconds()};
        // Without a result an empty one is drawn, so the scale and ruler still appear.
        m_picture = OverviewPicture::render(size(), areas, m_result ? *m_result : EcgAnalysisResult{}, recording,
                                            m_font, text(4849));
    }
    painter.drawImage(0, 0, m_picture);
    OverviewPicture::paintFrame(painter, trendArea(), m_windowStart, m_windowSamples, m_samplesPerLead);
    paintStatus(painter, trendArea());
}

void COverviewStrip::paintStatus(QPainter& painter, const QRect& trend) const
{
    QString status;
    // An error takes precedence over progress.
    if (m_result && !m_result->error.isEmpty()) {
        status = text(4848);
    } else if (m_run && !(m_result && m_result->complete)) {
        status = text(4847).arg(static_cast<int>(std::floor(m_progress * 100)));
    }
    if (status.isEmpty()) {
        return;
    }
    painter.setFont(m_font);
    const QFontMetrics metrics(m_font);
    // The box is right-aligned inside the top of the trend, with a few pixels of padding around
    // the text.
    const QRect box(trend.right() - metrics.horizontalAdvance(status) - 10, trend.top() + 2,
                    metrics.horizontalAdvance(status) + 8, metrics.height() + 2);
    painter.fillRect(box, QColor(0, 0, 0, 170));
    painter.setPen(QColor::fromRgba(EcgStyle::Text));
    painter.drawText(box, Qt::AlignCenter, status);
}

void COverviewStrip::mousePressEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    const bool onStrip = trendArea().contains(at) || rulerArea().contains(at);
    // Other buttons, presses outside the trend and ruler, or no recording go to the base class and
    // start no seek.
    if (event->button() != Qt::LeftButton || !onStrip || m_samplesPerLead <= 0) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_seeking = true;
    Q_EMIT seekRequested(sampleAt(at.x()));
}

void COverviewStrip::mouseMoveEvent(QMouseEvent* event)
{
    if (m_seeking) {
        Q_EMIT seekRequested(sampleAt(event->position().toPoint().x()));
    }
}

void COverviewStrip::mouseReleaseEvent(QMouseEvent* event)
{
    // Only releasing the left button ends the seek.
    if (event->button() == Qt::LeftButton) {
        m_seeking = false;
    }
}
