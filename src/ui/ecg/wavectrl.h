#pragma once

#include "render/ecg/waveview.h"
#include "waveoverlay.h"

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QPoint>

class EcgSamples;

// The ECG waveform window: the leads of a loaded recording on ECG paper, a horizontal scroll bar for
// time (in samples), a vertical one for the stack of leads (in pixels), nine zoom steps, playback at
// ten pixels per 40 ms tick, dragging the paper with the left button and the wheel for the stack.
// Over the traces: the beat marks of the analysis and a caliper (WaveOverlay).
class CWaveCtrl : public QAbstractScrollArea
{
    Q_OBJECT

public:
    static constexpr int TickMs = 40;
    static constexpr int LineStep = 12; // samples (horizontal) or pixels (vertical) per arrow click

    explicit CWaveCtrl(QWidget* parent = nullptr);

    // The samples stay owned by the caller; null shows the empty paper.
    void setData(const EcgSamples* samples);
    // Position 0 at zoom step 10 ("1x").
    void resetView();
    void relayout();
    void redrawAt(int position);
    void setZoomStep(int step);
    void pageLeft();
    void pageRight();
    // Shows the screen from a sample position (clamped to the recording).
    void moveTo(qint64 position);
    // Paper speed and gain; the millimetre is always this window's screen's.
    void setPaperScale(PaperScale scale);
    void setLeadChoice(const LeadChoice& choice);
    void setPlaying(bool playing);
    bool playing() const { return m_playing; }
    void setDayWord(const QString& word) { m_view.setDayWord(word); }
    void setFontFamily(const QString& family)
    {
        m_view.setFontFamily(family);
        m_overlay.setFontFamily(family);
    }

    const WaveView& view() const { return m_view; }

    // The beats drawn over the traces (null: none); lag: how many samples the trace lags the file by.
    void setAnalysis(std::shared_ptr<const EcgAnalysisResult> analysis, qint64 lag);
    void setBeatLabel(BeatMarks::Label label);
    const WaveOverlay& overlay() const { return m_overlay; }
    // Removes the caliper (Escape, a click).
    void clearCaliper();

Q_SIGNALS:
    // The first sample or the width of the screen changed since the last paint.
    void viewMoved(int position, int samplesPerScreen);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void horizontalMoved(int value);
    void verticalMoved(int value);
    void setBars();
    // Redraws the viewport after the view changed its position or scale.
    void viewChanged();
    double screenPixelsPerMm() const;

    WaveView m_view;
    QBasicTimer m_timer;
    bool m_playing = false;
    bool m_buttonDown = false;
    QPoint m_last;
    bool m_dragged = false;
    WaveOverlay m_overlay;
    std::pair<int, int> m_painted{-1, -1}; // position and samples per screen at the last paint
};
