#pragma once

#include <QtGlobal>

#include <vector>

// Finds the QRS complexes in a QRS slope feature (QrsFeature, combined over leads and smoothed over
// 120 ms) with the adaptive double threshold of the published Pan-Tompkins detector: running levels
// of the signal peaks and of the noise peaks, a first threshold a quarter of the way between them, a
// search back at half that threshold when no beat came for 1.66 average RR intervals, a 200 ms
// refractory period and a T-wave test (a peak within 360 ms of a beat whose steepest slope is less than
// half that of the beat).
class QrsDetector
{
public:
    // rate: feature samples per second.
    explicit QrsDetector(double rate);

    // The indices of the feature peaks of the QRS complexes in feature[0 .. count - 1], in order.
    // steepness[j] is the squared slope before smoothing, which tells a QRS complex from a T wave.
    std::vector<qint64> detect(const float* feature, const float* steepness, qint64 count);

private:
    struct Peak
    {
        qint64 at = 0;
        float value = 0;
        float steepness = 0; // the highest squared slope within 60 ms
    };

    void consider(const Peak& peak);
    void searchBack(qint64 now);
    bool looksLikeTWave(const Peak& peak) const;
    void accept(const Peak& peak, float weight);

    const qint64 m_candidateSpan; // a peak is the highest within this distance after it
    const qint64 m_refractory;
    const qint64 m_tWaveSpan;
    const qint64 m_levelPart; // the parts whose peaks set the starting signal level
    float m_signalLevel = 0;
    float m_noiseLevel = 0;
    std::vector<qint64> m_recentRr; // the last eight, in feature samples
    qint64 m_rrSum = 0;
    bool m_rrMeasured = false; // m_recentRr still holds the assumed start value
    Peak m_last{-1, 0, 0};
    std::vector<Peak> m_sinceLast; // candidates after the last beat that were not taken
    std::vector<qint64> m_beats;
};
