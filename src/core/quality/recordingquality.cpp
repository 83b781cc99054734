/*
 * Turns a finished analysis into the summary the quality table keeps, and derives the usable share
 * of a recording; an analysis error yields a summary with no verdict and zero figures.
 */
#include "core/quality/recordingquality.h"

int RecordingQuality::usablePercent() const
{
    if (durationSeconds <= 0) {
        return 0;
    }
    // Multiplying in qint64 keeps 100 × usableSeconds from overflowing; 59 usable of 60 seconds
    // gives 5900 / 60 = 98, truncated.
    return static_cast<int>(qint64{100} * usableSeconds / durationSeconds);
}

RecordingQuality RecordingQuality::fromAnalysis(const EcgAnalysisResult& result, qint64 now)
{
    RecordingQuality quality;
    quality.analysedAt = now;
    if (!result.error.isEmpty()) {
        quality.error = result.error;
        return quality;
    }
    quality.verdict = result.quality.verdict;
    quality.usableSeconds = result.quality.usableSeconds;
    quality.durationSeconds = result.quality.durationSeconds;
    quality.beatCount = static_cast<qint32>(result.beats.size());
    // The mean rate over the measured intervals: beats after a stretch without signal carry no RR.
    double rrSum = 0;
    qint64 intervals = 0;
    for (const EcgBeat& beat : result.beats) {
        if (beat.rrMs > 0) {
            rrSum += beat.rrMs;
            ++intervals;
        }
    }
    if (intervals > 0 && rrSum > 0) {
        // Adding 0.5 rounds to the nearest beat: 2 intervals summing 1650 ms give 120000 / 1650 =
        // 72.7, stored as 73.
        quality.meanHeartRate = static_cast<qint32>(60000.0 * static_cast<double>(intervals) / rrSum + 0.5);
    }
    return quality;
}
