/*
 * Checks the recording catalogue kept in the LOCALDATAFILEINFO table: paged and filtered listing
 * by DataFileInfoList, status changes, local-copy checks and inserts by DataFileInformation,
 * parsing of start times, size and speed texts, and the full per-user list from RecordingLibrary.
 * Each test gets a new database in a fresh temporary directory, opened by init and closed by
 * cleanup, so rows never carry over between tests. Rows go in through addRow with raw SQL, giving
 * known file names, users, statuses, start and stop times and person names to read back. Two tests
 * also check that a broken or closed database yields a failure value.
 */
#include "core/data/datafileinfolist.h"
#include "core/data/datafileinformation.h"
#include "core/data/datafiletransfer.h"
#include "core/data/recordinglibrary.h"
#include "core/db/dbcontrol.h"
#include "support/recordingfiles.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <QTest>

namespace {

// 2024-03-01 10:00:00 local time plus `minutes`.
QString startText(int minutes)
{
    // Row index i starts i minutes after 10:00, so higher indexes are newer, and lists sorted
    // newest first begin at the largest index.
    return QDateTime(QDate(2024, 3, 1), QTime(10, 0))
        .addSecs(minutes * 60LL)
        .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Fills the row by position: f plus the index padded to two digits, a fixed device, the user, 1000
// + index, the start text, a stop time 600 seconds later computed by SQLite, the status, the local
// path and P plus the index. Index 3 gives f03.rcd and P3.
void addRow(const QString& user, int index, int status, const QString& path = QString())
{
    DbStatement s = DbControl::connection().compileStatement(
        QStringLiteral("INSERT INTO LOCALDATAFILEINFO VALUES(?,?,?,3000,?,?,datetime(?, '+600 seconds'),?,?,?);"));
    s.bind(1, QStringLiteral("f%1.rcd").arg(index, 2, 10, QLatin1Char('0')));
    s.bind(2, QStringLiteral("QTR-205A1"));
    s.bind(3, user);
    s.bind(4, 1000 + index);
    s.bind(5, startText(index));
    s.bind(6, startText(index));
    s.bind(7, status);
    s.bind(8, path);
    s.bind(9, QStringLiteral("P%1").arg(index));
    s.execDML();
}

} // namespace

class TestCatalogue : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void paging_data();
    void paging();
    void filters_data();
    void filters();
    void statusUpdate();
    void localCopyChecks();
    void insertDownloaded();
    void startTimeText_data();
    void startTimeText();
    void texts_data();
    void texts();
    void libraryOfOneUserNewestFirst();
    void libraryOfAClosedDatabase();

private:
    // Replaced in every init; the old QTemporaryDir is destroyed then, which removes its directory
    // and the database file in it.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestCatalogue::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // Each test opens a new database file here, and cleanup closes it, so the table starts without
    // rows.
    DbControl::DBInit(m_dir->filePath(QStringLiteral("movira.db")));
}

void TestCatalogue::cleanup()
{
    DbControl::DBDeInit();
}

void TestCatalogue::paging_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("pages");
    QTest::addColumn<QStringList>("names");
    // A list page holds 14 rows, so 15 rows make 2 pages and 14 make 1. Rows come newest first, so
    // page 2 of 15 holds only the oldest, f00. Asking for page 3 gives that last page, and page 0
    // gives the first. An empty names list means the first page is checked by count and first
    // name.
    QTest::newRow("none") << 0 << 1 << 0 << QStringList();
    QTest::newRow("15 rows, page 2") << 15 << 2 << 2 << QStringList{QStringLiteral("f00.rcd")};
    QTest::newRow("15 rows, page 3 capped") << 15 << 3 << 2 << QStringList{QStringLiteral("f00.rcd")};
    QTest::newRow("14 rows") << 14 << 1 << 1 << QStringList();
    QTest::newRow("page 0 gives the first") << 15 << 0 << 2 << QStringList();
}

void TestCatalogue::paging()
{
    QFETCH(int, rows);
    QFETCH(int, page);
    QFETCH(int, pages);
    QFETCH(QStringList, names);
    for (int i = 0; i < rows; ++i) {
        addRow(QStringLiteral("7"), i, 0);
    }
    addRow(QStringLiteral("8"), 50, 0); // another user's row never shows
    DataFileInfoList list;
    list.m_userNumber = QStringLiteral("7");
    // No time bounds and every status, so only the user limits the rows.
    list.m_filterText = DataFileInfoList::UploadFilterText(false, false, DataFileInfoList::StatusFilter::All);
    QCOMPARE(list.GetUpLoadQueryPage(), pages);
    QVERIFY(list.GetUpLoadQueryData(page));
    if (!names.isEmpty()) {
        QCOMPARE(list.m_records.size(), names.size());
        QCOMPARE(list.m_records.at(0).m_fileName, names.at(0));
        // 600 matches the gap addRow puts between start and stop time.
        QCOMPARE(list.m_records.at(0).m_duration, 600);
        QCOMPARE(list.m_records.at(0).m_personName, QStringLiteral("P0"));
    } else {
        // With 15 rows the first page holds min(15, 14) = 14 records, led by the newest, f14.rcd.
        QCOMPARE(list.m_records.size(), std::min(rows, 14));
        if (rows > 0) {
            QCOMPARE(list.m_records.at(0).m_fileName, QStringLiteral("f%1.rcd").arg(rows - 1, 2, 10, QLatin1Char('0')));
        }
    }
}

void TestCatalogue::filters_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("fromMinute"); // -1: no bound
    QTest::addColumn<int>("toMinute");
    QTest::addColumn<QStringList>("names");
    using F = DataFileInfoList::StatusFilter;
    // Rows: f00 status 0, f01 status 2, f02 status 1, f03 status 4 (never listed), f04 status 5.
    QTest::newRow("all") << int(F::All) << -1 << -1
                         << QStringList{QStringLiteral("f04.rcd"), QStringLiteral("f02.rcd"), QStringLiteral("f01.rcd"),
                                        QStringLiteral("f00.rcd")};
    // Uploaded keeps only status 2, NotUploaded only status 0, and Other statuses 1 and 5; the
    // status 4 row appears under no filter.
    QTest::newRow("uploaded") << int(F::Uploaded) << -1 << -1 << QStringList{QStringLiteral("f01.rcd")};
    QTest::newRow("not uploaded") << int(F::NotUploaded) << -1 << -1 << QStringList{QStringLiteral("f00.rcd")};
    QTest::newRow("other") << int(F::Other) << -1 << -1
                           << QStringList{QStringLiteral("f04.rcd"), QStringLiteral("f02.rcd")};
    // The from bound is inclusive on the start time: minute 2 keeps f02, which starts at 10:02
    // exactly, and f04, while f03 is never listed.
    QTest::newRow("from") << int(F::All) << 2 << -1
                          << QStringList{QStringLiteral("f04.rcd"), QStringLiteral("f02.rcd")};
    // The to bound applies to the stop time (start + 10 minutes).
    QTest::newRow("to") << int(F::All) << -1 << 11 << QStringList{QStringLiteral("f01.rcd"), QStringLiteral("f00.rcd")};
    // The to bound at minute 11 keeps f00 and f01, whose stops are 10:10 and 10:11, so it is
    // inclusive too. With both bounds, f01 (10:01 to 10:11) and f02 (10:02 to 10:12) fit inside
    // 10:01 to 10:12; f00 starts too early and f04 stops too late.
    QTest::newRow("both") << int(F::All) << 1 << 12
                          << QStringList{QStringLiteral("f02.rcd"), QStringLiteral("f01.rcd")};
}

void TestCatalogue::filters()
{
    QFETCH(int, status);
    QFETCH(int, fromMinute);
    QFETCH(int, toMinute);
    QFETCH(QStringList, names);
    // Row i gets statuses[i] and starts at minute i, matching the rows described above.
    const int statuses[] = {0, 2, 1, 4, 5};
    for (int i = 0; i < 5; ++i) {
        addRow(QStringLiteral("7"), i, statuses[i]);
    }
    const QDateTime base(QDate(2024, 3, 1), QTime(10, 0));
    DataFileInfoList list;
    list.m_userNumber = QStringLiteral("7");
    // Minutes become epoch seconds of local 10:00 plus the offset; an unused bound is 0, and
    // UploadFilterText is told it is absent.
    list.m_fromTime = fromMinute < 0 ? 0 : base.addSecs(fromMinute * 60).toSecsSinceEpoch();
    list.m_toTime = toMinute < 0 ? 0 : base.addSecs(toMinute * 60).toSecsSinceEpoch();
    list.m_filterText = DataFileInfoList::UploadFilterText(fromMinute >= 0, toMinute >= 0,
                                                           static_cast<DataFileInfoList::StatusFilter>(status));
    // The from bound enters the filter text as parameter ?1 only when it is requested.
    QCOMPARE(list.m_filterText.contains(QLatin1String("?1")), fromMinute >= 0);
    // Five rows fit on one page, so the page count is 1 unless the filters leave nothing.
    QCOMPARE(list.GetUpLoadQueryPage(), names.isEmpty() ? 0 : 1);
    QVERIFY(list.GetUpLoadQueryData(1));
    QStringList got;
    for (const DataFileInformation& record : list.m_records) {
        got.append(record.m_fileName);
    }
    QCOMPARE(got, names);
}

void TestCatalogue::statusUpdate()
{
    addRow(QStringLiteral("7"), 0, 0);
    DataFileInformation record;
    record.m_fileName = QStringLiteral("f00.rcd");
    record.m_deviceNumber = QStringLiteral("QTR-205A1");
    // UpDateLoadStatus returns 1 whenever the statement runs, even when the user matches no row,
    // so only the stored status shows whether anything changed.
    QCOMPARE(record.UpDateLoadStatus(2, QString(), QStringLiteral("8")), 1); // another user's: no change
    QCOMPARE(DbControl::connection().execScalar(QStringLiteral("SELECT i_istatus FROM LOCALDATAFILEINFO")), 0);
    QCOMPARE(record.UpDateLoadStatus(2, QString(), QStringLiteral("7")), 1);
    QCOMPARE(DbControl::connection().execScalar(QStringLiteral("SELECT i_istatus FROM LOCALDATAFILEINFO")), 2);
    // A user number is a bound value: text that would change the statement matches nothing.
    QCOMPARE(record.UpDateLoadStatus(1, QString(), QStringLiteral("7 OR 1=1")), 1);
    QCOMPARE(DbControl::connection().execScalar(QStringLiteral("SELECT i_istatus FROM LOCALDATAFILEINFO")), 2);
}

void TestCatalogue::localCopyChecks()
{
    // The file is written so it exists on disk; the other two rows point at a missing file and
    // carry state 4.
    const QString present = m_dir->filePath(QStringLiteral("f00.rcd"));
    QVERIFY(RecordingFiles::write(present, "x"));
    addRow(QStringLiteral("7"), 0, 5, present);
    addRow(QStringLiteral("7"), 1, 5, m_dir->filePath(QStringLiteral("deleted.rcd")));
    addRow(QStringLiteral("7"), 2, 4, present);
    DataFileInformation record;
    record.m_deviceNumber = QStringLiteral("QTR-205A1");
    record.m_fileName = QStringLiteral("f00.rcd");
    record.m_localPath = present;
    // State 5 with the file present counts as downloaded.
    QCOMPARE(record.IsDownLoadOver(QStringLiteral("7")), 1);
    record.m_fileName = QStringLiteral("f01.rcd");
    record.m_localPath = m_dir->filePath(QStringLiteral("deleted.rcd"));
    // State 5 whose file is missing gives 0.
    QCOMPARE(record.IsDownLoadOver(QStringLiteral("7")), 0);
    record.m_fileName = QStringLiteral("f02.rcd"); // state 4 is ignored
    record.m_localPath = present;
    QCOMPARE(record.IsDownLoadOver(QStringLiteral("7")), 0);
    // Three rows went in and two remain, so these checks removed one row.
    QCOMPARE(DbControl::connection().execScalar(QStringLiteral("SELECT count(*) FROM LOCALDATAFILEINFO")), 2);
}

void TestCatalogue::insertDownloaded()
{
    DataFileInformation record;
    record.m_fileName = QStringLiteral("d.rcd");
    record.m_deviceNumber = QStringLiteral("QTR-205A1");
    record.m_size = 4096;
    record.m_startTime = startText(0);
    record.m_duration = 3600;
    record.m_localPath = QStringLiteral("/x/d.rcd");
    record.m_personName = QStringLiteral("王五");
    // Returns 1 on success; the record's user, size, start, duration, path and person name fill
    // the row.
    QCOMPARE(record.InsertFileInfo(QStringLiteral("7")), 1);
    {
        // The braces end the query before the table is dropped below.
        DbQuery q = DbControl::connection().execQuery(QStringLiteral(
            "SELECT i_userid,i_size,t_starttime,t_stoptime,i_istatus,PersonName FROM LOCALDATAFILEINFO"));
        QCOMPARE(q.getIntField(0), 7);
        QCOMPARE(q.getIntField(1), 4096);
        QCOMPARE(q.getStringField(2), startText(0));
        // The stop time is the start plus the 3600-second duration, which is startText(60).
        QCOMPARE(q.getStringField(3), startText(60));
        // A downloaded recording is stored in status 5, the state the local-copy checks accept.
        QCOMPARE(q.getIntField(4), 5);
        // A non-ASCII person name comes back unchanged.
        QCOMPARE(q.getStringField(5), QStringLiteral("王五"));
    }

    // Dropping the table makes every later statement fail.
    DbControl::connection().execDML(QStringLiteral("DROP TABLE LOCALDATAFILEINFO"));
    QCOMPARE(record.InsertFileInfo(QStringLiteral("7")), 0); // a database error is a failure, not an exception
    QCOMPARE(record.UpDateLoadStatus(2, QString(), QStringLiteral("7")), 0);
    QCOMPARE(record.CheckLocalValid(QStringLiteral("7")), 0);
    DataFileInfoList list;
    list.m_userNumber = QStringLiteral("7");
    // A preset page count of 3 does not survive: a failed count returns 0.
    list.m_pageCount = 3;
    QCOMPARE(list.GetUpLoadQueryPage(), 0);
    // Loading a page reports the failure as false.
    QVERIFY(!list.GetUpLoadQueryData(1));
}

void TestCatalogue::startTimeText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("catalogued"); // empty: the start instant is 0
    const QString start = startText(0);
    QTest::newRow("datetime text") << start << start;
    // Anything after the seconds, fractions or a zone, is dropped; the zone does not shift the
    // stored time.
    QTest::newRow("fractional seconds") << start + QStringLiteral(".123") << start;
    QTest::newRow("zone after the seconds") << start + QStringLiteral("+08:00") << start;
    // Fields without leading zeros parse to the same time.
    QTest::newRow("single-digit fields") << QStringLiteral("2024-3-1 10:0:0") << start;
    // Text without a full date and time, a day that does not exist, or empty text gives instant 0.
    QTest::newRow("date only") << QStringLiteral("2024-03-01") << QString();
    QTest::newRow("not a time") << QStringLiteral("t") << QString();
    QTest::newRow("no such day") << QStringLiteral("2024-02-30 10:00:00") << QString();
    QTest::newRow("empty") << QString() << QString();
}

// A downloaded recording is catalogued at the start time the service gave, whatever follows its seconds.
void TestCatalogue::startTimeText()
{
    QFETCH(QString, text);
    QFETCH(QString, catalogued);
    DataFileInformation record;
    record.m_fileName = QStringLiteral("d.rcd");
    record.m_startTime = text;
    record.m_duration = 60;
    // The catalogued text is read as local time, the same way the start is expected to be stored.
    const qint64 expected =
        catalogued.isEmpty()
            ? 0
            : QDateTime::fromString(catalogued, QStringLiteral("yyyy-MM-dd HH:mm:ss")).toSecsSinceEpoch();
    QCOMPARE(record.StartInstant(), expected);
    // StopInstant is the start plus the 60-second duration, also when the start is 0.
    QCOMPARE(record.StopInstant(), expected + 60);
    QCOMPARE(record.InsertFileInfo(QStringLiteral("7")), 1);
    // strftime with 'utc' reads the stored text as local time and converts it to epoch seconds, so
    // the stored start must denote the same instant as StartInstant, 0 included.
    DbQuery q = DbControl::connection().execQuery(
        QStringLiteral("SELECT strftime('%s', t_starttime, 'utc') FROM LOCALDATAFILEINFO"));
    QCOMPARE(q.getStringField(0).toLongLong(), expected);
}

void TestCatalogue::texts_data()
{
    QTest::addColumn<qint64>("value");
    QTest::addColumn<QString>("size");
    QTest::addColumn<QString>("speed");
    // Values up to 1024 print as whole Bit; above that they are divided by 1024 with two decimals,
    // so 1025 gives 1.00 KB. MB starts only above 1024 KB: 1048576 is 1024.00 KB, and 3670016 /
    // 1048576 = 3.50 MB.
    QTest::newRow("1024") << qint64(1024) << QStringLiteral("1024 Bit") << QStringLiteral("1024 Bit/s");
    QTest::newRow("1025") << qint64(1025) << QStringLiteral("1.00 KB") << QStringLiteral("1.00 KB/s");
    QTest::newRow("1 MiB") << qint64(1048576) << QStringLiteral("1024.00 KB") << QStringLiteral("1024.00 KB/s");
    QTest::newRow("3.5 MiB") << qint64(3670016) << QStringLiteral("3.50 MB") << QStringLiteral("3.50 MB/s");
    QTest::newRow("0") << qint64(0) << QStringLiteral("0 Bit") << QStringLiteral("0 Bit/s");
}

void TestCatalogue::texts()
{
    QFETCH(qint64, value);
    QFETCH(QString, size);
    QFETCH(QString, speed);
    DataFileInformation record;
    record.m_size = value;
    DataFileTransfer transfer;
    // Speed uses the same thresholds and appends /s.
    transfer.m_speed = static_cast<qint32>(value);
    QCOMPARE(record.SizeText(), size);
    QCOMPARE(transfer.SpeedText(), speed);
}

// The ECG tab's library: every row of the user (not one page), newest first, without rows in state 4
// and without the rows of other users.
void TestCatalogue::libraryOfOneUserNewestFirst()
{
    for (int index = 0; index < 20; ++index) {
        // Twenty rows for user 1001 get status index % 3, except index 7 in state 4, so 19 must
        // come back; paths use the unpadded index, as in /store/f19.rcd.
        addRow(QStringLiteral("1001"), index, index == 7 ? 4 : index % 3, QStringLiteral("/store/f%1.rcd").arg(index));
    }
    // A row of user 1002 must not be listed.
    addRow(QStringLiteral("1002"), 30, 0);
    const std::optional<QList<DataFileInformation>> records = RecordingLibrary::load(QStringLiteral("1001"));
    QVERIFY(records.has_value());
    // All 19 come at once, more than the 14 of a list page.
    QCOMPARE(records->size(), 19);
    QCOMPARE(records->first().m_fileName, QStringLiteral("f19.rcd"));
    QCOMPARE(records->first().m_startTime, startText(19));
    QCOMPARE(records->first().m_duration, 600);
    // f19 has status 19 % 3 = 1.
    QCOMPARE(records->first().m_status, 1);
    QCOMPARE(records->first().m_localPath, QStringLiteral("/store/f19.rcd"));
    QCOMPARE(records->first().m_personName, QStringLiteral("P19"));
    // The oldest, f00, comes last.
    QCOMPARE(records->last().m_fileName, QStringLiteral("f00.rcd"));
    for (const DataFileInformation& record : *records) {
        QVERIFY(record.m_fileName != QStringLiteral("f07.rcd"));
    }
    // A user number is a bound value: text that would change the statement finds nothing.
    QCOMPARE(RecordingLibrary::load(QStringLiteral("1001' OR '1'='1"))->size(), 0);
}

void TestCatalogue::libraryOfAClosedDatabase()
{
    DbControl::DBDeInit();
    // A closed database gives no value at all, unlike a query that finds nothing, which gives an
    // empty list.
    QVERIFY(!RecordingLibrary::load(QStringLiteral("1001")).has_value());
}

QTEST_GUILESS_MAIN(TestCatalogue)
#include "test_catalogue.moc"
