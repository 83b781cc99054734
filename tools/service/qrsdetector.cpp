#include "qrsdetector.h"

#include <algorithm>

namespace QrsDetector {

namespace {

// Integration window of the slope energy: about one QRS width.
constexpr double kWindowSeconds = 0.15;
// No second complex within this time (a rate above 240 per minute is taken as one beat).
constexpr double kRefractorySeconds = 0.25;
// The threshold is this fraction of the typical energy peak.
constexpr double kThresholdFraction = 0.3;
// The typical peak is the median of the energy maxima of blocks this long: one artefact cannot
// raise the threshold of the whole recording.
constexpr double kBlockSeconds = 10.0;

std::vector<float> slopeEnergy(const qint16* x, qint64 count, qint64 window)
{
    std::vector<float> energy(static_cast<std::size_t>(count), 0.0F);
    double sum = 0;
    std::vector<double> squared(static_cast<std::size_t>(window), 0.0);
    for (qint64 i = 0; i < count; ++i) {
        // Five-point derivative: suppresses the baseline and the P and T waves relative to the QRS.
        double slope = 0;
        if (i >= 2 && i + 2 < count) {
            slope = 2.0 * x[i + 1] + x[i + 2] - x[i - 2] - 2.0 * x[i - 1];
        }
        double& slot = squared[static_cast<std::size_t>(i % window)];
        sum += slope * slope - slot;
        slot = slope * slope;
        energy[static_cast<std::size_t>(i)] = static_cast<float>(std::max(0.0, sum) / static_cast<double>(window));
    }
    return energy;
}

float typicalPeak(const std::vector<float>& energy, qint64 block)
{
    std::vector<float> maxima;
    for (std::size_t start = 0; start < energy.size(); start += static_cast<std::size_t>(block)) {
        const auto end =
            energy.begin()
            + static_cast<std::ptrdiff_t>(std::min(energy.size(), start + static_cast<std::size_t>(block)));
        maxima.push_back(*std::max_element(energy.begin() + static_cast<std::ptrdiff_t>(start), end));
    }
    if (maxima.empty()) {
        return 0;
    }
    const auto middle = maxima.begin() + static_cast<std::ptrdiff_t>(maxima.size() / 2);
    std::nth_element(maxima.begin(), middle, maxima.end());
    return *middle;
}

} // namespace

std::vector<qint64> detect(const qint16* samples, qint64 count, int samplingRate)
{
    std::vector<qint64> beats;
    const auto window = static_cast<qint64>(kWindowSeconds * samplingRate);
    if (samples == nullptr || samplingRate <= 0 || window < 1 || count <= window) {
        return beats;
    }
    const std::vector<float> energy = slopeEnergy(samples, count, window);
    const float threshold =
        static_cast<float>(kThresholdFraction) * typicalPeak(energy, static_cast<qint64>(kBlockSeconds * samplingRate));
    if (threshold <= 0) {
        return beats;
    }
    const auto refractory = static_cast<qint64>(kRefractorySeconds * samplingRate);
    qint64 i = 0;
    while (i < count) {
        if (energy[static_cast<std::size_t>(i)] <= threshold) {
            ++i;
            continue;
        }
        // One complex per run above the threshold, placed at the run's energy peak moved back by half
        // the window (the integration delays the peak behind the QRS).
        qint64 peak = i;
        for (; i < count && energy[static_cast<std::size_t>(i)] > threshold; ++i) {
            if (energy[static_cast<std::size_t>(i)] > energy[static_cast<std::size_t>(peak)]) {
                peak = i;
            }
        }
        const qint64 at = std::max<qint64>(0, peak - window / 2);
        if (beats.empty() || at - beats.back() > refractory) {
            beats.push_back(at);
        }
    }
    return beats;
}

} // namespace QrsDetector
