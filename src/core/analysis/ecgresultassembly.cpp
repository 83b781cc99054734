/*
 * Joins per-stretch analysis results, taken in recording order, into one growing
 * EcgAnalysisResult. append counts each second's quality per lead and whether any lead was good,
 * then feeds the stretch's detections through addBeat. addBeat drops a detection too close to the
 * previous beat and measures the RR interval only across usable seconds; judgePrevious then
 * decides whether the beat before was premature against a running average of recent normal
 * intervals. result works on a copy, deriving minute rates and the verdict, so partial snapshots
 * leave the assembly untouched.
 */
#include "ecgresultassembly.h"

#include <algorithm>
#include <numeric>

namespace {

// Two detections closer than this are one beat seen from both sides of a stretch boundary (no heart
// beats again within 200 ms).
constexpr double SameBeatSeconds = 0.2;
// Premature: an interval at most this share of the running average, followed by a longer one.
constexpr float PrematureShare = 0.8F;
// The average covers at most the last 8 normal intervals, and nothing is judged until 4 are known.
constexpr std::size_t AveragedIntervals = 8;
constexpr std::size_t IntervalsBeforeJudging = 4;

} // namespace

EcgResultAssembly::EcgResultAssembly(qint32 samplingRate, const std::vector<int>& displayedLeads)
{
    m_result.samplingRate = samplingRate;
    for (const int lead : displayedLeads) {
        EcgLeadQuality quality;
        quality.lead = lead;
        m_result.quality.leads.push_back(quality);
    }
}

void EcgResultAssembly::append(const EcgSegmentAnalysis::Result& segment)
{
    EcgQuality& quality = m_result.quality;
    const int leads = segment.leads;
    // Quality entries are second-major, leads entries per second: 10 entries over 2 leads are 5
    // seconds; max(1, ...) keeps a stretch without leads from dividing by zero.
    const auto seconds = static_cast<qint64>(segment.quality.size()) / std::max(1, leads);
    for (qint64 second = 0; second < seconds; ++second) {
        bool usable = false;
        for (int slot = 0; slot < leads; ++slot) {
            EcgLeadQuality& lead = quality.leads[static_cast<std::size_t>(slot)];
            switch (segment.quality[static_cast<std::size_t>(second * leads + slot)]) {
            case SignalQuality::Second::Good:
                ++lead.goodSeconds;
                usable = true;
                break;
            case SignalQuality::Second::Flat:
                ++lead.flatSeconds;
                break;
            case SignalQuality::Second::Noisy:
            case SignalQuality::Second::Hissing:
                ++lead.noisySeconds;
                break;
            }
        }
        // Seconds are indexed by position here and usableBetween looks them up by sample time, so
        // stretches must be appended in recording order.
        quality.usableBySecond.push_back(usable ? 1 : 0);
        quality.usableSeconds += usable ? 1 : 0;
    }
    quality.durationSeconds = static_cast<std::int32_t>(quality.usableBySecond.size());
    // The end of the last stretch joined.
    m_result.samplesAnalysed = segment.end;
    for (const qint64 beat : segment.beats) {
        addBeat(beat);
    }
}

// True when every second from the one holding from to the one holding to is known and usable; at
// 250 Hz, samples 400 and 700 cover seconds 1 and 2.
bool EcgResultAssembly::usableBetween(qint64 from, qint64 to) const
{
    const qint32 rate = m_result.samplingRate;
    const auto& usable = m_result.quality.usableBySecond;
    for (qint64 second = from / rate; second <= to / rate; ++second) {
        if (second >= static_cast<qint64>(usable.size()) || usable[static_cast<std::size_t>(second)] == 0) {
            return false;
        }
    }
    return true;
}

void EcgResultAssembly::addBeat(qint64 sample)
{
    auto& beats = m_result.beats;
    const qint32 rate = m_result.samplingRate;
    // The same beat seen from both sides of a boundary: at 250 Hz a detection fewer than 50
    // samples after the last beat is dropped.
    if (!beats.empty() && static_cast<double>(sample - beats.back().sample) < SameBeatSeconds * rate) {
        return;
    }
    EcgBeat beat;
    beat.sample = sample;
    // The first beat, and one after an unusable or not yet analysed second, keeps rrMs 0;
    // otherwise e.g. 200 samples at 250 Hz give 800 ms.
    if (!beats.empty() && usableBetween(beats.back().sample, sample)) {
        beat.rrMs = static_cast<float>(static_cast<double>(sample - beats.back().sample) * 1000.0 / rate);
    }
    beats.push_back(beat);
    judgePrevious();
}

// The beat before the newest is judged, since premature needs the interval after it.
void EcgResultAssembly::judgePrevious()
{
    auto& beats = m_result.beats;
    if (beats.size() < 2) {
        return;
    }
    EcgBeat& candidate = beats[beats.size() - 2];
    const EcgBeat& next = beats.back();
    if (candidate.rrMs <= 0) {
        m_normalRr.clear(); // a new start after a stretch without signal
        return;
    }
    if (m_normalRr.size() >= IntervalsBeforeJudging) {
        const float average =
            std::accumulate(m_normalRr.begin(), m_normalRr.end(), 0.0F) / static_cast<float>(m_normalRr.size());
        // With an average of 800 ms, an interval of 600 ms followed by one of 900 ms is premature
        // (600 <= 640 and 900 >= 800).
        candidate.premature = candidate.rrMs <= PrematureShare * average && next.rrMs >= average;
    }
    // The interval ending in a premature beat and the one right after it stay out of the average.
    const bool afterPremature = beats.size() >= 3 && beats[beats.size() - 3].premature;
    if (!candidate.premature && !afterPremature) {
        m_normalRr.push_back(candidate.rrMs);
        if (m_normalRr.size() > AveragedIntervals) {
            m_normalRr.pop_front();
        }
    }
}

// The verdict and minutes are derived from scratch on each call, so they match the beats and
// seconds joined so far.
EcgAnalysisResult EcgResultAssembly::result(bool complete) const
{
    EcgAnalysisResult result = m_result;
    result.complete = complete;
    result.minutes = ecgMinuteRates(result.beats, result.samplesAnalysed, result.samplingRate);
    EcgQuality& quality = result.quality;
    // Compared in whole numbers as tenths: 54 usable of 60 seconds is Good (540 >= 540), 53 is
    // Fair (530 >= 360); no seconds at all is Poor.
    const qint64 usable = qint64{quality.usableSeconds} * 10;
    const qint64 duration = quality.durationSeconds;
    quality.verdict = usable >= 9 * duration && duration > 0   ? EcgQualityVerdict::Good
                      : usable >= 6 * duration && duration > 0 ? EcgQualityVerdict::Fair
                                                               : EcgQualityVerdict::Poor;
    return result;
}

// The minute count is a ceiling, so a last partial minute gets an entry: 15250 samples at 250 Hz
// give 2 minutes.
std::vector<EcgMinuteRate> ecgMinuteRates(const std::vector<EcgBeat>& beats, qint64 samples, qint32 samplingRate)
{
    std::vector<EcgMinuteRate> minutes;
    if (samplingRate <= 0) {
        return minutes;
    }
    const qint64 perMinute = qint64{60} * samplingRate;
    const qint64 count = (samples + perMinute - 1) / perMinute;
    minutes.resize(static_cast<std::size_t>(count));
    std::vector<double> sums(minutes.size(), 0.0);
    std::vector<int> rated(minutes.size(), 0);
    for (qint64 minute = 0; minute < count; ++minute) {
        minutes[static_cast<std::size_t>(minute)].start = static_cast<std::int32_t>(minute * 60);
    }
    for (const EcgBeat& beat : beats) {
        const qint64 minute = beat.sample / perMinute;
        // Beats past the samples analysed are skipped rather than growing the list.
        if (minute < 0 || minute >= count) {
            continue;
        }
        const auto index = static_cast<std::size_t>(minute);
        EcgMinuteRate& rate = minutes[index];
        ++rate.beats;
        // A beat without an interval counts toward beats but not the rate, so a minute with none
        // keeps bpm, min and max absent.
        if (beat.rrMs <= 0) {
            continue;
        }
        // An interval of 750 ms gives 80 bpm.
        const float bpm = 60000.0F / beat.rrMs;
        sums[index] += bpm;
        ++rated[index];
        rate.min = rate.min ? std::min(*rate.min, bpm) : bpm;
        rate.max = rate.max ? std::max(*rate.max, bpm) : bpm;
    }
    for (std::size_t index = 0; index < minutes.size(); ++index) {
        if (rated[index] > 0) {
            // The mean of the instantaneous rates, not 60000 over the mean interval.
            minutes[index].bpm = static_cast<float>(sums[index] / rated[index]);
        }
    }
    return minutes;
}
