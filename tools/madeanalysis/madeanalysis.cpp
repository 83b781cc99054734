/*
 * Builds a complete analysis result with evenly spaced beats, one heart rate per started minute
 * and every second marked usable.
 */
#include "madeanalysis.h"

namespace MadeAnalysis {

EcgAnalysisResult regular(qint64 samples, qint32 rate, int rrSamples, int prematureEvery)
{
    EcgAnalysisResult result;
    result.samplingRate = rate;
    result.samplesAnalysed = samples;
    result.complete = true;
    const float rrMs = static_cast<float>(rrSamples) * 1000.0F / static_cast<float>(rate);
    int index = 0;
    for (qint64 sample = 0; sample < samples; sample += rrSamples, ++index) {
        // With prematureEvery 3, beats 2, 5, 8 and so on are premature; the first beat has an RR
        // of 0 because no beat comes before it.
        const bool premature = prematureEvery > 0 && index % prematureEvery == prematureEvery - 1;
        result.beats.push_back({sample, index == 0 ? 0.0F : rrMs, premature});
    }
    const auto seconds = static_cast<std::int32_t>(samples / rate);
    for (std::int32_t start = 0; start < seconds; start += 60) {
        // Example: rate 500 and rrSamples 400 give rrMs 800, so 75 bpm, with a range of 70 to 80.
        const float bpm = 60000.0F / rrMs;
        result.minutes.push_back({start, static_cast<int>(60000 / rrMs), bpm, bpm - 5, bpm + 5});
    }
    result.quality.usableBySecond.assign(static_cast<std::size_t>(seconds), 1);
    result.quality.usableSeconds = seconds;
    result.quality.durationSeconds = seconds;
    result.quality.verdict = EcgQualityVerdict::Good;
    return result;
}

} // namespace MadeAnalysis
