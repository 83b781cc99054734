/*
 * Tests the upload page against a catalogue in a fresh database for each test and the reference
 * service on loopback. initTestCase runs once to set the program directory, load the interface
 * texts and require the service. init then opens a new database and logs the demo user in again.
 * addRecording puts a file and its catalogue row in place before a CPageUpload is built on
 * m_boxes, which records the message boxes the page asks for. Most tests search, wait until
 * loadingPage() is back to 0, select rows and click buttons. catalogueStatus then reads the
 * outcome from the catalogue itself, apart from the page.
 */
#include "core/common/appsettings.h"
#include "core/common/programpaths.h"
#include "core/data/currentuser.h"
#include "core/data/datafileinfolist.h"
#include "core/data/userinformation.h"
#include "core/db/dbcontrol.h"
#include "core/quality/recordingqualitytable.h"
#include "core/service/passwordhash.h"
#include "core/transfer/transferjob.h"
#include "core/transfer/transferprotocol.h"
#include "support/recordingprompter.h"
#include "support/referenceservice.h"
#include "support/servicetarget.h"
#include "ui/ctrl/listuploaddatactrl.h"
#include "ui/ctrl/pagerctrlex.h"
#include "ui/kui/layoutview.h"
#include "ui/kui/uiresources.h"
#include "ui/pages/pageupload.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

using Item = CPageUpload::Item;

// The buttons a row selection leaves enabled: quick upload, upload, cancel.
QString buttonStates(const CPageUpload& page)
{
    QString states;
    // The order is fixed, so the expected strings read by position: "001" means only cancel is
    // enabled.
    for (int id : {int(Item::QuickUpload), int(Item::Upload), int(Item::Cancel)})
        states += page.view().isItemEnabled(id) ? QLatin1Char('1') : QLatin1Char('0');
    return states;
}

// Adds to the current selection without clearing it, whole rows at a time. {1, 0} leaves both rows
// selected.
void selectRows(CPageUpload& page, const QList<int>& rows)
{
    QItemSelectionModel* selection = page.list()->selectionModel();
    for (int row : rows)
        selection->select(page.list()->model()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

} // namespace

// The upload page against a catalogue of its own and the reference service on loopback: the search and
// its failure, paging, the row selection rules, and uploads started from its buttons.
class TestPageUpload : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void pagingThroughThirtyRows();
    void statusBoxesFilterAndGuardTheSearch_data();
    void statusBoxesFilterAndGuardTheSearch();
    void failedQueryWarnsAndBlocksPaging();
    void resetDropsTheQueryItOvertook();
    void selectionRules_data();
    void selectionRules();
    void uploadsSelectedRowsOneAfterAnother();
    void uploadWithoutSubjectQuestionStartsNothing();
    void cancelledSubjectDialogUploadsNothing();
    void poorRecordingIsWarnedOfBeforeUpload_data();
    void poorRecordingIsWarnedOfBeforeUpload();
    void failedUploadLeavesTheCatalogueRow();
    void stoppedUploadShowsNotUploaded_data();
    void stoppedUploadShowsNotUploaded();
    void finishedUploadShowsUploadedAtOnce();
    void reloadAskedDuringAQueryFollowsIt();
    void doubleClickShowsTheRecording();

private:
    void useService(ReferenceService& service);
    // A recording in the local store with its catalogue row in `status`; the start hour orders the rows.
    DataFileInformation addRecording(int index, int status, qint64 size = 1000);
    int catalogueStatus(const QString& fileName) const;
    // Searches and waits for the first page.
    void searchAndWait(CPageUpload& page);

    // Holds the program directory for the whole run, while m_data is replaced in each init.
    QTemporaryDir m_home;
    // Replacing it destroys the previous test's directory, so each test starts with an empty
    // database file.
    std::unique_ptr<QTemporaryDir> m_data;
    // Started once in initTestCase; failedUploadLeavesTheCatalogueRow points the client away from
    // it for a while and back again.
    ReferenceService m_service;
    // Filled by useService after each login; it names the user's data folder and owns every
    // catalogue row written here.
    QString m_user;
    // Cleared in init, so warningIds() and requests() hold only what the current test caused.
    RecordingPrompter m_boxes;
};

void TestPageUpload::initTestCase()
{
    QVERIFY(m_home.isValid());
    ProgramPaths::instance().setProgramDir(m_home.path() + QLatin1Char('/'));
    // Language "0", whose texts the status cells below are compared with.
    UiResources::instance().load(QStringLiteral("0"), QStringLiteral("zh_CN"));
    // Runs once for the class; every test below relies on this service.
    REQUIRE_REFERENCE_SERVICE(m_service, true);
}

void TestPageUpload::init()
{
    m_data = std::make_unique<QTemporaryDir>();
    // A new database file per test, so row counts and statuses never carry over between tests.
    DbControl::DBInit(m_data->filePath(QStringLiteral("movira.db")));
    // The login must be repeated because the database it wrote to was just replaced.
    useService(m_service);
    m_boxes.clear();
}

void TestPageUpload::cleanup()
{
    // Closed after each test so the next init can open its own file.
    DbControl::DBDeInit();
}

void TestPageUpload::cleanupTestCase()
{
    CurrentUser::release();
}

void TestPageUpload::useService(ReferenceService& service)
{
    // Points the client at the service's HTTP port, then stores its TCP port and rereads the
    // settings so that port takes effect.
    pointServiceClientAt(service.httpPort(), 5);
    AppSettings::WriteValue(QStringLiteral("SERVER"), QStringLiteral("tcpport"), QString::number(service.tcpPort()));
    QVERIFY(AppSettings::instance().Read());
    QString hash;
    // The login below is given the hash, not the plain password.
    HashPassword(service.demoPassword(), hash);
    QString message;
    // A return of 1 is the only result accepted as a successful login.
    QCOMPARE(UserInformation::create()->userLogin(service.demoUser(), hash, 0, 0, message), 1);
    m_user = CurrentUser::userNumber();
}

DataFileInformation TestPageUpload::addRecording(int index, int status, qint64 size)
{
    const QString folder = AppSettings::instance().dataRoot() + m_user + QStringLiteral("/MVR1200A0001/");
    QDir().mkpath(folder);
    DataFileInformation record;
    // The index is padded to four digits: index 7 gives "20240501000007_01.rcd".
    record.m_fileName = QStringLiteral("2024050100%1_01.rcd").arg(index, 4, 10, QLatin1Char('0'));
    record.m_deviceNumber = QStringLiteral("MVR1200A0001");
    record.m_size = size;
    // Each index starts one hour later: index 3 gives "2024-05-01 03:00:00" and index 30 gives
    // "2024-05-02 06:00:00". The highest index is therefore listed first.
    record.m_startTime = QDateTime(QDate(2024, 5, 1), QTime(0, 0))
                             .addSecs(qint64(index) * 3600)
                             .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // 600 seconds, which the duration column shows as "00:10:00".
    record.m_duration = 600;
    record.m_localPath = folder + record.m_fileName;
    record.m_personName = QStringLiteral("王%1").arg(index);
    QFile file(record.m_localPath);
    // The content is `size` bytes, each equal to the index. On failure an empty record is
    // returned, and callers check for its empty file name.
    if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray(size, char(index))) != size)
        return {};
    file.close();
    // The row is inserted first and its status set after; both calls must report 1.
    if (record.InsertFileInfo(m_user) != 1 || record.UpDateLoadStatus(status, QString(), m_user) != 1)
        return {};
    // Copied into the returned record only after the database accepted it.
    record.m_status = status;
    return record;
}

int TestPageUpload::catalogueStatus(const QString& fileName) const
{
    DataFileInfoList list;
    list.m_userNumber = m_user;
    // Uses the All status filter, so a row is found whatever its status.
    list.m_filterText = DataFileInfoList::UploadFilterText(false, false, DataFileInfoList::StatusFilter::All);
    const int pages = list.GetUpLoadQueryPage();
    // Walks the pages in order and stops early if one fails to load. A missing file name gives -1.
    for (int page = 1; page <= pages && list.GetUpLoadQueryData(page); ++page) {
        for (const DataFileInformation& record : list.m_records) {
            if (record.m_fileName == fileName)
                return record.m_status;
        }
    }
    return -1;
}

void TestPageUpload::searchAndWait(CPageUpload& page)
{
    page.search();
    // Checking that a load really started keeps the wait below from passing before the query has
    // begun.
    QVERIFY(page.loadingPage() != 0);
    QTRY_COMPARE(page.loadingPage(), 0);
}

void TestPageUpload::pagingThroughThirtyRows()
{
    for (int i = 1; i <= 30; ++i)
        QVERIFY(!addRecording(i, 0).m_fileName.isEmpty());
    CPageUpload page(m_boxes);
    searchAndWait(page);
    QCOMPARE(page.pager()->currentPage(), 0);
    // 30 rows at 14 per page give pages 0, 1 and 2, the last holding 30 − 28 = 2.
    QCOMPARE(page.pager()->lastPage(), 2);
    QCOMPARE(page.list()->itemCount(), 14);
    // Newest start time first.
    QCOMPARE(page.records().first().m_personName, QStringLiteral("王30"));

    page.pager()->lastPageClicked();
    QTRY_COMPARE(page.loadingPage(), 0);
    QCOMPARE(page.pager()->currentPage(), 2);
    QCOMPARE(page.list()->itemCount(), 2);
    // The last page holds the two oldest rows, index 2 then index 1.
    QCOMPARE(page.records().at(1).m_personName, QStringLiteral("王1"));
    QCOMPARE(page.list()->cellText(0, 1), QStringLiteral("1000 Bit"));
    QCOMPARE(page.list()->cellText(0, 3), QStringLiteral("00:10:00"));
    // The status text for status 0.
    QCOMPARE(page.list()->cellText(0, 4), QStringLiteral("未上传"));
    QVERIFY(m_boxes.requests().isEmpty());
}

void TestPageUpload::statusBoxesFilterAndGuardTheSearch_data()
{
    QTest::addColumn<bool>("other");
    QTest::addColumn<bool>("notUploaded");
    QTest::addColumn<QList<int>>("statuses"); // of the rows found, newest first
    // The rows come newest first: index 3 with status 1, index 2 with status 2, index 1 with
    // status 0.
    QTest::newRow("both") << true << true << QList<int>{1, 2, 0};
    QTest::newRow("other only") << true << false << QList<int>{2};
    QTest::newRow("not uploaded only") << false << true << QList<int>{0};
    QTest::newRow("neither") << false << false << QList<int>{1};
}

void TestPageUpload::statusBoxesFilterAndGuardTheSearch()
{
    QFETCH(bool, other);
    QFETCH(bool, notUploaded);
    QFETCH(QList<int>, statuses);
    addRecording(1, 0);
    addRecording(2, 2);
    addRecording(3, 1);
    CPageUpload page(m_boxes);
    // Both boxes start checked, so each click below unchecks one.
    QCOMPARE(page.view().itemCheck(Item::Other), true);
    QCOMPARE(page.view().itemCheck(Item::NotUploaded), true);
    if (!other)
        QTest::mouseClick(page.view().item(Item::Other), Qt::LeftButton);
    if (!notUploaded)
        QTest::mouseClick(page.view().item(Item::NotUploaded), Qt::LeftButton);
    // Search is enabled only while at least one box is checked. searchAndWait calls search()
    // directly, so the "neither" row still runs a query.
    QCOMPARE(page.view().isItemEnabled(Item::Search), other || notUploaded);
    searchAndWait(page);
    QList<int> found;
    for (const DataFileInformation& record : page.records())
        found.append(record.m_status);
    QCOMPARE(found, statuses);
}

void TestPageUpload::failedQueryWarnsAndBlocksPaging()
{
    for (int i = 1; i <= 20; ++i)
        addRecording(i, 0);
    CPageUpload page(m_boxes);
    searchAndWait(page);
    // 20 rows give pages 0 and 1, the second holding 6.
    QCOMPARE(page.pager()->lastPage(), 1);
    // A catalogue the query cannot read, as a database of the wrong version would be.
    DbControl::connection().execDML(QStringLiteral("ALTER TABLE LOCALDATAFILEINFO RENAME TO gone;"));
    page.pager()->nextPage();
    // The warning is recorded once the failed query has been handled, so it is waited for.
    QTRY_COMPARE(m_boxes.warningIds(), (QList<int>{4120}));
    QCOMPARE(m_boxes.requests().first().title.id, 3000);
    // Paging stays blocked until the next reset.
    QCOMPARE(page.loadingPage(), 2);
    DbControl::connection().execDML(QStringLiteral("ALTER TABLE gone RENAME TO LOCALDATAFILEINFO;"));
    page.pager()->firstPage();
    // Even with the table restored, the first-page request must not start a load within this wait.
    QTest::qWait(50);
    QCOMPARE(page.loadingPage(), 2);
    // Only a reset sets loadingPage() back to 0 and lets a search run again.
    page.clear();
    QCOMPARE(page.loadingPage(), 0);
    searchAndWait(page);
    QCOMPARE(page.list()->itemCount(), 14);
}

void TestPageUpload::resetDropsTheQueryItOvertook()
{
    addRecording(1, 0);
    addRecording(2, 2);
    addRecording(3, 1);
    CPageUpload page(m_boxes);
    // Started without waiting, so the reset below arrives while the query runs.
    page.search();
    // The logout comes while the query runs; the next search must show its own rows only.
    page.clear();
    // Gives the dropped query time to finish; its rows must not reach the list.
    QTest::qWait(100);
    QCOMPARE(page.list()->itemCount(), 0);
    // With Other unchecked, only the status 0 row should be found.
    QTest::mouseClick(page.view().item(Item::Other), Qt::LeftButton);
    searchAndWait(page);
    // An extra wait, so that any late rows from the dropped query would show up here.
    QTest::qWait(50);
    QCOMPARE(page.list()->itemCount(), 1);
    QCOMPARE(page.records().first().m_status, 0);
    // Without a search since the reset, a reload lists nothing.
    page.clear();
    // With no search since the reset, there is no page to reload, and no load starts.
    page.reloadShownPage();
    QCOMPARE(page.loadingPage(), 0);
    QCOMPARE(page.list()->itemCount(), 0);
}

void TestPageUpload::selectionRules_data()
{
    // Rows shown newest first: 0 has status 1, 1 status 2, 2 status 0. Each step selects (+n) or
    // deselects (-n) a row; the buttons are quick upload, upload, cancel.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("buttons");
    // Each string gives the quick upload, upload and cancel buttons, in that order.
    QTest::newRow("nothing selected") << QStringList{} << QStringLiteral("000");
    QTest::newRow("not uploaded") << QStringList{QStringLiteral("+2")} << QStringLiteral("110");
    QTest::newRow("uploading status") << QStringList{QStringLiteral("+0")} << QStringLiteral("110");
    QTest::newRow("uploaded alone") << QStringList{QStringLiteral("+1")} << QStringLiteral("000");
    QTest::newRow("uploaded after not uploaded")
        << QStringList{QStringLiteral("+2"), QStringLiteral("+1")} << QStringLiteral("110");
    QTest::newRow("selection emptied") << QStringList{QStringLiteral("+2"), QStringLiteral("-2")}
                                       << QStringLiteral("000");
}

void TestPageUpload::selectionRules()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, buttons);
    addRecording(1, 0);
    addRecording(2, 2);
    addRecording(3, 1);
    CPageUpload page(m_boxes);
    searchAndWait(page);
    QItemSelectionModel* selection = page.list()->selectionModel();
    for (const QString& step : std::as_const(steps)) {
        // The text after the sign is the row: "+2" selects row 2 and "-2" deselects it.
        const QModelIndex index = page.list()->model()->index(step.mid(1).toInt(), 0);
        selection->select(
            index, (step.startsWith(QLatin1Char('+')) ? QItemSelectionModel::Select : QItemSelectionModel::Deselect)
                       | QItemSelectionModel::Rows);
    }
    QCOMPARE(buttonStates(page), buttons);
}

void TestPageUpload::uploadsSelectedRowsOneAfterAnother()
{
    // One byte-count more than a chunk, so this file needs at least two chunks and reports
    // progress.
    const DataFileInformation older = addRecording(1, 0, TransferProtocol::ChunkSize + 5);
    const DataFileInformation newer = addRecording(2, 0, 300);
    CPageUpload page(m_boxes);
    QStringList presets;
    SubjectInfo subject;
    subject.name = QStringLiteral("赵六");
    // Answers at once with the same subject and records the preset the page offers.
    page.setSubjectQuestion([&](QWidget*, const QString& preset, const QString&, auto answer) {
        presets.append(preset);
        answer(subject);
    });
    QSignalSpy events(&page, &CPageUpload::transferEventHandled);
    searchAndWait(page);
    // Row 0 is the newer recording and row 1 the older.
    selectRows(page, {1, 0});
    QTest::mouseClick(page.view().item(Item::Upload), Qt::LeftButton);
    // A single question covers both rows, and its preset is the person name of the newer one.
    QCOMPARE(presets, QStringList{newer.m_personName});
    QVERIFY(page.isUploading());
    QVERIFY(page.view().isItemEnabled(Item::Cancel));
    QVERIFY(!page.view().isItemEnabled(Item::Upload));
    // While they are queued, no selected row offers another upload; each offers its cancel.
    page.list()->clearSelection();
    selectRows(page, {1});
    QCOMPARE(buttonStates(page), QStringLiteral("001"));
    selectRows(page, {0});
    QCOMPARE(buttonStates(page), QStringLiteral("001"));

    // Each recording must reach status 2 in the catalogue within 20 seconds.
    QTRY_COMPARE_WITH_TIMEOUT(catalogueStatus(older.m_fileName), 2, 20000);
    QTRY_COMPARE_WITH_TIMEOUT(catalogueStatus(newer.m_fileName), 2, 20000);
    QTRY_VERIFY(!page.isUploading());
    QList<int> ends;
    bool progressShown = false;
    // Keeps the non-progress event codes in order and notes that a progress event was seen.
    for (const QList<QVariant>& event : std::as_const(events)) {
        if (event.at(0).toInt() != TransferEvent::Progress)
            ends.append(event.at(0).toInt());
        else
            progressShown = true;
    }
    // Two non-progress events per recording, the same pair for each.
    QCOMPARE(ends, (QList<int>{3, 2, 3, 2}));
    QVERIFY(progressShown);
    // The page reloads after the uploads; the newest row then shows status 2's text.
    QTRY_COMPARE(page.loadingPage(), 0);
    QCOMPARE(page.list()->cellText(0, 4), QStringLiteral("已上传"));
    QVERIFY(!page.view().isItemVisible(Item::Progress));
    QVERIFY(m_boxes.requests().isEmpty());
}

void TestPageUpload::uploadWithoutSubjectQuestionStartsNothing()
{
    // No subject question is set, so the click must start neither an upload nor a reload.
    const DataFileInformation record = addRecording(1, 0);
    CPageUpload page(m_boxes);
    searchAndWait(page);
    selectRows(page, {0});
    QTest::mouseClick(page.view().item(Item::Upload), Qt::LeftButton);
    QVERIFY(!page.isUploading());
    QCOMPARE(page.loadingPage(), 0);
    QCOMPARE(catalogueStatus(record.m_fileName), 0);
}

void TestPageUpload::cancelledSubjectDialogUploadsNothing()
{
    const DataFileInformation record = addRecording(1, 0);
    CPageUpload page(m_boxes);
    int asked = 0;
    page.setSubjectQuestion([&](QWidget*, const QString&, const QString&, auto answer) {
        ++asked;
        // An empty answer is how a cancelled dialog reports back.
        answer(std::nullopt);
    });
    searchAndWait(page);
    selectRows(page, {0});
    QTest::mouseClick(page.view().item(Item::Upload), Qt::LeftButton);
    QCOMPARE(asked, 1);
    QVERIFY(!page.isUploading());
    // No reload either.
    QCOMPARE(page.loadingPage(), 0);
    QCOMPARE(catalogueStatus(record.m_fileName), 0);
}

void TestPageUpload::poorRecordingIsWarnedOfBeforeUpload_data()
{
    QTest::addColumn<int>("verdict"); // -1: not analysed
    QTest::addColumn<QString>("cell");
    QTest::addColumn<bool>("warned");
    // 228 usable seconds out of 600 is 38%, the share both cells show.
    QTest::newRow("poor") << int(EcgQualityVerdict::Poor) << "差 38%" << true;
    QTest::newRow("fair") << int(EcgQualityVerdict::Fair) << "一般 38%" << false;
    QTest::newRow("not analysed") << -1 << "" << false;
}

// The page reads the stored summary with the rows: the quality column shows it, and the subject
// question is asked with the warning for a poor recording only.
void TestPageUpload::poorRecordingIsWarnedOfBeforeUpload()
{
    QFETCH(int, verdict);
    QFETCH(QString, cell);
    QFETCH(bool, warned);
    const DataFileInformation record = addRecording(1, 0);
    // A summary is stored only for the analysed cases; -1 leaves the recording without one.
    if (verdict >= 0) {
        RecordingQuality quality;
        quality.verdict = EcgQualityVerdict(verdict);
        quality.usableSeconds = 228;
        quality.durationSeconds = 600;
        const RecordingKey key = RecordingKey::of(record, m_user);
        RecordingQualityTable::store(DbControl::connection(), key, *RecordingQualityTable::stampOf(key.path), quality);
    }
    CPageUpload page(m_boxes);
    QStringList warnings;
    page.setSubjectQuestion([&](QWidget*, const QString&, const QString& warning, auto answer) {
        warnings.append(warning);
        answer(std::nullopt);
    });
    searchAndWait(page);
    // The quality column is filled from the stored summary when the rows are read.
    QCOMPARE(page.list()->cellText(0, CListUpLoadDataCtrl::kQualityColumn), cell);
    selectRows(page, {0});
    QTest::mouseClick(page.view().item(Item::Upload), Qt::LeftButton);
    // The question is asked once in every case; only its warning text changes.
    QCOMPARE(warnings.size(), 1);
    QCOMPARE(warnings.at(0).isEmpty(), !warned);
    if (warned)
        QVERIFY2(warnings.at(0).contains(QStringLiteral("38%")), qPrintable(warnings.at(0)));
}

void TestPageUpload::failedUploadLeavesTheCatalogueRow()
{
    ReferenceService failing;
    REQUIRE_REFERENCE_SERVICE(failing, true);
    failing.stop();
    // Restarted with the failing flag before any client is pointed at it.
    QVERIFY2(failing.start(false, {QStringLiteral("--fail-flag")}), qPrintable(failing.error()));
    // Logs in at the failing service, so m_user and the recording below belong to that login.
    useService(failing);
    const DataFileInformation record = addRecording(1, 0, TransferProtocol::ChunkSize + 3);
    CPageUpload page(m_boxes);
    page.setSubjectQuestion([](QWidget*, const QString&, const QString&, auto answer) { answer(SubjectInfo()); });
    searchAndWait(page);
    selectRows(page, {0});
    QTest::mouseClick(page.view().item(Item::Upload), Qt::LeftButton);
    // The failure is reported through a warning box, which is waited for.
    QTRY_COMPARE(m_boxes.warningIds(), (QList<int>{4012}));
    QTRY_VERIFY(!page.isUploading());
    // The catalogue row keeps status 0 after the failure.
    QCOMPARE(catalogueStatus(record.m_fileName), 0);
    QVERIFY(!page.view().isItemVisible(Item::Progress));
    // Points back at the shared service before `failing` is destroyed at the end of this scope.
    useService(m_service);
}

void TestPageUpload::stoppedUploadShowsNotUploaded_data()
{
    // How the upload is stopped while its first chunk's progress is shown: the cancel button, or the
    // program being left.
    QTest::addColumn<bool>("leaving");
    // The service keeps what earlier tests uploaded: each row uploads a recording of its own.
    QTest::addColumn<int>("index");
    // Indices 41 and 42 also differ from finishedUploadShowsUploadedAtOnce's 43.
    QTest::newRow("cancel") << false << 41;
    QTest::newRow("program left") << true << 42;
}

void TestPageUpload::stoppedUploadShowsNotUploaded()
{
    QFETCH(bool, leaving);
    QFETCH(int, index);
    // Four chunks, so the upload is still running when the first progress event arrives.
    const DataFileInformation record = addRecording(index, 0, 4 * TransferProtocol::ChunkSize);
    CPageUpload page(m_boxes);
    page.setSubjectQuestion([](QWidget*, const QString&, const QString&, auto answer) { answer(SubjectInfo()); });
    QStringList shownAtEvent;
    // Records the status cell after each event. The stop is triggered at the first progress event,
    // once the start's text has been recorded.
    connect(&page, &CPageUpload::transferEventHandled, &page, [&](int code) {
        if (code == TransferEvent::Progress && shownAtEvent.size() == 1) {
            if (leaving)
                page.stopTransfer();
            else
                QTest::mouseClick(page.view().item(Item::Cancel), Qt::LeftButton);
        }
        shownAtEvent.append(page.list()->cellText(0, 4));
    });
    searchAndWait(page);
    selectRows(page, {0});
    QTest::mouseClick(page.view().item(Item::Upload), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!page.isUploading(), 20000);
    // Stopped either way, the catalogue row stays at status 0.
    QCOMPARE(catalogueStatus(record.m_fileName), 0);
    if (!leaving) {
        // Shown when the stop is handled, before any reload: started, progress, stopped.
        QCOMPARE(shownAtEvent,
                 (QStringList{QStringLiteral("上传中"), QStringLiteral("上传中"), QStringLiteral("未上传")}));
        QTRY_COMPARE(page.loadingPage(), 0);
        QCOMPARE(page.list()->cellText(0, 4), QStringLiteral("未上传"));
    }
    // A new page, as the next program start would build it.
    CPageUpload next(m_boxes);
    searchAndWait(next);
    if (leaving) {
        // Left with the upload queued: the next start takes it up again and finishes it.
        QTRY_COMPARE_WITH_TIMEOUT(catalogueStatus(record.m_fileName), 2, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!next.isUploading(), 20000);
    } else {
        // Cancelled, it left the queue: the next start lists it as not uploaded and leaves it so.
        QCOMPARE(next.list()->cellText(0, 4), QStringLiteral("未上传"));
        QVERIFY(!next.isUploading());
    }
    QVERIFY(m_boxes.requests().isEmpty());
}

void TestPageUpload::finishedUploadShowsUploadedAtOnce()
{
    // 300 bytes, a single chunk, so the upload finishes quickly.
    const DataFileInformation record = addRecording(43, 0, 300);
    CPageUpload page(m_boxes);
    page.setSubjectQuestion([](QWidget*, const QString&, const QString&, auto answer) { answer(SubjectInfo()); });
    // One entry per event code, holding the status text shown when that code was last handled.
    QMap<int, QString> shownAtEvent;
    connect(&page, &CPageUpload::transferEventHandled, &page,
            [&](int code) { shownAtEvent.insert(code, page.list()->cellText(0, 4)); });
    searchAndWait(page);
    selectRows(page, {0});
    QTest::mouseClick(page.view().item(Item::Upload), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!page.isUploading(), 20000);
    // The list query the start asked for may still run when the end comes.
    QCOMPARE(shownAtEvent.value(TransferEvent::Started), QStringLiteral("上传中"));
    QCOMPARE(shownAtEvent.value(TransferEvent::Finished), QStringLiteral("已上传"));
    // After the reload the start asked for, the cell still shows status 2's text.
    QTRY_COMPARE(page.loadingPage(), 0);
    QCOMPARE(page.list()->cellText(0, 4), QStringLiteral("已上传"));
    QCOMPARE(catalogueStatus(record.m_fileName), 2);
}

void TestPageUpload::reloadAskedDuringAQueryFollowsIt()
{
    DataFileInformation record = addRecording(1, 0);
    CPageUpload page(m_boxes);
    // Started without waiting, so the status change and reload below happen while the query runs.
    page.search();
    QVERIFY(page.loadingPage() != 0);
    // The query that runs may have read the row before this change; the reload asked now must not
    // be dropped because of it.
    QCOMPARE(record.UpDateLoadStatus(2, QString(), m_user), 1);
    page.reloadShownPage();
    // The reload must still happen after the query and show the new status.
    QTRY_COMPARE(page.list()->cellText(0, 4), QStringLiteral("已上传"));
    QTRY_COMPARE(page.loadingPage(), 0);
}

// A double click on a row asks for its recording in the ECG tab; a click on no row asks nothing.
void TestPageUpload::doubleClickShowsTheRecording()
{
    for (int i = 1; i <= 3; ++i)
        QVERIFY(!addRecording(i, 0).m_fileName.isEmpty());
    CPageUpload page(m_boxes);
    // Shown at a set size so the rows have real positions to click on.
    page.resize(1000, 600);
    page.show();
    searchAndWait(page);
    QSignalSpy asked(&page, &CPageUpload::recordingOpenRequested);
    QAbstractItemView& list = *page.list();
    // The on-screen rectangle of the second row, used for the clicks.
    const QRect second = list.visualRect(list.model()->index(1, 0));
    // A double click as the window system delivers it: a click, then the second press as a double click.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, second.center());
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, second.center());
    QCOMPARE(asked.size(), 1);
    // The signal carries the local path of the row that was double-clicked.
    QCOMPARE(asked.first().first().toString(), page.records().at(1).m_localPath);
    QVERIFY(asked.first().first().toString().endsWith(page.records().at(1).m_fileName));
    // A point near the bottom of the viewport, below the three rows, where no row lies.
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(5, list.viewport()->height() - 5));
    QCOMPARE(asked.size(), 1);
}

// Builds the application the widgets need and runs every test slot.
QTEST_MAIN(TestPageUpload)
#include "test_pageupload.moc"
