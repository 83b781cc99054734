#pragma once

#include "core/ecg/ecgleads.h"

#include <QSize>
#include <QString>

// The scales of the ECG view for one client size and grid pitch, computed once per relayout.
// A large square is 0.2 s wide and 0.5 mV high at the standard paper speed and gain (timeFactor and
// gainRatio 1); one lead row is rowSquares large squares high.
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
    EcgLeads::Flags shown{}; // the leads drawn, one row each in lead order

    // timeFactor stretches time (paper speed against 25 mm/s), gainRatio amplitudes (gain against
    // 10 mm/mV).
    static WaveLayout compute(QSize client, int pitch, int rowSquares, int leadCount, qint32 samplingRate,
                              double gainFactor, double timeFactor = 1.0, double gainRatio = 1.0);
    int rowHeight() const { return rowSquares * pitch; }
    bool shows(int lead) const { return lead >= 0 && lead < EcgLeads::Count && shown[std::size_t(lead)] != 0; }
};

// The time at the left edge and the zoom label, e.g. "00:10:00  1x" or "1天 01:01:01  1x"; dayWord is
// the word for days in the current language.
QString elapsedText(qint64 position, qint32 samplingRate, const QString& zoomLabel, const QString& dayWord);
