/*
 * Synthesises twelve-lead ECG recording files from a list of known R peaks and scores a detector's
 * beats against those peaks. steady and addPrematureBeats build the beat list. file sums each
 * beat's Gaussian waves per stored lead, adds baseline wander, noise and disturbance stretches,
 * then quantises everything into 16-bit little-endian frames behind a header from RecordingFiles.
 * score pairs each reference beat with the nearest unused detection inside a tolerance window and
 * counts matched, missed and extra beats, leaving out skipped stretches; text renders that count
 * for a failure message.
 */
#include "support/annotatedecg.h"

#include "core/analysis/ecganalysisresult.h"
#include "support/recordingfiles.h"

#include <QStringList>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>

namespace AnnotatedEcg {

namespace {

// Converts millivolts to stored steps: 1 mV gives about 620.45, which is written as 620.
constexpr double StepsPerMillivolt = 500.0 * 4095.0 / 3300.0;

struct Wave
{
    double offset; // seconds from the R peak
    double width;  // standard deviation, seconds
    double height; // millivolts before the lead's projection
};

// Per lead (I, II, III, aVR, aVL, aVF, V1..V6): how it sees P, QRS and T.
struct Projection
{
    double p;
    double qrs;
    double t;
};
// Indexed by lead number in the same order as storedFlags, so stored[s] picks the row for channel
// s.
constexpr std::array<Projection, 12> Leads = {{
    {0.5, 0.7, 0.5},     // I
    {1.0, 1.0, 0.8},     // II
    {0.5, 0.3, 0.3},     // III
    {-0.7, -0.85, -0.6}, // aVR: negative complex
    {0.1, 0.15, 0.1},    // aVL: small complex
    {0.7, 0.65, 0.55},   // aVF
    {0.3, -0.9, -0.2},   // V1: rS, negative
    {0.3, 0.6, 2.2},     // V2: T wave taller than the QRS
    {0.3, 0.9, 1.8},     // V3
    {0.3, 1.4, 1.0},     // V4
    {0.3, 1.2, 0.8},     // V5
    {0.3, 0.9, 0.6},     // V6
}};

// Not normalised: 1 at the centre, and about 0.61 one width away.
double gaussian(double t, double centre, double width)
{
    const double d = (t - centre) / width;
    return std::exp(-0.5 * d * d);
}

// One beat seen by a lead at time t seconds from its R peak; rr scales the T wave's distance.
double beatAt(const Projection& lead, double t, bool ventricular, double rr)
{
    // The T wave moves later as the preceding interval grows, by the square root of rr clamped to
    // 0.25..2 s: rr 1.0 puts it at 0.28 s, rr 0.25 at 0.14 s.
    const double tOffset = 0.28 * std::sqrt(std::clamp(rr, 0.25, 2.0));
    if (ventricular) {
        // Ventricular beat: a broad peak followed by an opposite lobe, no P wave, and a T wave of
        // reversed sign 50 ms later than usual.
        return lead.qrs * 1.6 * (gaussian(t, 0.0, 0.035) - 0.5 * gaussian(t, 0.07, 0.04))
               - lead.t * 0.5 * gaussian(t, tOffset + 0.05, 0.07);
    }
    // Normal beat: a small P wave 160 ms before R, a narrow q-R-s group, and an upright T wave,
    // each weighted by the lead's projection.
    return lead.p * 0.15 * gaussian(t, -0.16, 0.022)
           + lead.qrs
                 * (-0.1 * gaussian(t, -0.022, 0.008) + 1.2 * gaussian(t, 0.0, 0.010)
                    - 0.25 * gaussian(t, 0.024, 0.009))
           + lead.t * 0.3 * gaussian(t, tOffset, 0.05);
}

} // namespace

std::vector<Beat> steady(double bpm, double from, double to)
{
    std::vector<Beat> beats;
    // At 75 bpm the interval is 0.8 s, so steady(75, 0, 3) gives beats at 0.8, 1.6 and 2.4 s; a
    // beat exactly at `to` is left out.
    const double interval = 60.0 / bpm;
    for (double t = from + interval; t < to; t += interval) {
        beats.push_back({t, false});
    }
    return beats;
}

void addPrematureBeats(std::vector<Beat>& beats, int first, int every, double prematureShare, bool ventricular)
{
    // The last beat is never moved, so every moved beat keeps a successor that stays put, which
    // gives the compensatory pause. Index 0 has no predecessor to measure from and is skipped.
    // With 75 bpm beats from 0.8 s, first 3 and share 0.6, beat 3 moves from 3.2 s to 2.4 + 0.6 ×
    // 0.8 = 2.88 s.
    for (std::size_t i = static_cast<std::size_t>(first); i + 1 < beats.size(); i += static_cast<std::size_t>(every)) {
        if (i == 0) {
            continue;
        }
        const double interval = beats[i].seconds - beats[i - 1].seconds;
        beats[i].seconds = beats[i - 1].seconds + prematureShare * interval;
        beats[i].ventricular = ventricular;
    }
}

QByteArray file(const Recording& recording)
{
    std::vector<int> stored;
    for (int lead = 0; lead < 12; ++lead) {
        // A '1' at position n stores lead n; stored lists the stored leads in ascending order, and
        // that is the channel order within each frame.
        if (recording.storedFlags.at(lead) == '1') {
            stored.push_back(lead);
        }
    }
    // The frame count is truncated: 60 s at 500 Hz gives 30000 frames.
    const auto frames = static_cast<qint64>(recording.seconds * recording.rate);
    std::vector<std::vector<double>> mv(stored.size(), std::vector<double>(static_cast<std::size_t>(frames), 0.0));
    const double rate = recording.rate;
    for (std::size_t b = 0; b < recording.beats.size(); ++b) {
        const Beat& beat = recording.beats[b];
        // The first beat has no predecessor, so its T wave is placed as if it followed a 0.8 s
        // interval.
        const double rr = b > 0 ? beat.seconds - recording.beats[b - 1].seconds : 0.8;
        // From amplitudeFrom on, the whole beat is scaled, P and T waves included.
        const double scale = beat.seconds >= recording.amplitudeFrom ? recording.amplitude : 1.0;
        // Each beat is drawn only from 0.3 s before to 0.75 s after its R peak, clipped to the
        // recording; windows of close beats overlap and add.
        const auto low = std::max<qint64>(0, static_cast<qint64>((beat.seconds - 0.3) * rate));
        const auto high = std::min<qint64>(frames, static_cast<qint64>((beat.seconds + 0.75) * rate));
        for (std::size_t s = 0; s < stored.size(); ++s) {
            const Projection& lead = Leads[static_cast<std::size_t>(stored[s])];
            for (qint64 i = low; i < high; ++i) {
                mv[s][static_cast<std::size_t>(i)] +=
                    scale * beatAt(lead, i / rate - beat.seconds, beat.ventricular, rr);
            }
        }
    }
    // The generator is seeded, so the same Recording always gives the same bytes; Muscle stretches
    // draw from it after the background noise has.
    std::mt19937 random(recording.seed);
    std::normal_distribution<double> normal(0.0, 1.0);
    for (std::size_t s = 0; s < stored.size(); ++s) {
        // Each channel's wander is shifted by 0.7 rad, so the leads do not drift in step.
        const double phase = 0.7 * static_cast<double>(s);
        for (qint64 i = 0; i < frames; ++i) {
            const double t = i / rate;
            mv[s][static_cast<std::size_t>(i)] +=
                recording.wanderMv * std::sin(2 * M_PI * 0.25 * t + phase) + recording.noiseMv * normal(random);
        }
    }
    // Flat and Saturated samples replace the final value instead of adding to it, so they are kept
    // apart here and only applied at quantisation, overriding everything summed into mv.
    std::vector<std::vector<bool>> fixed(stored.size(), std::vector<bool>(static_cast<std::size_t>(frames), false));
    std::vector<std::vector<qint16>> fixedValue(stored.size(),
                                                std::vector<qint16>(static_cast<std::size_t>(frames), 0));
    for (const Stretch& stretch : recording.disturbances) {
        const auto low = std::max<qint64>(0, static_cast<qint64>(stretch.from * rate));
        const auto high = std::min<qint64>(frames, static_cast<qint64>(stretch.to * rate));
        for (std::size_t s = 0; s < stored.size(); ++s) {
            // A stretch with lead -1 affects every stored channel; one that names a lead that is
            // not stored affects none.
            if (stretch.lead >= 0 && stretch.lead != stored[s]) {
                continue;
            }
            for (qint64 i = low; i < high; ++i) {
                const double t = i / rate;
                auto& value = mv[s][static_cast<std::size_t>(i)];
                switch (stretch.kind) {
                case Disturbance::Flat:
                case Disturbance::Saturated:
                    fixed[s][static_cast<std::size_t>(i)] = true;
                    // These are raw stored values, not millivolts, so they bypass the scaling and
                    // the clamp below.
                    fixedValue[s][static_cast<std::size_t>(i)] = stretch.kind == Disturbance::Flat ? 2048 : 32767;
                    break;
                case Disturbance::Mains:
                    value += stretch.millivolts * std::sin(2 * M_PI * 50 * t);
                    break;
                case Disturbance::Muscle:
                    value += stretch.millivolts * normal(random);
                    break;
                case Disturbance::Motion:
                    value +=
                        stretch.millivolts * (std::sin(2 * M_PI * 0.9 * t) + 0.6 * std::sin(2 * M_PI * 2.3 * t + 1));
                    break;
                }
            }
        }
    }

    DATA_HEAD head = RecordingFiles::header(12, recording.rate, recording.storedFlags, 1717200000);
    QByteArray bytes = head.toBytes();
    // The body is frames × stored channels × 2 bytes: 30000 frames of 8 channels give 480000 bytes
    // after the header.
    bytes.resize(DATA_HEAD::Size + frames * static_cast<qint64>(stored.size()) * 2);
    auto* out = reinterpret_cast<uchar*>(bytes.data() + DATA_HEAD::Size);
    for (qint64 i = 0; i < frames; ++i) {
        for (std::size_t s = 0; s < stored.size(); ++s) {
            const auto index = static_cast<std::size_t>(i);
            // Clamping keeps strong disturbances from wrapping in the qint16 cast: 60 mV would be
            // about 37227 steps and is written as 32767.
            const double steps = std::clamp(std::round(mv[s][index] * StepsPerMillivolt), -32768.0, 32767.0);
            qToLittleEndian<qint16>(fixed[s][index] ? fixedValue[s][index] : static_cast<qint16>(steps), out);
            out += 2;
        }
    }
    return bytes;
}

bool write(const QString& path, const Recording& recording)
{
    return RecordingFiles::write(path, file(recording));
}

QString Score::text() const
{
    const auto list = [](const std::vector<double>& at) {
        QStringList words;
        // Only the first twelve times are listed; the counts still cover every beat.
        for (std::size_t i = 0; i < at.size() && i < 12; ++i) {
            words << QString::number(at[i], 'f', 2);
        }
        return words.join(QLatin1Char(' '));
    };
    // Sensitivity and positive predictivity are shown as percentages with two decimals.
    return QStringLiteral("matched %1, missed %2, extra %3 (Se %4 %, +P %5 %); missed at %6; extra at %7")
        .arg(matched)
        .arg(missed)
        .arg(extra)
        .arg(100 * sensitivity(), 0, 'f', 2)
        .arg(100 * positivePredictivity(), 0, 'f', 2)
        .arg(list(missedAt), list(extraAt));
}

std::vector<double> times(const std::vector<Beat>& beats)
{
    std::vector<double> out;
    for (const Beat& beat : beats) {
        out.push_back(beat.seconds);
    }
    return out;
}

Score score(const std::vector<double>& reference, const std::vector<EcgBeat>& detected, int rate, double tolerance,
            const std::vector<std::pair<double, double>>& skipped)
{
    // Stretches are half-open, so a beat exactly at a stretch's end is counted.
    const auto inSkipped = [&](double t) {
        return std::any_of(skipped.begin(), skipped.end(),
                           [t](const auto& stretch) { return t >= stretch.first && t < stretch.second; });
    };
    Score result;
    std::vector<bool> used(detected.size(), false);
    std::size_t from = 0;
    for (const double t : reference) {
        // This relies on both lists being in ascending time: from only moves forward, past
        // detections that lie before this reference beat's window.
        while (from < detected.size() && static_cast<double>(detected[from].sample) / rate < t - tolerance) {
            ++from;
        }
        std::size_t best = detected.size();
        // Picks the nearest unused detection within ±tolerance; on a tie the earlier one wins
        // because the comparison is strict.
        for (std::size_t i = from;
             i < detected.size() && static_cast<double>(detected[i].sample) / rate <= t + tolerance; ++i) {
            const double distance = std::abs(static_cast<double>(detected[i].sample) / rate - t);
            if (!used[i]
                && (best == detected.size()
                    || distance < std::abs(static_cast<double>(detected[best].sample) / rate - t))) {
                best = i;
            }
        }
        if (best < detected.size()) {
            used[best] = true;
            // A match inside a skipped stretch still uses up its detection, so that detection is
            // not counted as extra, but it adds nothing to matched.
            result.matched += inSkipped(t) ? 0 : 1;
        } else if (!inSkipped(t)) {
            ++result.missed;
            result.missedAt.push_back(t);
        }
    }
    // Every detection left unpaired outside the skipped stretches counts as an extra beat.
    for (std::size_t i = 0; i < detected.size(); ++i) {
        const double t = static_cast<double>(detected[i].sample) / rate;
        if (!used[i] && !inSkipped(t)) {
            ++result.extra;
            result.extraAt.push_back(t);
        }
    }
    return result;
}

} // namespace AnnotatedEcg
