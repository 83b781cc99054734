#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <array>
#include <initializer_list>
#include <memory>

struct EcgRecording;

// A plausible synthetic ECG: a beat of P wave, QRS complex and T wave (sums of Gaussians) repeated at a
// steady rate with a slow baseline wander, projected onto the twelve leads. Samples are in recorder
// steps (about 0.0016 mV).
class SyntheticEcg
{
public:
    SyntheticEcg(int samplingRate, int beatsPerMinute);

    // Frames [firstFrame, firstFrame + frames) of the leads whose flag is set, in lead order, as
    // little-endian signed 16-bit values: the body of a recording file.
    QByteArray frames(qint64 firstFrame, qint64 frames, const std::array<bool, 12>& stored) const;

    // `seconds` of the given leads as a recording loaded for display; nullptr when memory runs out.
    std::unique_ptr<EcgRecording> recording(qint64 startTime, int seconds, std::initializer_list<int> leads) const;

private:
    qint16 sample(int lead, qint64 frame) const;

    int m_rate;
    double m_beatSeconds;
};
