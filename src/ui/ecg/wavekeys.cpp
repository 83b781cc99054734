/*
 * Maps key presses on the wave control to moves, zooms or signals. actionOf decides the action
 * from the key and its modifiers, and the event filter uses it twice: once to claim the shortcut
 * override, once on the press itself, where handle carries the action out through CWaveCtrl.
 */
#include "wavekeys.h"

#include "core/ecg/ecgsamples.h"
#include "wavectrl.h"

#include <QKeyEvent>

namespace {

enum class Action
{
    None,
    SecondBack,
    SecondOn,
    ScreenBack,
    ScreenOn,
    Start,
    End,
    ZoomIn,
    ZoomOut,
    PlayPause,
    GoTo,
    Escape,
};

Action actionOf(const QKeyEvent& event)
{
    // The keypad flag is dropped so that keypad +, - and arrows count as the plain keys.
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    // With Ctrl alone only G is the view's; every other Ctrl key is left to the window.
    if (modifiers == Qt::ControlModifier) {
        return event.key() == Qt::Key_G ? Action::GoTo : Action::None;
    }
    // "+" is Shift+"=" on most keyboards; the Shift is part of typing it.
    if (modifiers != Qt::NoModifier && !(modifiers == Qt::ShiftModifier && event.key() == Qt::Key_Plus)) {
        return Action::None;
    }
    switch (event.key()) {
    case Qt::Key_Left:
        return Action::SecondBack;
    case Qt::Key_Right:
        return Action::SecondOn;
    case Qt::Key_PageUp:
        return Action::ScreenBack;
    case Qt::Key_PageDown:
        return Action::ScreenOn;
    case Qt::Key_Home:
        return Action::Start;
    case Qt::Key_End:
        return Action::End;
    case Qt::Key_Plus:
    // The unshifted key also zooms in.
    case Qt::Key_Equal:
        return Action::ZoomIn;
    case Qt::Key_Minus:
        return Action::ZoomOut;
    case Qt::Key_Space:
        return Action::PlayPause;
    case Qt::Key_Escape:
        return Action::Escape;
    default:
        return Action::None;
    }
}

} // namespace

CWaveKeys::CWaveKeys(CWaveCtrl& wave)
    : QObject(&wave)
    , m_wave(wave)
{
    wave.installEventFilter(this);
}

bool CWaveKeys::eventFilter(QObject* watched, QEvent* event)
{
    // Only the wave control's own events are looked at.
    if (watched != &m_wave) {
        return false;
    }
    if (event->type() == QEvent::ShortcutOverride) {
        // Accepting the override keeps a shortcut of the window from taking a key the view answers.
        if (actionOf(*static_cast<QKeyEvent*>(event)) != Action::None) {
            event->accept();
        }
        // False lets the event go on, so the key press still arrives and is handled below.
        return false;
    }
    // The press is consumed only when handle acted on it; other keys pass on to the control.
    return event->type() == QEvent::KeyPress && handle(*static_cast<QKeyEvent*>(event));
}

bool CWaveKeys::handle(const QKeyEvent& event)
{
    const WaveView& view = m_wave.view();
    // One second is the sampling rate in samples; with no recording it is 0, so Left and Right
    // stay put.
    const qint64 second = view.data() != nullptr ? view.data()->info().samplingRate : 0;
    const qint64 screen = view.layout().samplesPerScreen;
    const qint64 at = view.position();
    switch (actionOf(event)) {
    case Action::None:
        return false;
    case Action::SecondBack:
        // moveTo clamps, so stepping back before the start lands on sample 0.
        m_wave.moveTo(at - second);
        break;
    case Action::SecondOn:
        m_wave.moveTo(at + second);
        break;
    case Action::ScreenBack:
        m_wave.moveTo(at - screen);
        break;
    case Action::ScreenOn:
        m_wave.moveTo(at + screen);
        break;
    case Action::Start:
        m_wave.moveTo(0);
        break;
    case Action::End:
        m_wave.moveTo(view.lastPosition());
        break;
    case Action::ZoomIn:
    case Action::ZoomOut:
        // As the zoom buttons: the empty paper keeps its scale.
        if (view.data() != nullptr) {
            // One step up or down; CWaveCtrl repaints only when the view accepts the step.
            m_wave.setZoomStep(view.zoomStep() + (actionOf(event) == Action::ZoomIn ? 1 : -1));
            // Sent even when the view refused the step and nothing changed.
            Q_EMIT zoomChanged();
        }
        break;
    case Action::PlayPause:
        // Space, Ctrl+G and Escape are only announced; whatever is connected to these signals acts
        // on them.
        Q_EMIT playPauseRequested();
        break;
    case Action::GoTo:
        Q_EMIT goToRequested();
        break;
    case Action::Escape:
        Q_EMIT escapePressed();
        break;
    }
    // Every action but None counts as handled, a zoom key on empty paper included.
    return true;
}
