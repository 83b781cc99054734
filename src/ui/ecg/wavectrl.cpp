#include "wavectrl.h"

#include "ui/kui/uiresources.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QWheelEvent>

#include <algorithm>

CWaveCtrl::CWaveCtrl(QWidget* parent)
    : QAbstractScrollArea(parent)
{
    setObjectName(QStringLiteral("3000"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Everything is painted from the off-screen images: no background erase.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    // The keys move through the recording (CWaveKeys); a click on the paper gives them to the view.
    setFocusPolicy(Qt::StrongFocus);
    horizontalScrollBar()->setSingleStep(LineStep);
    verticalScrollBar()->setSingleStep(LineStep);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, &CWaveCtrl::horizontalMoved);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &CWaveCtrl::verticalMoved);
    m_overlay.setCaliperFormat(UiResources::instance().text(4840));
    viewport()->setToolTip(UiResources::instance().text(4846));
}

void CWaveCtrl::setData(const EcgSamples* samples)
{
    m_view.setData(samples);
    // A caliper is anchored in the samples of the recording it was drawn on.
    m_overlay.clearCaliper();
}

void CWaveCtrl::resetView()
{
    m_view.reset();
}

void CWaveCtrl::relayout()
{
    m_view.relayout(viewport()->size());
    if (m_view.data() == nullptr) {
        setPlaying(false);
    }
    setBars();
}

void CWaveCtrl::setBars()
{
    const QSignalBlocker blockH(horizontalScrollBar());
    const QSignalBlocker blockV(verticalScrollBar());
    const WaveLayout& layout = m_view.layout();
    const bool loaded = m_view.data() != nullptr;
    // The bar's maximum is the last offset, so that its end and the bottom of the lead stack meet.
    verticalScrollBar()->setRange(0, m_view.lastVerticalOffset());
    verticalScrollBar()->setPageStep(loaded ? layout.height : 0);
    verticalScrollBar()->setValue(m_view.verticalOffset());
    horizontalScrollBar()->setRange(0, loaded ? m_view.samplesPerLead() : 0);
    horizontalScrollBar()->setPageStep(loaded ? layout.samplesPerScreen : 0);
    horizontalScrollBar()->setValue(m_view.position());
}

void CWaveCtrl::redrawAt(int position)
{
    m_view.redrawAt(position);
    viewport()->update();
}

void CWaveCtrl::setZoomStep(int step)
{
    if (m_view.setZoomStep(step)) {
        viewChanged();
    }
}

void CWaveCtrl::pageLeft()
{
    m_view.pageLeft();
    viewChanged();
}

void CWaveCtrl::pageRight()
{
    m_view.pageRight();
    viewChanged();
}

void CWaveCtrl::moveTo(qint64 position)
{
    m_view.moveTo(position);
    viewChanged();
}

void CWaveCtrl::setPaperScale(PaperScale scale)
{
    scale.pixelsPerMm = screenPixelsPerMm();
    m_view.setPaperScale(scale);
    viewChanged();
}

void CWaveCtrl::setLeadChoice(const LeadChoice& choice)
{
    m_view.setLeadChoice(choice);
    viewChanged();
}

void CWaveCtrl::viewChanged()
{
    setBars();
    viewport()->update();
}

double CWaveCtrl::screenPixelsPerMm() const
{
    const QScreen* shownOn = screen();
    if (shownOn == nullptr || shownOn->physicalSize().isEmpty()) {
        return PaperScale::FallbackPixelsPerMm;
    }
    return PaperScale::pixelsPerMmOf(shownOn->physicalDotsPerInchX());
}

void CWaveCtrl::setAnalysis(std::shared_ptr<const EcgAnalysisResult> analysis, qint64 lag)
{
    m_overlay.setAnalysis(std::move(analysis), lag);
    viewport()->update();
}

void CWaveCtrl::setBeatLabel(BeatMarks::Label label)
{
    m_overlay.setBeatLabel(label);
    viewport()->update();
}

void CWaveCtrl::clearCaliper()
{
    if (m_overlay.clearCaliper()) {
        viewport()->update();
    }
}

void CWaveCtrl::setPlaying(bool playing)
{
    m_playing = playing;
    if (playing) {
        m_timer.start(TickMs, this);
    } else {
        m_timer.stop();
    }
}

void CWaveCtrl::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(viewport());
    m_view.paint(painter);
    m_overlay.paint(painter, m_view);
    const std::pair<int, int> shown{m_view.position(), m_view.layout().samplesPerScreen};
    if (shown != m_painted) {
        m_painted = shown;
        Q_EMIT viewMoved(shown.first, shown.second);
    }
}

void CWaveCtrl::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The window may have moved to a screen of another size: its millimetres are taken here.
    PaperScale scale = m_view.paperScale();
    scale.pixelsPerMm = screenPixelsPerMm();
    m_view.setPaperScale(scale);
    relayout();
    redrawAt(m_view.position());
}

void CWaveCtrl::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_timer.timerId()) {
        QAbstractScrollArea::timerEvent(event);
        return;
    }
    if (m_view.data() == nullptr) {
        setPlaying(false);
        return;
    }
    if (!m_view.advance()) {
        setPlaying(false);
    }
    viewChanged();
}

void CWaveCtrl::mousePressEvent(QMouseEvent* event)
{
    if (m_overlay.press(*event, m_view)) {
        viewport()->setCursor(Qt::CrossCursor);
        viewport()->update();
        return;
    }
    if (event->button() == Qt::LeftButton) {
        m_buttonDown = true;
        m_dragged = false;
        m_last = event->position().toPoint();
    }
}

void CWaveCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_overlay.release()) {
        viewport()->unsetCursor();
        viewport()->update();
        return;
    }
    if (event->button() == Qt::LeftButton) {
        // A click that did not move the paper takes the caliper away.
        if (m_buttonDown && !m_dragged) {
            clearCaliper();
        }
        m_buttonDown = false;
        viewport()->unsetCursor();
    }
}

void CWaveCtrl::mouseMoveEvent(QMouseEvent* event)
{
    if (m_overlay.drag(event->position(), m_view)) {
        viewport()->update();
        return;
    }
    const QPoint at = event->position().toPoint();
    if (!m_buttonDown || m_view.data() == nullptr || at == m_last) {
        return;
    }
    // The paper follows the pointer: moving left shows later samples.
    const QPoint moved = m_last - at;
    m_last = at;
    m_dragged = true;
    viewport()->setCursor(Qt::PointingHandCursor);
    m_view.shift(moved.x(), moved.y());
    viewChanged();
}

void CWaveCtrl::wheelEvent(QWheelEvent* event)
{
    // The delta is positive when the wheel turns away from the user, which scrolls up the stack.
    m_view.setVerticalOffset(m_view.verticalOffset() - event->angleDelta().y());
    const QSignalBlocker block(verticalScrollBar());
    verticalScrollBar()->setValue(m_view.verticalOffset());
    viewport()->update();
    event->accept();
}

void CWaveCtrl::leaveEvent(QEvent* event)
{
    m_buttonDown = false;
    QAbstractScrollArea::leaveEvent(event);
}

void CWaveCtrl::scrollContentsBy(int /*dx*/, int /*dy*/)
{
    // The bars' values are taken in horizontalMoved / verticalMoved; nothing is scrolled as pixels.
}

void CWaveCtrl::horizontalMoved(int value)
{
    if (value != m_view.position()) {
        redrawAt(value);
    }
}

void CWaveCtrl::verticalMoved(int value)
{
    if (value != m_view.verticalOffset()) {
        m_view.setVerticalOffset(value);
        viewport()->update();
    }
}
