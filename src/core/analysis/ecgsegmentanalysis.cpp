#include "ecgsegmentanalysis.h"

#include "core/ecg/baselinefilter.h"
#include "core/ecg/ecgblockmaker.h"
#include "qrsdetector.h"
#include "qrsfeature.h"

#include <algorithm>
#include <cmath>

namespace EcgSegmentAnalysis {

namespace {

// Leads that carry the detection at once: enough that one of them turning noisy or flat leaves good
// ones, few enough that weak leads do not dilute the strong.
constexpr std::size_t DetectionLeads = 3;
// Parts of a window whose energy peaks set a lead's scale: the second highest of the four ignores one
// artefact and still finds a beat at 30 per minute (one beat per 2 s part).
constexpr int WindowParts = 4;
// A lead is taken when its QRS peaks stand out at least half as well as in the best lead.
constexpr double ContrastShare = 0.5;

struct LeadFeature
{
    int slot = 0; // among the displayed leads
    std::vector<float> energy;
};

struct WindowChoice
{
    std::vector<std::pair<const LeadFeature*, float>> leads; // lead and its energy scale
    int placementSlot = -1;                                  // where the R peak is placed
};

qint64 floorDivide(qint64 a, qint64 b)
{
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// The seconds of the recording laid over the display samples read: second s of the grid starts at
// display sample start + s * rate.
struct SecondGrid
{
    qint64 start;
    qint32 rate;
    int leads;
    qint64 seconds;

    bool good(const std::vector<SignalQuality::Second>& quality, int slot, qint64 display) const
    {
        if (display < start) {
            return false;
        }
        const qint64 second = (display - start) / rate;
        return second < seconds
               && quality[static_cast<std::size_t>(second * leads + slot)] == SignalQuality::Second::Good;
    }
};

// Feature sample j stands for display samples first + j * decimation onwards.
struct FeatureClock
{
    qint64 first;
    int decimation;

    qint64 displayAt(qint64 j) const { return first + j * decimation; }
};

// Picks the leads of one window [begin, end) of feature samples by how well their QRS energy stands
// out of the rest (peak scale over mean), among the leads good for most of the window.
WindowChoice chooseLeads(const std::vector<LeadFeature>& features, const std::vector<SignalQuality::Second>& quality,
                         const SecondGrid& grid, const FeatureClock& clock, qint64 begin, qint64 end)
{
    struct Scored
    {
        const LeadFeature* feature;
        float scale;
        double contrast;
    };
    std::vector<Scored> scored;
    const qint64 partLength = std::max<qint64>(1, (end - begin + WindowParts - 1) / WindowParts);
    for (const LeadFeature& feature : features) {
        std::vector<float> partPeaks(WindowParts, 0.0F);
        double sum = 0;
        qint64 goodSamples = 0;
        for (qint64 j = begin; j < end; ++j) {
            if (!grid.good(quality, feature.slot, clock.displayAt(j))) {
                continue;
            }
            const float e = feature.energy[static_cast<std::size_t>(j)];
            auto& peak = partPeaks[static_cast<std::size_t>((j - begin) / partLength)];
            peak = std::max(peak, e);
            sum += e;
            ++goodSamples;
        }
        if (2 * goodSamples < end - begin || sum <= 0) {
            continue;
        }
        std::sort(partPeaks.begin(), partPeaks.end(), std::greater<>());
        const float scale = partPeaks[1] > 0 ? partPeaks[1] : partPeaks[0];
        scored.push_back({&feature, scale, scale / (sum / static_cast<double>(goodSamples))});
    }
    std::sort(scored.begin(), scored.end(), [](const Scored& a, const Scored& b) { return a.contrast > b.contrast; });
    WindowChoice choice;
    for (const Scored& lead : scored) {
        if (choice.leads.size() == DetectionLeads || lead.contrast < ContrastShare * scored.front().contrast) {
            break;
        }
        choice.leads.emplace_back(lead.feature, lead.scale);
    }
    if (!scored.empty()) {
        choice.placementSlot = scored.front().feature->slot;
    }
    return choice;
}

// The R peak near a QRS centre: the sample of the lead farthest from the line joining the ends of
// +-80 ms around it, whichever its sign (some leads see the complex negative).
qint64 placeRPeak(const qint16* lead, qint64 length, qint64 centre, qint32 rate)
{
    const qint64 reach = std::max<qint64>(1, rate * 8 / 100);
    const qint64 low = std::max<qint64>(0, centre - reach);
    const qint64 high = std::min<qint64>(length - 1, centre + reach);
    if (high <= low) {
        return std::clamp<qint64>(centre, 0, length - 1);
    }
    const double base = 0.5 * (lead[low] + lead[high]);
    qint64 best = low;
    double farthest = -1;
    for (qint64 i = low; i <= high; ++i) {
        const double distance = std::abs(lead[i] - base);
        if (distance > farthest) {
            farthest = distance;
            best = i;
        }
    }
    return best;
}

} // namespace

Result analyse(const EcgRecordingInfo& info, const EcgBlockMaker& maker, qint64 first, qint64 end)
{
    Result result;
    result.first = first;
    result.end = end;
    const qint32 rate = info.samplingRate;
    // Everything below is indexed by display sample; recording sample r is display sample r + delay.
    const qint64 delay = BaselineFilter::halfWindowFor(rate);
    const qint64 window = qint64{WindowSeconds} * rate;
    const qint64 total = info.samplesPerLead;
    const qint64 readFirst = std::clamp<qint64>(first + delay - window, 0, total);
    const qint64 readEnd = std::clamp<qint64>(end + delay + window, readFirst, total);
    const qint64 length = readEnd - readFirst;
    const EcgBlockMaker::Made made = maker.makeRange(readFirst, length, total);
    if (made.failedAt) {
        result.readFailed = true;
        return result;
    }

    std::vector<int> shown;
    for (int lead = 0; lead < EcgLeads::Count; ++lead) {
        if (info.displays(lead)) {
            shown.push_back(lead);
        }
    }
    const int leads = static_cast<int>(shown.size());
    result.leads = leads;
    // Seconds of the recording: the first whole one the read reaches, display samples from gridStart on.
    const qint64 firstSecond = floorDivide(readFirst - delay + rate - 1, rate);
    const qint64 gridStart = firstSecond * rate + delay;
    const SecondGrid grid{gridStart, rate, leads,
                          floorDivide(std::max<qint64>(0, readEnd - gridStart) + rate - 1, rate)};
    std::vector<SignalQuality::Second> quality(static_cast<std::size_t>(grid.seconds * leads));
    {
        std::vector<SignalQuality::Second> lead(static_cast<std::size_t>(grid.seconds));
        const double mvPerStep = SignalQuality::millivoltsPerStep(info.gainFactor);
        for (int slot = 0; slot < leads; ++slot) {
            SignalQuality::classifySeconds(made.samples.data() + slot * length + (gridStart - readFirst),
                                           readEnd - gridStart, rate, mvPerStep, lead.data());
            for (qint64 second = 0; second < grid.seconds; ++second) {
                quality[static_cast<std::size_t>(second * leads + slot)] = lead[static_cast<std::size_t>(second)];
            }
        }
    }
    // The seconds of the stretch; those without display samples (the last fraction of a second of the
    // recording, which the display filter never reaches) show nothing: flat.
    const qint64 kept = (end - first + rate - 1) / rate;
    result.quality.assign(static_cast<std::size_t>(kept * leads), SignalQuality::Second::Flat);
    for (qint64 second = 0; second < kept; ++second) {
        const qint64 at = first / rate + second - firstSecond;
        if (at >= 0 && at < grid.seconds) {
            std::copy_n(quality.begin() + at * leads, leads, result.quality.begin() + second * leads);
        }
    }

    // The stored leads carry the detection: the computed limb leads hold nothing I and II do not.
    std::vector<LeadFeature> features;
    for (int slot = 0; slot < leads; ++slot) {
        if (info.header.storedFlags[static_cast<std::size_t>(shown[static_cast<std::size_t>(slot)])] != 0) {
            LeadFeature feature;
            feature.slot = slot;
            QrsFeature::leadEnergy(made.samples.data() + slot * length, length, rate, feature.energy);
            features.push_back(std::move(feature));
        }
    }
    const int decimation = QrsFeature::decimationFor(rate);
    const double featureRate = static_cast<double>(rate) / decimation;
    const qint64 n = length / decimation;
    const FeatureClock clock{readFirst, decimation};
    std::vector<float> combined(static_cast<std::size_t>(n), 0.0F);
    std::vector<int> placementSlots;
    // Windows of the recording (counted from its start) that meet the stretch read.
    const qint64 firstWindow = floorDivide(readFirst - delay, window);
    for (qint64 windowIndex = firstWindow; windowIndex * window + delay < readEnd; ++windowIndex) {
        const qint64 windowStart = windowIndex * window + delay;
        const qint64 begin = std::clamp<qint64>((windowStart - readFirst + decimation - 1) / decimation, 0, n);
        const qint64 stop = std::clamp<qint64>((windowStart + window - readFirst + decimation - 1) / decimation, 0, n);
        const WindowChoice choice = chooseLeads(features, quality, grid, clock, begin, stop);
        placementSlots.push_back(choice.placementSlot);
        if (choice.leads.empty()) {
            continue;
        }
        const float share = 1.0F / static_cast<float>(choice.leads.size());
        for (const auto& [feature, scale] : choice.leads) {
            const float weight = share / scale;
            for (qint64 j = begin; j < stop; ++j) {
                if (grid.good(quality, feature->slot, clock.displayAt(j))) {
                    combined[static_cast<std::size_t>(j)] += weight * feature->energy[static_cast<std::size_t>(j)];
                }
            }
        }
    }
    std::vector<float> smoothed;
    QrsFeature::movingMean(combined, static_cast<int>(std::lround(featureRate * 0.12)) | 1, smoothed);
    const std::vector<qint64> peaks = QrsDetector(featureRate).detect(smoothed.data(), n);

    for (const qint64 peak : peaks) {
        const qint64 centre = clock.displayAt(peak) + decimation / 2;
        const qint64 windowIndex = floorDivide(centre - delay, window) - firstWindow;
        const int slot = placementSlots[static_cast<std::size_t>(
            std::clamp<qint64>(windowIndex, 0, static_cast<qint64>(placementSlots.size()) - 1))];
        if (slot < 0) {
            continue;
        }
        const qint64 r =
            readFirst - delay + placeRPeak(made.samples.data() + slot * length, length, centre - readFirst, rate);
        if (r >= first && r < end && (result.beats.empty() || r > result.beats.back())) {
            result.beats.push_back(r);
        }
    }
    return result;
}

} // namespace EcgSegmentAnalysis
