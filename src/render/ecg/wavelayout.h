#pragma once

#include <QSize>
#include <QString>

// The scales of the ECG view for one client size and grid pitch, computed once per relayout.
// A large square is 0.2 s wide and 0.5 mV high; one lead row is rowSquares large squares high.
struct WaveLayout
{
    int width = 0;
    int height = 0;
    int pitch = 20;
    int rowSquares = 6;
    int imageHeight = 0;      // the waveform image: all lead rows plus one empty row above and below
    int samplesPerScreen = 0; // samples across the client width
    float pixelsPerSample = 0;
    float pixelsPerUnit = 0; // pixels per sample step: two large squares per millivolt

    static WaveLayout compute(QSize client, int pitch, int rowSquares, int leadCount, qint32 samplingRate,
                              double gainFactor);
    int rowHeight() const { return rowSquares * pitch; }
};

// The time at the left edge and the zoom label, e.g. "00:10:00  1x" or "1天 01:01:01  1x"; dayWord is
// the word for days in the current language.
QString elapsedText(qint64 position, qint32 samplingRate, const QString& zoomLabel, const QString& dayWord);
