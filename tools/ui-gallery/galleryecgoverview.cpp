/*
 * Builds a four-hour, two-lead recording whose beats are known in advance, writes it into a
 * temporary folder, and drives an ECG page over it to capture three screenshots. beatTimes yields
 * the R peaks that both recording (the samples) and analysis (the result) are built from, so the
 * drawn traces, beat marks and trend agree. MadeUpRun passes a prepared result to the page through
 * its analysis starter: first one cut short, then the complete one. The second open relies on the
 * page size set before the first, because the overview click and the caliper drag are placed from
 * the page's laid-out geometry.
 */
#include "galleryecgoverview.h"

#include "galleryecg.h"
#include "keptwarning.h"

#include "core/analysis/ecganalysisrun.h"
#include "core/ecg/dataprocess.h"
#include "core/recording/datahead.h"
#include "render/ecg/tracegeometry.h"
#include "ui/ecg/overviewstrip.h"
#include "ui/ecg/pageecg.h"
#include "ui/ecg/wavectrl.h"
#include "ui/kui/uiresources.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QtEndian>

#include <algorithm>
#include <cmath>

namespace {

constexpr int Rate = 500;
constexpr int Hours = 4;
// 4 × 3600 × 500 = 7,200,000 samples per lead. This is the vector length, the number of frames
// written and the denominator for positions on the overview.
constexpr qint64 Frames = qint64{Hours} * 3600 * Rate;
// Seconds 5400 .. 5700 carry only noise: the electrodes were off.
constexpr qint64 NoisyFrom = 5400;
// These bounds are in seconds and are multiplied by Rate wherever they meet sample indices.
constexpr qint64 NoisyTo = 5700;

// A finished (or, when told, a half-done) analysis handed over as it is.
class MadeUpRun final : public EcgAnalysisRun
{
public:
    // Progress is reported as given, while finished() follows the result's own complete flag, so a
    // cut result stays unfinished whatever progress says.
    explicit MadeUpRun(std::shared_ptr<const EcgAnalysisResult> result, double progress)
        : m_result(std::move(result))
        , m_progress(progress)
    {
    }
    std::shared_ptr<const EcgAnalysisResult> snapshot() const override { return m_result; }
    double progress() const override { return m_progress; }
    bool finished() const override { return m_result->complete; }
    // Nothing runs in the background, so cancelling and waiting have nothing to act on.
    void cancel() override {}
    void wait() const override {}

private:
    std::shared_ptr<const EcgAnalysisResult> m_result;
    double m_progress;
};

// The R peaks (in stored samples): a rate drifting between about 58 and 105 bpm over the hours, a
// premature beat with its compensating pause now and then, none in the noisy stretch.
std::vector<EcgBeat> beatTimes()
{
    std::vector<EcgBeat> beats;
    // The time of the current beat in seconds. Each pass adds one RR interval to it.
    double at = 0.4;
    double lastR = -1;
    int index = 0;
    // The walk stops one second before the end of the recording.
    while (at * Rate < Frames - Rate) {
        // The slow sine has a period of about 15,000 s and the fast one about 610 s, so the rate
        // stays within 28 bpm of 80. For example, at 0 s the rate is 80 bpm and rr is 0.75 s.
        const double rate = 80 + 22 * std::sin(at / 2400.0) + 6 * std::sin(at / 97.0);
        double rr = 60.0 / rate;
        // Index 52, 105, … get an interval shortened to 62 %. The following index, a multiple of
        // 53, gets the interval stretched by 35 %, which is the compensating pause.
        const bool premature = index % 53 == 52;
        if (premature) {
            rr *= 0.62;
        }
        if (index % 53 == 0 && index > 0) {
            rr *= 1.35; // the pause after a premature beat
        }
        at += rr;
        ++index;
        // Beats falling in the noisy stretch are dropped. Resetting lastR gives the first beat
        // after the gap an rrMs of 0, so no interval spans the gap.
        if (at >= NoisyFrom && at < NoisyTo) {
            lastR = -1;
            continue;
        }
        // An rrMs of 0 means "no previous beat", both for the very first beat and after the gap.
        const float rrMs = lastR < 0 ? 0.0F : static_cast<float>((at - lastR) * 1000.0);
        beats.push_back({std::llround(at * Rate), rrMs, premature});
        lastR = at;
    }
    return beats;
}

// Leads I and II (the reader computes III, aVR, aVL and aVF from them) in sample steps.
QByteArray recording(const std::vector<EcgBeat>& beats)
{
    // The samples are kept as floats so that overlapping beat windows add up before rounding to 16
    // bits.
    std::vector<float> lead1(static_cast<std::size_t>(Frames), 0.0F);
    std::vector<float> lead2(static_cast<std::size_t>(Frames), 0.0F);
    // P, Q, R, S, T as (seconds from the R peak, width, millivolts of lead II).
    const double waves[][3] = {
        {-0.16, 0.025, 0.15}, {-0.025, 0.008, -0.12}, {0, 0.010, 1.3}, {0.022, 0.008, -0.3}, {0.24, 0.05, 0.35}};
    for (const EcgBeat& beat : beats) {
        // Premature beats get every wave widened by half, not made taller.
        const double scale = beat.premature ? 1.5 : 1.0;
        // Each beat is drawn from a quarter second before its peak to half a second after it,
        // clamped to the recording. The T wave at +0.24 s falls inside that window.
        for (qint64 i = std::max<qint64>(0, beat.sample - Rate / 4);
             i < std::min<qint64>(Frames, beat.sample + Rate / 2); ++i) {
            const double t = double(i - beat.sample) / Rate;
            double millivolts = 0;
            for (const auto& wave : waves) {
                const double d = (t - wave[0]) / (wave[1] * scale);
                millivolts += wave[2] * std::exp(-0.5 * d * d);
            }
            lead2[static_cast<std::size_t>(i)] += static_cast<float>(millivolts * 620);
            lead1[static_cast<std::size_t>(i)] += static_cast<float>(millivolts * 0.6 * 620);
        }
    }
    // A fixed seed makes the noise, and so every screenshot, identical on each run.
    quint32 noise = 12345;
    for (qint64 i = NoisyFrom * Rate; i < NoisyTo * Rate; ++i) {
        noise = noise * 1103515245 + 12345;
        // The top 16 bits modulo 1200, minus 600, give values from −600 to 599. Lead II gets the
        // negated value, and both overwrite whatever the beats left there.
        const float value = static_cast<float>(int(noise >> 16) % 1200 - 600);
        lead1[static_cast<std::size_t>(i)] = value;
        lead2[static_cast<std::size_t>(i)] = -value;
    }
    DATA_HEAD head;
    head.setGainFactor(10000);
    head.setStartTime(1781425800); // 2026-06-14 08:30 UTC
    head.setEndTime(1781425800 + Hours * 3600);
    head.setSamplingRate(Rate);
    head.setLeadMode(12);
    const QByteArray flags("110000000000");
    // One flag byte per lead is taken from the twelve-character string, so LeadCount must not
    // exceed its length.
    for (int lead = 0; lead < DATA_HEAD::LeadCount; ++lead) {
        head.setLeadFlagByte(lead, static_cast<quint8>(flags.at(lead)));
    }
    QByteArray bytes = head.toBytes();
    bytes.reserve(bytes.size() + Frames * 4);
    for (qint64 i = 0; i < Frames; ++i) {
        char frame[4];
        qToLittleEndian(static_cast<qint16>(std::lround(lead1[static_cast<std::size_t>(i)])), frame);
        qToLittleEndian(static_cast<qint16>(std::lround(lead2[static_cast<std::size_t>(i)])), frame + 2);
        bytes.append(frame, 4);
    }
    return bytes;
}

// What the analysis says of the recording: the beats (in file samples), the minute rates and the
// usable seconds; cut at `seconds` when it is still running.
EcgAnalysisResult analysis(const std::vector<EcgBeat>& stored, qint64 seconds)
{
    EcgAnalysisResult result;
    result.samplingRate = Rate;
    // The samples analysed follow the cut, so a cut at 5760 s reports 2,880,000 samples.
    result.samplesAnalysed = seconds * Rate;
    // The result is complete only when the cut reaches the full 14,400 s.
    result.complete = seconds * Rate >= Frames;
    for (const EcgBeat& beat : stored) {
        if (beat.sample < seconds * Rate) {
            result.beats.push_back(beat);
        }
    }
    // There is one entry per started minute. A cut at 5760 s gives 96 minutes, and minutes 90 to
    // 94 hold no beats because they lie in the noisy stretch.
    for (std::int32_t start = 0; start < seconds; start += 60) {
        EcgMinuteRate minute{start, 0, std::nullopt, std::nullopt, std::nullopt};
        double sum = 0;
        int intervals = 0;
        for (const EcgBeat& beat : result.beats) {
            // Integer division turns the sample into whole seconds. For example, sample 30,250
            // falls in second 60, the second minute.
            if (beat.sample / Rate >= start && beat.sample / Rate < start + 60) {
                ++minute.beats;
                // Beats with rrMs 0 still count as beats but give no rate. An rrMs of 750 gives
                // 60000 / 750 = 80 bpm.
                if (beat.rrMs > 0) {
                    const auto bpm = static_cast<float>(60000.0 / beat.rrMs);
                    sum += bpm;
                    ++intervals;
                    // value_or seeds the minimum and maximum with the first rate of the minute.
                    minute.min = std::min(minute.min.value_or(bpm), bpm);
                    minute.max = std::max(minute.max.value_or(bpm), bpm);
                }
            }
        }
        // A minute without intervals keeps bpm empty rather than 0.
        if (intervals > 0) {
            minute.bpm = static_cast<float>(sum / intervals);
        }
        result.minutes.push_back(minute);
    }
    result.quality.usableBySecond.assign(static_cast<std::size_t>(seconds), 1);
    // Only noisy seconds that lie before the cut are marked unusable, so the vector is never
    // indexed past its end.
    for (qint64 s = NoisyFrom; s < std::min(NoisyTo, seconds); ++s) {
        result.quality.usableBySecond[static_cast<std::size_t>(s)] = 0;
    }
    return result;
}

// Sends a mouse event synchronously, in the target's own coordinates. A move carries no button of
// its own but reports the held button, and a release reports no held buttons.
void mouse(QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButton button)
{
    QMouseEvent event(type, at, target->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : button,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button), Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

} // namespace

namespace Gallery {

// The temporary folder is declared before the page, so the page is destroyed before the folder and
// its file are removed.
int renderEcgOverview(const QString& folder, const QString& prefix)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("202606140830003.rcd"));
    const std::vector<EcgBeat> beats = beatTimes();
    QFile file(path);
    // If the folder, file or write fails, no screenshot is attempted and 0 is returned.
    if (!dir.isValid() || !file.open(QIODevice::WriteOnly) || file.write(recording(beats)) < 0) {
        return 0;
    }
    file.close();
    const auto complete = std::make_shared<const EcgAnalysisResult>(analysis(beats, Frames / Rate));
    // The running result is cut at 14,400 × 2 / 5 = 5760 s, past the noisy stretch, so that shot
    // already shows the gap.
    const auto running = std::make_shared<const EcgAnalysisResult>(analysis(beats, Frames / Rate * 2 / 5));

    KeptWarning boxes;
    CPageEcg page(boxes);
    page.resize(1280, 720);
    int written = 0;

    // While the analysis runs: what is known so far.
    page.setAnalysisStarter([&](const QString&) { return std::make_shared<MadeUpRun>(running, 0.4); });
    if (!openAndWait(page, path)) {
        return 0;
    }
    written += saveShot(page, folder, QStringLiteral("ecg-trend-running-") + prefix) ? 1 : 0;

    // Finished, looking at a premature beat an hour and a quarter in, through a click on the overview.
    page.setAnalysisStarter([&](const QString&) { return std::make_shared<MadeUpRun>(complete, 1.0); });
    // Opening again with the new starter in place brings the complete result. If it fails, the
    // running shot is still counted.
    if (!openAndWait(page, path)) {
        return written;
    }
    CWaveCtrl& wave = *page.waveCtrl();
    // Finds the first premature beat after 4500 s, that is, 2,250,000 samples in.
    const auto premature = std::find_if(complete->beats.begin(), complete->beats.end(), [](const EcgBeat& beat) {
        return beat.premature && beat.sample > 4500 * Rate;
    });
    COverviewStrip& strip = *page.overview();
    const QRect trend = strip.trendArea();
    // The beat's share of the recording picks the click point. A beat at sample 2,250,000 gives
    // 0.3125, which on a 1000-pixel trend is 312 px from its left edge.
    const double fraction = double(premature->sample) / double(Frames);
    const QPoint at(trend.left() + static_cast<int>(std::lround(fraction * trend.width())), trend.center().y());
    mouse(&strip, QEvent::MouseButtonPress, at, Qt::LeftButton);
    mouse(&strip, QEvent::MouseButtonRelease, at, Qt::LeftButton);
    // Places the beat a third of a screen from the left edge of the traces.
    wave.moveTo(static_cast<int>(premature->sample) - wave.view().layout().samplesPerScreen / 3);
    written += saveShot(page, folder, QStringLiteral("ecg-trend-") + prefix) ? 1 : 0;

    // A caliper from the R peak before the premature beat to the premature one, on lead II.
    const TraceGeometry geometry = TraceGeometry::of(wave.view());
    // The reader's display lag is added to each sample so that x lands where the trace is drawn.
    const int lag = static_cast<int>(page.reader()->displayLag());
    const auto xOf = [&](const EcgBeat& beat) {
        return static_cast<int>(std::lround(geometry.xOf(beat.sample + lag)));
    };
    // A height of 1.25 on the row of lead index 1 sits just under the 1.3 mV R peak.
    const int peak = static_cast<int>(std::lround(geometry.yOf(*geometry.rowOf(1), 1.25)));
    // The beat before the premature one in the vector is the R peak that starts the caliper.
    const QPoint from(xOf(*(premature - 1)), peak);
    const QPoint to(xOf(*premature), peak);
    // Pressing, moving and releasing the right button over the traces draws the caliper between
    // the two peaks.
    mouse(wave.viewport(), QEvent::MouseButtonPress, from, Qt::RightButton);
    mouse(wave.viewport(), QEvent::MouseMove, to, Qt::RightButton);
    mouse(wave.viewport(), QEvent::MouseButtonRelease, to, Qt::RightButton);
    written += saveShot(page, folder, QStringLiteral("ecg-calipers-") + prefix) ? 1 : 0;
    return written;
}

} // namespace Gallery
