/*
 * Tests BackgroundAnalysis, which takes recording keys from an import (analyseImported) or from a
 * list (analyseShown). For each file without a current summary it runs the injected analysis
 * function, stores the result in the RECORDINGQUALITY table and tells its listeners.
 * ScriptedAnalysis is the injected function: it records the order of calls and can hold each call
 * until it is released, so a test can queue work behind a blocked first call and then compare the
 * order of calls. Heard collects what the listeners were told, and storedRows reads the table
 * back. init gives each test a new database and new directories, and cleanup closes the database.
 */
#include "core/db/dbcontrol.h"
#include "core/import/importengine.h"
#include "core/import/presetimportprompter.h"
#include "core/quality/backgroundanalysis.h"
#include "core/quality/recordingqualitytable.h"
#include "core/recorder/recorderstate.h"
#include "support/importfakes.h"
#include "support/recordingfiles.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <condition_variable>
#include <mutex>

#include <csignal>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Every file from addFile is catalogued under this recorder number and this user. RecordingKey
// combines them with the file name and path.
const QByteArray Number = "QTR-205A0012345";
const QString User = QStringLiteral("1001");

// The usable seconds an analysis finds in a file: its own figure per file name, so that a row can be
// checked against the file it names.
qint32 usableOf(const QString& path)
{
    // Hashing the file name modulo 1000 gives each file a fixed figure from 0 to 999. A stored
    // i_usableseconds equal to usableOf(c_filepath) therefore shows the row was written for the
    // file it names.
    return static_cast<qint32>(qHash(QFileInfo(path).fileName()) % 1000);
}

EcgAnalysisResult resultFor(const QString& path)
{
    EcgAnalysisResult result;
    result.complete = true;
    result.quality.usableSeconds = usableOf(path);
    result.quality.durationSeconds = 1000;
    // Against a durationSeconds of 1000, a file with 900 or more usable seconds is Good, 600 to
    // 899 is Fair, and anything lower is Poor.
    result.quality.verdict = result.quality.usableSeconds >= 900   ? EcgQualityVerdict::Good
                             : result.quality.usableSeconds >= 600 ? EcgQualityVerdict::Fair
                                                                   : EcgQualityVerdict::Poor;
    // analysedAfterTheImport expects these two beats to be stored as a mean heart rate of 60.
    result.beats = {EcgBeat{100, 0, false}, EcgBeat{600, 1000, false}};
    return result;
}

// The analysis the tests inject: it answers from the file name, keeps the order of its calls and, while
// held, waits (for release or for the stop) before it answers.
class ScriptedAnalysis
{
public:
    BackgroundAnalysis::Analyse function()
    {
        // Each call appends its path and notifies before it waits, so waitForCalls sees the call
        // as soon as it starts, even while it is held.
        return [this](const QString& path, std::stop_token stop) {
            std::unique_lock lock(m_mutex);
            m_calls.append(path);
            m_changed.notify_all();
            // The stop_token overload of condition_variable_any::wait also returns once a stop is
            // requested, even if the predicate is still false. That is why the stop is checked
            // next and an empty result returned.
            m_changed.wait(lock, stop, [this] { return !m_held; });
            if (stop.stop_requested())
                return EcgAnalysisResult();
            if (m_during)
                m_during(path);
            // m_during and m_answer run with the mutex still locked, so calls() on another thread
            // waits until they finish.
            return m_answer ? m_answer(path) : resultFor(path);
        };
    }
    void hold()
    {
        const std::lock_guard lock(m_mutex);
        m_held = true;
    }
    void release()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_held = false;
        }
        m_changed.notify_all();
    }
    bool waitForCalls(qsizetype count)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(10), [&] { return m_calls.size() >= count; });
    }
    QStringList calls() const
    {
        const std::lock_guard lock(m_mutex);
        return m_calls;
    }
    // Runs while the file is being analysed.
    void setDuring(std::function<void(const QString&)> during) { m_during = std::move(during); }
    // Neither setter takes the lock, so both must be called before the analysis function first
    // runs.
    void setAnswer(std::function<EcgAnalysisResult(const QString&)> answer) { m_answer = std::move(answer); }

private:
    mutable std::mutex m_mutex;
    std::condition_variable_any m_changed;
    QStringList m_calls;
    bool m_held = false;
    std::function<void(const QString&)> m_during;
    std::function<EcgAnalysisResult(const QString&)> m_answer;
};

// What the listener heard, in order.
class Heard
{
public:
    BackgroundAnalysis::Listener listener()
    {
        // The mutex lets listeners be called on another thread than the one that later reads
        // all().
        return [this](const RecordingKey& key, const RecordingQuality& quality) {
            const std::lock_guard lock(m_mutex);
            m_heard.append({key, quality});
        };
    }
    QList<std::pair<RecordingKey, RecordingQuality>> all() const
    {
        const std::lock_guard lock(m_mutex);
        return m_heard;
    }

private:
    mutable std::mutex m_mutex;
    QList<std::pair<RecordingKey, RecordingQuality>> m_heard;
};

struct StoredRow
{
    QString fileName;
    QString path;
    QString verdict;
    int usable = -1;
    QString error;
};

// The table is checked first, so a database where nothing was stored gives an empty list instead
// of a failed query.
QList<StoredRow> storedRows()
{
    QList<StoredRow> rows;
    if (!DbControl::connection().tableExists(QStringLiteral("RECORDINGQUALITY")))
        return rows;
    DbQuery q =
        DbControl::connection().execQuery(QStringLiteral("SELECT c_filename, c_filepath, c_verdict, i_usableseconds, "
                                                         "c_error FROM RECORDINGQUALITY ORDER BY c_filename"));
    for (; !q.eof(); q.nextRow())
        rows.append(
            {q.getStringField(0), q.getStringField(1), q.getStringField(2), q.getIntField(3), q.getStringField(4)});
    return rows;
}

} // namespace

// The background analysis of catalogued recordings: after an import, for rows a list shows without a
// summary, in the promised order, never blocking the import, and never leaving a row that does not
// describe its file or is only half written.
class TestBackgroundAnalysis : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void analysedAfterTheImport_data();
    void analysedAfterTheImport();
    void importedFirstThenShownInListOrder();
    void stoppedAnalysisWritesNothing();
    void fileChangedWhileAnalysedWritesNothing();
    void currentSummaryIsNotAnalysedAgain();
    void unreadableAndMissingFiles();
    void killedAnalysisLeavesNoHalfRow();

private:
    RecordingKey addFile(const QString& name, qint64 size = 2000);

    std::unique_ptr<QTemporaryDir> m_root;
    std::unique_ptr<QTemporaryDir> m_data;
};

// Each test gets a new database and new directories, so rows and files from one test never reach
// the next.
void TestBackgroundAnalysis::init()
{
    m_root = std::make_unique<QTemporaryDir>();
    m_data = std::make_unique<QTemporaryDir>();
    DbControl::DBInit(m_data->filePath(QStringLiteral("movira.db")));
    QVERIFY(DbControl::connection().isOpen());
}

void TestBackgroundAnalysis::cleanup()
{
    DbControl::DBDeInit();
}

RecordingKey TestBackgroundAnalysis::addFile(const QString& name, qint64 size)
{
    const QString path = m_data->filePath(name);
    RecordingFiles::write(path, RecordingFiles::recording(size));
    return {name, QString::fromLatin1(Number), User, path};
}

void TestBackgroundAnalysis::analysedAfterTheImport_data()
{
    QTest::addColumn<bool>("merge");
    QTest::addColumn<int>("stored");
    // Without merging, all three minute files are catalogued and analysed. With merging they
    // become one catalogued file, so one stored row.
    QTest::newRow("plain") << false << 3;
    QTest::newRow("merged") << true << 1;
}

void TestBackgroundAnalysis::analysedAfterTheImport()
{
    QFETCH(bool, merge);
    QFETCH(int, stored);
    QVERIFY(
        RecordingFiles::write(m_root->filePath(QStringLiteral("ecg_config.dat")), RecordingFiles::identity(Number)));
    // Three consecutive minutes of one acquisition: eight stored leads at 500 Hz.
    for (int i = 0; i < 3; ++i) {
        // The start times are 60 s apart, so the three files follow one another within one
        // acquisition.
        const DATA_HEAD head = RecordingFiles::header(12, 500, "110000111111", 946684800 + 60 * i);
        QVERIFY(RecordingFiles::write(
            m_root->filePath(QStringLiteral("2000010100%1R.rcd").arg(i * 100, 4, 10, QLatin1Char('0'))),
            RecordingFiles::file(head, 8000 * 60, i + 1)));
    }
    RecorderState::instance().setRoot(m_root->path());
    FakeRecorderAccount account;
    account.bound = QString::fromLatin1(Number);
    PresetImportPrompter prompter;
    SubjectInfo subject;
    subject.name = QStringLiteral("张三");
    prompter.setSubject(subject);
    RecordingObserver observer;
    RecordingUploadQueue uploads;
    ImportSettings settings;
    settings.dataRoot = m_data->path();
    settings.programDir = m_data->path() + QLatin1Char('/');
    settings.autoMerge = merge;

    ScriptedAnalysis analysis;
    // The held analysis blocks its first call, so the checks below run while analysis is still
    // pending. They prove the import finished without waiting for it.
    analysis.hold();
    BackgroundAnalysis background(DbControl::connection(), analysis.function());
    ImportEngine engine(account, prompter, observer, uploads);
    // Each set of keys the import catalogues is passed straight to the background queue.
    engine.setStoredHandler([&background](const QList<RecordingKey>& keys) { background.analyseImported(keys); });
    QCOMPARE(engine.arrivalCheck(settings), 1);
    // The import ends while its first recording's analysis is still held.
    engine.wait();
    QVERIFY(!RecorderState::instance().importInProgress());
    QVERIFY(analysis.waitForCalls(1));

    QStringList catalogued;
    for (DbQuery q = DbControl::connection().execQuery(
             QStringLiteral("SELECT c_filepath FROM LOCALDATAFILEINFO ORDER BY c_filename"));
         !q.eof(); q.nextRow())
        catalogued.append(q.getStringField(0));
    QCOMPARE(catalogued.size(), stored);
    analysis.release();
    background.waitUntilIdle();
    QStringList analysed = analysis.calls();
    analysed.sort();
    // Sorted, the calls must equal the catalogue ordered by file name: every catalogued path is
    // analysed once, and nothing else is.
    QCOMPARE(analysed, catalogued);
    const QList<StoredRow> rows = storedRows();
    QCOMPARE(rows.size(), stored);
    for (const StoredRow& row : rows) {
        QVERIFY(catalogued.contains(row.path));
        QCOMPARE(row.usable, usableOf(row.path));
        const std::optional<RecordingQuality> quality = RecordingQualityTable::read(
            DbControl::connection(), {row.fileName, QString::fromLatin1(Number), User, row.path});
        QVERIFY(quality);
        QCOMPARE(quality->meanHeartRate, std::optional<qint32>(60));
    }
}

void TestBackgroundAnalysis::importedFirstThenShownInListOrder()
{
    const RecordingKey first = addFile(QStringLiteral("first.rcd"));
    QList<RecordingKey> shown;
    for (const char* name : {"shown3.rcd", "shown2.rcd", "shown1.rcd"})
        shown.append(addFile(QString::fromLatin1(name)));
    const RecordingKey shown4 = addFile(QStringLiteral("shown4.rcd"));
    const RecordingKey imported1 = addFile(QStringLiteral("imported1.rcd"));
    const RecordingKey imported2 = addFile(QStringLiteral("imported2.rcd"));

    ScriptedAnalysis analysis;
    analysis.hold();
    BackgroundAnalysis background(DbControl::connection(), analysis.function());
    background.analyseShown({first});
    QVERIFY(analysis.waitForCalls(1));
    background.analyseShown(shown);
    // Imported keys go ahead of shown keys that are still waiting. The expected order puts
    // imported1 and imported2 right after the running first, before any shown file.
    background.analyseImported({imported1, imported2});
    QVERIFY(background.isPending(shown.at(2)));
    // The list moved on: what it asked for before and is still waiting gives way; shown3 is asked
    // for again, and an imported recording shown meanwhile keeps its place.
    background.analyseShown({shown.at(0), imported2, shown4});
    QVERIFY(!background.isPending(shown.at(2)));
    // first stays pending because its held call has started but not finished. A new shown list
    // drops only waiting requests, never running ones.
    QVERIFY(background.isPending(first));
    analysis.release();
    background.waitUntilIdle();
    const QStringList expected{first.path, imported1.path, imported2.path, shown.at(0).path, shown4.path};
    QCOMPARE(analysis.calls(), expected);
    QVERIFY(!background.isPending(shown4));
    // shown2 and shown1 were dropped before they started, so five of the seven files have rows.
    QCOMPARE(storedRows().size(), 5);
}

void TestBackgroundAnalysis::stoppedAnalysisWritesNothing()
{
    const RecordingKey key = addFile(QStringLiteral("a.rcd"));
    ScriptedAnalysis analysis;
    analysis.hold();
    Heard heard;
    {
        BackgroundAnalysis background(DbControl::connection(), analysis.function());
        background.addListener(heard.listener());
        background.analyseImported({key, addFile(QStringLiteral("b.rcd"))});
        QVERIFY(analysis.waitForCalls(1));
    }
    // The scope above destroyed the background while the first call was held. Its stop ended that
    // call with an empty result before b.rcd was started, and no row or listener call followed.
    QCOMPARE(analysis.calls(), QStringList{key.path});
    QVERIFY(storedRows().isEmpty());
    QVERIFY(heard.all().isEmpty());
}

void TestBackgroundAnalysis::fileChangedWhileAnalysedWritesNothing()
{
    const RecordingKey key = addFile(QStringLiteral("growing.rcd"));
    ScriptedAnalysis analysis;
    // Appending 16 bytes during the analysis changes the file's size, so the stamp taken before
    // the analysis no longer matches and the result is discarded.
    analysis.setDuring([](const QString& path) {
        QFile file(path);
        if (file.open(QIODevice::Append))
            file.write(QByteArray(16, 'z'));
    });
    BackgroundAnalysis background(DbControl::connection(), analysis.function());
    background.analyseImported({key});
    background.waitUntilIdle();
    QCOMPARE(analysis.calls().size(), 1);
    QVERIFY(storedRows().isEmpty());
}

void TestBackgroundAnalysis::currentSummaryIsNotAnalysedAgain()
{
    const RecordingKey key = addFile(QStringLiteral("known.rcd"));
    RecordingQuality known = RecordingQuality::fromAnalysis(resultFor(key.path), 1765000000);
    // The summary is stored with the file's current stamp, so analyseShown treats it as current:
    // listeners get the stored figures and the analysis is not called.
    RecordingQualityTable::store(DbControl::connection(), key, *RecordingQualityTable::stampOf(key.path), known);
    ScriptedAnalysis analysis;
    Heard heard;
    BackgroundAnalysis background(DbControl::connection(), analysis.function());
    background.addListener(heard.listener());
    background.analyseShown({key});
    background.waitUntilIdle();
    QVERIFY(analysis.calls().isEmpty());
    QCOMPARE(heard.all().size(), 1);
    QCOMPARE(heard.all().at(0).second.usableSeconds, usableOf(key.path));

    // Changed since: analysed again.
    QFile file(key.path);
    QVERIFY(file.open(QIODevice::Append));
    file.write("more");
    file.close();
    // The append changed the stamp, so the same key is analysed again.
    background.analyseShown({key});
    background.waitUntilIdle();
    QCOMPARE(analysis.calls(), QStringList{key.path});
}

void TestBackgroundAnalysis::unreadableAndMissingFiles()
{
    const RecordingKey unreadable = addFile(QStringLiteral("short.rcd"));
    RecordingKey missing = addFile(QStringLiteral("gone.rcd"));
    QVERIFY(QFile::remove(missing.path));
    ScriptedAnalysis analysis;
    // Every analysed file reports TooShort with its own path, whatever its contents.
    analysis.setAnswer([](const QString& path) {
        EcgAnalysisResult result;
        result.error = {EcgAnalysisError::Kind::TooShort, path, QString()};
        return result;
    });
    Heard heard;
    BackgroundAnalysis background(DbControl::connection(), analysis.function());
    background.addListener(heard.listener());
    background.analyseImported({unreadable, missing});
    background.waitUntilIdle();
    // The missing file is not analysed and leaves no row; the unreadable one keeps its reason, as a kind
    // that is worded when it is shown.
    QCOMPARE(analysis.calls(), QStringList{unreadable.path});
    const QList<StoredRow> rows = storedRows();
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.at(0).fileName, unreadable.fileName);
    QVERIFY(rows.at(0).verdict.isEmpty());
    QCOMPARE(rows.at(0).error, QStringLiteral("too-short"));
    const auto all = heard.all();
    // Both keys reach the listener, each with no verdict and an error text naming its path, but
    // only the analysed one was stored.
    QCOMPARE(all.size(), 2);
    for (const auto& [key, quality] : all) {
        QVERIFY(!quality.verdict);
        QVERIFY2(quality.error.text().contains(key.path), qPrintable(quality.error.text()));
    }
    const std::optional<RecordingQuality> stored = RecordingQualityTable::read(DbControl::connection(), unreadable);
    QVERIFY(stored && !stored->verdict);
    QCOMPARE(stored->error.kind, EcgAnalysisError::Kind::TooShort);
    QCOMPARE(stored->error.path, unreadable.path);
}

// The analysis is killed at a random moment, many times over: every row left is whole and describes
// the file it names, and the database is sound.
void TestBackgroundAnalysis::killedAnalysisLeavesNoHalfRow()
{
    QList<RecordingKey> keys;
    // Sizes from 600 to 639 give every file a distinct size, which is later compared with i_size.
    for (int i = 0; i < 40; ++i)
        keys.append(addFile(QStringLiteral("k%1.rcd").arg(i, 2, 10, QLatin1Char('0')), 600 + i));
    const QString db = m_data->filePath(QStringLiteral("movira.db"));
    // The parent closes its connection before forking, so only the child has the database open.
    // The parent reopens it only after the child has been killed and reaped.
    DbControl::DBDeInit();
    int rowsSeen = 0;
    for (int trial = 0; trial < 12; ++trial) {
        // The child says when its first round is stored: a slow start (a loaded machine, a sanitizer)
        // must not let every kill fall before the first row.
        int firstRound[2];
        QCOMPARE(::pipe(firstRound), 0);
        // The child runs an endless loop of analysing and storing. It never returns into the test
        // framework and ends only by SIGKILL.
        const pid_t child = fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            ::close(firstRound[0]);
            DbControl::DBInit(db);
            ScriptedAnalysis analysis;
            // Each round stores other figures, so that a kill can fall in the middle of a replacement.
            std::atomic<int> round{0};
            analysis.setAnswer([&round](const QString& path) {
                EcgAnalysisResult result = resultFor(path);
                result.beats.resize(static_cast<std::size_t>(2 + round.load() % 5));
                return result;
            });
            BackgroundAnalysis background(DbControl::connection(), analysis.function());
            // The beat count cycles from 2 to 6 with the round, so each pass rewrites rows with
            // different figures. Rounds 2, 5, 8 and so on empty the table first, so some rows are
            // inserted fresh.
            for (;; ++round) {
                // Drop the rows now and then, so the kill also meets first inserts.
                if (round % 3 == 2)
                    DbControl::connection().execDML(QStringLiteral("DELETE FROM RECORDINGQUALITY"));
                background.analyseImported(keys);
                background.waitUntilIdle();
                // The single byte is written only once round 0 is fully stored, and it unblocks
                // the parent's poll.
                if (round == 0)
                    (void)!::write(firstRound[1], "1", 1);
            }
        }
        ::close(firstRound[1]);
        pollfd stored{firstRound[0], POLLIN, 0};
        // The parent waits up to 60 s for that byte. The random 0–99 ms delay after it spreads the
        // kills over later rounds, and SIGKILL gives the child no chance to finish a write.
        const bool started = ::poll(&stored, 1, 60000) == 1;
        ::close(firstRound[0]);
        if (started)
            QTest::qWait(static_cast<int>(QRandomGenerator::global()->bounded(0, 100)));
        ::kill(child, SIGKILL);
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        // started is checked only after the child has been killed and reaped, so a failure here
        // never leaves the child running.
        QVERIFY2(started, "the analysis stored nothing within a minute");

        DbControl::DBInit(db);
        QVERIFY(DbControl::connection().isOpen());
        // SQLite's integrity_check returns a single row reading ok for a sound database file.
        QCOMPARE(DbControl::connection().execQuery(QStringLiteral("PRAGMA integrity_check")).getStringField(0),
                 QStringLiteral("ok"));
        if (DbControl::connection().tableExists(QStringLiteral("RECORDINGQUALITY"))) {
            DbQuery q = DbControl::connection().execQuery(QStringLiteral(
                "SELECT c_filename, c_filepath, c_verdict, i_usableseconds, i_durationseconds, i_beats, i_size "
                "FROM RECORDINGQUALITY"));
            for (; !q.eof(); q.nextRow()) {
                const QString path = q.getStringField(1);
                // Every column must agree with the file the row names: its name, its usable
                // figure, a duration of 1000, a beat count from some round, its size on disk and a
                // verdict. A row written only in part would break one of these.
                QCOMPARE(QFileInfo(path).fileName(), q.getStringField(0));
                QCOMPARE(q.getIntField(3), usableOf(path));
                QCOMPARE(q.getIntField(4), 1000);
                QVERIFY(q.getIntField(5) >= 2 && q.getIntField(5) <= 6);
                QCOMPARE(q.getInt64Field(6), QFileInfo(path).size());
                QVERIFY(!q.getStringField(2).isEmpty());
                ++rowsSeen;
            }
        }
        DbControl::DBDeInit();
    }
    // The kills fell while rows were being written, not before the first.
    QVERIFY(rowsSeen > 0);
}

QTEST_GUILESS_MAIN(TestBackgroundAnalysis)
#include "test_backgroundanalysis.moc"
