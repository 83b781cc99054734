#pragma once

#include <QObject>

class CWaveCtrl;
class QKeyEvent;

// The keys of the ECG view, on the view itself: Left/Right one second, PgUp/PgDn one screen,
// Home/End the start and end of the recording, + and - zoom (handled here); Space, Ctrl+G and Escape
// are announced for the page (play/pause with its button, the go-to field, clearing a measurement).
// Escape is taken here in every case, so that it never reaches the main window.
class CWaveKeys : public QObject
{
    Q_OBJECT

public:
    // Watches `wave`'s key presses; parented to it.
    explicit CWaveKeys(CWaveCtrl& wave);

    // Handles one key press; false for a key that is not one of the view's.
    bool handle(const QKeyEvent& event);

Q_SIGNALS:
    void playPauseRequested();
    void zoomChanged();
    void goToRequested();
    void escapePressed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CWaveCtrl& m_wave;
};
