#pragma once

#include "core/analysis/ecganalysisresult.h"
#include "render/ecg/beatmarks.h"
#include "render/ecg/overviewpicture.h"

#include <QImage>

class QPainter;
class WaveView;

// What the ECG tab draws besides the traces, for the redraw benchmarks: the beat marks over the view
// and the overview strip above it (trend picture, time ruler, the frame of the screen), drawn as the
// window and the strip draw them on each move.
class BenchOverlay
{
public:
    // A complete analysis of `samples` at `rate`: a beat every `rrSamples`, every 50th premature, a rate
    // per minute, every second usable.
    static EcgAnalysisResult regularAnalysis(qint64 samples, qint32 rate, int rrSamples);

    BenchOverlay(EcgAnalysisResult analysis, qint64 samplesPerLead, int width);

    // Beat marks over the view's window, then the strip into its own image.
    void paint(QPainter& window, const WaveView& view);
    const QImage& strip() const { return m_strip; }

private:
    EcgAnalysisResult m_analysis;
    qint64 m_samplesPerLead;
    OverviewPicture::Areas m_areas;
    QImage m_picture;
    QImage m_strip;
    BeatMarks::Painter m_marks;
};
