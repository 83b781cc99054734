#pragma once

#include "core/analysis/ecganalysisresult.h"
#include "render/ecg/beatmarks.h"

#include <QBasicTimer>
#include <QFont>
#include <QImage>
#include <QWidget>

#include <memory>

class CBeatMarkButton;
class EcgAnalysisRun;
struct EcgRecordingInfo;

// The whole recording above the traces: the heart-rate trend of its analysis (the part known so far
// while the analysis runs, with a mark where it has got to), the stretches without usable signal
// shaded, the stretch the view shows framed, and under it a ruler of clock and elapsed time. A click or
// a drag on it asks the view to show that moment in its middle. Holds the analysis run of the open
// recording and asks it for news on a timer until it has finished; the drawing work is all there is on
// the GUI thread.
class COverviewStrip : public QWidget
{
    Q_OBJECT

public:
    static constexpr int PollMs = 250;
    static constexpr int FixedHeight = 96;

    explicit COverviewStrip(QWidget* parent = nullptr);
    ~COverviewStrip() override;

    void setFontFamily(const QString& family);
    // The recording shown; null for none (also forgets the run).
    void setRecording(const EcgRecordingInfo* info);
    // The analysis of the shown recording; a run replaced or dropped is cancelled. Null: no analysis.
    void setRun(std::shared_ptr<EcgAnalysisRun> run);
    // The samples on screen in the view.
    void setWindow(qint64 position, qint64 samples);

    const std::shared_ptr<const EcgAnalysisResult>& result() const { return m_result; }
    CBeatMarkButton* beatMarkButton() const { return m_beatMarks; }
    // Where the trend and the ruler are drawn (the part that answers clicks).
    QRect trendArea() const;
    QRect rulerArea() const;
    // The sample at the middle of a click at x.
    qint64 sampleAt(int x) const;

Q_SIGNALS:
    // Show the screen whose middle is at this sample.
    void seekRequested(qint64 sample);
    void resultChanged(std::shared_ptr<const EcgAnalysisResult> result);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void poll();
    void dropRun();
    double totalSeconds() const;
    void paintStatus(QPainter& painter, const QRect& trend) const;

    std::shared_ptr<EcgAnalysisRun> m_run;
    std::shared_ptr<const EcgAnalysisResult> m_result;
    double m_progress = 0;
    QBasicTimer m_poll;
    qint64 m_samplesPerLead = 0;
    qint32 m_samplingRate = 0;
    qint64 m_startTime = 0;
    int m_utcOffset = 0;
    qint64 m_windowStart = 0;
    qint64 m_windowSamples = 0;
    QImage m_picture; // trend, scale and ruler at the current size; null when they must be drawn again
    QFont m_font;
    CBeatMarkButton* m_beatMarks;
    bool m_seeking = false;
};
