#include "signalquality.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace SignalQuality {

namespace {

// A lead whose whole second moves less than this shows no heart: the smallest QRS of a limb lead is
// still several times larger.
constexpr double FlatPeakToPeakMv = 0.04;
// Beyond what a heart produces even in the tallest precordial QRS complexes: saturation swings,
// electrode motion.
constexpr double NoisyPeakToPeakMv = 8.0;
// The slow part of the trace (means of tenths of a second) swinging this far is electrode motion; a
// QRS complex averaged over 100 ms stays well below it.
constexpr double NoisySlowSwingMv = 3.0;
// The quietest tenth of a second of a clean lead (isoelectric line, P or T wave) changes by a few
// mV/s on average; mains hum or muscle noise of about 0.1 mV keeps every tenth above this.
constexpr double NoisyFloorMvPerSecond = 40.0;

struct Tenth
{
    qint32 min = std::numeric_limits<qint32>::max();
    qint32 max = std::numeric_limits<qint32>::min();
    qint64 sum = 0;
    qint64 absoluteSteps = 0; // sum of |x[n] - x[n - 1]|
    qint64 count = 0;
};

// x[-1] must be readable (the sample before, or x[0] itself at the start of a lead).
Tenth measure(const qint16* x, qint64 n)
{
    Tenth tenth;
    // The extremes in 16 bits, where the vector instructions of every x86-64 take them.
    qint16 low = x[0];
    qint16 high = x[0];
    qint32 sum = 0;
    qint32 steps = 0;
    // No value carried from one sample to the next but the sums: the loop vectorises.
    for (qint64 i = 0; i < n; ++i) {
        const qint16 v = x[i];
        low = std::min(low, v);
        high = std::max(high, v);
        sum += v;
        steps += std::abs(qint32{v} - qint32{x[i - 1]});
    }
    tenth.min = low;
    tenth.max = high;
    tenth.sum = sum;
    tenth.absoluteSteps = steps;
    tenth.count = n;
    return tenth;
}

Second classify(const qint16* x, qint64 n, qint32 rate, double mvPerStep)
{
    const qint64 tenthLength = std::max<qint64>(2, rate / 10);
    qint32 low = x[0];
    qint32 high = x[0];
    double meanLow = std::numeric_limits<double>::max();
    double meanHigh = std::numeric_limits<double>::lowest();
    double floor = std::numeric_limits<double>::max();
    for (qint64 at = 0; at < n; at += tenthLength) {
        const qint64 length = std::min(tenthLength, n - at);
        // The first sample of a second has no step before it: it is measured from the second sample on.
        const qint64 from = at > 0 ? at : 1;
        if (from >= at + length) {
            continue;
        }
        const Tenth tenth = measure(x + from, at + length - from);
        low = std::min(low, tenth.min);
        high = std::max(high, tenth.max);
        if (length < tenthLength / 2) {
            continue; // too short a remainder to judge its noise
        }
        const auto measured = static_cast<double>(tenth.count);
        const double mean = static_cast<double>(tenth.sum) / measured;
        meanLow = std::min(meanLow, mean);
        meanHigh = std::max(meanHigh, mean);
        floor = std::min(floor, static_cast<double>(tenth.absoluteSteps) / measured);
    }
    const double peakToPeak = (high - low) * mvPerStep;
    if (peakToPeak < FlatPeakToPeakMv) {
        return Second::Flat;
    }
    const bool judged = meanHigh >= meanLow;
    if (peakToPeak > NoisyPeakToPeakMv || (judged && (meanHigh - meanLow) * mvPerStep > NoisySlowSwingMv)) {
        return Second::Noisy;
    }
    return judged && floor * rate * mvPerStep > NoisyFloorMvPerSecond ? Second::Hissing : Second::Good;
}

} // namespace

void classifySeconds(const qint16* samples, qint64 count, qint32 rate, double mvPerStep, Second* out)
{
    for (qint64 first = 0, second = 0; first < count; first += rate, ++second) {
        out[second] = classify(samples + first, std::min<qint64>(rate, count - first), rate, mvPerStep);
    }
}

} // namespace SignalQuality
