/*
 * Runs the built movira-cli executable as a child process and checks the exit code, stdout and
 * stderr of its `ecg` sub-commands: info, samples, png, beats, trend and quality. Inputs are
 * either a recorded 12-lead fixture, which REQUIRE_FIXTURES guards, or files built in temporary
 * directories with EcgTestFile and AnnotatedEcg. Expected values come from a stored reference
 * list, or from the library's own lead derivation and baseline filter run in the test. The
 * analysis tests pass --program-dir so that the analysis cache lands in their own temporary
 * directory. As the tests expect, exit code 0 means success, 1 means the input could not be used,
 * and 2 means a usage error.
 */
#include "core/ecg/baselinefilter.h"
#include "core/ecg/ecgleads.h"
#include "core/ecg/ecgloader.h"
#include "core/recording/datahead.h"
#include "support/annotatedecg.h"
#include "support/ecgreference.h"
#include "support/ecgtestfile.h"
#include "support/recordingfiles.h"
#include "support/testpaths.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

namespace {

// The outcome of one CLI invocation, with both streams decoded as UTF-8.
struct Run
{
    int code = -1;
    QString out;
    QString err;
};

// Blocks for up to 60 s, then returns the exit code and everything written to both streams; no
// program directory is passed unless args carry one.
Run cli(const QStringList& args)
{
    QProcess process;
    process.start(QStringLiteral(MOVIRA_CLI_PATH), args);
    process.waitForFinished(60000);
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

// The recorded fixture that infoJson describes: 12 leads at 500 Hz with 19200 samples per lead.
QString fixture()
{
    return TestPaths::fixture(QStringLiteral("ecg/real12-8stored.rcd"));
}

} // namespace

class TestCmdEcg : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void infoJson();
    void filteredSamplesMatchReference();
    void rawSamplesAreTheComputedLead();
    void samplesAcrossBlocksAreTheFilteredLead_data();
    void samplesAcrossBlocksAreTheFilteredLead();
    void pngHasTheRequestedSize();
    void pngFarBeyondTheEndShowsTheEnd();
    void pngOfADamagedRateFails();
    void errors_data();
    void errors();
    void analysisJson();
    void analysisTextAndCache();
    void analysisErrors_data();
    void analysisErrors();
};

// 19200 samples at 500 Hz are 38.4 s, which prints as 00:00:38; index 3 of the leads array is aVR,
// so the order starts I, II, III.
void TestCmdEcg::infoJson()
{
    REQUIRE_FIXTURES();
    const Run run = cli({QStringLiteral("ecg"), QStringLiteral("info"), fixture(), QStringLiteral("--json")});
    QCOMPARE(run.code, 0);
    const QJsonObject info = QJsonDocument::fromJson(run.out.toUtf8()).object();
    QCOMPARE(info.value(QStringLiteral("fileName")).toString(), QStringLiteral("real12-8stored.rcd"));
    QCOMPARE(info.value(QStringLiteral("leadCount")).toInt(), 12);
    QCOMPARE(info.value(QStringLiteral("duration")).toString(), QStringLiteral("00:00:38"));
    QCOMPARE(info.value(QStringLiteral("samplingRate")).toInt(), 500);
    QCOMPARE(info.value(QStringLiteral("gainFactor")).toDouble(), 1.0);
    QCOMPARE(info.value(QStringLiteral("samplesPerLead")).toInt(), 19200);
    QCOMPARE(info.value(QStringLiteral("leads")).toArray().size(), 12);
    QCOMPARE(info.value(QStringLiteral("leads")).toArray().at(3).toString(), QStringLiteral("aVR"));
}

void TestCmdEcg::filteredSamplesMatchReference()
{
    REQUIRE_FIXTURES();
    // Without --raw the printed values are baseline-filtered; III is derived rather than stored,
    // and the first 5000 values, one per line, must equal the stored reference list exactly.
    const Run run = cli({QStringLiteral("ecg"), QStringLiteral("samples"), fixture(), QStringLiteral("--lead"),
                         QStringLiteral("III"), QStringLiteral("--count"), QStringLiteral("5000")});
    QCOMPARE(run.code, 0);
    std::vector<qint16> printed;
    for (const QString& line : run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        printed.push_back(static_cast<qint16>(line.toInt()));
    }
    QCOMPARE(printed, EcgReference::values(QStringLiteral("filtered-III-derived-first5000.txt")));
}

void TestCmdEcg::rawSamplesAreTheComputedLead()
{
    QTemporaryDir dir;
    EcgTestFile file;
    // Eight stored channels per frame; only channel 0 (lead I, 100 + f) and channel 1 (lead II,
    // -7f - 101) carry signal, and the other leads are computed from them.
    file.fill(5, 8, [](int f, int c) { return c < 2 ? (c == 0 ? 100 + f : -7 * f - 101) : 0; });
    const QString path = dir.filePath(QStringLiteral("raw.rcd"));
    QVERIFY(file.write(path));
    // --from 3 on a 5-frame file leaves frames 3 and 4, hence exactly two output lines; --raw
    // skips the filter, so the values are the bare derivation.
    const Run run =
        cli({QStringLiteral("ecg"), QStringLiteral("samples"), path, QStringLiteral("--lead"), QStringLiteral("aVR"),
             QStringLiteral("--raw"), QStringLiteral("--from"), QStringLiteral("3")});
    QCOMPARE(run.code, 0);
    // aVR = -((I + II) / 2), the division truncating toward zero: I + II = -19 at f = 3 and -25 at f = 4.
    QCOMPARE(run.out, QStringLiteral("9\n12\n"));
}

void TestCmdEcg::samplesAcrossBlocksAreTheFilteredLead_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("count"); // -1: to the end
    QTest::newRow("the whole lead") << 0 << -1;
    QTest::newRow("across a block boundary") << 8000 << 500;
    QTest::newRow("the last block to the end") << 20000 << -1;
    // 40000 lies past the 30000 frames, and the expected list is then empty with exit code 0, so
    // reading beyond the end prints nothing rather than failing.
    QTest::newRow("beyond the end") << 40000 << 10;
}

void TestCmdEcg::samplesAcrossBlocksAreTheFilteredLead()
{
    QFETCH(int, from);
    QFETCH(int, count);
    // Three and a half blocks of the reader (8192 samples) at 500 Hz; aVF is computed from I and II.
    constexpr int Frames = 30000;
    QTemporaryDir dir;
    EcgTestFile file;
    // Deterministic values in -2000..2000, since f and c are non-negative and the modulo gives
    // 0..4000; for example f = 0, c = 1 gives 977 - 2000 = -1023.
    file.fill(Frames, 8, [](int f, int c) { return (f * 131 + c * 977) % 4001 - 2000; });
    const QString path = dir.filePath(QStringLiteral("blocks.rcd"));
    QVERIFY(file.write(path));
    std::vector<qint16> leadI(Frames);
    std::vector<qint16> leadII(Frames);
    for (int f = 0; f < Frames; ++f) {
        leadI[std::size_t(f)] = file.samples[std::size_t(f) * 8];
        leadII[std::size_t(f)] = file.samples[std::size_t(f) * 8 + 1];
    }
    std::vector<qint16> aVF(Frames);
    // The derivation uses the library's own function, so this test checks the CLI's block reading,
    // windowing and filtering rather than the aVF formula.
    EcgLoader::deriveLead(EcgLeads::aVF, leadI.data(), leadII.data(), aVF.data(), Frames);
    // The stepper is constructed with 350 and fed every sample from frame 0, so the expected
    // window carries the filter state built up from all earlier samples; the CLI must match even
    // when --from starts mid-lead or mid-block.
    BaselineFilter::Stepper stepper(350);
    QStringList expected;
    for (int i = 0; i < Frames; ++i) {
        const qint16 out = stepper.step(aVF[std::size_t(i)]);
        // Only the window [from, from + count) is kept; a count below 0 keeps everything from
        // `from` to the end.
        if (i >= from && (count < 0 || i < from + count)) {
            expected << QString::number(out);
        }
    }
    QStringList args{QStringLiteral("ecg"),    QStringLiteral("samples"), path,
                     QStringLiteral("--lead"), QStringLiteral("aVF"),     QStringLiteral("--from"),
                     QString::number(from)};
    // With count -1, --count is left off, which makes the CLI print through to the last sample.
    if (count >= 0) {
        args << QStringLiteral("--count") << QString::number(count);
    }
    const Run run = cli(args);
    QCOMPARE(run.code, 0);
    QCOMPARE(run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts), expected);
}

void TestCmdEcg::pngHasTheRequestedSize()
{
    REQUIRE_FIXTURES();
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("strip.png"));
    const Run run =
        cli({QStringLiteral("ecg"), QStringLiteral("png"), fixture(), out, QStringLiteral("--at"), QStringLiteral("5"),
             QStringLiteral("--zoom"), QStringLiteral("11"), QStringLiteral("--size"), QStringLiteral("640x480")});
    QCOMPARE(run.code, 0);
    QFile png(out);
    QVERIFY(png.open(QIODevice::ReadOnly));
    const QByteArray head = png.read(24);
    // PNG signature, then the IHDR chunk with big-endian width and height at offsets 16 and 20.
    QVERIFY(head.startsWith("\x89PNG\r\n\x1a\n"));
    // 640x480 must appear exactly in the header, so --size sets the picture's pixel size
    // regardless of --zoom.
    QCOMPARE(qFromBigEndian<quint32>(head.constData() + 16), 640u);
    QCOMPARE(qFromBigEndian<quint32>(head.constData() + 20), 480u);
}

void TestCmdEcg::pngFarBeyondTheEndShowsTheEnd()
{
    REQUIRE_FIXTURES();
    QTemporaryDir dir;
    // The recording is 38.4 s long: from 39 s on every time shows its end.
    QByteArray pictures[2];
    // The second time is the largest signed 64-bit value; its picture must be byte-identical to
    // the one at 39 s, so an oversized --at clamps to the end rather than failing.
    const QString times[] = {QStringLiteral("39"), QStringLiteral("9223372036854775807")};
    for (int i = 0; i < 2; ++i) {
        const QString out = dir.filePath(QStringLiteral("end%1.png").arg(i));
        const Run run = cli({QStringLiteral("ecg"), QStringLiteral("png"), fixture(), out, QStringLiteral("--at"),
                             times[i], QStringLiteral("--size"), QStringLiteral("200x150")});
        QCOMPARE(run.code, 0);
        pictures[i] = RecordingFiles::read(out);
    }
    QVERIFY(!pictures[0].isEmpty());
    QCOMPARE(pictures[1], pictures[0]);
}

void TestCmdEcg::pngOfADamagedRateFails()
{
    REQUIRE_FIXTURES();
    QTemporaryDir dir;
    const QByteArray real = RecordingFiles::read(fixture());
    DATA_HEAD head = DATA_HEAD::fromBytes(real);
    // Only the sampling rate in the header changes; the bytes after DATA_HEAD::Size are copied
    // unchanged, so the rate alone must make the header invalid.
    head.setSamplingRate(5000000);
    const QString path = dir.filePath(QStringLiteral("damaged.rcd"));
    QVERIFY(RecordingFiles::write(path, head.toBytes() + real.mid(DATA_HEAD::Size)));
    const QString out = dir.filePath(QStringLiteral("damaged.png"));
    const Run run = cli(
        {QStringLiteral("ecg"), QStringLiteral("png"), path, out, QStringLiteral("--size"), QStringLiteral("100x100")});
    QCOMPARE(run.code, 1);
    QVERIFY2(run.err.contains(QStringLiteral("数据文件头无效")), qPrintable(run.err));
    // A refused file must leave no PNG behind.
    QVERIFY(!QFile::exists(out));
}

void TestCmdEcg::errors_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    // The rows expecting 2 use a nonexistent path, so arguments are checked before the file is
    // opened; only the last row reaches the file and gets 1.
    const QString missing = QStringLiteral("/nonexistent/none.rcd");
    QTest::newRow("unknown sub-command") << QStringList{QStringLiteral("ecg"), QStringLiteral("view")} << 2;
    QTest::newRow("zoom outside 6..14")
        << QStringList{QStringLiteral("ecg"),   QStringLiteral("png"),    missing,
                       QStringLiteral("x.png"), QStringLiteral("--zoom"), QStringLiteral("15")}
        << 2;
    const auto pngOfSize = [&missing](const char* size) {
        return QStringList{QStringLiteral("ecg"),   QStringLiteral("png"),    missing,
                           QStringLiteral("x.png"), QStringLiteral("--size"), QString::fromLatin1(size)};
    };
    // A zero width is refused.
    QTest::newRow("size without width") << pngOfSize("0x600") << 2;
    // 7681 is refused in either dimension.
    QTest::newRow("size wider than any screen") << pngOfSize("7681x600") << 2;
    QTest::newRow("size taller than any page") << pngOfSize("800x7681") << 2;
    // 7680x7680 is refused even though neither side exceeds 7680, so the total pixel count is
    // bounded as well as each side.
    QTest::newRow("size of five 8K screens") << pngOfSize("7680x7680") << 2;
    QTest::newRow("size of 10^10 pixels") << pngOfSize("99999x99999") << 2;
    QTest::newRow("unknown lead") << QStringList{QStringLiteral("ecg"), QStringLiteral("samples"), missing,
                                                 QStringLiteral("--lead"), QStringLiteral("V7")}
                                  << 2;
    QTest::newRow("missing file") << QStringList{QStringLiteral("ecg"), QStringLiteral("info"), missing} << 1;
}

void TestCmdEcg::errors()
{
    QFETCH(QStringList, args);
    QFETCH(int, code);
    const Run run = cli(args);
    QCOMPARE(run.code, code);
    // Every failure, usage error or not, writes a reason to stderr.
    QVERIFY(!run.err.isEmpty());
}

namespace {

// Two and a half minutes at 60/min, every lead off from 58 to 122 s (the whole second minute), V3
// off for another 20 s.
AnnotatedEcg::Recording analysedRecording()
{
    AnnotatedEcg::Recording recording;
    recording.seconds = 150;
    recording.beats = AnnotatedEcg::steady(60, 0, recording.seconds);
    recording.disturbances = {{AnnotatedEcg::Disturbance::Flat, -1, 58, 122, 0},
                              {AnnotatedEcg::Disturbance::Flat, EcgLeads::V3, 125, 145, 0}};
    return recording;
}

// --program-dir goes before the ecg sub-command, and with it the analysis-cache directory that
// analysisTextAndCache inspects.
QStringList analysisCommand(const QTemporaryDir& dir, const QString& sub, const QString& file, bool json)
{
    QStringList args{QStringLiteral("--program-dir"), dir.path(), QStringLiteral("ecg"), sub, file};
    if (json) {
        args << QStringLiteral("--json");
    }
    return args;
}

// Sorted, so the expected key lists can be written in alphabetical order whatever order keys()
// returns.
QStringList keysOf(const QJsonObject& object)
{
    QStringList keys = object.keys();
    keys.sort();
    return keys;
}

} // namespace

void TestCmdEcg::analysisJson()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("r.rcd"));
    QVERIFY(AnnotatedEcg::write(file, analysedRecording()));

    const Run beats = cli(analysisCommand(dir, QStringLiteral("beats"), file, true));
    QCOMPARE(beats.code, 0);
    const QJsonObject beatsObject = QJsonDocument::fromJson(beats.out.toUtf8()).object();
    QCOMPARE(keysOf(beatsObject), (QStringList{QStringLiteral("beats"), QStringLiteral("sampling_rate")}));
    QCOMPARE(beatsObject.value(QStringLiteral("sampling_rate")).toInt(), 500);
    const QJsonArray list = beatsObject.value(QStringLiteral("beats")).toArray();
    // 57 beats before the gap and 28 after it (from 122 s to the end of the display at 149.3 s).
    QVERIFY2(list.size() >= 84 && list.size() <= 86, qPrintable(QString::number(list.size())));
    for (const QJsonValue& value : list) {
        const QJsonObject beat = value.toObject();
        QCOMPARE(keysOf(beat),
                 (QStringList{QStringLiteral("premature"), QStringLiteral("rr_ms"), QStringLiteral("sample")}));
        QVERIFY(beat.value(QStringLiteral("premature")).isBool());
        const double rr = beat.value(QStringLiteral("rr_ms")).toDouble(-1);
        // Each rr_ms is either 0 or within 20 ms of 1000 ms, the interval that 60 beats a minute
        // gives.
        QVERIFY2(rr == 0 || std::abs(rr - 1000) < 20, qPrintable(QString::number(rr)));
    }
    // Consecutive beats are 500 samples apart: one second at 500 Hz.
    QCOMPARE(list.at(1).toObject().value(QStringLiteral("sample")).toInteger()
                 - list.at(0).toObject().value(QStringLiteral("sample")).toInteger(),
             qint64{500});

    const Run trend = cli(analysisCommand(dir, QStringLiteral("trend"), file, true));
    QCOMPARE(trend.code, 0);
    const QJsonObject trendObject = QJsonDocument::fromJson(trend.out.toUtf8()).object();
    QCOMPARE(keysOf(trendObject), QStringList{QStringLiteral("minutes")});
    const QJsonArray minutes = trendObject.value(QStringLiteral("minutes")).toArray();
    // 150 s gives three minutes, starting at 0, 60 and 120.
    QCOMPARE(minutes.size(), 3);
    const QStringList minuteKeys{QStringLiteral("beats"), QStringLiteral("bpm"), QStringLiteral("max"),
                                 QStringLiteral("min"), QStringLiteral("start")};
    for (const QJsonValue& value : minutes) {
        QCOMPARE(keysOf(value.toObject()), minuteKeys);
    }
    QCOMPARE(minutes.at(0).toObject().value(QStringLiteral("start")).toInt(), 0);
    QVERIFY(std::abs(minutes.at(0).toObject().value(QStringLiteral("bpm")).toDouble() - 60) < 1);
    // The minute from 60 to 120 s lies wholly inside the 58–122 s stretch with every lead off, so
    // it has zero beats and null bpm, min and max.
    const QJsonObject gap = minutes.at(1).toObject();
    QCOMPARE(gap.value(QStringLiteral("start")).toInt(), 60);
    QCOMPARE(gap.value(QStringLiteral("beats")).toInt(), 0);
    QVERIFY(gap.value(QStringLiteral("bpm")).isNull());
    QVERIFY(gap.value(QStringLiteral("min")).isNull());
    QVERIFY(gap.value(QStringLiteral("max")).isNull());

    const Run quality = cli(analysisCommand(dir, QStringLiteral("quality"), file, true));
    QCOMPARE(quality.code, 0);
    const QJsonObject qualityObject = QJsonDocument::fromJson(quality.out.toUtf8()).object();
    QCOMPARE(keysOf(qualityObject), (QStringList{QStringLiteral("duration_seconds"), QStringLiteral("leads"),
                                                 QStringLiteral("usable_seconds"), QStringLiteral("verdict")}));
    QCOMPARE(qualityObject.value(QStringLiteral("duration_seconds")).toInt(), 150);
    // 150 s minus the 64 s with every lead off leaves about 86 s; the ±3 tolerance allows for
    // edges.
    const int usable = qualityObject.value(QStringLiteral("usable_seconds")).toInt();
    QVERIFY2(std::abs(usable - 85) <= 3, qPrintable(QString::number(usable)));
    QCOMPARE(qualityObject.value(QStringLiteral("verdict")).toString(), QStringLiteral("poor"));
    const QJsonArray leads = qualityObject.value(QStringLiteral("leads")).toArray();
    QCOMPARE(leads.size(), 12);
    QStringList names;
    for (const QJsonValue& value : leads) {
        const QJsonObject lead = value.toObject();
        QCOMPARE(keysOf(lead), (QStringList{QStringLiteral("flat_seconds"), QStringLiteral("good_seconds"),
                                            QStringLiteral("lead"), QStringLiteral("noisy_seconds")}));
        names << lead.value(QStringLiteral("lead")).toString();
        // The three counts sum to 150 for each lead, so each second falls into exactly one
        // category.
        QCOMPARE(lead.value(QStringLiteral("flat_seconds")).toInt()
                     + lead.value(QStringLiteral("noisy_seconds")).toInt()
                     + lead.value(QStringLiteral("good_seconds")).toInt(),
                 150);
    }
    QCOMPARE(names.join(QLatin1Char(' ')), QStringLiteral("I II III aVR aVL aVF V1 V2 V3 V4 V5 V6"));
    // Index 8 is V3 and index 7 is V2 in the order checked above; V3's extra 125–145 s flat
    // stretch should add about 20 s over V2, within 4 s.
    const int v3Flat = leads.at(8).toObject().value(QStringLiteral("flat_seconds")).toInt();
    const int v2Flat = leads.at(7).toObject().value(QStringLiteral("flat_seconds")).toInt();
    QVERIFY2(std::abs(v3Flat - v2Flat - 20) <= 4, qPrintable(QStringLiteral("%1 %2").arg(v3Flat).arg(v2Flat)));
}

void TestCmdEcg::analysisTextAndCache()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("r.rcd"));
    QVERIFY(AnnotatedEcg::write(file, analysedRecording()));
    const Run quality = cli(analysisCommand(dir, QStringLiteral("quality"), file, false));
    QCOMPARE(quality.code, 0);
    QVERIFY2(quality.out.contains(QStringLiteral("verdict\tpoor")), qPrintable(quality.out));
    QVERIFY(quality.out.contains(QStringLiteral("\nV3\t")));
    // The result is kept beside the settings file, one file per recording, and answers the next command.
    const QDir cache(dir.filePath(QStringLiteral("analysis-cache")));
    // The quality run leaves exactly one cache file for the one recording.
    QCOMPARE(cache.entryList(QDir::Files).size(), 1);
    const Run beats = cli(analysisCommand(dir, QStringLiteral("beats"), file, false));
    QCOMPARE(beats.code, 0);
    QVERIFY(beats.out.startsWith(QStringLiteral("sample\t")));
    // A header line plus at least 84 beats.
    QVERIFY(beats.out.count(QLatin1Char('\n')) >= 85);
    const Run trend = cli(analysisCommand(dir, QStringLiteral("trend"), file, false));
    QCOMPARE(trend.code, 0);
    // The text trend row for the minute starting at 60 shows 0 beats and "-" for bpm, min and max.
    QVERIFY2(trend.out.contains(QStringLiteral("60\t0\t-\t-\t-")), qPrintable(trend.out));
    // After the beats and trend runs there is still one file, so those commands reuse the cached
    // result instead of adding entries.
    QCOMPARE(cache.entryList(QDir::Files).size(), 1);
}

void TestCmdEcg::analysisErrors_data()
{
    QTest::addColumn<QString>("sub");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("words");
    AnnotatedEcg::Recording recording = analysedRecording();
    // A 20-s recording, so each case below is a small damaged variant of a valid file.
    recording.seconds = 20;
    const QByteArray good = AnnotatedEcg::file(recording);
    QTest::newRow("beats of a file ending mid-frame")
        << QStringLiteral("beats") << good.left(good.size() - 1) << 1 << QStringLiteral("一帧中间");
    QTest::newRow("trend of a header alone")
        << QStringLiteral("trend") << good.left(500) << 1 << QStringLiteral("太短");
    QTest::newRow("quality of a damaged header")
        << QStringLiteral("quality") << QByteArray(600, 'x') << 1 << QStringLiteral("文件头无效");
}

void TestCmdEcg::analysisErrors()
{
    QFETCH(QString, sub);
    QFETCH(QByteArray, bytes);
    QFETCH(int, code);
    QFETCH(QString, words);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("bad.rcd"));
    QVERIFY(RecordingFiles::write(file, bytes));
    const Run run = cli(analysisCommand(dir, sub, file, true));
    QCOMPARE(run.code, code);
    // The error names the file, and nothing reaches stdout when the analysis fails.
    QVERIFY2(run.err.contains(words) && run.err.contains(file), qPrintable(run.err));
    QVERIFY(run.out.isEmpty());
    // One extra positional argument turns the call into a usage error (2) that prints the
    // sub-command's usage line.
    const Run extra = cli(analysisCommand(dir, sub, file, true) << QStringLiteral("more"));
    QCOMPARE(extra.code, 2);
    QVERIFY(extra.err.contains(QStringLiteral("ecg %1 FILE [--json]").arg(sub)));
}

QTEST_GUILESS_MAIN(TestCmdEcg)
#include "test_cmd_ecg.moc"
