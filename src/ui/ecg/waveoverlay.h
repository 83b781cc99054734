#pragma once

#include "core/analysis/ecganalysisresult.h"
#include "render/ecg/beatmarks.h"
#include "render/ecg/caliper.h"

#include <QFont>
#include <QPointF>
#include <QString>

#include <memory>
#include <optional>

class QMouseEvent;
class QPainter;
class WaveView;

// What the ECG window draws over the traces: the beat marks of the analysis and the caliper, with the
// pointer gestures of the caliper. A caliper is drawn with the right button, or with the left one while
// Shift is held, so that a plain left drag still moves the paper as it always did; one at a time.
class WaveOverlay
{
public:
    WaveOverlay();

    // lag: how many samples the trace lags the file by (the beats are file samples).
    void setAnalysis(std::shared_ptr<const EcgAnalysisResult> analysis, qint64 lag)
    {
        m_analysis = std::move(analysis);
        m_lag = lag;
    }
    const std::shared_ptr<const EcgAnalysisResult>& analysis() const { return m_analysis; }
    void setBeatLabel(BeatMarks::Label label) { m_beatLabel = label; }
    BeatMarks::Label beatLabel() const { return m_beatLabel; }
    void setFontFamily(const QString& family);
    // The words of the caliper's figures (%1 ms, %2 bpm, %3 mV).
    void setCaliperFormat(const QString& format) { m_caliperFormat = format; }

    void paint(QPainter& painter, const WaveView& view);

    // A press that starts a caliper (replacing the one shown): true when it was taken.
    bool press(const QMouseEvent& event, const WaveView& view);
    // Moves the caliper being drawn; false when none is.
    bool drag(QPointF at, const WaveView& view);
    // Ends the caliper being drawn; false when none is.
    bool release();
    // False when there was none.
    bool clearCaliper();

    const std::optional<Caliper>& caliper() const { return m_caliper; }
    // The figures as shown; empty without a caliper.
    QString caliperText(qint32 samplingRate) const;

private:
    std::shared_ptr<const EcgAnalysisResult> m_analysis;
    qint64 m_lag = 0;
    BeatMarks::Label m_beatLabel = BeatMarks::Label::HeartRate;
    BeatMarks::Painter m_marks;
    QFont m_caliperFont;
    QString m_caliperFormat;
    std::optional<Caliper> m_caliper;
    bool m_drawing = false;
};
