/*
 * Qt Test cases for analyseRecording, EcgAnalysisCache and the background EcgAnalysisRun. Each
 * test writes a synthetic recording built by AnnotatedEcg into its own temporary directory. The
 * tests check that a finished result round-trips through the cache, that a cache entry is reused
 * only until the recording's modification time or size changes, and that damaged entries are
 * refused and rewritten. They also check that a run's snapshots only grow until complete, and that
 * a cancelled run leaves no cache file. The sentinel from marked() is stored directly, so seeing
 * it again shows that the cache was read rather than the file analysed.
 */
#include "core/analysis/ecganalysiscache.h"
#include "core/analysis/ecganalysisrun.h"
#include "support/annotatedecg.h"
#include "support/recordingfiles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Wraps AnnotatedEcg::regular with a fixed first argument of 70, so every test gets the same
// regular rhythm and only the length varies.
AnnotatedEcg::Recording steady(double seconds)
{
    return AnnotatedEcg::regular(70, seconds);
}

// A result no analysis of a real file gives: two beats one second apart, found only in the cache.
EcgAnalysisResult marked()
{
    EcgAnalysisResult result;
    result.samplingRate = 500;
    result.samplesAnalysed = 1000;
    // At 500 Hz, samples 100 and 600 are 500 samples apart, which is one second, so the second
    // beat carries 1000 and the first, having no predecessor, carries 0.
    result.beats = {{100, 0, false}, {600, 1000, false}};
    result.complete = true;
    return result;
}

// Compares only the beat lists, field by field on sample, rrMs and premature. The size check comes
// first so that indexing b stays in range. Minutes and quality are not compared here.
bool sameBeats(const EcgAnalysisResult& a, const EcgAnalysisResult& b)
{
    if (a.beats.size() != b.beats.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.beats.size(); ++i) {
        if (a.beats[i].sample != b.beats[i].sample || a.beats[i].rrMs != b.beats[i].rrMs
            || a.beats[i].premature != b.beats[i].premature) {
            return false;
        }
    }
    return true;
}

} // namespace

class TestEcgAnalysisRun : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cachedResultIsTheAnalysedOne();
    void cacheIsUsedUntilTheFileChanges_data();
    void cacheIsUsedUntilTheFileChanges();
    void damagedCacheFilesAreIgnoredAndRewritten_data();
    void damagedCacheFilesAreIgnoredAndRewritten();
    void snapshotsGrowUntilComplete();
    void cancelledRunWritesNothing();
};

// The second call must return everything the first produced. Every minute and lead field is
// compared one by one, so any field the cache fails to store shows up as a mismatch.
void TestEcgAnalysisRun::cachedResultIsTheAnalysedOne()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("r.rcd"));
    QVERIFY(AnnotatedEcg::write(path, steady(300)));
    const QString cache = dir.filePath(QStringLiteral("cache"));
    const EcgAnalysisResult first = analyseRecording(path, cache);
    QVERIFY2(first.error.isEmpty(), qPrintable(first.error.text()));
    // fileFor names the entry for this recording, and a successful analysis must have left it
    // there.
    QVERIFY(QFileInfo::exists(EcgAnalysisCache::fileFor(cache, path)));
    QCOMPARE(QDir(cache).entryList(QDir::Files).size(), 1); // no temporary file left beside it
    const EcgAnalysisResult again = analyseRecording(path, cache);
    QVERIFY(again.complete);
    QVERIFY(sameBeats(first, again));
    QCOMPARE(again.samplingRate, first.samplingRate);
    QCOMPARE(again.samplesAnalysed, first.samplesAnalysed);
    QCOMPARE(again.minutes.size(), first.minutes.size());
    for (std::size_t i = 0; i < first.minutes.size(); ++i) {
        QCOMPARE(again.minutes[i].beats, first.minutes[i].beats);
        QCOMPARE(again.minutes[i].bpm, first.minutes[i].bpm);
        QCOMPARE(again.minutes[i].min, first.minutes[i].min);
        QCOMPARE(again.minutes[i].max, first.minutes[i].max);
    }
    QCOMPARE(again.quality.usableBySecond, first.quality.usableBySecond);
    QCOMPARE(again.quality.usableSeconds, first.quality.usableSeconds);
    QCOMPARE(again.quality.durationSeconds, first.quality.durationSeconds);
    QCOMPARE(again.quality.verdict, first.quality.verdict);
    QCOMPARE(again.quality.leads.size(), first.quality.leads.size());
    for (std::size_t i = 0; i < first.quality.leads.size(); ++i) {
        QCOMPARE(again.quality.leads[i].lead, first.quality.leads[i].lead);
        QCOMPARE(again.quality.leads[i].flatSeconds, first.quality.leads[i].flatSeconds);
        QCOMPARE(again.quality.leads[i].noisySeconds, first.quality.leads[i].noisySeconds);
        QCOMPARE(again.quality.leads[i].goodSeconds, first.quality.leads[i].goodSeconds);
    }
}

void TestEcgAnalysisRun::cacheIsUsedUntilTheFileChanges_data()
{
    QTest::addColumn<int>("change"); // 0 nothing, 1 modification time, 2 size (one more frame)
    QTest::newRow("unchanged: from the cache") << 0;
    QTest::newRow("touched: analysed again") << 1;
    QTest::newRow("one frame longer: analysed again") << 2;
}

// The cache holds the two-beat marked() result rather than a real analysis. The outcome therefore
// tells whether the cache was trusted (same beats) or the recording was analysed again.
void TestEcgAnalysisRun::cacheIsUsedUntilTheFileChanges()
{
    QFETCH(int, change);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("r.rcd"));
    QVERIFY(AnnotatedEcg::write(path, steady(40)));
    const QString cache = dir.filePath(QStringLiteral("cache"));
    QVERIFY(EcgAnalysisCache::store(cache, path, marked()));
    QFile file(path);
    if (change == 1) {
        QVERIFY(file.open(QIODevice::ReadWrite));
        // The time is moved an hour back, not forward, so any difference from the stored time must
        // invalidate the entry, not just a newer file.
        QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
        file.close();
    } else if (change == 2) {
        QVERIFY(file.open(QIODevice::Append));
        // Appending 16 zero bytes changes the file's size.
        QCOMPARE(file.write(QByteArray(16, '\0')), qint64{16});
        file.close();
    }
    const EcgAnalysisResult result = analyseRecording(path, cache);
    QVERIFY2(result.error.isEmpty(), qPrintable(result.error.text()));
    // The result matches marked() exactly when nothing was changed, and never otherwise.
    QCOMPARE(sameBeats(result, marked()), change == 0);
    if (change != 0) {
        // The fresh analysis replaced the stale entry.
        const std::optional<EcgAnalysisResult> stored = EcgAnalysisCache::load(cache, path);
        QVERIFY(stored.has_value());
        QVERIFY(sameBeats(*stored, result));
        // More than 40 beats proves that a real analysis ran, since marked() holds only two.
        QVERIFY(result.beats.size() > 40);
    }
}

void TestEcgAnalysisRun::damagedCacheFilesAreIgnoredAndRewritten_data()
{
    QTest::addColumn<int>("damage"); // 0 a flipped byte, 1 cut short, 2 empty, 3 garbage
    QTest::newRow("one byte changed") << 0;
    QTest::newRow("cut short") << 1;
    QTest::newRow("empty") << 2;
    QTest::newRow("another file's bytes") << 3;
}

void TestEcgAnalysisRun::damagedCacheFilesAreIgnoredAndRewritten()
{
    QFETCH(int, damage);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("r.rcd"));
    QVERIFY(AnnotatedEcg::write(path, steady(40)));
    const QString cache = dir.filePath(QStringLiteral("cache"));
    QVERIFY(EcgAnalysisCache::store(cache, path, marked()));
    const QString cacheFile = EcgAnalysisCache::fileFor(cache, path);
    QByteArray bytes = RecordingFiles::read(cacheFile);
    // At least 40 bytes are needed so that chopping nine bytes or flipping a middle byte still
    // leaves a non-empty, damaged file.
    QVERIFY(bytes.size() > 40);
    switch (damage) {
    case 0:
        // Flips one bit of the middle byte, so load must refuse even a single-bit change.
        bytes[bytes.size() / 2] = static_cast<char>(bytes[bytes.size() / 2] ^ 0x10);
        break;
    case 1:
        bytes.chop(9);
        break;
    case 2:
        bytes.clear();
        break;
    default:
        // Replaces the entry with the recording's own leading bytes, keeping the same length.
        bytes = RecordingFiles::read(path).left(bytes.size());
        break;
    }
    QVERIFY(RecordingFiles::write(cacheFile, bytes));
    // Each kind of damage must make load report no entry before any analysis runs.
    QVERIFY(!EcgAnalysisCache::load(cache, path).has_value());
    const EcgAnalysisResult result = analyseRecording(path, cache);
    QVERIFY2(result.error.isEmpty(), qPrintable(result.error.text()));
    // Not seeing marked() shows that the damaged entry was ignored and the recording analysed.
    QVERIFY(!sameBeats(result, marked()));
    const std::optional<EcgAnalysisResult> rewritten = EcgAnalysisCache::load(cache, path);
    QVERIFY(rewritten.has_value());
    QVERIFY(sameBeats(*rewritten, result));
}

void TestEcgAnalysisRun::snapshotsGrowUntilComplete()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("r.rcd"));
    // Forty minutes at 250 Hz is long enough for partial snapshots to be observed while polling.
    AnnotatedEcg::Recording recording = steady(40 * 60);
    recording.rate = 250;
    QVERIFY(AnnotatedEcg::write(path, recording));
    // Started with an empty cache directory string.
    const std::shared_ptr<EcgAnalysisRun> run = EcgAnalysisRun::start(path, QString());
    qint64 analysed = 0;
    std::size_t beats = 0;
    double progress = 0;
    int partial = 0;
    // Polls until the run finishes, checking that samples analysed, beat count and progress never
    // go backwards between polls.
    while (!run->finished()) {
        const std::shared_ptr<const EcgAnalysisResult> snapshot = run->snapshot();
        QVERIFY(snapshot->samplesAnalysed >= analysed);
        QVERIFY(snapshot->beats.size() >= beats);
        QVERIFY(run->progress() >= progress);
        // A partial result is a consistent prefix: its beats and seconds lie within what was analysed.
        if (!snapshot->complete && snapshot->samplesAnalysed > 0) {
            ++partial;
            QVERIFY(snapshot->beats.empty() || snapshot->beats.back().sample < snapshot->samplesAnalysed);
            // One entry per started second. For example, 251 samples give (251 + 249) / 250 = 2
            // seconds.
            QCOMPARE(qint64(snapshot->quality.usableBySecond.size()), (snapshot->samplesAnalysed + 249) / 250);
            // The same snapshot until the analysis moves on.
            QVERIFY(run->snapshot() == snapshot || run->snapshot()->samplesAnalysed > snapshot->samplesAnalysed);
        }
        analysed = snapshot->samplesAnalysed;
        beats = snapshot->beats.size();
        progress = run->progress();
        // The short sleep lets the analysis advance between polls.
        QThread::msleep(2);
    }
    run->wait();
    const std::shared_ptr<const EcgAnalysisResult> last = run->snapshot();
    QVERIFY(last->complete);
    // 40 × 60 × 250 = 600000 samples, the whole recording.
    QCOMPARE(last->samplesAnalysed, qint64{40 * 60 * 250});
    QCOMPARE(run->progress(), 1.0);
    // Five stretches, each on a thread's buffers that the one before used: beat for beat all the same.
    const double seconds = recording.seconds;
    // Scores the annotated beat times against the found beats at the recording's rate with a 0.15
    // tolerance. The last argument gives an interval at the start and one around the end.
    const AnnotatedEcg::Score score =
        AnnotatedEcg::score(AnnotatedEcg::times(recording.beats), last->beats, recording.rate, 0.15,
                            {{0.0, 1.0}, {seconds - 1, seconds + 1}});
    QVERIFY2(score.missed == 0 && score.extra == 0, qPrintable(score.text()));
    // The count is logged rather than asserted because how many partial snapshots are seen depends
    // on timing.
    qInfo() << "partial snapshots seen:" << partial;
}

void TestEcgAnalysisRun::cancelledRunWritesNothing()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("r.rcd"));
    QVERIFY(AnnotatedEcg::write(path, steady(30 * 60)));
    const QString cache = dir.filePath(QStringLiteral("cache"));
    const std::shared_ptr<EcgAnalysisRun> run = EcgAnalysisRun::start(path, cache);
    // Cancelling straight after start must still leave the run finished, incomplete and without a
    // cache file.
    run->cancel();
    run->wait();
    QVERIFY(run->finished());
    QVERIFY(!run->snapshot()->complete);
    QVERIFY(!QFileInfo::exists(EcgAnalysisCache::fileFor(cache, path)));
    // Dropping a run that is still working stops it and waits for its threads.
    EcgAnalysisRun::start(path, cache).reset();
}

// Runs the tests without creating a GUI application.
QTEST_GUILESS_MAIN(TestEcgAnalysisRun)
#include "test_ecganalysisrun.moc"
