/*
 * Generates an ECG sample by sample. Each sample adds up five Gaussian waves placed within a beat
 * that repeats every m_beatSeconds, plus a slow sine wander, then scales the sum by the lead's
 * gain and converts millivolts to recorder steps. frames packs the chosen leads, interleaved frame
 * by frame, as little-endian 16-bit values. recording fills one buffer per lead from frame 0
 * onward. Both draw on sample, so they agree for the same rate and heart rate.
 */
#include "syntheticecg.h"

#include "core/ecg/ecgrecording.h"

#include <QtEndian>

#include <cmath>
#include <cstdlib>

namespace {

// Millivolts to recorder steps: one step is 3300/4095/500 mV.
constexpr double StepsPerMillivolt = 500.0 * 4095.0 / 3300.0;

struct Wave
{
    double centre; // seconds after the beat starts
    double width;  // standard deviation, seconds
    double height; // millivolts on lead II
};

constexpr std::array<Wave, 5> Beat = {{
    {0.20, 0.025, 0.15},  // P
    {0.34, 0.008, -0.10}, // Q
    {0.36, 0.010, 1.20},  // R
    {0.38, 0.009, -0.25}, // S
    {0.62, 0.045, 0.30},  // T
}};

// How strongly each lead sees the beat (I, II, III, aVR, aVL, aVF, V1 ... V6).
constexpr std::array<double, 12> LeadGain = {0.6, 1.0, 0.4, -0.8, 0.1, 0.7, -0.5, 0.3, 0.8, 1.1, 1.0, 0.8};

} // namespace

// Non-positive arguments fall back to 500 Hz and 72 beats per minute; at 72 the beat lasts 60 / 72
// = 0.833 s.
SyntheticEcg::SyntheticEcg(int samplingRate, int beatsPerMinute)
    : m_rate(samplingRate > 0 ? samplingRate : 500)
    , m_beatSeconds(60.0 / (beatsPerMinute > 0 ? beatsPerMinute : 72))
{
}

qint16 SyntheticEcg::sample(int lead, qint64 frame) const
{
    const double t = static_cast<double>(frame) / m_rate;
    // Position within the current beat: at 500 Hz, frame 500 is t = 1.0 s, which at 72 bpm is
    // 0.167 s into its beat, before the P wave.
    const double inBeat = std::fmod(t, m_beatSeconds);
    double mv = 0.05 * std::sin(2.0 * M_PI * 0.25 * t); // breathing wander
    for (const Wave& wave : Beat) {
        const double d = (inBeat - wave.centre) / wave.width;
        // lead must be 0 to 11. Lead 1 (II) has gain 1.0, so the wave heights are lead II
        // millivolts. Each Gaussian has its full height at its centre and about 0.14 of it two
        // widths away.
        mv += LeadGain[static_cast<size_t>(lead)] * wave.height * std::exp(-0.5 * d * d);
    }
    // The R peak alone, 1.2 mV on lead II, gives 1.2 × 620.45 ≈ 745 steps, before the tails of Q
    // and S and the wander are added.
    return static_cast<qint16>(std::lround(mv * StepsPerMillivolt));
}

QByteArray SyntheticEcg::frames(qint64 firstFrame, qint64 frames, const std::array<bool, 12>& stored) const
{
    int leads = 0;
    for (const bool on : stored) {
        leads += on ? 1 : 0;
    }
    // Two bytes per stored lead per frame: 500 frames of three leads take 3000 bytes.
    QByteArray out(frames * leads * 2, Qt::Uninitialized);
    auto* p = reinterpret_cast<uchar*>(out.data());
    for (qint64 f = firstFrame; f < firstFrame + frames; ++f) {
        for (int lead = 0; lead < 12; ++lead) {
            if (stored[static_cast<size_t>(lead)]) {
                qToLittleEndian<qint16>(sample(lead, f), p);
                p += 2;
            }
        }
    }
    return out;
}

std::unique_ptr<EcgRecording> SyntheticEcg::recording(qint64 startTime, int seconds,
                                                      std::initializer_list<int> leads) const
{
    auto recording = std::make_unique<EcgRecording>();
    recording->startTime = startTime;
    recording->endTime = startTime + seconds;
    recording->duration = seconds;
    recording->samplingRate = m_rate;
    // Samples start at frame 0 whatever startTime is; 10 seconds at 500 Hz give 5000 per lead.
    recording->samplesPerLead = seconds * m_rate;
    for (const int lead : leads) {
        EcgRecording::LeadBuffer samples(
            static_cast<qint16*>(std::malloc(sizeof(qint16) * static_cast<std::size_t>(recording->samplesPerLead))));
        // On a failed allocation the partly built recording is released with its unique_ptr and
        // nullptr is returned.
        if (!samples) {
            return nullptr;
        }
        for (qint32 i = 0; i < recording->samplesPerLead; ++i) {
            samples[i] = sample(lead, i);
        }
        recording->leads[static_cast<std::size_t>(lead)] = std::move(samples);
        recording->displayed[static_cast<std::size_t>(lead)] = 1;
        ++recording->displayedLeadCount;
    }
    return recording;
}
