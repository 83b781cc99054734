#pragma once

#include "core/analysis/ecganalysisresult.h"
#include "render/ecg/beatmarks.h"
#include "render/ecg/overviewpicture.h"

#include <QImage>

class QPainter;
class WaveView;

// What the ECG tab draws besides the traces, for the redraw benchmarks: the beat marks over the view
// and the overview strip above it (trend picture, time ruler, the frame of the screen), drawn as the
// window and the strip draw them on each move (the strip repaints where its frame was and is).
class BenchOverlay
{
public:
    // Every 50th beat of the analysis is premature, as a real recording has a few.
    static constexpr int PrematureEvery = 50;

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
    QRect m_frame; // where the frame of the screen was drawn last
    BeatMarks::Painter m_marks;
};
