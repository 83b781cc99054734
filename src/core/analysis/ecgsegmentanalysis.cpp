#include "ecgsegmentanalysis.h"

#include "core/ecg/baselinefilter.h"
#include "core/ecg/ecgblockmaker.h"
#include "qrsdetector.h"
#include "qrsfeature.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace EcgSegmentAnalysis {

namespace {

// Leads that carry the detection at once: enough that one of them turning noisy or flat leaves good
// ones, few enough that weak leads do not dilute the strong.
constexpr std::size_t DetectionLeads = 3;
// Parts of a window (2 s each): a lead's slope is scaled part by part, so that its beats keep their
// height when its amplitude changes; at 30 beats a minute each part still holds a beat.
constexpr int WindowParts = 4;
// The parts on either side that set the lowest scale of a part, and that scale as a share of their
// beats: the beats of a lead whose amplitude drops to a quarter still reach more than half a beat.
constexpr qint64 PauseReach = 3;
constexpr float PauseFloor = 0.4F;
// A lead is taken when its QRS peaks stand out at least half as well as in the best lead.
constexpr double ContrastShare = 0.5;

// A slope is never negative: this marks a sample where the lead is not looked at.
constexpr qint32 Hidden = -1;

struct LeadFeature
{
    int slot = 0; // among the displayed leads
    // QrsFeature::leadSlope over the whole read; Hidden where the detector may not look at the lead
    // (SignalQuality::detectable): the mask and the slope in one array.
    const qint32* slope = nullptr;
    // Per part of the read (2 s), over the samples where the lead is visible: the highest slope, their sum
    // and count, and the scale the slope is divided by (the middle of the highest of this part and its
    // two neighbours: one part with an artefact or without a beat changes nothing).
    std::vector<float> partPeak;
    std::vector<double> partSum;
    std::vector<qint64> partCount;
    std::vector<float> scale;
};

struct WindowChoice
{
    std::vector<const LeadFeature*> leads;
    int placementSlot = -1; // where the R peak is placed
};

qint64 floorDivide(qint64 a, qint64 b)
{
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// Feature sample j stands for display samples first + j * decimation onwards.
struct FeatureClock
{
    qint64 first;
    int decimation;

    qint64 displayAt(qint64 j) const { return first + j * decimation; }
};

// The middle one of the positive values among a, b and c (their mean when there are two); the others
// are 0.
float middleOf(float a, float b, float c)
{
    switch (int{a > 0} + int{b > 0} + int{c > 0}) {
    case 0:
        return 0;
    case 1:
        return std::max({a, b, c});
    case 2:
        return 0.5F * (a + b + c);
    default:
        return std::max(std::min(a, b), std::min(std::max(a, b), c));
    }
}

// Picks the leads of one window (parts firstPart .. firstPart + WindowParts - 1) by how well their QRS
// slopes stand out of the rest (the middle part peak over the mean), among the leads visible for at least
// a quarter of it.
WindowChoice chooseLeads(const std::vector<LeadFeature>& features, qint64 firstPart, qint64 minimumSamples)
{
    struct Scored
    {
        const LeadFeature* feature;
        double contrast;
    };
    std::vector<Scored> scored;
    for (const LeadFeature& feature : features) {
        const auto parts = static_cast<qint64>(feature.partPeak.size());
        std::vector<float> peaks;
        double sum = 0;
        qint64 count = 0;
        for (qint64 part = std::max<qint64>(0, firstPart); part < std::min(parts, firstPart + WindowParts); ++part) {
            const auto index = static_cast<std::size_t>(part);
            if (feature.partCount[index] > 0) {
                peaks.push_back(feature.partPeak[index]);
                sum += feature.partSum[index];
                count += feature.partCount[index];
            }
        }
        if (count < minimumSamples || sum <= 0) {
            continue;
        }
        std::sort(peaks.begin(), peaks.end());
        scored.push_back({&feature, peaks[peaks.size() / 2] / (sum / static_cast<double>(count))});
    }
    std::sort(scored.begin(), scored.end(), [](const Scored& a, const Scored& b) { return a.contrast > b.contrast; });
    WindowChoice choice;
    for (const Scored& lead : scored) {
        if (choice.leads.size() == DetectionLeads || lead.contrast < ContrastShare * scored.front().contrast) {
            break;
        }
        choice.leads.push_back(lead.feature);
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

std::vector<int> displayedLeads(const EcgRecordingInfo& info)
{
    std::vector<int> shown;
    for (int lead = 0; lead < EcgLeads::Count; ++lead) {
        if (info.displays(lead)) {
            shown.push_back(lead);
        }
    }
    return shown;
}

Result analyse(const EcgRecordingInfo& info, const EcgBlockMaker& maker, qint64 first, qint64 end, Workspace& workspace)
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
    maker.makeRange(readFirst, length, total, workspace.reading);
    const EcgBlockMaker::Made& made = workspace.reading.made;
    if (made.failedAt) {
        result.readFailed = true;
        return result;
    }

    const std::vector<int> shown = displayedLeads(info);
    const int leads = static_cast<int>(shown.size());
    result.leads = leads;
    // Seconds of the recording: the first whole one the read reaches, display samples from gridStart on.
    const qint64 firstSecond = floorDivide(readFirst - delay + rate - 1, rate);
    const qint64 gridStart = firstSecond * rate + delay;
    const qint64 gridSeconds = floorDivide(std::max<qint64>(0, readEnd - gridStart) + rate - 1, rate);
    std::vector<SignalQuality::Second>& quality = workspace.quality;
    quality.resize(static_cast<std::size_t>(gridSeconds * leads));
    {
        std::vector<SignalQuality::Second>& lead = workspace.leadQuality;
        lead.resize(static_cast<std::size_t>(gridSeconds));
        // A negative gain turns the trace over; its swings are as large.
        const double mvPerStep = std::abs(info.millivoltsPerStep());
        for (int slot = 0; slot < leads; ++slot) {
            SignalQuality::classifySeconds(made.samples.data() + slot * length + (gridStart - readFirst),
                                           readEnd - gridStart, rate, mvPerStep, lead.data());
            for (qint64 second = 0; second < gridSeconds; ++second) {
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
        if (at >= 0 && at < gridSeconds) {
            std::copy_n(quality.begin() + at * leads, leads, result.quality.begin() + second * leads);
        }
    }

    // The stored leads carry the detection: the computed limb leads hold nothing I and II do not.
    const int decimation = QrsFeature::decimationFor(rate);
    const double featureRate = static_cast<double>(rate) / decimation;
    const qint64 n = length / decimation;
    const FeatureClock clock{readFirst, decimation};
    const qint64 partSamples = window / WindowParts;
    const qint64 firstWindow = floorDivide(readFirst - delay, window);
    const qint64 firstPart = firstWindow * WindowParts;
    const qint64 parts = floorDivide(readEnd - 1 - delay, partSamples) - firstPart + 1;
    // The first feature sample at or after a display sample, and the first display sample of a part.
    const auto featureAt = [&](qint64 display) {
        return std::clamp<qint64>(floorDivide(display - readFirst + decimation - 1, decimation), 0, n);
    };
    const auto partStart = [&](qint64 part) { return (firstPart + part) * partSamples + delay; };
    std::vector<LeadFeature> features;
    for (int slot = 0; slot < leads; ++slot) {
        if (info.header.storedFlags[static_cast<std::size_t>(shown[static_cast<std::size_t>(slot)])] == 0) {
            continue;
        }
        const auto stored = features.size();
        std::vector<qint32>& slope = workspace.slopes[stored];
        QrsFeature::leadSlope(made.samples.data() + slot * length, length, rate, slope, workspace.feature);
        const auto hide = [&](qint64 from, qint64 to) { std::fill(slope.begin() + from, slope.begin() + to, Hidden); };
        hide(0, featureAt(gridStart));
        hide(featureAt(gridStart + gridSeconds * rate), n);
        for (qint64 second = 0; second < gridSeconds; ++second) {
            if (!SignalQuality::detectable(quality[static_cast<std::size_t>(second * leads + slot)])) {
                hide(featureAt(gridStart + second * rate), featureAt(gridStart + (second + 1) * rate));
            }
        }
        LeadFeature feature;
        feature.slot = slot;
        feature.slope = slope.data();
        feature.partPeak.assign(static_cast<std::size_t>(parts), 0.0F);
        feature.partSum.assign(static_cast<std::size_t>(parts), 0.0);
        feature.partCount.assign(static_cast<std::size_t>(parts), 0);
        for (qint64 part = 0; part < parts; ++part) {
            // Whole numbers: the sum is exact in 64 bits, and the loop vectorises.
            qint32 peak = 0;
            qint64 sum = 0;
            qint32 count = 0;
            const qint64 to = featureAt(partStart(part + 1));
            for (qint64 j = featureAt(partStart(part)); j < to; ++j) {
                const qint32 value = slope[static_cast<std::size_t>(j)];
                peak = std::max(peak, value);
                sum += std::max(value, 0);
                count += value != Hidden ? 1 : 0;
            }
            feature.partPeak[static_cast<std::size_t>(part)] = static_cast<float>(peak);
            feature.partSum[static_cast<std::size_t>(part)] = static_cast<double>(sum);
            feature.partCount[static_cast<std::size_t>(part)] = count;
        }
        feature.scale.resize(static_cast<std::size_t>(parts));
        const auto at = [&](qint64 p) {
            return p >= 0 && p < parts ? feature.partPeak[static_cast<std::size_t>(p)] : 0.0F;
        };
        for (qint64 part = 0; part < parts; ++part) {
            // Two parts in a row without a beat (a pause) would scale the noise up to beat height: the
            // scale never drops below a share of the beats around (the second highest of seven parts,
            // so one artefact does not count).
            std::array<float, 2 * PauseReach + 1> around{};
            for (qint64 k = -PauseReach; k <= PauseReach; ++k) {
                around[static_cast<std::size_t>(k + PauseReach)] = at(part + k);
            }
            std::nth_element(around.begin(), around.begin() + 1, around.end(), std::greater<>());
            feature.scale[static_cast<std::size_t>(part)] =
                std::max(middleOf(at(part - 1), at(part), at(part + 1)), PauseFloor * around[1]);
        }
        features.push_back(std::move(feature));
    }
    std::vector<float>& combined = workspace.combined;
    combined.assign(static_cast<std::size_t>(n), 0.0F);
    std::vector<int> placementSlots;
    // Windows of the recording (counted from its start) that meet the stretch read.
    for (qint64 windowIndex = firstWindow; windowIndex * window + delay < readEnd; ++windowIndex) {
        const qint64 windowPart = (windowIndex - firstWindow) * WindowParts;
        const WindowChoice choice = chooseLeads(features, windowPart, window / decimation / 4);
        placementSlots.push_back(choice.placementSlot);
        const float share = choice.leads.empty() ? 0.0F : 1.0F / static_cast<float>(choice.leads.size());
        for (const LeadFeature* feature : choice.leads) {
            for (qint64 part = windowPart; part < std::min(parts, windowPart + WindowParts); ++part) {
                const float scale = feature->scale[static_cast<std::size_t>(part)];
                if (scale <= 0) {
                    continue;
                }
                const float inverse = 1.0F / scale;
                const qint32* slope = feature->slope;
                float* sum = combined.data();
                const qint64 to = featureAt(partStart(part + 1));
                for (qint64 j = featureAt(partStart(part)); j < to; ++j) {
                    const float scaled = inverse * static_cast<float>(std::max(slope[j], 0));
                    sum[j] += share * scaled * scaled;
                }
            }
        }
    }
    std::vector<float>& smoothed = workspace.smoothed;
    // The root of the mean square over 120 ms: squaring favours the steep QRS over a tall but slow T
    // wave as the published detectors do, the root keeps the feature in proportion to the amplitude so
    // that a lead turning smaller stays within the thresholds' reach.
    QrsFeature::movingMean(combined, static_cast<int>(std::lround(featureRate * 0.12)) | 1, smoothed);
    for (float& value : smoothed) {
        value = std::sqrt(value);
    }
    const std::vector<qint64> peaks = QrsDetector(featureRate).detect(smoothed.data(), combined.data(), n);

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
