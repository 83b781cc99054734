/*
 * Builds an in-memory recording of a regular rhythm in leads II, V1 and V5. Each lead is the sum
 * of five Gaussian waves that repeat every beat, sampled at 500 Hz and rounded to integer sample
 * steps. The start, end, duration and sample count come from the arguments. If a lead buffer
 * cannot be allocated, nullptr is returned instead of a partial recording.
 */
#include "syntheticecg.h"

#include "core/ecg/ecgrecording.h"

#include <cmath>
#include <cstdlib>

namespace SyntheticEcg {

namespace {

constexpr int kSamplingRate = 500;
// Sample steps per millivolt at gain 1 (one step is 3300 / 4095 / 500 mV).
constexpr double kStepsPerMillivolt = 500.0 * 4095.0 / 3300.0;

// One wave of the beat: a Gaussian bump at a time after the beat's start.
struct Wave
{
    double centreSeconds;
    double widthSeconds;
    double millivolts;
};

struct LeadShape
{
    int lead;
    Wave waves[5];
};

// P, Q, R, S and T of a normal beat as these leads show it.
constexpr LeadShape kShapes[] = {
    {EcgLeads::II, {{0.10, 0.025, 0.15}, {0.21, 0.008, -0.10}, {0.23, 0.010, 1.20}, {0.25, 0.008, -0.25}, {0.45, 0.045, 0.30}}},
    {EcgLeads::V1, {{0.10, 0.025, 0.08}, {0.21, 0.008, 0.00}, {0.22, 0.008, 0.30}, {0.245, 0.012, -1.00}, {0.45, 0.045, 0.10}}},
    {EcgLeads::V5, {{0.10, 0.025, 0.12}, {0.21, 0.008, -0.15}, {0.23, 0.010, 1.50}, {0.25, 0.008, -0.20}, {0.45, 0.045, 0.40}}},
};

} // namespace

std::unique_ptr<EcgRecording> make(qint64 startTime, int seconds, int heartRate)
{
    auto recording = std::make_unique<EcgRecording>();
    recording->startTime = startTime;
    recording->endTime = startTime + seconds;
    recording->duration = seconds;
    recording->samplingRate = kSamplingRate;
    recording->samplesPerLead = seconds * kSamplingRate;
    // At 72 beats per minute a beat lasts 0.833 s.
    const double beatSeconds = 60.0 / heartRate;
    for (const LeadShape& shape : kShapes) {
        EcgRecording::LeadBuffer samples(
            static_cast<qint16*>(std::malloc(sizeof(qint16) * static_cast<std::size_t>(recording->samplesPerLead))));
        if (!samples) {
            return nullptr;
        }
        for (qint32 i = 0; i < recording->samplesPerLead; ++i) {
            // This is the time since the current beat began. The waves sit between 0.10 and 0.45
            // s, so at a rate where a beat is shorter than that (e.g. 150 per minute, 0.4 s) the T
            // wave is cut off.
            const double inBeat = std::fmod(double(i) / kSamplingRate, beatSeconds);
            double millivolts = 0;
            for (const Wave& wave : shape.waves) {
                const double distance = (inBeat - wave.centreSeconds) / wave.widthSeconds;
                millivolts += wave.millivolts * std::exp(-0.5 * distance * distance);
            }
            // The largest wave, 1.5 mV, is about 931 steps, well within qint16.
            samples[i] = static_cast<qint16>(std::lround(millivolts * kStepsPerMillivolt));
        }
        recording->leads[static_cast<std::size_t>(shape.lead)] = std::move(samples);
        // Only the three shaped leads are marked as displayed and counted.
        recording->displayed[static_cast<std::size_t>(shape.lead)] = 1;
        ++recording->displayedLeadCount;
    }
    return recording;
}

} // namespace SyntheticEcg
