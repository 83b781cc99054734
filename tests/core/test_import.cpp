/*
 * Tests the import of recordings from a recorder folder into a local store folder and its
 * catalogue table, through ImportJob's plain and merging copies, ImportEngine's arrival check and
 * started imports, and CopyFileRcd for single segments. init gives each test an empty recorder
 * folder holding only an identity file, an empty data folder with a new database, RecorderState
 * pointed at them, and fresh fakes that record warnings, answers, progress and uploads; cleanup
 * closes the database and restores the size unit. Tests write recordings with RecordingFiles, run
 * an import, then compare the recorder folder, the stored bytes, the catalogue rows and what the
 * fakes recorded, often through shared check helpers.
 */
#include "core/common/fileio.h"
#include "core/common/uitext.h"
#include "core/db/dbcontrol.h"
#include "core/import/copyfilercd.h"
#include "core/import/importengine.h"
#include "core/import/importjob.h"
#include "core/import/presetimportprompter.h"
#include "core/recorder/recorderstate.h"
#include "core/recording/recordingrules.h"
#include "support/faultcases.h"
#include "support/faultvfs.h"
#include "support/importfakes.h"
#include "support/recordingfiles.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#include <algorithm>
#include <functional>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Recorder number: written into the identity file, set on RecorderState and in the import context,
// and the last folder of store().
const QByteArray Number = "QTR-205A0012345";

// One row of LOCALDATAFILEINFO, its fields in the column order of catalogue()'s query.
struct Row
{
    QString name;
    int size = 0;
    QString start;
    QString stop;
    int status = -1;
    QString path;
    QString person;
};

// All rows sorted by file name, so tests can compare the names with recordingsIn's sorted listing
// and pick rows by position.
QList<Row> catalogue()
{
    QList<Row> rows;
    DbQuery q = DbControl::connection().execQuery(QStringLiteral(
        "SELECT c_filename,i_size,t_starttime,t_stoptime,i_istatus,c_filepath,PersonName FROM LOCALDATAFILEINFO "
        "ORDER BY c_filename"));
    for (; !q.eof(); q.nextRow()) {
        rows.append({q.getStringField(0), q.getIntField(1), q.getStringField(2), q.getStringField(3), q.getIntField(4),
                     q.getStringField(5), q.getStringField(6)});
    }
    return rows;
}

// The catalogue keeps start and stop as local-time text in this form, so expected values are built
// from epoch seconds the same way.
QString localText(qint64 secs)
{
    return QDateTime::fromSecsSinceEpoch(secs).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Names of the *.rcd files directly in folder, sorted by name; QDir::Files leaves out folders,
// such as the one linksAndSpecialFilesStayUntouched makes.
QStringList recordingsIn(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("*.rcd")}, QDir::Files, QDir::Name);
}

// The recorder is pulled out while the subject dialog is open.
class UnpluggingPrompter : public PresetImportPrompter
{
public:
    explicit UnpluggingPrompter(QString root)
        : m_root(std::move(root))
    {
    }
    // Deletes every recording in the recorder folder, then answers as the preset prompter would,
    // so the job comes back from the dialog to sources that are gone.
    bool askSubject(SubjectInfo& subject, qint64* startTime) override
    {
        for (const QString& name : recordingsIn(m_root)) {
            QFile::remove(QDir(m_root).filePath(name));
        }
        return PresetImportPrompter::askSubject(subject, startTime);
    }

private:
    QString m_root;
};

// Asks the import to stop at its n-th progress report.
class StoppingObserver : public ImportObserver
{
public:
    StoppingObserver(int stopAt, std::function<void()> stop)
        : m_stopAt(stopAt)
        , m_stop(std::move(stop))
    {
    }
    // Visibility changes are ignored; only values count as reports.
    void progressVisible(bool) override {}
    // The equality fires stop on exactly the stopAt-th report and never again.
    void progressValue(int) override
    {
        if (++m_reports == m_stopAt) {
            m_stop();
        }
    }

private:
    int m_stopAt;
    int m_reports = 0;
    std::function<void()> m_stop;
};

// The English string table of the program, as the desktop program installs it for core.
QHash<int, QString> englishTexts()
{
    QHash<int, QString> texts;
    // Read from the source tree through MOVIRA_SOURCE_DIR; if it cannot be opened the map stays
    // empty, which the test's size check catches.
    QFile file(QStringLiteral(MOVIRA_SOURCE_DIR "/resources/strings/en.xml"));
    if (!file.open(QIODevice::ReadOnly)) {
        return texts;
    }
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        // Each <s> element gives one entry: its id attribute, read as a number, mapped to its
        // text.
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("s")) {
            const int id = xml.attributes().value(QLatin1String("id")).toInt();
            texts.insert(id, xml.readElementText());
        }
    }
    return texts;
}

// The plain and the merging import as the rows of a test that holds for both.
void addImportKindRows()
{
    // A single bool column, read with QFETCH(bool, merge) by the tests that use these rows.
    QTest::addColumn<bool>("merge");
    QTest::newRow("plain") << false;
    QTest::newRow("merge") << true;
}

} // namespace

class TestImport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void plainImport();
    void plainImportRefusals();
    void zeroLeadCount();
    void mergeImport();
    void mergeBoundary_data();
    void mergeBoundary();
    void mergeDamagedRate_data();
    void mergeDamagedRate();
    void copyResultCodes();
    void oversizeSourceKeepsAllData();
    void arrivalCheck_data();
    void arrivalCheck();
    void damagedIdentityIsReportedAtArrival();
    void loadQuestionIsWhollyInTheInterfaceLanguage();
    void warningsAreInTheInterfaceLanguage_data();
    void warningsAreInTheInterfaceLanguage();
    void oneImportAtATime();
    void failedFirstSegmentKeepsStoredCopy();
    void sameNameOtherRecording_data();
    void sameNameOtherRecording();
    void sameRecordingAgain_data();
    void sameRecordingAgain();
    void refusedDeletion_data();
    void refusedDeletion();
    void stopMidway_data();
    void stopMidway();
    void unacceptableNamesAreReportedByTheirBytes_data();
    void unacceptableNamesAreReportedByTheirBytes();
    void linksAndSpecialFilesStayUntouched_data();
    void linksAndSpecialFilesStayUntouched();
    void ioFaults_data();
    void ioFaults();
    void readOnlyStore_data();
    void readOnlyStore();

private:
    QString writeRecording(const QString& name, int mode, int rate, const QByteArray& flags, qint32 start,
                           qint64 dataBytes, int seed = 1);
    ImportJob::Context context() const;
    void runImport(bool merge, const ImportJob::Context& context);
    // Every stored file has exactly one catalogue row, of its size and path, and every row its file.
    void checkStoreMatchesCatalogue();
    // The catalogue is sound and each row's file is whole (a file may lack its row: when adding the row
    // failed, the recording stays on the recorder and the next import adds it).
    void checkRowsMatchFiles();
    // Each recording is either whole on the recorder or, with all its samples, in catalogued files of the
    // store.
    void checkNothingLost(const QMap<QString, QByteArray>& originals);
    // The store holds the samples of all recordings exactly once (none is left on the recorder).
    void checkStoredOnce(const QMap<QString, QByteArray>& originals);
    // Recordings of lead mode 1 (three leads), ten minutes apart, with the given sample bytes each.
    QMap<QString, QByteArray> writeSeries(const QList<qint64>& sampleBytes);
    // The warning of an import that left recordings on the recorder because it could not store them.
    int notImportedWarnings() const;
    // The store folder of user 1001 and this recorder under the data folder, ending in a slash so
    // that names append directly.
    QString store() const { return m_data->filePath(QStringLiteral("1001/QTR-205A0012345/")); }

    // Recorder folder and data folder, recreated by init so each test starts with both empty.
    std::unique_ptr<QTemporaryDir> m_root;
    std::unique_ptr<QTemporaryDir> m_data;
    // The fakes the import talks to, recreated by init so warnings, answers and upload records
    // start empty in every test.
    struct Fakes
    {
        FakeRecorderAccount account;
        PresetImportPrompter prompter;
        RecordingObserver observer;
        RecordingUploadQueue uploads;
    };
    std::unique_ptr<Fakes> m_fakes;
};

void TestImport::initTestCase()
{
    // Before the first database is opened: the catalogue's writes then meet the planned faults too.
    QVERIFY(FaultVfs::install());
}

void TestImport::init()
{
    m_root = std::make_unique<QTemporaryDir>();
    m_data = std::make_unique<QTemporaryDir>();
    QVERIFY(
        RecordingFiles::write(m_root->filePath(QStringLiteral("ecg_config.dat")), RecordingFiles::identity(Number)));
    // A new database in the fresh data folder, so the catalogue starts empty.
    DbControl::DBInit(m_data->filePath(QStringLiteral("movira.db")));
    // Points the recorder state at this test's folder and recorder number.
    RecorderState::instance().setRoot(m_root->path());
    RecorderState::instance().setNumber(QString::fromLatin1(Number));
    m_fakes = std::make_unique<Fakes>();
}

void TestImport::cleanup()
{
    DbControl::DBDeInit();
    // Back to 1048576 bytes per unit; tests lower it to 1024 or 4096 so that small files reach the
    // size limits.
    RecordingRules::setMebibyteForTests(1048576);
}

// Writes a recording into the recorder folder with a header of the given lead mode, rate,
// stored-lead flags and start time, followed by dataBytes sample bytes made from seed; returns its
// path. Tests pass distinct seeds where recordings must be told apart by their bytes.
QString TestImport::writeRecording(const QString& name, int mode, int rate, const QByteArray& flags, qint32 start,
                                   qint64 dataBytes, int seed)
{
    const QString path = m_root->filePath(name);
    RecordingFiles::write(path,
                          RecordingFiles::file(RecordingFiles::header(mode, rate, flags, start), dataBytes, seed));
    return path;
}

// Context for importing this recorder into the data folder as user 1001; with autoUploadMinutes 1,
// plainImport shows a 119 s recording is not uploaded and a 120 s one is.
ImportJob::Context TestImport::context() const
{
    ImportSettings settings;
    settings.dataRoot = m_data->path();
    settings.programDir = m_data->path() + QLatin1Char('/');
    settings.autoUploadMinutes = 1;
    return {m_root->path(), QString::fromLatin1(Number), QStringLiteral("1001"), settings};
}

void TestImport::plainImport()
{
    // One stored lead at 250 Hz: 500 bytes per second. 119 s is not above 1 minute in whole minutes + 1,
    // 120 s is (duration / 60 > 1).
    const QByteArray oneLead = "100000000000";
    // 119 × 500 = 59500 sample bytes: 119 seconds.
    const QString a = writeRecording(QStringLiteral("20240301100000R.rcd"), 12, 250, oneLead, 1709287200, 119 * 500, 1);
    const QString b = writeRecording(QStringLiteral("20000101000000R.rcd"), 12, 250, oneLead, 946684800, 120 * 500, 2);
    const QByteArray sourceA = RecordingFiles::read(a);
    const QByteArray sourceB = RecordingFiles::read(b);
    SubjectInfo subject;
    subject.name = QStringLiteral("张三");
    m_fakes->prompter.setSubject(subject);

    SubjectInfo kept;
    ImportJob job(context(), kept, m_fakes->prompter, m_fakes->observer, m_fakes->uploads);
    job.dataCopy();

    // The plain import deletes each source once its copy is stored.
    QVERIFY(!QFile::exists(a));
    QVERIFY(!QFile::exists(b));
    // B is stored with the current year in place of its first four digits; A keeps its name.
    const QString yearB = QString::number(QDate::currentDate().year()) + QStringLiteral("0101000000R.rcd");
    const QByteArray copyA = RecordingFiles::read(store() + QStringLiteral("20240301100000R.rcd"));
    const QByteArray copyB = RecordingFiles::read(store() + yearB);
    // The copy is the source with its end time recomputed from the size.
    QCOMPARE(copyA.size(), sourceA.size());
    QCOMPARE(copyA.mid(500), sourceA.mid(500));
    // The copy differs from the source only in bytes 260 to 263, which these comparisons skip: the
    // end time.
    QCOMPARE(copyA.left(260), sourceA.left(260));
    QCOMPARE(copyA.mid(264, 236), sourceA.mid(264, 236));
    // 59500 bytes at 500 per second put the end 119 s after the start.
    QCOMPARE(DATA_HEAD::fromBytes(copyA).endTime(), 1709287200 + 119);
    QCOMPARE(copyB.mid(500), sourceB.mid(500));

    const QList<Row> rows = catalogue();
    QCOMPARE(rows.size(), 2);
    // Rows are sorted by name, and yearB sorts before or after A depending on the current year, so
    // A's row is the one not named yearB.
    const Row& rowA = rows.at(0).name == yearB ? rows.at(1) : rows.at(0);
    QCOMPARE(rowA.name, QStringLiteral("20240301100000R.rcd"));
    QCOMPARE(rowA.size, sourceA.size());
    QCOMPARE(rowA.start, localText(1709287200));
    QCOMPARE(rowA.stop, localText(1709287200 + 119));
    QCOMPARE(rowA.status, 0);
    QCOMPARE(rowA.person, QStringLiteral("张三"));
    QCOMPARE(rowA.path, store() + rowA.name);

    // Only B, whose 120 s pass the threshold, is queued for upload.
    QCOMPARE(m_fakes->uploads.records().size(), 1);
    QCOMPARE(m_fakes->uploads.records().at(0).m_fileName, yearB);
    QCOMPARE(m_fakes->uploads.records().at(0).m_duration, 120);
    // Progress ends at 100, and the bar is shown once and then hidden.
    QCOMPARE(m_fakes->observer.values().constLast(), 100);
    QCOMPARE(m_fakes->observer.visibility(), (QList<bool>{true, false}));
    // The subject entered in the dialog is handed back through kept.
    QCOMPARE(kept.name, QStringLiteral("张三"));
}

void TestImport::plainImportRefusals()
{
    // Names of 18 and 20 characters, one short of and one past the 19 of a well-formed name such
    // as good's; both stay on the recorder with a warning.
    const QString n18 = writeRecording(QStringLiteral("2024030110000R.rcd"), 12, 500, "110000111111", 1, 4000);
    const QString n20 = writeRecording(QStringLiteral("202403011000000R.rcd"), 12, 500, "110000111111", 1, 4000);
    // 500 header bytes plus 1547 give 2047 bytes, deleted as too small; plus 1548 give 2048, which
    // is stored.
    const QString small = writeRecording(QStringLiteral("20240301100001R.rcd"), 12, 500, "110000111111", 1, 1547);
    const QString good = writeRecording(QStringLiteral("20240301100002R.rcd"), 12, 500, "110000111111", 1, 1548);
    const QString raw = m_root->path() + QLatin1Char('/');
    // A name that is not valid UTF-8, created with fopen on the encoded bytes; the import must
    // leave it in place.
    const QByteArray badPath = QFile::encodeName(raw)
                               + "2024\xff\xfe"
                                 "0301100R.rcd";
    FILE* f = std::fopen(badPath.constData(), "wb");
    QVERIFY(f);
    std::fwrite(QByteArray(4000, 'z').constData(), 1, 4000, f);
    std::fclose(f);

    SubjectInfo kept;
    ImportJob job(context(), kept, m_fakes->prompter, m_fakes->observer, m_fakes->uploads);
    job.dataCopy();

    QVERIFY(QFile::exists(n18));
    QVERIFY(QFile::exists(n20));
    QVERIFY(!QFile::exists(small));
    QVERIFY(!QFile::exists(good));
    QVERIFY(::access(badPath.constData(), F_OK) == 0);
    ::unlink(badPath.constData()); // a name Qt cannot decode, which QTemporaryDir could not remove
    QVERIFY(QFile::exists(store() + QStringLiteral("20240301100002R.rcd")));
    const auto warnings = m_fakes->prompter.warnings();
    QVERIFY(warnings.contains(qMakePair(
        QStringLiteral("不符合要求的文件名"),
        QStringLiteral("文件2024030110000R.rcd长度不符合要求，不会上传。如有用则联系开发商，无用请手动删除!"))));
    QVERIFY(warnings.contains(qMakePair(QStringLiteral("提示"), QStringLiteral("存在小于2K采集文件，自动删除！"))));
    // A cancelled subject dialog: empty person name, nothing uploaded.
    QCOMPARE(catalogue().at(0).person, QString());
    QVERIFY(m_fakes->uploads.records().isEmpty());
    QCOMPARE(m_fakes->prompter.subjectDialogs(), 1);
}

void TestImport::zeroLeadCount()
{
    // Every flag 0: no lead is stored.
    const QString a = writeRecording(QStringLiteral("20240301100000R.rcd"), 12, 500, "000000000000", 1, 4000);
    SubjectInfo kept;
    ImportJob plain(context(), kept, m_fakes->prompter, m_fakes->observer, m_fakes->uploads);
    plain.dataCopy();
    // The same recorder then goes through the merging import; each import refuses the file and
    // keeps it.
    ImportJob merge(context(), kept, m_fakes->prompter, m_fakes->observer, m_fakes->uploads);
    merge.dataMergeCopy();
    QVERIFY(QFile::exists(a));
    QVERIFY(catalogue().isEmpty());
    const auto text = QStringLiteral("采集文件的导联数为0,可能是采集文件头损坏 ,不能上传。请联系供应商！");
    // One error per import, hence 2.
    QCOMPARE(m_fakes->prompter.warnings().count(qMakePair(QStringLiteral("错误"), text)), 2);
    QCOMPARE(m_fakes->observer.visibility().constLast(), false);
}

void TestImport::mergeImport()
{
    // Eight leads at 500 Hz: 8000 bytes per second. Three segments, listed out of order.
    const QByteArray flags = "110000111111";
    const QString c = writeRecording(QStringLiteral("20000101000200R.rcd"), 12, 500, flags, 946684920, 8000 * 60, 3);
    const QString a = writeRecording(QStringLiteral("20000101000000R.rcd"), 12, 500, flags, 946684800, 8000 * 60, 1);
    // b has 7 bytes past its last whole 16-byte frame.
    const QString b =
        writeRecording(QStringLiteral("20000101000100R.rcd"), 12, 500, flags, 946684860, 8000 * 60 + 7, 2);
    // The merged file is a's whole file, header included, then the other segments' sample bytes in
    // time order, though c was written first.
    QByteArray expected = RecordingFiles::read(a);
    expected += RecordingFiles::read(b).mid(500, 8000 * 60); // the partial frame at the end is dropped
    expected += RecordingFiles::read(c).mid(500);
    SubjectInfo subject;
    subject.name = QStringLiteral("李四");
    m_fakes->prompter.setSubject(subject);
    // The dialog's answer for the start time, 5 s after the earliest segment's.
    m_fakes->prompter.setStartTime(946684805);

    SubjectInfo kept;
    kept.telephone = QStringLiteral("13800000000");
    ImportJob job(context(), kept, m_fakes->prompter, m_fakes->observer, m_fakes->uploads);
    job.dataMergeCopy();

    // The dialog was offered the earliest segment's start.
    QCOMPARE(m_fakes->prompter.shownStartTime(), qint64(946684800));
    // The combined file takes the first segment's name with the current year in place of its first
    // four digits.
    const QString group = QString::number(QDate::currentDate().year()) + QStringLiteral("0101000000R.rcd");
    const QByteArray combined = RecordingFiles::read(store() + group);
    QCOMPARE(combined.size(), expected.size());
    QCOMPARE(combined.mid(500), expected.mid(500));
    const DATA_HEAD head = DATA_HEAD::fromBytes(combined);
    QCOMPARE(head.startTime(), 946684805);    // corrected in the subject dialog
    QCOMPARE(head.endTime(), 946684800 + 60); // of the first segment, as read
    QVERIFY(!QFile::exists(a) && !QFile::exists(b) && !QFile::exists(c));
    const QList<Row> rows = catalogue();
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.at(0).size, expected.size());
    // Stop is the corrected start plus 180 s: three segments of 480000 bytes at 8000 bytes per
    // second.
    QCOMPARE(rows.at(0).stop, localText(946684805 + 180));
    QCOMPARE(m_fakes->uploads.records().size(), 1);
    QCOMPARE(m_fakes->uploads.records().at(0).m_duration, 180);
}

void TestImport::mergeBoundary_data()
{
    QTest::addColumn<qint64>("secondSize");
    QTest::addColumn<int>("groups");
    // Unit of 4096 bytes: lead mode 12 takes combined files up to 399 units (strict form).
    const qint64 unit = 4096;
    // 500 header bytes plus 34113 frames of 24 bytes (12 leads × 2) = 819212 bytes.
    const qint64 first = 500 + 24 * 34113; // whole frames of 12 leads
    // secondSize is the second file's whole size, chosen so that first + secondSize is 400 × 4096
    // - 1 = 1638399 bytes in this row and 1638400 in the next; only the second row splits into two
    // groups.
    QTest::newRow("399 units and 4095 bytes") << 400 * unit - 1 - first << 1;
    QTest::newRow("400 units") << 400 * unit - first << 2;
}

void TestImport::mergeBoundary()
{
    QFETCH(qint64, secondSize);
    QFETCH(int, groups);
    // 4096-byte units keep the files at about 1.6 MB.
    RecordingRules::setMebibyteForTests(4096);
    const qint64 first = 500 + 24 * 34113;
    writeRecording(QStringLiteral("20240301100000R.rcd"), 12, 500, "111111111111", 1709287200, first - 500, 1);
    // Starts 600 s after the first, its name matching.
    writeRecording(QStringLiteral("20240301101000R.rcd"), 12, 500, "111111111111", 1709287800, secondSize - 500, 2);
    SubjectInfo kept;
    ImportJob job(context(), kept, m_fakes->prompter, m_fakes->observer, m_fakes->uploads);
    job.dataMergeCopy();
    const QList<Row> rows = catalogue();
    QCOMPARE(rows.size(), groups);
    if (groups == 2) {
        // Split, the second group keeps its own recording's name and the first file keeps its
        // size.
        QCOMPARE(rows.at(1).name, QStringLiteral("20240301101000R.rcd"));
        QCOMPARE(rows.at(0).size, int(first));
    } else {
        // Merged, the second file's data is cut to whole 24-byte frames: in the first row its
        // 818687 data bytes leave 818664.
        QCOMPARE(rows.at(0).size, int(first + (secondSize - 500) - (secondSize - 500) % 24));
    }
    // Either way every source leaves the recorder.
    QCOMPARE(QDir(m_root->path()).entryList({QStringLiteral("*.rcd")}).size(), 0);
}

void TestImport::mergeDamagedRate_data()
{
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("seconds");
    // 8 leads, 80000 data bytes: 5000 frames. The catalogue uses the header's own rate, and 500 in
    // place of a rate that cannot be divided by.
    QTest::newRow("200 Hz") << 200 << 25;
    // 0 and -250 are replaced by 500: 5000 / 500 = 10 s.
    QTest::newRow("0 Hz") << 0 << 10;
    QTest::newRow("-250 Hz") << -250 << 10;
}

void TestImport::mergeDamagedRate()
{
    QFETCH(int, rate);
    QFETCH(int, seconds);
    // 80000 sample bytes with 8 stored leads of 2 bytes each: 5000 frames.
    writeRecording(QStringLiteral("20240301100000R.rcd"), 12, rate, "110000111111", 1709287200, 80000);
    SubjectInfo kept;
    ImportJob job(context(), kept, m_fakes->prompter, m_fakes->observer, m_fakes->uploads);
    job.dataMergeCopy();
    const QList<Row> rows = catalogue();
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.at(0).stop, localText(1709287200 + seconds));
}

void TestImport::copyResultCodes()
{
    // The progress object CopyFileRcd reports to, with a total well above any copy here.
    ImportProgress progress(m_fakes->observer);
    progress.setTotal(1000000);
    // The header for destinations. In the calls below, with a fifth argument of 0 the destination
    // must not exist yet and with 1 it must, as the OpenFailed cases show.
    const DATA_HEAD head = RecordingFiles::header(12, 500, "111111111111", 1);
    const QString src = writeRecording(QStringLiteral("a.rcd"), 12, 500, "111111111111", 1, 18 * 100);
    const QString dst = m_data->filePath(QStringLiteral("out.rcd"));
    SegmentCopy io;
    // A missing source fails to open.
    QCOMPARE(CopyFileRcd(progress, m_root->filePath(QStringLiteral("missing.rcd")), dst, head, 0, io),
             CopyResult::OpenFailed);
    // So does a destination in a folder that does not exist; the source stays.
    QCOMPARE(CopyFileRcd(progress, src, m_data->filePath(QStringLiteral("no/such/folder.rcd")), head, 0, io),
             CopyResult::OpenFailed);
    QVERIFY(QFile::exists(src));
    QCOMPARE(CopyFileRcd(progress, src, m_data->filePath(QStringLiteral("absent.rcd")), head, 1, io),
             CopyResult::OpenFailed);
    // A good copy: 500 header bytes plus 1800 data bytes, with the source left in place.
    QCOMPARE(CopyFileRcd(progress, src, dst, head, 0, io), CopyResult::Done);
    QVERIFY(QFile::exists(src)); // deleted by the caller once the copy is catalogued
    QCOMPARE(io.destinationSize, 500u + 1800u);
    // A new destination never replaces a stored file, and a failure leaves that file as it was.
    const QByteArray stored = RecordingFiles::read(dst);
    QCOMPARE(CopyFileRcd(progress, src, dst, head, 0, io), CopyResult::OpenFailed);
    QCOMPARE(CopyFileRcd(progress, m_root->filePath(QStringLiteral("missing.rcd")), dst, head, 0, io),
             CopyResult::OpenFailed);
    QCOMPARE(RecordingFiles::read(dst), stored);
    const QString tiny = writeRecording(QStringLiteral("b.rcd"), 12, 500, "111111111111", 1, 1000);
    // 1000 data bytes, 1500 in all: too short, so the source is deleted and dst stays 2300 bytes.
    QCOMPARE(CopyFileRcd(progress, tiny, dst, head, 1, io), CopyResult::TooShort);
    QVERIFY(!QFile::exists(tiny));
    // With 1024-byte units, 400 units of data cannot be added to dst: WouldExceed, and both files
    // stay as they were.
    RecordingRules::setMebibyteForTests(1024);
    const QString big = writeRecording(QStringLiteral("c.rcd"), 12, 500, "111111111111", 1, 400 * 1024);
    QCOMPARE(CopyFileRcd(progress, big, dst, head, 1, io), CopyResult::WouldExceed);
    QCOMPARE(io.destinationSize, 2300u);
    QVERIFY(QFile::exists(big));
    QCOMPARE(QFileInfo(dst).size(), 2300);

    // A first segment past the limit (+1 unit) stops there and keeps its source for the rest.
    const DATA_HEAD mode1 = RecordingFiles::header(1, 500, "110000000000", 1);
    // 6 × 60000 = 360000 data bytes in 6-byte frames, far above the limit.
    const QString huge = writeRecording(QStringLiteral("d.rcd"), 1, 500, "110000000000", 1, 6 * 60000);
    SegmentCopy first;
    QCOMPARE(CopyFileRcd(progress, huge, m_data->filePath(QStringLiteral("first.rcd")), mode1, 0, first),
             CopyResult::LimitReached);
    QVERIFY(QFile::exists(huge));
    // The copy went past 91 units, 93184 bytes, before stopping.
    QVERIFY(first.destinationSize > 91u * 1024u);
    // Data bytes read from the source equal those written, so sourceStop is where the next part
    // starts.
    QCOMPARE(first.sourceStop - 500, qint64(first.destinationSize) - 500);
    SegmentCopy rest;
    // The rest starts where the first copy stopped.
    rest.sourceStart = first.sourceStop;
    // Complete now, but past the strict limit: still 253.
    QCOMPARE(CopyFileRcd(progress, huge, m_data->filePath(QStringLiteral("rest.rcd")), mode1, 0, rest),
             CopyResult::LimitReached);
    // This time the copy reaches the end of the source, 500 + 360000.
    QCOMPARE(rest.sourceStop, qint64(500 + 6 * 60000));
    // Both parts together, minus their two 500-byte headers, hold all 360000 data bytes.
    QCOMPARE(qint64(first.destinationSize) + rest.destinationSize - 1000, qint64(6 * 60000));
}

void TestImport::oversizeSourceKeepsAllData()
{
    // A single recording larger than its lead mode's limit: mode 1 (90 units of 1024 bytes). The part
    // beyond the limit continues in a further file; the source goes only when all of it is stored.
    RecordingRules::setMebibyteForTests(1024);
    // 6 × 42666 = 255996 data bytes, more than one mode 1 file takes.
    const QString src =
        writeRecording(QStringLiteral("20240301100000R.rcd"), 1, 500, "110000000000", 1709287200, 6 * 42666, 4);
    const QByteArray source = RecordingFiles::read(src);
    SubjectInfo kept;
    ImportJob job(context(), kept, m_fakes->prompter, m_fakes->observer, m_fakes->uploads);
    job.dataMergeCopy();
    QVERIFY(!QFile::exists(src));
    const QList<Row> rows = catalogue();
    QVERIFY(rows.size() >= 2);
    QByteArray data;
    // Rows in name order give the parts in order, so their data joined must equal the source's.
    for (const Row& row : rows) {
        data += RecordingFiles::read(row.path).mid(500);
    }
    QCOMPARE(data, source.mid(500));
    // The further part gets _2 after the base name.
    QCOMPARE(rows.at(1).name, QStringLiteral("20240301100000R_2.rcd"));
}

void TestImport::arrivalCheck_data()
{
    QTest::addColumn<bool>("loggedIn");
    // Account type; the rows use 1 for trial, 3 for organisation and 4 for accounts bound to one
    // recorder.
    QTest::addColumn<int>("type");
    // Recorder number the account is bound to, empty for none.
    QTest::addColumn<QString>("bound");
    QTest::addColumn<bool>("autoMerge");
    QTest::addColumn<int>("files");
    QTest::addColumn<int>("answer"); // message id of the question answered yes, 0 for none
    // What arrivalCheck returns.
    QTest::addColumn<int>("result");
    QTest::addColumn<bool>("imported");
    QTest::addColumn<QString>("text"); // warning or unanswered question
    const QString n = QString::fromLatin1(Number);
    // Not logged in: nothing imported, 0 returned, and the account is asked to log in with the
    // recorder's number.
    QTest::newRow("not logged in") << false << 4 << QString() << false << 1 << 0 << 0 << false << QString();
    QTest::newRow("no files") << true << 4 << n << false << 0 << 0 << 0 << false
                              << QStringLiteral("设备中无心电监测文件");
    // With no answer set, the load question stays unanswered and nothing is imported, though the
    // check returns 1.
    QTest::newRow("trial, merge, 2 files")
        << true << 1 << QString() << true << 2 << 0 << 1 << false
        << QStringLiteral("登录用户是体验用户,是否加载数据，共有2个心电数据文件,  将自动合并！");
    QTest::newRow("organisation, merge, 1 file")
        << true << 3 << QString() << true << 1 << 0 << 1 << false
        << QStringLiteral("登录用户是机构用户,是否加载数据，共有1个心电数据文件！");
    QTest::newRow("organisation, plain") << true << 3 << QString() << false << 2 << 0 << 1 << false
                                         << QStringLiteral("登录用户是机构用户,是否加载数据，共有2个心电数据文件!");
    // Answering the load question yes lets the import run.
    QTest::newRow("organisation confirms")
        << true << 3 << QString() << false << 1 << ImportEngine::kLoadQuestion << 1 << true << QString();
    // Bound to this recorder: imported without a question.
    QTest::newRow("own recorder") << true << 4 << n << false << 1 << 0 << 1 << true << QString();
    QTest::newRow("other recorder") << true << 4 << QStringLiteral("QTR-205B") << false << 1 << 0 << 1 << false
                                    << QStringLiteral("登录用户与设备不匹配，不能加载数据");
    // Unbound: the bind question is asked and, declined, nothing is imported.
    QTest::newRow("bind declined") << true << 4 << QString() << false << 1 << 0 << 1 << false
                                   << QStringLiteral("是否绑定设备QTR-205A0012345");
    QTest::newRow("bind then import") << true << 4 << QString() << false << 1 << ImportEngine::kBindQuestion << 1
                                      << true << QString();
}

void TestImport::arrivalCheck()
{
    QFETCH(bool, loggedIn);
    QFETCH(int, type);
    QFETCH(QString, bound);
    QFETCH(bool, autoMerge);
    QFETCH(int, files);
    QFETCH(int, answer);
    QFETCH(int, result);
    QFETCH(bool, imported);
    QFETCH(QString, text);
    for (int i = 0; i < files; ++i) {
        // files recordings one second apart, named by their index.
        writeRecording(QStringLiteral("2024030110000%1R.rcd").arg(i), 12, 500, "110000111111", 1709287200 + i, 8000);
    }
    m_fakes->account.loggedIn = loggedIn;
    m_fakes->account.type = type;
    m_fakes->account.bound = bound;
    // Only the question with this id is answered yes.
    if (answer != 0) {
        m_fakes->prompter.setAnswer(answer, true);
    }
    ImportSettings settings = context().settings;
    settings.autoMerge = autoMerge;
    ImportEngine engine(m_fakes->account, m_fakes->prompter, m_fakes->observer, m_fakes->uploads);
    // wait lets any import the check started finish before the catalogue is read.
    QCOMPARE(engine.arrivalCheck(settings), result);
    engine.wait();
    QCOMPARE(catalogue().size() > 0, imported);
    // Whatever happened, the import slot is free again.
    QVERIFY(!RecorderState::instance().importInProgress());
    if (!loggedIn) {
        QCOMPARE(m_fakes->account.recorderLogins, QStringList{QString::fromLatin1(Number)});
    }
    if (!text.isEmpty()) {
        // The text is either the first warning or the question left unanswered.
        const bool warned =
            !m_fakes->prompter.warnings().isEmpty() && m_fakes->prompter.warnings().constFirst().second == text;
        QVERIFY2(warned || m_fakes->prompter.unanswered() == text, qPrintable(m_fakes->prompter.unanswered()));
    }
}

// Each id looks up as <id:%s>, so the shown text reveals which id each piece came from and where
// another text was put into it.
void TestImport::loadQuestionIsWhollyInTheInterfaceLanguage()
{
    // Every piece of the question must come from the string table, or an English screen shows Chinese.
    UiText::setLookup([](int id) { return QStringLiteral("<%1:%s>").arg(id); });
    // Restores the default lookup even when a check below returns early.
    const auto restore = qScopeGuard([] { UiText::setLookup({}); });
    for (int i = 0; i < 2; ++i) {
        writeRecording(QStringLiteral("2024030110000%1R.rcd").arg(i), 12, 500, "110000111111", 1709287200 + i, 8000);
    }
    m_fakes->account.type = 1;
    ImportSettings settings = context().settings;
    settings.autoMerge = true;
    ImportEngine engine(m_fakes->account, m_fakes->prompter, m_fakes->observer, m_fakes->uploads);
    engine.arrivalCheck(settings);
    engine.wait();
    // Text 3029 with text 3005 in its %s, then text 5050 with the file count 2: every piece of the
    // question comes from the lookup.
    QCOMPARE(m_fakes->prompter.unanswered(), QStringLiteral("<3029:<3005:%s>><5050:2>"));
}

void TestImport::warningsAreInTheInterfaceLanguage_data()
{
    QTest::addColumn<QString>("recorder");
    QTest::addColumn<bool>("merge");
    QTest::addColumn<QString>("expected"); // one of the warnings
    QTest::newRow("empty recorder") << "empty" << false << "The recorder holds no ECG recording files";
    QTest::newRow("name of the wrong length, plain")
        << "name" << false
        << "The name of file 2024030110000R.rcd has the wrong length; it will not be uploaded. If you need it, "
           "contact the supplier; otherwise delete it by hand!";
    QTest::newRow("name of the wrong length, merging")
        << "name" << true
        << "File 2024030110000R.rcd will not be uploaded. If you need it, contact the supplier; otherwise delete it "
           "by hand!";
    QTest::newRow("only a short file") << "short" << false
                                       << "Recording files smaller than 2 KB were found and deleted!";
    QTest::newRow("zero leads") << "zero leads" << false
                                << "The recording file has 0 leads; its header may be damaged, and it cannot be "
                                   "uploaded. Please contact the supplier!";
    QTest::newRow("identity file damaged") << "identity" << false << "The device configuration file is invalid";
}

void TestImport::warningsAreInTheInterfaceLanguage()
{
    // Every box the import shows takes its title and text from the installed table: an English screen
    // must show no Chinese.
    QFETCH(QString, recorder);
    QFETCH(bool, merge);
    QFETCH(QString, expected);
    const QHash<int, QString> english = englishTexts();
    // More than 200 entries shows the table was found and read.
    QVERIFY(english.size() > 200);
    UiText::setLookup([english](int id) { return english.value(id); });
    const auto restore = qScopeGuard([] { UiText::setLookup({}); });
    // Each row leaves one kind of problem on the recorder: a short name, a too-small file, no
    // stored leads or a cut identity file; "empty" writes nothing.
    if (recorder == QLatin1String("name")) {
        writeRecording(QStringLiteral("2024030110000R.rcd"), 12, 500, "110000111111", 1709287200, 8000);
    } else if (recorder == QLatin1String("short")) {
        writeRecording(QStringLiteral("20240301100000R.rcd"), 12, 500, "110000111111", 1709287200, 1000);
    } else if (recorder == QLatin1String("zero leads")) {
        writeRecording(QStringLiteral("20240301100000R.rcd"), 12, 500, "000000000000", 1709287200, 8000);
    } else if (recorder == QLatin1String("identity")) {
        writeRecording(QStringLiteral("20240301100000R.rcd"), 12, 500, "110000111111", 1709287200, 8000);
        // The identity file cut to its first 999 bytes.
        QVERIFY(RecordingFiles::write(m_root->filePath(QStringLiteral("ecg_config.dat")),
                                      RecordingFiles::identity(Number).left(999)));
    }
    // Bound to this recorder, so no bind question comes between arrival and import.
    m_fakes->account.bound = QString::fromLatin1(Number);
    ImportSettings settings = context().settings;
    settings.autoMerge = merge;
    ImportEngine engine(m_fakes->account, m_fakes->prompter, m_fakes->observer, m_fakes->uploads);
    engine.arrivalCheck(settings);
    engine.wait();

    const auto warnings = m_fakes->prompter.warnings();
    QVERIFY(std::any_of(warnings.cbegin(), warnings.cend(), [&](const auto& w) { return w.second == expected; }));
    // \p{Han} matches any Han character, so one left untranslated fails the check.
    static const QRegularExpression chinese(QStringLiteral("\\p{Han}"));
    for (const auto& [title, text] : warnings) {
        // An empty title or text means an id missing from the table.
        QVERIFY2(!title.isEmpty() && !text.isEmpty(), qPrintable(title + QStringLiteral(": ") + text));
        QVERIFY2(!title.contains(chinese) && !text.contains(chinese), qPrintable(title + QStringLiteral(": ") + text));
    }
}

void TestImport::damagedIdentityIsReportedAtArrival()
{
    writeRecording(QStringLiteral("20240301100000R.rcd"), 12, 500, "110000111111", 1709287200, 8000);
    QVERIFY(RecordingFiles::write(m_root->filePath(QStringLiteral("ecg_config.dat")),
                                  RecordingFiles::identity(Number).left(999)));
    m_fakes->account.bound = QString::fromLatin1(Number);
    ImportEngine engine(m_fakes->account, m_fakes->prompter, m_fakes->observer, m_fakes->uploads);
    // The damaged identity is caught at arrival: 0 returned, one notice, nothing imported.
    QCOMPARE(engine.arrivalCheck(context().settings), 0);
    QCOMPARE(m_fakes->prompter.warnings(),
             (QList<QPair<QString, QString>>{{QStringLiteral("提示"), QStringLiteral("配置文件信息错误")}}));
    QVERIFY(catalogue().isEmpty());
}

void TestImport::oneImportAtATime()
{
    writeRecording(QStringLiteral("20240301100000R.rcd"), 12, 500, "110000111111", 1709287200, 8000);
    m_fakes->account.bound = QString::fromLatin1(Number);
    // Holds the single import slot, as another import would.
    QVERIFY(RecorderState::instance().beginImport());
    ImportEngine engine(m_fakes->account, m_fakes->prompter, m_fakes->observer, m_fakes->uploads);
    // While it is held, neither the arrival check nor a direct start runs an import.
    QCOMPARE(engine.arrivalCheck(context().settings), 0);
    QCOMPARE(engine.startImport(false, context().settings), 0);
    RecorderState::instance().endImport();
    // Once released, the arrival check imports the recording.
    QCOMPARE(engine.arrivalCheck(context().settings), 1);
    engine.wait();
    QCOMPARE(catalogue().size(), 1);
}

// Runs one plain or merging import to its end with a fresh kept subject; tests pass a changed
// context, such as one whose removeFromRecorder refuses.
void TestImport::runImport(bool merge, const ImportJob::Context& context)
{
    SubjectInfo kept;
    ImportJob job(context, kept, m_fakes->prompter, m_fakes->observer, m_fakes->uploads);
    merge ? job.dataMergeCopy() : job.dataCopy();
}

void TestImport::checkStoreMatchesCatalogue()
{
    checkRowsMatchFiles();
    QStringList named;
    for (const Row& row : catalogue()) {
        named.append(row.name);
    }
    // Both lists are in name order, so equality means each stored file has one row and each row
    // its file.
    QCOMPARE(named, recordingsIn(store()));
}

void TestImport::checkRowsMatchFiles()
{
    // SQLite's integrity check must report ok, also after a fault struck the database's own
    // writes.
    QCOMPARE(DbControl::connection().execQuery(QStringLiteral("PRAGMA integrity_check")).getStringField(0),
             QStringLiteral("ok"));
    for (const Row& row : catalogue()) {
        QCOMPARE(row.path, store() + row.name);
        // A row's size must be its file's size, so a row left for a half-written file fails here.
        QCOMPARE(qint64(row.size), QFileInfo(row.path).size());
    }
}

void TestImport::checkNothingLost(const QMap<QString, QByteArray>& originals)
{
    // Only catalogued files count: a file without its row is neither listed nor uploaded.
    QByteArray stored;
    for (const Row& row : catalogue()) {
        stored += RecordingFiles::read(row.path).mid(500);
    }
    for (auto it = originals.cbegin(); it != originals.cend(); ++it) {
        const QByteArray onRecorder = RecordingFiles::read(m_root->filePath(it.key()));
        // A recording still on the recorder must be byte for byte as written; one gone from it
        // must have its data within the catalogued files.
        if (!onRecorder.isEmpty()) {
            QCOMPARE(onRecorder, it.value());
            continue;
        }
        QVERIFY2(stored.contains(it.value().mid(500)), qPrintable(it.key() + QStringLiteral(" lost")));
    }
}

void TestImport::checkStoredOnce(const QMap<QString, QByteArray>& originals)
{
    // No recording is left on the recorder.
    QVERIFY(recordingsIn(m_root->path()).isEmpty());
    checkNothingLost(originals);
    QByteArray stored;
    for (const QString& name : recordingsIn(store())) {
        stored += RecordingFiles::read(store() + name).mid(500);
    }
    qint64 samples = 0;
    for (const QByteArray& original : originals) {
        samples += original.size() - 500;
    }
    // With each original's data found by checkNothingLost, equal totals leave no room for data
    // stored twice: two recordings of 60000 data bytes must give exactly 120000 stored.
    QCOMPARE(qint64(stored.size()), samples);
}

QMap<QString, QByteArray> TestImport::writeSeries(const QList<qint64>& sampleBytes)
{
    QMap<QString, QByteArray> originals;
    for (int i = 0; i < sampleBytes.size(); ++i) {
        // %10 before 00R is read as the two-digit placeholder %10, so i = 1 gives
        // 20240301100100R.rcd, matching its start 600 s later.
        const QString name = QStringLiteral("2024030110%1000R.rcd").arg(i, 2, 10, QLatin1Char('0'));
        // Each recording gets seed i + 1, and the map keeps its whole file as written, header
        // included.
        originals.insert(name, RecordingFiles::read(writeRecording(name, 1, 500, "110000000000", 1709287200 + 600 * i,
                                                                   sampleBytes.at(i), i + 1)));
    }
    return originals;
}

int TestImport::notImportedWarnings() const
{
    // Counts exactly this notice; tests compare the count before and after an import.
    return int(m_fakes->prompter.warnings().count(
        qMakePair(QStringLiteral("提示"),
                  QStringLiteral("部分心电数据文件未能导入，仍保留在设备中。请检查电脑的磁盘空间后重新插入设备！"))));
}

void TestImport::failedFirstSegmentKeepsStoredCopy()
{
    // A catalogued copy, then another recording of the same name whose file cannot be read any more
    // when the merging import starts on it.
    const QString name = QStringLiteral("20240301100000R.rcd");
    writeRecording(name, 12, 500, "110000111111", 1709287200, 8000, 1);
    // The first import stores and catalogues the 8000-byte recording.
    runImport(false, context());
    const QByteArray stored = RecordingFiles::read(store() + name);
    QVERIFY(!stored.isEmpty());
    // Same name, other size and seed: a different recording.
    writeRecording(name, 12, 500, "110000111111", 1709287200, 16000, 2);

    // The source vanishes while the subject dialog is open, so the merging import cannot read its
    // first segment.
    UnpluggingPrompter unplugging(m_root->path());
    SubjectInfo kept;
    ImportJob job(context(), kept, unplugging, m_fakes->observer, m_fakes->uploads);
    job.dataMergeCopy();

    // The stored copy under that name is untouched and nothing else was added.
    QCOMPARE(RecordingFiles::read(store() + name), stored);
    QCOMPARE(recordingsIn(store()), QStringList{name});
    checkStoreMatchesCatalogue();
}

void TestImport::sameNameOtherRecording_data()
{
    QTest::addColumn<bool>("merge");
    QTest::addColumn<QStringList>("firstImport");
    QTest::addColumn<QStringList>("secondImport");
    QTest::addColumn<qint64>("secondBytes"); // sample bytes of each recording of the second import
    QTest::addColumn<QStringList>("stored");
    const QString year = QString::number(QDate::currentDate().year());
    const QString unset = QStringLiteral("20000101000000R.rcd");
    // unset once stored: the current year replaces its first four digits, as plainImport shows, so
    // unset and name end up the same.
    const QString name = year + QStringLiteral("0101000000R.rcd");
    // The -2 suffix given to a second recording whose stored name is taken.
    const QString second = year + QStringLiteral("0101000000R-2.rcd");
    // Lead mode 1 stores three leads (6-byte frames) and takes 89 units in a combined file: two
    // recordings of 60000 sample bytes never share one; 255996 bytes outgrow one file.
    const qint64 small = 60000;
    const qint64 oversize = 6 * 42666;
    for (const bool merge : {false, true}) {
        const char* variant = merge ? "merge" : "plain";
        // Both names on the recorder in one import. Expected lists are sorted: '-' sorts before
        // '.', so the -2 names come before name.
        QTest::addRow("%s, names meet on the recorder", variant)
            << merge << QStringList{unset, name} << QStringList{} << small << QStringList{second, name};
        QTest::addRow("%s, name already stored", variant)
            << merge << QStringList{name} << QStringList{name} << small << QStringList{second, name};
        // unset comes in the later import and becomes name only once its year is filled in.
        QTest::addRow("%s, corrected name already stored", variant)
            << merge << QStringList{name} << QStringList{unset} << small << QStringList{second, name};
    }
    // The renamed recording is oversize, so its further part gets _2 after the -2 name.
    QTest::newRow("merge, further part of a renamed recording")
        << true << QStringList{name} << QStringList{name} << oversize
        << QStringList{second, year + QStringLiteral("0101000000R-2_2.rcd"), name};
}

void TestImport::sameNameOtherRecording()
{
    QFETCH(bool, merge);
    QFETCH(QStringList, firstImport);
    QFETCH(QStringList, secondImport);
    QFETCH(qint64, secondBytes);
    QFETCH(QStringList, stored);
    // 1024-byte units make the row sizes meet the limits described above.
    RecordingRules::setMebibyteForTests(1024);
    QMap<QString, QByteArray> originals;
    int seed = 1;
    // The first import always uses 60000-byte recordings; the second uses the row's size.
    const QList<QPair<QStringList, qint64>> imports{{firstImport, 60000}, {secondImport, secondBytes}};
    for (const auto& [names, bytes] : imports) {
        for (const QString& name : names) {
            // Keys carry the seed in front so recordings of the same name keep separate entries.
            originals.insert(QString::number(seed) + name, RecordingFiles::read(writeRecording(
                                                               name, 1, 500, "110000000000", 1709287200, bytes, seed)));
            ++seed;
        }
        // Runs even when the list is empty, so every row has two imports.
        runImport(merge, context());
    }

    QCOMPARE(recordingsIn(store()), stored);
    QVERIFY(recordingsIn(m_root->path()).isEmpty());
    checkStoreMatchesCatalogue();
    QByteArray all;
    for (const QString& name : stored) {
        all += RecordingFiles::read(store() + name).mid(500);
    }
    for (const QByteArray& original : std::as_const(originals)) {
        // Each original's data must be found in the stored files.
        QVERIFY(all.contains(original.mid(500)));
    }
}

void TestImport::sameRecordingAgain_data()
{
    QTest::addColumn<bool>("merge");
    QTest::addColumn<QList<qint64>>("sampleBytes"); // one recording each, named in order
    QTest::addColumn<bool>("rowsLost");             // the catalogue lost the rows in between
    const qint64 small = 60000;
    const qint64 oversize = 6 * 42666;
    for (const bool rowsLost : {false, true}) {
        const char* lost = rowsLost ? ", rows lost" : "";
        QTest::addRow("plain, two recordings%s", lost) << false << QList<qint64>{small, small} << rowsLost;
        // Two recordings of 20000 data bytes share one combined file; 60000 each need separate
        // ones.
        QTest::addRow("merge, combined file%s", lost) << true << QList<qint64>{small / 3, small / 3} << rowsLost;
        QTest::addRow("merge, separate files%s", lost) << true << QList<qint64>{small, small} << rowsLost;
        // The first recording is stored in parts.
        QTest::addRow("merge, recording in parts%s", lost) << true << QList<qint64>{oversize, small} << rowsLost;
    }
}

void TestImport::sameRecordingAgain()
{
    // The recorder refused to delete the recordings, so the next import finds them again.
    QFETCH(bool, merge);
    QFETCH(QList<qint64>, sampleBytes);
    QFETCH(bool, rowsLost);
    RecordingRules::setMebibyteForTests(1024);
    const QMap<QString, QByteArray> originals = writeSeries(sampleBytes);
    SubjectInfo subject;
    subject.name = QStringLiteral("王五");
    m_fakes->prompter.setSubject(subject);
    // First import, with a subject whose name the rows keep.
    runImport(merge, context());
    const QStringList stored = recordingsIn(store());
    QMap<QString, QByteArray> storedBytes;
    for (const QString& name : stored) {
        storedBytes.insert(name, RecordingFiles::read(store() + name));
    }
    const QList<Row> rows = catalogue();
    const qsizetype uploads = m_fakes->uploads.records().size();
    for (auto it = originals.cbegin(); it != originals.cend(); ++it) {
        // Puts every recording back on the recorder as it was, as if its deletion had been
        // refused.
        QVERIFY(RecordingFiles::write(m_root->filePath(it.key()), it.value()));
    }
    if (rowsLost) {
        // Rows lost: the store keeps its files but the catalogue is empty.
        DbControl::connection().execDML(QStringLiteral("DELETE FROM LOCALDATAFILEINFO;"));
    }

    m_fakes->prompter.setStartTime(1709280000); // a different start entered this time
    runImport(merge, context());

    QVERIFY(recordingsIn(m_root->path()).isEmpty());
    // Same names and same bytes: nothing stored again or rewritten, and the recorder is emptied.
    QCOMPARE(recordingsIn(store()), stored);
    for (const QString& name : stored) {
        QCOMPARE(RecordingFiles::read(store() + name), storedBytes.value(name));
    }
    // One row per stored file again, whether the rows were kept or rebuilt.
    QCOMPARE(catalogue().size(), rows.size());
    if (!rowsLost) {
        // With rows kept, the first row's person is unchanged and no upload is added.
        QCOMPARE(catalogue().constFirst().person, rows.constFirst().person);
        QCOMPARE(m_fakes->uploads.records().size(), uploads);
    }
    checkStoreMatchesCatalogue();
}

void TestImport::refusedDeletion_data()
{
    addImportKindRows();
}

void TestImport::refusedDeletion()
{
    QFETCH(bool, merge);
    QMap<QString, QByteArray> originals;
    for (int i = 0; i < 3; ++i) {
        const QString name = QStringLiteral("2024030110%1000R.rcd").arg(i, 2, 10, QLatin1Char('0'));
        // Three 8000-byte recordings 600 s apart, named as in writeSeries.
        originals.insert(name, RecordingFiles::read(
                                   writeRecording(name, 12, 500, "110000111111", 1709287200 + 600 * i, 8000, i + 1)));
    }
    ImportJob::Context refusing = context();
    // Every deletion from the recorder is refused.
    refusing.removeFromRecorder = [](const QString&) { return false; };
    // Counts the notice that recordings were stored but could not be deleted.
    const auto told = [this] {
        return m_fakes->prompter.warnings().count(qMakePair(
            QStringLiteral("提示"),
            QStringLiteral("心电数据文件已保存到本地，但无法从设备中删除。请检查设备后重新插入，或手动删除！")));
    };

    runImport(merge, refusing);
    // All three stay on the recorder while their copies are stored and catalogued.
    QCOMPARE(recordingsIn(m_root->path()), QStringList(originals.keys()));
    const QStringList stored = recordingsIn(store());
    QVERIFY(!stored.isEmpty());
    checkStoreMatchesCatalogue();
    QCOMPARE(told(), 1);

    // A second refused import adds no file and tells the user again.
    runImport(merge, refusing);
    QCOMPARE(recordingsIn(store()), stored);
    checkStoreMatchesCatalogue();
    QCOMPARE(told(), 2);

    // With deletion allowed the recorder is emptied, the store is unchanged and no further notice
    // comes.
    runImport(merge, context());
    QVERIFY(recordingsIn(m_root->path()).isEmpty());
    QCOMPARE(recordingsIn(store()), stored);
    checkStoreMatchesCatalogue();
    checkNothingLost(originals);
    QCOMPARE(told(), 2);
}

void TestImport::stopMidway_data()
{
    QTest::addColumn<bool>("merge");
    QTest::addColumn<int>("stopAt"); // progress report at which the owner asks the import to stop
    for (const bool merge : {false, true}) {
        // Reports 1 to 4, so the stop falls at several points of the run.
        for (const int report : {1, 2, 3, 4}) {
            QTest::addRow("%s, report %d", merge ? "merge" : "plain", report) << merge << report;
        }
    }
}

void TestImport::stopMidway()
{
    QFETCH(bool, merge);
    QFETCH(int, stopAt);
    // Lead mode 1 in units of 1024 bytes: the first recording outgrows one combined file, the others
    // each fill one.
    RecordingRules::setMebibyteForTests(1024);
    // 255996 data bytes, then three recordings of 60000.
    const QMap<QString, QByteArray> originals = writeSeries({6 * 42666, 60000, 60000, 60000});
    m_fakes->account.bound = QString::fromLatin1(Number);
    // Set once the engine exists; the observer calls requestStop through it from inside the
    // import.
    ImportEngine* running = nullptr;
    StoppingObserver observer(stopAt, [&running] { running->requestStop(); });
    {
        // The engine is destroyed at the end of this block, after wait, before the checks.
        ImportEngine engine(m_fakes->account, m_fakes->prompter, observer, m_fakes->uploads);
        running = &engine;
        // 1: the import was started.
        QCOMPARE(engine.startImport(merge, context().settings), 1);
        engine.wait();
    }
    QVERIFY(!RecorderState::instance().importInProgress());
    // Some recording must still be on the recorder, or no stop was tested.
    QVERIFY2(!recordingsIn(m_root->path()).isEmpty(), "the import was not stopped");
    checkStoreMatchesCatalogue();
    checkNothingLost(originals);

    // The next import takes the rest without storing or cataloguing anything twice.
    runImport(merge, context());
    checkStoreMatchesCatalogue();
    checkStoredOnce(originals);
}

void TestImport::unacceptableNamesAreReportedByTheirBytes_data()
{
    addImportKindRows();
}

void TestImport::unacceptableNamesAreReportedByTheirBytes()
{
    // Names Linux allows but the store cannot take: not valid UTF-8 (two such names, which read alike
    // as text), control characters, a backslash. Each stays on the recorder, and a warning names it with
    // every byte shown, on one line.
    QFETCH(bool, merge);
    const QMap<QByteArray, QString> names = {
        {QByteArray("2024\xff\xfe"
                    "0301100R.rcd"),
         QStringLiteral("2024\\xff\\xfe0301100R.rcd")},
        {QByteArray("2024\xfe\xff"
                    "0301100R.rcd"),
         QStringLiteral("2024\\xfe\\xff0301100R.rcd")},
        {QByteArray("20240301\n100000R.rcd"), QStringLiteral("20240301\\x0a100000R.rcd")},
        {QByteArray("2024\x1b[2J0301100R.rcd"), QStringLiteral("2024\\x1b[2J0301100R.rcd")},
        {QByteArray("2024030\\1100000R.rcd"), QStringLiteral("2024030\\\\1100000R.rcd")},
    };
    // The folder as bytes, since these names cannot go through QString.
    const QByteArray folder = QFile::encodeName(m_root->path()) + '/';
    for (auto it = names.cbegin(); it != names.cend(); ++it) {
        // fopen on the raw bytes creates names that Qt file calls could not.
        FILE* file = std::fopen((folder + it.key()).constData(), "wb");
        QVERIFY(file);
        std::fwrite(QByteArray(4000, 'z').constData(), 1, 4000, file);
        std::fclose(file);
    }

    runImport(merge, context());

    QStringList shown;
    // Only warnings under the file-name title are collected.
    for (const auto& [title, text] : m_fakes->prompter.warnings()) {
        if (title == QStringLiteral("不符合要求的文件名")) {
            shown.append(text);
        }
    }
    QStringList expected;
    for (const QString& name : names) {
        expected.append(QStringLiteral("文件%1不会上传。如有用则联系开发商，无用请手动删除!").arg(name));
    }
    // Sorted, since the order of the warnings is not checked.
    shown.sort();
    expected.sort();
    QCOMPARE(shown, expected);
    for (auto it = names.cbegin(); it != names.cend(); ++it) {
        // Each file is still on the recorder; unlink then removes it.
        QVERIFY2(::access((folder + it.key()).constData(), F_OK) == 0, qPrintable(it.value()));
        ::unlink((folder + it.key()).constData()); // names QTemporaryDir could not remove
    }
    QVERIFY(catalogue().isEmpty());
}

void TestImport::linksAndSpecialFilesStayUntouched_data()
{
    addImportKindRows();
}

void TestImport::linksAndSpecialFilesStayUntouched()
{
    // Named like recordings, but not files the recorder wrote: a link to a recording elsewhere, a link to
    // one on the recorder, a FIFO and a folder. None is read, followed, stored or deleted.
    QFETCH(bool, merge);
    const QString real =
        writeRecording(QStringLiteral("20240301100000R.rcd"), 12, 500, "110000111111", 1709287200, 8000, 1);
    QTemporaryDir elsewhere;
    const QString outside = elsewhere.filePath(QStringLiteral("20240301110000R.rcd"));
    QVERIFY(RecordingFiles::write(
        outside, RecordingFiles::file(RecordingFiles::header(12, 500, "110000111111", 1709290800), 8000, 2)));
    const QByteArray outsideBytes = RecordingFiles::read(outside);
    const QString linkOut = m_root->filePath(QStringLiteral("20240301110000R.rcd"));
    const QString linkIn = m_root->filePath(QStringLiteral("20240301120000R.rcd"));
    const QString fifo = m_root->filePath(QStringLiteral("20240301130000R.rcd"));
    const QString folder = m_root->filePath(QStringLiteral("20240301140000R.rcd"));
    // QFile::link makes symbolic links: one to a recording outside the recorder folder, one to the
    // real recording inside it.
    QVERIFY(QFile::link(outside, linkOut));
    QVERIFY(QFile::link(real, linkIn));
    // A FIFO: opening it for reading would block, so the import must not open it.
    QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
    QVERIFY(QDir().mkdir(folder));

    runImport(merge, context());

    // Only the real recording is stored, once.
    QCOMPARE(recordingsIn(store()), QStringList{QStringLiteral("20240301100000R.rcd")});
    QCOMPARE(catalogue().size(), 1);
    QVERIFY(!QFile::exists(real));
    QVERIFY(QFileInfo(linkOut).isSymLink());
    QVERIFY(QFileInfo(linkIn).isSymLink());
    struct stat status = {};
    // lstat looks at the name itself, so this checks it is still a FIFO.
    QVERIFY(::lstat(QFile::encodeName(fifo).constData(), &status) == 0 && S_ISFIFO(status.st_mode));
    QVERIFY(QFileInfo(folder).isDir());
    QCOMPARE(RecordingFiles::read(outside), outsideBytes);
}

void TestImport::ioFaults_data()
{
    QTest::addColumn<bool>("merge");
    QTest::addColumn<FileIo::Call>("call");
    QTest::addColumn<FileIo::Fault>("fault");
    for (const bool merge : {false, true}) {
        // Each named call and fault of FaultCases, for both import kinds.
        for (const FaultCases::Case& c : FaultCases::cases()) {
            QTest::addRow("%s, %s", merge ? "merge" : "plain", c.name) << merge << c.call << c.fault;
        }
    }
}

void TestImport::ioFaults()
{
    // The fault strikes each write (or flush) of the import in turn, those of the catalogue's database
    // included, until an import makes fewer calls than that. Every import ends with the user told,
    // nothing lost, a sound catalogue and no row without its whole file; the next import without the
    // fault takes the rest exactly once, leaving no file without its row.
    QFETCH(bool, merge);
    QFETCH(FileIo::Call, call);
    QFETCH(FileIo::Fault, fault);
    RecordingRules::setMebibyteForTests(1024);
    // at counts calls: the plan strikes the at-th call of the chosen kind, and the loop ends at
    // the first at the import never reaches.
    for (int at = 0;; ++at) {
        // Each round starts from an empty store and catalogue.
        QVERIFY(QDir(store()).removeRecursively());
        DbControl::connection().execDML(QStringLiteral("DELETE FROM LOCALDATAFILEINFO;"));
        // 6 × 3333 = 19998 data bytes for the middle two.
        const QMap<QString, QByteArray> originals = writeSeries({6 * 42666, 6 * 3333, 6 * 3333, 60000});
        // Notices so far; each round must add exactly one.
        const int warned = notImportedWarnings();
        bool struck = false;
        {
            // The plan is active only inside this block, so the checks and the second import below
            // run without faults.
            const FileIo::FaultPlan plan(call, fault, at);
            runImport(merge, context());
            struck = plan.struck();
        }
        if (!struck) {
            // Unstruck at 0 would mean the import made no such call, so nothing was tested.
            QVERIFY(at > 0);
            break;
        }
        // QVERIFY inside the check helpers returns only from them, so this looks for their
        // failures, prints the failing at and ends the loop.
        const auto failedAt = [at] {
            return QTest::currentTestFailed() ? (qWarning("fault at call %d", at), true) : false;
        };
        checkRowsMatchFiles();
        checkNothingLost(originals);
        if (failedAt()) {
            return;
        }
        // The fault left some recording on the recorder.
        QVERIFY2(!recordingsIn(m_root->path()).isEmpty(), qPrintable(QString::number(at)));
        QVERIFY2(notImportedWarnings() == warned + 1, qPrintable(QString::number(at)));
        // Without the fault, the next import takes the rest.
        runImport(merge, context());
        checkStoreMatchesCatalogue();
        checkStoredOnce(originals);
        // The clean import adds no further not-imported notice.
        QVERIFY2(notImportedWarnings() == warned + 1, qPrintable(QString::number(at)));
        if (failedAt()) {
            return;
        }
    }
}

void TestImport::readOnlyStore_data()
{
    addImportKindRows();
}

void TestImport::readOnlyStore()
{
    // The store folder exists but takes no new files: the import says so and keeps every recording.
    QFETCH(bool, merge);
    // Root ignores folder permissions, so the store would stay writable.
    if (::geteuid() == 0) {
        QSKIP("runs as root, whom folder permissions do not stop: a read-only store cannot be made here");
    }
    const QMap<QString, QByteArray> originals = writeSeries({60000, 60000});
    QVERIFY(QDir().mkpath(store()));
    // Read and enter only, for the owner.
    QVERIFY(QFile::setPermissions(store(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    runImport(merge, context());
    // Restored at once, before any check can return early, so the temporary folder can be removed
    // afterwards.
    QFile::setPermissions(store(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QCOMPARE(recordingsIn(m_root->path()), QStringList(originals.keys()));
    QVERIFY(recordingsIn(store()).isEmpty());
    QVERIFY(catalogue().isEmpty());
    // One notice that recordings stayed on the recorder.
    QCOMPARE(notImportedWarnings(), 1);
}

QTEST_GUILESS_MAIN(TestImport)
#include "test_import.moc"
