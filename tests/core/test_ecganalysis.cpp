/*
 * Writes synthetic recordings with known beat times through AnnotatedEcg, runs analyseRecording on
 * them, and scores the found beats against the true ones with a tolerance of 0.15. The first and
 * last Edge seconds are left out of scoring. Real fixture recordings are analysed both as they are
 * and with disturbances written straight into their stored samples. Checks cover beat detection,
 * per-minute rates, premature-beat flags, per-lead quality seconds and the overall verdict. Files
 * that cannot be analysed must give the right error kind and text, with no beats, minutes, quality
 * or cache files.
 */
#include "core/analysis/ecganalysisrun.h"
#include "core/ecg/ecgleads.h"
#include "support/annotatedecg.h"
#include "support/recordingfiles.h"
#include "support/testpaths.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <cmath>

using AnnotatedEcg::Disturbance;
using AnnotatedEcg::Recording;
using AnnotatedEcg::Stretch;

// Registered so these types can serve as QTest data columns.
Q_DECLARE_METATYPE(AnnotatedEcg::Recording)
Q_DECLARE_METATYPE(AnnotatedEcg::Stretch)
Q_DECLARE_METATYPE(EcgAnalysisError::Kind)

namespace {

// The display filter shows neither the first nor the last 0.7 s of a recording (its window); beats there
// are not expected.
constexpr double Edge = 1.0;

// The figure published detectors reach on the standard arrhythmia database.
constexpr double Required = 0.995;

// Writes the recording to name inside dir and analyses it with an empty cache path. A failed write
// is turned into an Unopenable result naming the path, so callers only ever check result.error.
EcgAnalysisResult analyse(const QTemporaryDir& dir, const Recording& recording,
                          const QString& name = QStringLiteral("r.rcd"))
{
    const QString path = dir.filePath(name);
    if (!AnnotatedEcg::write(path, recording)) {
        EcgAnalysisResult failed;
        failed.error = {EcgAnalysisError::Kind::Unopenable, path, QString()};
        return failed;
    }
    return analyseRecording(path, QString());
}

// The two stretches left out of scoring: 0 to 1 s, and from 1 s before the end to 1 s past it. A
// 150 s recording therefore skips 0-1 s and 149-151 s.
std::vector<std::pair<double, double>> edges(const Recording& recording)
{
    return {{0.0, Edge}, {recording.seconds - Edge, recording.seconds + 1}};
}

// Looks a lead up by its lead number rather than by its position in the list; returns null when
// that lead has no entry.
const EcgLeadQuality* qualityOf(const EcgAnalysisResult& result, int lead)
{
    for (const EcgLeadQuality& quality : result.quality.leads) {
        if (quality.lead == lead) {
            return &quality;
        }
    }
    return nullptr;
}

// A copy of a recording file with `add` (millivolts at seconds t) laid over one stored channel from
// `from` to `to` seconds.
template <typename Add>
QByteArray disturbed(QByteArray bytes, int channel, int stored, int rate, double from, double to, Add add)
{
    // Counts the frames after the 500-byte header. Each frame holds one little-endian 16-bit
    // sample per stored channel, so with 8 stored channels a frame is 16 bytes; a partial trailing
    // frame is not counted.
    const qint64 frames = (bytes.size() - 500) / (2 * stored);
    auto* data = reinterpret_cast<uchar*>(bytes.data() + 500);
    // Converts the millivolts returned by add into stored sample units: 500 × 4095 / 3300 ≈ 620.5
    // units per millivolt.
    const double steps = 500.0 * 4095.0 / 3300.0;
    // Sample indices run from from × rate up to to × rate, clipped to the frames present, so a
    // stretch that runs past the end stops at the last full frame.
    for (qint64 i = std::max<qint64>(0, qint64(from * rate)); i < std::min<qint64>(frames, qint64(to * rate)); ++i) {
        uchar* at = data + (i * stored + channel) * 2;
        const double value = qFromLittleEndian<qint16>(at) + add(double(i) / rate) * steps;
        // The clamp pins a large negative value, such as -100 mV (about -62000 units), at -32768
        // instead of letting it wrap.
        qToLittleEndian<qint16>(static_cast<qint16>(std::clamp(value, -32768.0, 32767.0)), at);
    }
    return bytes;
}

} // namespace

class TestEcgAnalysis : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void steadyRhythmsAreFoundBeatForBeat_data();
    void steadyRhythmsAreFoundBeatForBeat();
    void beatsSurviveDisturbances_data();
    void beatsSurviveDisturbances();
    void prematureBeatsAreFlagged_data();
    void prematureBeatsAreFlagged();
    void qualityOfEachLead_data();
    void qualityOfEachLead();
    void noRateIsMeasuredAcrossAStretchWithoutSignal();
    void realRecordingBeatsArePlausible();
    void realRecordingKeepsItsBeatsUnderDisturbance_data();
    void realRecordingKeepsItsBeatsUnderDisturbance();
    void badRecordingsGiveAnErrorAndNoResult_data();
    void badRecordingsGiveAnErrorAndNoResult();
};

// Covers 40 to 220 per minute at 500 Hz, plus single rows at 250, 200 and 1000 Hz.
void TestEcgAnalysis::steadyRhythmsAreFoundBeatForBeat_data()
{
    QTest::addColumn<int>("rate");
    QTest::addColumn<double>("bpm");
    for (const double bpm : {40.0, 60.0, 75.0, 100.0, 130.0, 160.0, 190.0, 220.0}) {
        QTest::addRow("500 Hz, %g/min", bpm) << 500 << bpm;
    }
    QTest::addRow("250 Hz, 72/min") << 250 << 72.0;
    QTest::addRow("250 Hz, 180/min") << 250 << 180.0;
    QTest::addRow("200 Hz (unfiltered), 66/min") << 200 << 66.0;
    QTest::addRow("1000 Hz, 90/min") << 1000 << 90.0;
}

void TestEcgAnalysis::steadyRhythmsAreFoundBeatForBeat()
{
    QFETCH(int, rate);
    QFETCH(double, bpm);
    QTemporaryDir dir;
    Recording recording;
    recording.rate = rate;
    // 150 s gives three minutes: two full ones, whose rates are checked, and a last one of 30 s.
    recording.seconds = 150;
    recording.beats = AnnotatedEcg::steady(bpm, 0, recording.seconds);
    const EcgAnalysisResult result = analyse(dir, recording);
    QVERIFY2(result.error.isEmpty(), qPrintable(result.error.text()));
    QVERIFY(result.complete);
    QCOMPARE(result.samplingRate, rate);
    const AnnotatedEcg::Score score =
        AnnotatedEcg::score(AnnotatedEcg::times(recording.beats), result.beats, rate, 0.15, edges(recording));
    QVERIFY2(score.missed == 0 && score.extra == 0, qPrintable(score.text()));
    // Every minute's rate within 1/min of the true one; the last minute is partly outside the display.
    QCOMPARE(result.minutes.size(), std::size_t{3});
    // Only minutes 0 and 1 are checked: each mean must lie within 1/min of the set rate and
    // between that minute's min and max.
    for (std::size_t minute = 0; minute < 2; ++minute) {
        QVERIFY(result.minutes[minute].bpm.has_value());
        QVERIFY2(std::abs(*result.minutes[minute].bpm - bpm) < 1.0,
                 qPrintable(QStringLiteral("minute %1: %2").arg(minute).arg(*result.minutes[minute].bpm)));
        QVERIFY(*result.minutes[minute].min <= *result.minutes[minute].bpm);
        QVERIFY(*result.minutes[minute].max >= *result.minutes[minute].bpm);
    }
    for (const EcgBeat& beat : result.beats) {
        QVERIFY(!beat.premature);
    }
    QCOMPARE(result.quality.verdict, EcgQualityVerdict::Good);
}

void TestEcgAnalysis::beatsSurviveDisturbances_data()
{
    QTest::addColumn<Recording>("recording");
    // Stretches in which no lead can show a beat, left out of the count.
    QTest::addColumn<QList<double>>("blind");
    Recording base = AnnotatedEcg::regular(72, 240);
    // Each row copies the base recording and changes one thing, so a failure points at that one
    // disturbance.
    const auto with = [&base](std::vector<Stretch> disturbances) {
        Recording recording = base;
        recording.disturbances = std::move(disturbances);
        return recording;
    };
    // A Stretch reads as kind, lead, start second, end second and size; the rows with lead -1 are
    // named as applying to every lead.
    QTest::newRow("lead II off for two minutes")
        << with({{Disturbance::Flat, EcgLeads::II, 30, 150, 0}}) << QList<double>{};
    QTest::newRow("V4 and V5 saturated for a minute") << with(
        {{Disturbance::Saturated, EcgLeads::V4, 60, 120, 0}, {Disturbance::Saturated, EcgLeads::V5, 60, 120, 0}})
                                                      << QList<double>{};
    QTest::newRow("muscle noise on the three strongest leads")
        << with({{Disturbance::Muscle, EcgLeads::V4, 40, 160, 0.4},
                 {Disturbance::Muscle, EcgLeads::V5, 40, 160, 0.4},
                 {Disturbance::Muscle, EcgLeads::II, 40, 160, 0.4}})
        << QList<double>{};
    QTest::newRow("mains hum on one lead")
        << with({{Disturbance::Mains, EcgLeads::I, 20, 200, 0.5}}) << QList<double>{};
    QTest::newRow("mild mains hum on every lead") << with({{Disturbance::Mains, -1, 20, 200, 0.05}}) << QList<double>{};
    // Noisy by the quality measure on every lead, yet every complex stands out of the noise.
    QTest::newRow("muscle noise of 0.1 mV on every lead")
        << with({{Disturbance::Muscle, -1, 30, 150, 0.1}}) << QList<double>{};
    QTest::newRow("mains hum of 0.3 mV on every lead")
        << with({{Disturbance::Mains, -1, 30, 150, 0.3}}) << QList<double>{};
    QTest::newRow("electrode motion on two leads")
        << with({{Disturbance::Motion, EcgLeads::V1, 50, 110, 3.0}, {Disturbance::Motion, EcgLeads::V2, 50, 110, 3.0}})
        << QList<double>{};
    // Nothing can be detected while every lead is flat from 100 to 130 s, so 99-131 s, one second
    // wider on each side, is added to the skipped stretches.
    QTest::newRow("every lead off for half a minute")
        << with({{Disturbance::Flat, -1, 100, 130, 0}}) << QList<double>{99, 131};
    Recording wander = base;
    wander.wanderMv = 1.0;
    QTest::newRow("strong baseline wander") << wander << QList<double>{};
    Recording smaller = base;
    smaller.amplitude = 0.25;
    smaller.amplitudeFrom = 90;
    QTest::newRow("amplitude drops to a quarter") << smaller << QList<double>{};
    Recording larger = base;
    larger.amplitude = 3.0;
    larger.amplitudeFrom = 90;
    QTest::newRow("amplitude triples") << larger << QList<double>{};
    Recording pauses = base;
    pauses.beats.clear();
    // Three steady runs with no beats from 60 to 63.5 s and from 150 to 155 s, gaps of 3.5 and 5
    // s.
    for (const auto& part : {std::pair{0.0, 60.0}, std::pair{63.5, 150.0}, std::pair{155.0, 240.0}}) {
        const std::vector<AnnotatedEcg::Beat> beats = AnnotatedEcg::steady(70, part.first, part.second);
        pauses.beats.insert(pauses.beats.end(), beats.begin(), beats.end());
    }
    QTest::newRow("sinus pauses of 3.5 and 5 s") << pauses << QList<double>{};
    Recording varying = base;
    varying.beats.clear();
    // Starts after 0.8 s, and each interval is 60 / (75 + 25 sin phase) with phase advancing 0.35
    // per beat. Phase 0 gives 0.8 s and sin = 1 gives 0.6 s, so the rate swings between 50 and 100
    // per minute.
    for (double t = 0.8, phase = 0; t < varying.seconds; phase += 0.35) {
        t += 60.0 / (75 + 25 * std::sin(phase)); // 50 .. 100 per minute, changing beat by beat
        varying.beats.push_back({t, false});
    }
    QTest::newRow("rate changing beat to beat") << varying << QList<double>{};
    Recording tallT = base;
    // One flag per lead: position 0 is I, 6 is V1 and 7 is V2, and the single 1 marks the only
    // stored lead.
    tallT.storedFlags = "000000010000"; // V2 alone: its T wave is as tall as its QRS complex
    QTest::newRow("one lead whose T wave is as tall as its QRS") << tallT << QList<double>{};
    Recording leadI = base;
    leadI.storedFlags = "100000000000";
    QTest::newRow("lead I alone") << leadI << QList<double>{};
    Recording negative = base;
    negative.storedFlags = "000000100000"; // V1 alone: a negative complex
    QTest::newRow("one lead with a negative complex") << negative << QList<double>{};
    Recording bigeminy = base;
    // Uses the argument order seen in prematureBeatsAreFlagged: from beat 2 on, every second beat
    // comes early at 65 % of the interval and is ventricular.
    AnnotatedEcg::addPrematureBeats(bigeminy.beats, 2, 2, 0.65, true);
    QTest::newRow("ventricular bigeminy") << bigeminy << QList<double>{};
    Recording fast = base;
    // 200 per minute leaves 0.3 s between beats; wide early beats start at index 5 and recur every
    // 7th, with light noise on every lead from 60 to 120 s.
    fast.beats = AnnotatedEcg::steady(200, 0, fast.seconds);
    AnnotatedEcg::addPrematureBeats(fast.beats, 5, 7, 0.8, true);
    fast.disturbances = {{Disturbance::Muscle, -1, 60, 120, 0.05}};
    QTest::newRow("200 per minute with wide beats and noise") << fast << QList<double>{};
}

void TestEcgAnalysis::beatsSurviveDisturbances()
{
    QFETCH(Recording, recording);
    QFETCH(QList<double>, blind);
    QTemporaryDir dir;
    const EcgAnalysisResult result = analyse(dir, recording);
    QVERIFY2(result.error.isEmpty(), qPrintable(result.error.text()));
    std::vector<std::pair<double, double>> skipped = edges(recording);
    // blind holds start and end pairs; a trailing odd value is ignored.
    for (int i = 0; i + 1 < blind.size(); i += 2) {
        skipped.emplace_back(blind[i], blind[i + 1]);
    }
    const AnnotatedEcg::Score score =
        AnnotatedEcg::score(AnnotatedEcg::times(recording.beats), result.beats, recording.rate, 0.15, skipped);
    // Unlike the steady-rhythm test, a few misses or extras are allowed here, as long as both
    // ratios reach Required.
    QVERIFY2(score.sensitivity() >= Required && score.positivePredictivity() >= Required, qPrintable(score.text()));
}

void TestEcgAnalysis::prematureBeatsAreFlagged_data()
{
    QTest::addColumn<bool>("ventricular");
    QTest::addColumn<double>("share");
    // share is the fraction of the normal interval at which the early beat comes, as the row names
    // state.
    QTest::newRow("atrial, 70 % of the interval") << false << 0.70;
    QTest::newRow("ventricular, 60 % of the interval") << true << 0.60;
}

void TestEcgAnalysis::prematureBeatsAreFlagged()
{
    QFETCH(bool, ventricular);
    QFETCH(double, share);
    QTemporaryDir dir;
    Recording recording = AnnotatedEcg::regular(75, 180);
    // Beat 10 and every 9th beat after it are made premature; the loop below checks the same
    // indices.
    AnnotatedEcg::addPrematureBeats(recording.beats, 10, 9, share, ventricular);
    const EcgAnalysisResult result = analyse(dir, recording);
    QVERIFY2(result.error.isEmpty(), qPrintable(result.error.text()));
    const AnnotatedEcg::Score score =
        AnnotatedEcg::score(AnnotatedEcg::times(recording.beats), result.beats, recording.rate, 0.15, edges(recording));
    QVERIFY2(score.missed == 0 && score.extra == 0, qPrintable(score.text()));
    int flagged = 0;
    int wronglyFlagged = 0;
    int premature = 0;
    for (const EcgBeat& beat : result.beats) {
        // Each found beat is matched to the nearest true beat in time, and that beat's index
        // decides whether it should be premature.
        const double t = double(beat.sample) / recording.rate;
        const auto nearest =
            std::min_element(recording.beats.begin(), recording.beats.end(), [t](const auto& a, const auto& b) {
                return std::abs(a.seconds - t) < std::abs(b.seconds - t);
            });
        const auto index = nearest - recording.beats.begin();
        // Indices 10, 19, 28 and so on count as early, except the last true beat, which is
        // excluded even when its index fits.
        const bool early = index >= 10 && (index - 10) % 9 == 0 && std::size_t(index) + 1 < recording.beats.size();
        premature += early ? 1 : 0;
        flagged += early && beat.premature ? 1 : 0;
        wronglyFlagged += !early && beat.premature ? 1 : 0;
    }
    // More than 15 early beats must be among the found ones, so that the equality below is not met
    // trivially.
    QVERIFY(premature > 15);
    // Every early beat found is flagged, and no other beat is.
    QCOMPARE(flagged, premature);
    QCOMPARE(wronglyFlagged, 0);
}

void TestEcgAnalysis::qualityOfEachLead_data()
{
    QTest::addColumn<Stretch>("stretch");
    QTest::addColumn<int>("shownLead");
    QTest::addColumn<int>("flat");
    QTest::addColumn<int>("noisy");
    // The last two columns are the expected flat and noisy seconds of the shown lead, each checked
    // to within 4 s.
    QTest::newRow("V3 off for 40 s") << Stretch{Disturbance::Flat, EcgLeads::V3, 20, 60, 0} << int(EcgLeads::V3) << 40
                                     << 0;
    QTest::newRow("V6 saturated for 30 s")
        << Stretch{Disturbance::Saturated, EcgLeads::V6, 30, 60, 0} << int(EcgLeads::V6) << 30 << 0;
    QTest::newRow("mains hum of 0.3 mV on V1 for 25 s")
        << Stretch{Disturbance::Mains, EcgLeads::V1, 10, 35, 0.3} << int(EcgLeads::V1) << 0 << 25;
    QTest::newRow("muscle noise on V2 for 20 s")
        << Stretch{Disturbance::Muscle, EcgLeads::V2, 40, 60, 0.3} << int(EcgLeads::V2) << 0 << 20;
    QTest::newRow("electrode motion on V4 for 30 s")
        << Stretch{Disturbance::Motion, EcgLeads::V4, 20, 50, 4.0} << int(EcgLeads::V4) << 0 << 30;
    // III is computed from I and II: lead I off leaves III equal to II, still good.
    QTest::newRow("I off: III shows II") << Stretch{Disturbance::Flat, EcgLeads::I, 10, 50, 0} << int(EcgLeads::III)
                                         << 0 << 0;
}

void TestEcgAnalysis::qualityOfEachLead()
{
    QFETCH(Stretch, stretch);
    QFETCH(int, shownLead);
    QFETCH(int, flat);
    QFETCH(int, noisy);
    QTemporaryDir dir;
    Recording recording = AnnotatedEcg::regular(70, 80);
    recording.disturbances = {stretch};
    const EcgAnalysisResult result = analyse(dir, recording);
    QVERIFY2(result.error.isEmpty(), qPrintable(result.error.text()));
    // All twelve leads get a quality entry, each covering the full 80 s.
    QCOMPARE(result.quality.leads.size(), std::size_t{12});
    QCOMPARE(result.quality.durationSeconds, 80);
    const EcgLeadQuality* lead = qualityOf(result, shownLead);
    QVERIFY(lead != nullptr);
    // The seconds on either side of a boundary may go either way (the display filter spreads a jump
    // over 1.4 s); the last second of the recording is beyond the display filter.
    const auto near = [](int actual, int expected) { return std::abs(actual - expected) <= 4; };
    QVERIFY2(near(lead->flatSeconds, flat) && near(lead->noisySeconds, noisy),
             qPrintable(QStringLiteral("flat %1 noisy %2 good %3")
                            .arg(lead->flatSeconds)
                            .arg(lead->noisySeconds)
                            .arg(lead->goodSeconds)));
    // Flat, noisy and good seconds add up to the 80 s exactly.
    QCOMPARE(lead->flatSeconds + lead->noisySeconds + lead->goodSeconds, 80);
    // Another lead stays good throughout, so every second is usable.
    QVERIFY(result.quality.usableSeconds >= 78);
    QCOMPARE(result.quality.verdict, EcgQualityVerdict::Good);
}

void TestEcgAnalysis::noRateIsMeasuredAcrossAStretchWithoutSignal()
{
    QTemporaryDir dir;
    Recording recording = AnnotatedEcg::regular(60, 240);
    // Every lead is flat from 58 to 122 s, which covers all of minute 1 (60-120 s) and leaves it
    // with no beats and no rate, min or max.
    recording.disturbances = {{Disturbance::Flat, -1, 58, 122, 0}}; // the whole second minute and more
    const EcgAnalysisResult result = analyse(dir, recording);
    QVERIFY2(result.error.isEmpty(), qPrintable(result.error.text()));
    QCOMPARE(result.minutes.size(), std::size_t{4});
    QVERIFY(result.minutes[0].bpm.has_value());
    QCOMPARE(result.minutes[1].beats, 0);
    QVERIFY(!result.minutes[1].bpm.has_value());
    QVERIFY(!result.minutes[1].min.has_value() && !result.minutes[1].max.has_value());
    // Minute 2 starts at 120 s, 2 s before the signal returns, and still reports about 60 per
    // minute.
    QVERIFY(result.minutes[2].bpm.has_value());
    QVERIFY2(std::abs(*result.minutes[2].bpm - 60) < 1, qPrintable(QString::number(*result.minutes[2].bpm)));
    // The first beat after the gap has no interval; every other one has about a second.
    int withoutInterval = 0;
    for (const EcgBeat& beat : result.beats) {
        // rrMs 0 marks a beat with no previous beat to measure from: the very first beat and the
        // first one after the gap, hence exactly two.
        if (beat.rrMs == 0) {
            ++withoutInterval;
            continue;
        }
        QVERIFY2(std::abs(beat.rrMs - 1000) < 20,
                 qPrintable(QStringLiteral("%1 ms at %2 s").arg(beat.rrMs).arg(double(beat.sample) / 500)));
    }
    QCOMPARE(withoutInterval, 2);
    // 64 of 240 seconds unusable: 73 %, fair.
    QVERIFY(std::abs(result.quality.usableSeconds - 175) <= 3);
    QCOMPARE(result.quality.verdict, EcgQualityVerdict::Fair);
    QCOMPARE(result.quality.usableBySecond.size(), std::size_t{240});
    // Second 90 lies inside the flat stretch and second 30 before it.
    QCOMPARE(result.quality.usableBySecond[90], std::uint8_t{0});
    QCOMPARE(result.quality.usableBySecond[30], std::uint8_t{1});
}

void TestEcgAnalysis::realRecordingBeatsArePlausible()
{
    REQUIRE_FIXTURES();
    const EcgAnalysisResult result =
        analyseRecording(TestPaths::fixture(QStringLiteral("ecg/real12-8stored.rcd")), QString());
    QVERIFY2(result.error.isEmpty(), qPrintable(result.error.text()));
    // 38.4 s of a steady sinus rhythm near 82/min, checked by eye on a rendering: 51 beats from 0.64 s to
    // 37.3 s (the display ends at 37.7 s).
    QCOMPARE(result.beats.size(), std::size_t{51});
    // Sample numbers are divided by 500, the fixture's sampling rate.
    QVERIFY(std::abs(double(result.beats.front().sample) / 500 - 0.64) < 0.05);
    for (std::size_t i = 1; i < result.beats.size(); ++i) {
        // 690-780 ms intervals are about 87 to 77 per minute, around the expected 82.
        QVERIFY2(result.beats[i].rrMs > 690 && result.beats[i].rrMs < 780,
                 qPrintable(QString::number(result.beats[i].rrMs)));
        QVERIFY(!result.beats[i].premature);
    }
    QCOMPARE(result.quality.verdict, EcgQualityVerdict::Good);
    // The same beats whether I, II and V1-V6 are stored or all twelve.
    const EcgAnalysisResult all = analyseRecording(TestPaths::fixture(QStringLiteral("ecg/real12-all.rcd")), QString());
    QCOMPARE(all.beats.size(), result.beats.size());
    for (std::size_t i = 0; i < all.beats.size(); ++i) {
        QVERIFY(std::abs(all.beats[i].sample - result.beats[i].sample) <= 5);
    }
}

void TestEcgAnalysis::realRecordingKeepsItsBeatsUnderDisturbance_data()
{
    // channel indexes the stored channels of the eight-channel fixture; going by the row names, 1
    // is II, 4 is V3, 5 is V4 and 6 is V5.
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("kind"); // 0 muscle noise, 1 flat, 2 wander, 3 amplitude x0.3, 4 mains
    QTest::newRow("muscle noise on II") << 1 << 0;
    QTest::newRow("II flat") << 1 << 1;
    QTest::newRow("V4 flat") << 5 << 1;
    QTest::newRow("1.5 mV baseline wander on II") << 1 << 2;
    QTest::newRow("V5 at a third of its amplitude") << 6 << 3;
    QTest::newRow("mains hum on V3") << 4 << 4;
}

void TestEcgAnalysis::realRecordingKeepsItsBeatsUnderDisturbance()
{
    REQUIRE_FIXTURES();
    QFETCH(int, channel);
    QFETCH(int, kind);
    const QString clean = TestPaths::fixture(QStringLiteral("ecg/real12-8stored.rcd"));
    // The clean file's own beats serve as the reference, so only what the disturbance changes is
    // measured.
    const EcgAnalysisResult reference = analyseRecording(clean, QString());
    QVERIFY(!reference.beats.empty());
    std::vector<double> times;
    for (const EcgBeat& beat : reference.beats) {
        times.push_back(double(beat.sample) / 500);
    }
    QByteArray bytes = RecordingFiles::read(clean);
    // A fixed seed makes the noise the same on every run. Each call steps a linear congruential
    // generator and maps its top 24 bits to -0.6 .. 0.6 mV.
    quint32 state = 7;
    const auto noise = [&state](double) {
        state = state * 1103515245u + 12345u;
        return (double(state >> 8) / double(1 << 24) - 0.5) * 1.2; // about 0.35 mV RMS
    };
    // Every added disturbance spans 5 to 30 s of the 8-channel, 500 Hz fixture.
    const auto add = [&](auto disturbance) { bytes = disturbed(bytes, channel, 8, 500, 5, 30, disturbance); };
    switch (kind) {
    case 0:
        add(noise);
        break;
    case 1:
        // -100 mV lies far outside the 16-bit range, so disturbed clamps every sample in the
        // stretch to -32768 and the lead reads as flat.
        bytes = disturbed(bytes, channel, 8, 500, 5, 30, [](double) { return -100.0; }); // clipped to the end
        break;
    case 2:
        // A 0.4 Hz sine of 1.5 mV amplitude.
        add([](double t) { return 1.5 * std::sin(2 * M_PI * 0.4 * t); });
        break;
    case 3: {
        // Scale the lead's samples down instead of adding to them.
        auto* data = reinterpret_cast<uchar*>(bytes.data() + 500);
        // Samples 2500 to 14999, which is 5 to 30 s at 500 Hz; each stored value is multiplied by
        // 0.3 and truncated toward zero.
        for (qint64 i = 5 * 500; i < 30 * 500; ++i) {
            uchar* at = data + (i * 8 + channel) * 2;
            qToLittleEndian<qint16>(static_cast<qint16>(qFromLittleEndian<qint16>(at) * 0.3), at);
        }
        break;
    }
    default:
        // A 50 Hz sine of 0.4 mV amplitude.
        add([](double t) { return 0.4 * std::sin(2 * M_PI * 50 * t); });
        break;
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("disturbed.rcd"));
    QVERIFY(RecordingFiles::write(path, bytes));
    const EcgAnalysisResult result = analyseRecording(path, QString());
    QVERIFY2(result.error.isEmpty(), qPrintable(result.error.text()));
    // With no skipped stretches given, every reference beat must be found and no other.
    const AnnotatedEcg::Score score = AnnotatedEcg::score(times, result.beats, 500);
    QVERIFY2(score.missed == 0 && score.extra == 0, qPrintable(score.text()));
}

void TestEcgAnalysis::badRecordingsGiveAnErrorAndNoResult_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<EcgAnalysisError::Kind>("kind");
    QTest::addColumn<QString>("words"); // of the Simplified Chinese text, the built-in one
    Recording recording = AnnotatedEcg::regular(70, 30);
    // A valid 30 s file, which each row truncates or alters.
    const QByteArray good = AnnotatedEcg::file(recording);
    QTest::newRow("ends in the middle of a frame")
        << good.left(good.size() - 3) << EcgAnalysisError::Kind::PartialFrame << QStringLiteral("一帧中间");
    Recording shortOne = recording;
    shortOne.seconds = 3;
    shortOne.beats = AnnotatedEcg::steady(70, 0, shortOne.seconds);
    QTest::newRow("three seconds long") << AnnotatedEcg::file(shortOne) << EcgAnalysisError::Kind::TooShort
                                        << QStringLiteral("太短");
    Recording off = recording;
    off.disturbances = {{Disturbance::Flat, -1, 0, 30, 0}};
    QTest::newRow("every lead off") << AnnotatedEcg::file(off) << EcgAnalysisError::Kind::NoSignal
                                    << QStringLiteral("没有带信号的导联");
    // A 500-byte header with no samples after it counts as too short rather than as a header
    // error.
    QTest::newRow("header only") << good.left(500) << EcgAnalysisError::Kind::TooShort << QStringLiteral("太短");
    QByteArray damaged = good;
    damaged[264] = 0; // sampling rate 0
    damaged[265] = 0;
    QTest::newRow("damaged header") << damaged << EcgAnalysisError::Kind::HeaderInvalid
                                    << QStringLiteral("文件头无效（sampling rate 0）");
    // 100 bytes cannot hold the 500-byte header.
    QTest::newRow("shorter than a header")
        << good.left(100) << EcgAnalysisError::Kind::HeaderUnreadable << QStringLiteral("文件头失败");
}

void TestEcgAnalysis::badRecordingsGiveAnErrorAndNoResult()
{
    QFETCH(QByteArray, bytes);
    QFETCH(EcgAnalysisError::Kind, kind);
    QFETCH(QString, words);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bad.rcd"));
    QVERIFY(RecordingFiles::write(path, bytes));
    // A cache directory is passed so the test can check that a failed analysis leaves nothing in
    // it.
    const EcgAnalysisResult result = analyseRecording(path, dir.filePath(QStringLiteral("cache")));
    QCOMPARE(result.error.kind, kind);
    QCOMPARE(result.error.path, path);
    QVERIFY2(result.error.text().contains(words) && result.error.text().contains(path),
             qPrintable(result.error.text()));
    // A failed result carries no beats, no minutes and no per-lead quality.
    QVERIFY(result.beats.empty() && result.minutes.empty() && result.quality.leads.empty());
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("cache")))
            || QDir(dir.filePath(QStringLiteral("cache"))).isEmpty());
    // A path that does not exist gives Unopenable, with the path in the error text.
    const EcgAnalysisResult missing = analyseRecording(dir.filePath(QStringLiteral("none.rcd")), QString());
    QCOMPARE(missing.error.kind, EcgAnalysisError::Kind::Unopenable);
    QVERIFY(missing.error.text().contains(dir.filePath(QStringLiteral("none.rcd"))));
}

QTEST_GUILESS_MAIN(TestEcgAnalysis)
#include "test_ecganalysis.moc"
