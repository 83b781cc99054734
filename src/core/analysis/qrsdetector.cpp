/*
 * Turns the smoothed QRS feature into beat positions in one pass. detect seeds the signal and
 * noise levels from the whole feature, then walks it: a peak is a local maximum that no higher
 * sample follows within 100 ms, and each peak goes to consider. consider either accepts the peak
 * as a beat, which updates the signal level and the recent RR intervals, or counts it as noise and
 * keeps it for searchBack. searchBack runs when the gap since the last beat grows too long, and it
 * recovers the strongest peak that was passed over.
 */
#include "qrsdetector.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

// The number of RR intervals averaged for the search-back test.
constexpr std::size_t AveragedIntervals = 8;

qint64 samplesOf(double rate, double seconds)
{
    return std::max<qint64>(1, std::llround(rate * seconds));
}

} // namespace

QrsDetector::QrsDetector(double rate)
    : m_candidateSpan(samplesOf(rate, 0.10))
    , m_refractory(samplesOf(rate, 0.20))
    , m_tWaveSpan(samplesOf(rate, 0.36))
    , m_levelPart(samplesOf(rate, 2.0))
{
    m_recentRr.reserve(AveragedIntervals);
    m_recentRr.push_back(samplesOf(rate, 0.8)); // a plausible start until real intervals are known
    m_rrSum = m_recentRr.back();
}

std::vector<qint64> QrsDetector::detect(const float* feature, const float* steepness, qint64 count)
{
    // Steepness is looked up within 60% of the candidate span on either side of the peak, for
    // example 60 ms for a 100 ms span.
    const qint64 reach = std::max<qint64>(1, m_candidateSpan * 6 / 10);
    const auto peakAt = [&](qint64 at) {
        const float* from = steepness + std::max<qint64>(0, at - reach);
        const float* to = steepness + std::min(count, at + reach + 1);
        return Peak{at, feature[at], *std::max_element(from, to)};
    };
    // The levels start from the stretch as a whole: the signal level from the middle of the highest
    // values of its 2 s parts (nearly every part holds a beat), the noise level from its mean. The
    // feature is scaled per lead, so its QRS peaks stand at comparable heights everywhere.
    std::vector<float> partPeaks;
    double sum = 0;
    for (qint64 first = 0; first < count; first += m_levelPart) {
        const qint64 end = std::min(count, first + m_levelPart);
        partPeaks.push_back(*std::max_element(feature + first, feature + end));
        sum = std::accumulate(feature + first, feature + end, sum);
    }
    // An empty feature (count 0) leaves both levels at 0. Otherwise count is positive, so the mean
    // below is defined.
    if (!partPeaks.empty()) {
        std::nth_element(partPeaks.begin(), partPeaks.begin() + static_cast<std::ptrdiff_t>(partPeaks.size() / 2),
                         partPeaks.end());
        m_signalLevel = partPeaks[partPeaks.size() / 2];
        m_noiseLevel = static_cast<float>(sum / static_cast<double>(count));
    }

    qint64 candidate = -1;
    // Starting at 1 lets each sample compare with the one before it. A candidate moves to each
    // higher sample and is confirmed once m_candidateSpan samples pass without a higher one.
    for (qint64 j = 1; j < count; ++j) {
        if (candidate < 0) {
            // Only a rising edge starts a candidate, so a falling slope is never taken for a peak.
            if (feature[j] > feature[j - 1]) {
                candidate = j;
            }
            continue;
        }
        if (feature[j] > feature[candidate]) {
            candidate = j;
        } else if (j - candidate >= m_candidateSpan) {
            consider(peakAt(candidate));
            candidate = -1;
        }
    }
    // A candidate still open at the end is judged, even though fewer than m_candidateSpan samples
    // followed it.
    if (candidate >= 0) {
        consider(peakAt(candidate));
    }
    return std::move(m_beats);
}

void QrsDetector::consider(const Peak& peak)
{
    // A peak with no positive feature neither becomes a beat nor lowers the noise level.
    if (peak.value <= 0) {
        return;
    }
    // This runs a search back when the gap exceeds 5/3 of the mean RR, computed in whole numbers:
    // with a mean of 200 samples, a gap of 334 or more. Running it first lets a recovered beat
    // become m_last before this peak is tested.
    if (m_last.at >= 0 && 3 * (peak.at - m_last.at) > 5 * (m_rrSum / static_cast<qint64>(m_recentRr.size()))) {
        searchBack(peak.at);
    }
    // With a signal level of 8 and a noise level of 4, the threshold is 5.
    const float threshold = m_noiseLevel + 0.25F * (m_signalLevel - m_noiseLevel);
    const bool refractory = m_last.at >= 0 && peak.at - m_last.at < m_refractory;
    if (!refractory && peak.value > threshold && !looksLikeTWave(peak)) {
        accept(peak, 0.125F);
        return;
    }
    m_noiseLevel = 0.125F * peak.value + 0.875F * m_noiseLevel;
    // Refractory peaks only feed the noise level. They are never kept for search back.
    if (!refractory) {
        m_sinceLast.push_back(peak);
    }
}

void QrsDetector::searchBack(qint64 now)
{
    const float threshold = 0.5F * (m_noiseLevel + 0.25F * (m_signalLevel - m_noiseLevel));
    const Peak* best = nullptr;
    for (const Peak& peak : m_sinceLast) {
        if (peak.at < now && peak.value > threshold && !looksLikeTWave(peak)
            && (best == nullptr || peak.value > best->value)) {
            best = &peak;
        }
    }
    if (best == nullptr) {
        return;
    }
    // The peak is copied before m_sinceLast is replaced, because best points into it.
    const Peak found = *best;
    std::vector<Peak> later;
    // accept clears m_sinceLast, so the candidates beyond the found beat's refractory period are
    // saved here and put back afterwards.
    for (const Peak& peak : m_sinceLast) {
        if (peak.at > found.at + m_refractory) {
            later.push_back(peak);
        }
    }
    // The heavier weight moves the signal level faster toward a beat that was found only at the
    // lower threshold.
    accept(found, 0.25F);
    m_sinceLast = std::move(later);
}

bool QrsDetector::looksLikeTWave(const Peak& peak) const
{
    // Half the slope is a quarter of its square.
    return m_last.at >= 0 && peak.at - m_last.at < m_tWaveSpan && peak.steepness < 0.25F * m_last.steepness;
}

void QrsDetector::accept(const Peak& peak, float weight)
{
    m_signalLevel = weight * peak.value + (1.0F - weight) * m_signalLevel;
    if (m_last.at >= 0) {
        // The first measured interval replaces the assumed 0.8 s start value.
        if (!m_rrMeasured) {
            m_recentRr.clear();
            m_rrSum = 0;
            m_rrMeasured = true;
        }
        if (m_recentRr.size() == AveragedIntervals) {
            m_rrSum -= m_recentRr.front();
            m_recentRr.erase(m_recentRr.begin());
        }
        m_recentRr.push_back(peak.at - m_last.at);
        m_rrSum += m_recentRr.back();
    }
    m_last = peak;
    m_sinceLast.clear();
    m_beats.push_back(peak.at);
}
