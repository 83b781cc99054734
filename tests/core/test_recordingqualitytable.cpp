/*
 * Tests the table of per-recording analysis summaries kept in the program's encrypted database
 * next to the catalogue table LOCALDATAFILEINFO. RecordingQualityTable::store writes a
 * RecordingQuality under a RecordingKey and a FileStamp of the file, and read returns it only
 * while the key matches and the file on disk still matches that stamp. Every test runs against a
 * fresh database that init opens and cleanup deletes, inside one temporary directory. That
 * directory also holds the settings file with the database key, which initTestCase must read
 * before any database is opened. Further tests check that opening, reading and a refused file
 * leave the database bytes alone, and how fromAnalysis sums up an analysis result.
 */
#include "core/common/appsettings.h"
#include "core/common/programpaths.h"
#include "core/db/dbcontrol.h"
#include "core/quality/recordingqualitytable.h"
#include "support/dbtestfiles.h"
#include "support/testpaths.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace DbTestFiles;

Q_DECLARE_METATYPE(RecordingQuality)

namespace {

// A summary with every field set, including a mean rate, which the other data rows start from and
// change.
RecordingQuality fairWithRate()
{
    RecordingQuality quality;
    quality.verdict = EcgQualityVerdict::Fair;
    quality.usableSeconds = 61234;
    quality.durationSeconds = 86400;
    quality.beatCount = 101234;
    quality.meanHeartRate = 72;
    quality.analysedAt = 1765000000;
    return quality;
}

// Each field gets its own comparison, so a failure names the field that differs.
void compareQuality(const RecordingQuality& got, const RecordingQuality& expected)
{
    QCOMPARE(got.verdict, expected.verdict);
    QCOMPARE(got.usableSeconds, expected.usableSeconds);
    QCOMPARE(got.durationSeconds, expected.durationSeconds);
    QCOMPARE(got.beatCount, expected.beatCount);
    QCOMPARE(got.meanHeartRate, expected.meanHeartRate);
    QCOMPARE(got.error, expected.error);
    QCOMPARE(got.analysedAt, expected.analysedAt);
}

// Returns a table's column names in declared order, with one row per column from table_info.
QStringList columns(DbConnection& db, const QString& table)
{
    QStringList described;
    for (DbQuery query = db.execQuery(QStringLiteral("PRAGMA table_info(%1)").arg(table)); !query.eof();
         query.nextRow()) {
        // Field 1 of each table_info row is the column's name.
        described << query.getStringField(1);
    }
    return described;
}

} // namespace

// The table of the recordings' analysis summaries beside the catalogue: made by the first summary
// stored, never touching the catalogue's own tables, and read back only while it still describes the
// file that was analysed.
class TestRecordingQualityTable : public QObject
{
    Q_OBJECT

private:
    // Lives for the whole test case, so recording files and the settings file stay between tests,
    // while the database file is removed after each one.
    QTemporaryDir m_dir;
    QString dbPath() const { return m_dir.filePath(QStringLiteral("movira.db")); }
    DbConnection& db() { return DbControl::connection(); }

    // Writes the bytes to a file in the temporary directory and returns a key naming it with a
    // fixed recorder and user; if the write fails it returns an empty key.
    RecordingKey recording(const QString& name, const QByteArray& bytes = QByteArray(4000, 'x'))
    {
        const QString path = m_dir.filePath(name);
        if (!writeAll(path, bytes))
            return {};
        return {name, QStringLiteral("MVR1200A0001"), QStringLiteral("1001"), path};
    }
    RecordingQualityTable::FileStamp stampOf(const RecordingKey& key)
    {
        // A missing file has no stamp, and a default stamp is used in its place.
        return RecordingQualityTable::stampOf(key.path).value_or(RecordingQualityTable::FileStamp{});
    }

private Q_SLOTS:
    // The key of the installer's database, which one of the tests opens.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // The program directory is given with a trailing separator.
        ProgramPaths::instance().setProgramDir(m_dir.path() + QLatin1Char('/'));
        // The settings file holds the fixture's database key, so the installer's database copied
        // in installedDatabaseGetsTheTable opens, and AppSettings::databaseKey later returns it.
        QVERIFY(writeAll(m_dir.filePath(QStringLiteral("MOVIRA.ini")), "[DATABASE]\nKey=" + kFixtureKey + "\n"));
        QVERIFY(AppSettings::instance().Read());
    }
    // QTest runs init and cleanup around every data row, so each row starts from a freshly created
    // database with no summary table.
    void init()
    {
        QVERIFY(m_dir.isValid());
        DbControl::DBInit(dbPath());
        QVERIFY(db().isOpen());
    }
    void cleanup()
    {
        DbControl::DBDeInit();
        QFile::remove(dbPath());
    }

    // The rows cover a verdict with a rate, a verdict with the rate left unset, an error with only
    // a kind and no verdict, and an error that carries detail text.
    void summaryReadsBack_data()
    {
        QTest::addColumn<RecordingQuality>("quality");
        QTest::newRow("fair, with a rate") << fairWithRate();
        RecordingQuality poor = fairWithRate();
        poor.verdict = EcgQualityVerdict::Poor;
        poor.usableSeconds = 0;
        poor.beatCount = 0;
        poor.meanHeartRate.reset();
        QTest::newRow("poor, no rate measured") << poor;
        RecordingQuality unreadable;
        unreadable.error.kind = EcgAnalysisError::Kind::NoSignal;
        unreadable.analysedAt = 1765000001;
        QTest::newRow("could not be analysed") << unreadable;
        RecordingQuality damaged = unreadable;
        damaged.error = {EcgAnalysisError::Kind::HeaderInvalid, QString(), QStringLiteral("lead flag 3: 7")};
        QTest::newRow("damaged header, with what is wrong") << damaged;
    }
    // Before the store the key has no row; afterwards exactly what was stored comes back.
    void summaryReadsBack()
    {
        QFETCH(RecordingQuality, quality);
        const RecordingKey key = recording(QStringLiteral("20240501000001_01.rcd"));
        // The reason names the file the row describes.
        if (!quality.error.isEmpty())
            quality.error.path = key.path;
        QVERIFY(!RecordingQualityTable::read(db(), key));
        RecordingQualityTable::store(db(), key, stampOf(key), quality);
        const std::optional<RecordingQuality> got = RecordingQualityTable::read(db(), key);
        QVERIFY(got);
        compareQuality(*got, quality);
        // Keyed like the catalogue: the same file name of another recorder or owner is another row.
        RecordingKey otherOwner = key;
        otherOwner.userNumber = QStringLiteral("1002");
        // Reads with the user number or the recorder number changed must find nothing, because
        // both are part of the key.
        QVERIFY(!RecordingQualityTable::read(db(), otherOwner));
        RecordingKey otherRecorder = key;
        otherRecorder.deviceNumber = QStringLiteral("MVR1200A0002");
        QVERIFY(!RecordingQualityTable::read(db(), otherRecorder));
    }

    // A second store for the same key overwrites the row: the table keeps one row, and it holds
    // the second summary's values.
    void storingAgainReplacesTheRow()
    {
        const RecordingKey key = recording(QStringLiteral("20240501000002_01.rcd"));
        RecordingQualityTable::store(db(), key, stampOf(key), fairWithRate());
        RecordingQuality good = fairWithRate();
        good.verdict = EcgQualityVerdict::Good;
        good.usableSeconds = 86000;
        RecordingQualityTable::store(db(), key, stampOf(key), good);
        QCOMPARE(db().execScalar(QStringLiteral("SELECT count(*) FROM RECORDINGQUALITY")), 1);
        compareQuality(RecordingQualityTable::read(db(), key).value_or(RecordingQuality()), good);
    }

    // The reason is kept as a kind and worded when shown; a row whose reason this version cannot word
    // (a sentence an earlier version stored, a kind of a newer one) describes nothing and the
    // recording is analysed again.
    void reasonsThisVersionCannotWordAreAnalysedAgain_data()
    {
        // stored is written straight into c_error, either as a kind alone or as kind:detail;
        // described says whether read still returns the row.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("described");
        QTest::newRow("a kind") << "too-short" << true;
        QTest::newRow("a kind with detail") << "header-invalid:sampling rate 7" << true;
        QTest::newRow("an earlier version's sentence") << "数据文件太短，无法分析，/data/a.rcd" << false;
        QTest::newRow("a newer version's kind") << "too-noisy" << false;
    }
    void reasonsThisVersionCannotWordAreAnalysedAgain()
    {
        QFETCH(QString, stored);
        QFETCH(bool, described);
        const RecordingKey key = recording(QStringLiteral("20240501000006_01.rcd"));
        RecordingQuality unreadable;
        unreadable.error = {EcgAnalysisError::Kind::Unreadable, key.path, QString()};
        RecordingQualityTable::store(db(), key, stampOf(key), unreadable);
        // The UPDATE has no WHERE clause; the fresh database holds only this one row, which the
        // count of 1 confirms.
        DbStatement update = db().compileStatement(QStringLiteral("UPDATE RECORDINGQUALITY SET c_error=?"));
        update.bind(1, stored);
        QCOMPARE(update.execDML(), 1);
        const std::optional<RecordingQuality> got = RecordingQualityTable::read(db(), key);
        QCOMPARE(got.has_value(), described);
        if (described)
            QVERIFY2(got->error.text().contains(key.path), qPrintable(got->error.text()));
    }

    // A summary describes the file that was analysed: a file changed, replaced or gone since is not
    // described by it any more.
    void changedFileIsNotDescribed_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("unchanged") << "none";
        QTest::newRow("grown") << "append";
        QTest::newRow("rewritten, same size, other time") << "touch";
        QTest::newRow("the row names another copy") << "moved";
        QTest::newRow("removed") << "remove";
    }
    // The summary is stored for the file as it is, then one change is made, and only the unchanged
    // file reads back.
    void changedFileIsNotDescribed()
    {
        QFETCH(QString, change);
        RecordingKey key = recording(QStringLiteral("20240501000003_01.rcd"));
        RecordingQualityTable::store(db(), key, stampOf(key), fairWithRate());
        QFile file(key.path);
        if (change == QLatin1String("append")) {
            QVERIFY(file.open(QIODevice::Append));
            file.write("y");
            file.close();
        } else if (change == QLatin1String("touch")) {
            QVERIFY(file.open(QIODevice::ReadWrite));
            const QDateTime modified = file.fileTime(QFileDevice::FileModificationTime);
            QVERIFY(file.setFileTime(modified.addSecs(-3600), QFileDevice::FileModificationTime));
            file.close();
        } else if (change == QLatin1String("moved")) {
            const QString copy = m_dir.filePath(QStringLiteral("copy.rcd"));
            // QFile::copy does not overwrite an existing file, so any copy left in the shared
            // directory is removed first.
            QFile::remove(copy);
            QVERIFY(QFile::copy(key.path, copy));
            // The copy has the same name and contents, but the key now points at a path other than
            // the one the row was stored with.
            key.path = copy;
        } else if (change == QLatin1String("remove")) {
            QVERIFY(file.remove());
        }
        QCOMPARE(RecordingQualityTable::read(db(), key).has_value(), change == QLatin1String("none"));
    }

    // Opening leaves the file as it was; the first summary adds the table and nothing else changes:
    // the catalogue keeps its columns and rows.
    void firstSummaryAddsTheTable()
    {
        // The catalogue already exists in a fresh database; one row with all ten columns is added
        // so that any change to its rows would show.
        db().execDML(QStringLiteral("INSERT INTO LOCALDATAFILEINFO VALUES('a.rcd', 'MVR1200A0001', 1001, 3000, 4000, "
                                    "'2024-05-01 00:00:00', '2024-05-01 01:00:00', 0, '/x/a.rcd', '王一')"));
        const QStringList catalogueColumns = columns(db(), QStringLiteral("LOCALDATAFILEINFO"));
        QVERIFY(!db().tableExists(QStringLiteral("RECORDINGQUALITY")));
        const RecordingKey key = recording(QStringLiteral("a.rcd"));
        // Reading alone must not create the table; only the first store does.
        QVERIFY(!RecordingQualityTable::read(db(), key));
        QVERIFY(!db().tableExists(QStringLiteral("RECORDINGQUALITY")));

        RecordingQualityTable::store(db(), key, stampOf(key), fairWithRate());
        QVERIFY(db().tableExists(QStringLiteral("RECORDINGQUALITY")));
        QCOMPARE(columns(db(), QStringLiteral("LOCALDATAFILEINFO")), catalogueColumns);
        QCOMPARE(db().execScalar(QStringLiteral("SELECT count(*) FROM LOCALDATAFILEINFO")), 1);
    }

    // The database an installer shipped, as an older version left it: opening it writes nothing, and a
    // summary stored into it keeps its catalogue.
    void installedDatabaseGetsTheTable()
    {
        REQUIRE_FIXTURES();
        // Closes the database that init created so that the fixture can be copied over its path.
        DbControl::DBDeInit();
        QVERIFY(copyFixture(QStringLiteral("fixture-B.db"), dbPath()));
        const QByteArray before = readAll(dbPath());
        DbControl::DBInit(dbPath());
        QVERIFY(db().isOpen());
        const RecordingKey key = recording(QStringLiteral("20240501000004_01.rcd"));
        QVERIFY(!RecordingQualityTable::read(db(), key));
        DbControl::DBDeInit();
        // Opening the installed database and reading from it left every byte as it was.
        QVERIFY(readAll(dbPath()) == before);

        DbControl::DBInit(dbPath());
        RecordingQualityTable::store(db(), key, stampOf(key), fairWithRate());
        QVERIFY(RecordingQualityTable::read(db(), key));
        // The fixture's three catalogue rows survive the store, which created the new table inside
        // it.
        QCOMPARE(db().execScalar(QStringLiteral("SELECT count(*) FROM LOCALDATAFILEINFO")), 3);
    }

    // A version of the program that knows only the catalogue's two tables opens a database holding
    // the new one and runs its statements as before.
    void olderProgramStillUsesTheDatabase()
    {
        const RecordingKey key = recording(QStringLiteral("20240501000005_01.rcd"));
        RecordingQualityTable::store(db(), key, stampOf(key), fairWithRate());
        DbControl::DBDeInit();

        // A plain connection keyed by hand stands in for an older program that runs its own
        // statements without any table setup.
        DbConnection older;
        older.open(dbPath());
        older.key(AppSettings::databaseKey());
        // The two older tables keep their column counts, 6 and 10, despite the new table beside
        // them.
        QCOMPARE(columns(older, QStringLiteral("loginuser")).size(), 6);
        QCOMPARE(columns(older, QStringLiteral("LOCALDATAFILEINFO")).size(), 10);
        // The start and stop times are bound as epoch seconds and stored as local-time text by
        // datetime().
        DbStatement insert = older.compileStatement(QStringLiteral(
            "INSERT INTO LOCALDATAFILEINFO VALUES(?,?,?,?,?,datetime(?, 'unixepoch', 'localtime'),datetime(?, "
            "'unixepoch', 'localtime'),?,?,?);"));
        const QStringList texts{QStringLiteral("b.rcd"), QStringLiteral("MVR1200A0001")};
        insert.bind(1, texts.at(0));
        insert.bind(2, texts.at(1));
        insert.bind(3, QStringLiteral("1001"));
        insert.bind(4, 3000);
        insert.bind(5, 4000);
        insert.bind(6, 1714521600);
        insert.bind(7, 1714525200);
        insert.bind(8, 0);
        insert.bind(9, key.path);
        insert.bind(10, QStringLiteral("王二"));
        QCOMPARE(insert.execDML(), 1);
        older.execDML(QStringLiteral("INSERT INTO loginuser values(1001, 'pw', 1, 1, 0, datetime('now','localtime'))"));
        // A login row inserted with the older program's column order reads back with all six
        // fields.
        QCOMPARE(older.execQuery(QStringLiteral("SELECT * FROM LOGINUSER WHERE i_isdefaultuser = 1")).numFields(), 6);
        DbQuery page = older.execQuery(QStringLiteral(
            "SELECT c_filename,c_prono,i_size,t_starttime,strftime('%s', t_stoptime)-strftime('%s',t_starttime),"
            "i_istatus,c_filepath,PersonName FROM LOCALDATAFILEINFO WHERE 1=1 AND i_type = 3000 AND i_istatus != 4 "
            "ORDER by t_starttime desc  LIMIT 14 OFFSET 0"));
        QVERIFY(!page.eof());
        QCOMPARE(page.getStringField(0), QStringLiteral("b.rcd"));
        // The page query works out the duration as the difference of the two stored times:
        // 1714525200 - 1714521600 = 3600 seconds.
        QCOMPARE(page.getIntField(4), 3600);
    }

    // A file that did not open as this program's database is left exactly as it was: no summary is
    // written into it.
    void refusedFileIsLeftAlone()
    {
        DbControl::DBDeInit();
        // About a kilobyte of text, which does not open as a database with the key.
        const QByteArray text = QByteArray("not a database, just text\n").repeated(40);
        QVERIFY(writeAll(dbPath(), text));
        DbControl::DBInit(dbPath());
        QVERIFY(!db().isOpen());
        const RecordingKey key = recording(QStringLiteral("20240501000006_01.rcd"));
        // With the connection not open, both store and read throw instead of writing anything.
        QVERIFY_THROWS_EXCEPTION(DbException, RecordingQualityTable::store(db(), key, stampOf(key), fairWithRate()));
        QVERIFY_THROWS_EXCEPTION(DbException, RecordingQualityTable::read(db(), key));
        QVERIFY(readAll(dbPath()) == text);
    }

    // The rows give usable and total seconds, the beat intervals read as milliseconds, and the
    // expected whole percent and mean rate in beats per minute.
    void summaryOfAnAnalysis_data()
    {
        QTest::addColumn<int>("usable");
        QTest::addColumn<int>("duration");
        QTest::addColumn<QList<float>>("rrs");
        QTest::addColumn<int>("percent");
        QTest::addColumn<int>("meanRate"); // -1: none
        // Just short of a threshold never shows the threshold's figure.
        QTest::newRow("89.99 %") << 8999 << 10000 << QList<float>{0, 1000, 1000} << 89 << 60;
        // The mean is taken over intervals, not over rates: the intervals 500 and 1000 average 750
        // ms, and 60000/750 = 80.
        QTest::newRow("38 %") << 38 << 100 << QList<float>{0, 500, 1000} << 38 << 80;
        QTest::newRow("all usable") << 600 << 600 << QList<float>{0, 750} << 100 << 80;
        // No interval across a gap: the first beat after one carries none.
        QTest::newRow("no interval") << 0 << 600 << QList<float>{0, 0} << 0 << -1;
        // Zero duration gives 0 % with no division, and with no beats there is no mean rate.
        QTest::newRow("no duration") << 0 << 0 << QList<float>{} << 0 << -1;
    }
    void summaryOfAnAnalysis()
    {
        QFETCH(int, usable);
        QFETCH(int, duration);
        QFETCH(QList<float>, rrs);
        QFETCH(int, percent);
        QFETCH(int, meanRate);
        EcgAnalysisResult result;
        result.complete = true;
        result.quality.usableSeconds = usable;
        result.quality.durationSeconds = duration;
        result.quality.verdict = EcgQualityVerdict::Poor;
        // The row's value is the second field of each beat.
        for (const float rr : rrs)
            result.beats.push_back(EcgBeat{0, rr, false});
        const RecordingQuality quality = RecordingQuality::fromAnalysis(result, 5);
        QCOMPARE(quality.usablePercent(), percent);
        QCOMPARE(quality.meanHeartRate.value_or(-1), meanRate);
        // The beat count includes beats that carry no interval, such as the leading 0 entries.
        QCOMPARE(quality.beatCount, int(rrs.size()));
        QCOMPARE(quality.verdict, std::optional(EcgQualityVerdict::Poor));
        QCOMPARE(quality.analysedAt, qint64(5));
    }
};

QTEST_GUILESS_MAIN(TestRecordingQualityTable)
#include "test_recordingqualitytable.moc"
