#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <array>

// A plausible synthetic ECG: a beat of P wave, QRS complex and T wave (sums of Gaussians) repeated at a
// steady rate with a slow baseline wander, projected onto the twelve leads. Samples are in recorder
// steps (about 0.0016 mV), as little-endian signed 16-bit values.
class SyntheticEcg
{
public:
    SyntheticEcg(int samplingRate, int beatsPerMinute);

    // Frames [firstFrame, firstFrame + frames) of the leads whose flag is set, in lead order.
    QByteArray frames(qint64 firstFrame, qint64 frames, const std::array<bool, 12>& stored) const;

private:
    double sample(int lead, qint64 frame) const;

    int m_rate;
    double m_beatSeconds;
};
