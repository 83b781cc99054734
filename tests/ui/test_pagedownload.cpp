/*
 * Runs the download page against a live reference service, with the program directory, settings
 * and database all in one temporary home. The demo account's device gets ten extra old
 * registrations so that the service list spans two pages. For transfer tests, a recording is
 * uploaded and then deleted locally, so the page has something to bring back. Some tests start
 * their own slowed or failing service and point the client at it; init() points back at the shared
 * one before each test. The checks go through the page's list cells, its layout items' enabled and
 * visible states, and the warning ids that RecordingPrompter records.
 */
#include "core/common/appsettings.h"
#include "core/common/lockedvalue.h"
#include "core/common/programpaths.h"
#include "core/common/uitext.h"
#include "core/data/currentuser.h"
#include "core/db/dbcontrol.h"
#include "core/quality/backgroundanalysis.h"
#include "core/service/uploadregistration.h"
#include "core/transfer/transferprotocol.h"
#include "core/transfer/uploadcontroller.h"
#include "support/analysisstandins.h"
#include "support/localrecordings.h"
#include "support/recordingprompter.h"
#include "support/referenceservice.h"
#include "support/servicetarget.h"
#include "ui/ctrl/listdownloaddatactrl.h"
#include "ui/ctrl/owneredit.h"
#include "ui/ctrl/pagerctrlex.h"
#include "ui/kui/layoutview.h"
#include "ui/kui/uiresources.h"
#include "ui/pages/pagedownload.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using TransferProtocol::ChunkSize;

namespace {

// Registrations made beside the demo's five recordings, so that the service's list fills two pages.
constexpr int kExtraRecordings = 10;
// Upper bound in milliseconds for any query or transfer to end before a wait fails.
constexpr int kWaitMs = 30000;

// UploadController needs a page to report to; this one ignores every event so uploads can run
// headless.
class QuietUploadPage final : public UploadController::Page
{
public:
    void transferEvent(int, int) override {}
    void refused(const QString&) override {}
};

} // namespace

// The download page against the reference service: its list pages, a download into the local store,
// cancelling one, and the failures it shows.
class TestPageDownload : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    // Some tests switch to their own service; each test starts again on the shared one.
    void init() { useService(m_service); }
    void cleanupTestCase();
    void listPagesThroughTheServiceRows();
    void deadServiceShowsTheQueryFailure();
    void downloadAddsADownloadedRowWithTheSameBytes();
    void cancelStopsTheDownloadWithoutARow();
    void failedDownloadLeavesTheCatalogueAsItWas();
    void severalChosenRowsQueueAndShowTheirStates();
    void resetEmptiesThePage();

private:
    void useService(ReferenceService& service);
    // A recording uploaded to the service and then removed from this PC (file and catalogue row);
    // sha256 is the hash of its bytes.
    DataFileInformation uploadedElsewhere(const QString& fileName, qint64 size, QByteArray& sha256);
    static void searchAndWait(CPageDownload& page);
    static int rowOf(const CPageDownload& page, const QString& fileName);
    static void click(CPageDownload& page, int item);
    static QString stateOf(const CPageDownload& page, int row);
    static QString text(int id) { return UiResources::instance().text(id); }

    QTemporaryDir m_home;
    ReferenceService m_service;
    QString m_user;
    QString m_device;
};

void TestPageDownload::initTestCase()
{
    QVERIFY(m_home.isValid());
    // The program directory is used with a trailing slash.
    ProgramPaths::instance().setProgramDir(m_home.path() + QLatin1Char('/'));
    QVERIFY(AppSettings::instance().Read());
    DbControl::DBInit(m_home.filePath(QStringLiteral("movira.db")));
    UiResources::instance().load(QStringLiteral("0"), QStringLiteral("zh_CN"));
    REQUIRE_REFERENCE_SERVICE(m_service, true);
    useService(m_service);
    // Older than the demo's recordings, so that the list (newest first) ends with them.
    const qint64 start = QDateTime(QDate(2020, 1, 1), QTime(8, 0)).toSecsSinceEpoch();
    // Ten registrations a day apart, named 20200101080000_01.rcd to 20200110080000_01.rcd (i = 0
    // gives "01", i = 9 gives "10"); with the demo's five they make the fifteen rows checked
    // below.
    for (int i = 0; i < kExtraRecordings; ++i) {
        UploadRegistration registration;
        registration.deviceNumber = m_device;
        registration.fileName =
            QStringLiteral("202001%1").arg(i + 1, 2, 10, QLatin1Char('0')) + QStringLiteral("080000_01.rcd");
        registration.size = 4096;
        registration.startSeconds = start + i * 86400;
        registration.durationSeconds = 3600;
        QString dataId;
        QString message;
        QVERIFY2(registration.Register(dataId, message) == 1, qPrintable(message));
    }
}

void TestPageDownload::cleanupTestCase()
{
    // The user is released before the database is closed.
    CurrentUser::release();
    DbControl::DBDeInit();
}

void TestPageDownload::useService(ReferenceService& service)
{
    // Each service has its own demo user and device, so these are read again on every switch.
    m_user = useDemoAccount(service);
    m_device = service.demoDevice();
    QVERIFY(!m_user.isEmpty());
}

DataFileInformation TestPageDownload::uploadedElsewhere(const QString& fileName, qint64 size, QByteArray& sha256)
{
    // The added file is hashed before upload so a later download can be compared byte for byte.
    const DataFileInformation record = LocalRecordings::add(m_user, m_device, fileName, size);
    sha256 = LocalRecordings::sha256Of(record.m_localPath);
    QuietUploadPage page;
    UploadController uploads(page);
    QString message;
    // Any failure returns an empty record; callers detect it through an empty m_fileName.
    if (record.m_fileName.isEmpty() || uploads.start(record, SubjectInfo(), message) != 1) {
        return {};
    }
    // The upload must end before the catalogue is checked and the file is removed.
    uploads.wait();
    // Status 2 is required after the upload, and once the file is gone CheckLocalValid must return
    // 0.
    if (LocalRecordings::catalogueStatus(m_user, fileName) != 2 || !QFile::remove(record.m_localPath)
        || record.CheckLocalValid(m_user) != 0) {
        return {};
    }
    return record;
}

void TestPageDownload::searchAndWait(CPageDownload& page)
{
    page.search();
    // search() returns at once; the result is only complete when the query stops running.
    QTRY_VERIFY_WITH_TIMEOUT(!page.isQueryRunning(), kWaitMs);
}

int TestPageDownload::rowOf(const CPageDownload& page, const QString& fileName)
{
    // Column 0 holds the file name; -1 means the name is not on the current page.
    for (int row = 0; row < page.list().itemCount(); ++row) {
        if (page.list().cellText(row, 0) == fileName)
            return row;
    }
    return -1;
}

void TestPageDownload::click(CPageDownload& page, int item)
{
    // Buttons are addressed through the layout view by item id and clicked as a user would.
    QTest::mouseClick(page.view().item(item), Qt::LeftButton);
}

QString TestPageDownload::stateOf(const CPageDownload& page, int row)
{
    return page.list().cellText(row, CListDownLoadDataCtrl::kStateColumn);
}

void TestPageDownload::listPagesThroughTheServiceRows()
{
    RecordingPrompter prompter;
    CPageDownload page(prompter);
    page.resize(1100, 540);
    page.show();
    searchAndWait(page);
    // Fifteen rows in all: fourteen on the first page and one on the second, so page 1 is the
    // last.
    QCOMPARE(page.list().itemCount(), 14);
    QCOMPARE(page.pager().currentPage(), 0);
    QCOMPARE(page.pager().lastPage(), 1);
    // Start stays disabled while no row is chosen.
    QVERIFY(!page.view().isItemEnabled(CPageDownload::Start));
    QSet<QString> names;
    for (int row = 0; row < page.list().itemCount(); ++row)
        names.insert(page.list().cellText(row, 0));
    const DataFileInformation& first = page.records().first();
    QCOMPARE(page.list().cellText(0, 1), first.SizeText());
    QCOMPARE(page.list().cellText(0, 2), first.m_startTime);
    QCOMPARE(page.list().cellText(0, 5), first.m_personName);

    page.pager().nextPage();
    QTRY_VERIFY_WITH_TIMEOUT(!page.isQueryRunning(), kWaitMs);
    QCOMPARE(page.list().itemCount(), 1);
    QCOMPARE(page.pager().currentPage(), 1);
    names.insert(page.list().cellText(0, 0));
    // The oldest registration ends the list; every row came once.
    QCOMPARE(page.list().cellText(0, 0), QStringLiteral("20200101080000_01.rcd"));
    // The set counts names once, so 15 proves that no row showed up on both pages.
    QCOMPARE(names.size(), 15);
    QVERIFY(prompter.warningIds().isEmpty());
}

void TestPageDownload::deadServiceShowsTheQueryFailure()
{
    // With the client pointed at nothing, the query fails and warning 4025 is shown once with an
    // empty list.
    pointServiceClientAtNothing();
    RecordingPrompter prompter;
    CPageDownload page(prompter);
    page.show();
    searchAndWait(page);
    QCOMPARE(prompter.warningIds(), (QList<int>{4025}));
    QCOMPARE(page.list().itemCount(), 0);

    // Paging and searching work again once the service answers.
    pointServiceClientAt(m_service.httpPort(), 5);
    searchAndWait(page);
    QCOMPARE(page.list().itemCount(), 14);
    // The query that recovers adds no further warning.
    QCOMPARE(prompter.warningIds(), (QList<int>{4025}));
}

void TestPageDownload::downloadAddsADownloadedRowWithTheSameBytes()
{
    const QString name = QStringLiteral("20240601080000_01.rcd");
    QByteArray original;
    // Two full chunks plus 11 bytes, so the transfer ends with a short last chunk.
    const DataFileInformation record = uploadedElsewhere(name, 2 * ChunkSize + 11, original);
    QVERIFY(!record.m_fileName.isEmpty());
    // Once deleted locally, the catalogue has no row for the name.
    QCOMPARE(LocalRecordings::catalogueStatus(m_user, name), -1);

    // The downloaded recording goes to the analysis, as an imported one does.
    HeldAnalysis analysis;
    analysis.release();
    LockedValue<QString> analysed;
    BackgroundAnalysis background(DbControl::connection(), analysis.function());
    // The listener records the path of each recording the background analysis finishes.
    background.addListener([&analysed](const RecordingKey& key, const RecordingQuality&) { analysed.set(key.path); });
    RecordingPrompter prompter;
    CPageDownload page(prompter);
    page.setBackgroundAnalysis(&background);
    page.show();
    searchAndWait(page);
    const int row = rowOf(page, name);
    QVERIFY(row >= 0);
    page.list().selectRow(row);
    QVERIFY(page.view().isItemEnabled(CPageDownload::Start));
    QVERIFY(!page.view().isItemEnabled(CPageDownload::Cancel));
    QCOMPARE(stateOf(page, row), text(2505));
    click(page, CPageDownload::Start);
    // The download is already under way when the click returns.
    QVERIFY(page.isDownloading());
    QTRY_VERIFY_WITH_TIMEOUT(!page.isDownloading(), kWaitMs);
    QTRY_COMPARE(stateOf(page, row), text(2507));

    QVERIFY(prompter.warningIds().isEmpty());
    // A finished download leaves catalogue status 5 at the path the upload used, with bytes
    // hashing the same as the original.
    QCOMPARE(LocalRecordings::catalogueStatus(m_user, name), 5);
    QCOMPARE(page.records().at(row).m_localPath, record.m_localPath);
    QCOMPARE(LocalRecordings::sha256Of(record.m_localPath), original);
    QTRY_COMPARE(analysed.get(), record.m_localPath);
    // The progress bar is hidden again after the transfer.
    QVERIFY(!page.view().isItemVisible(CPageDownload::Progress));
    // The queue's change reaches the buttons through the event loop.
    QTRY_VERIFY(page.view().isItemEnabled(CPageDownload::Start));
    QVERIFY(!page.view().isItemEnabled(CPageDownload::Cancel));

    // Now on this PC: a second start is refused and starts nothing.
    click(page, CPageDownload::Start);
    // The recording now exists locally, so Start only raises warning 4015.
    QCOMPARE(prompter.warningIds(), (QList<int>{4015}));
    QVERIFY(!page.isDownloading());
}

void TestPageDownload::cancelStopsTheDownloadWithoutARow()
{
    ReferenceService slow;
    REQUIRE_REFERENCE_SERVICE(slow, true);
    // The shared service's defaults are replaced by a restart with a 300 ms delay on each answer.
    slow.stop();
    // Each transfer answer waits, so that the download is still running when it is cancelled.
    QVERIFY2(slow.start(false, {QStringLiteral("--delay-ms"), QStringLiteral("300")}), qPrintable(slow.error()));
    useService(slow);
    const QString name = QStringLiteral("20240602080000_01.rcd");
    QByteArray original;
    // Four chunks at 300 ms each leave time to cancel midway.
    const DataFileInformation record = uploadedElsewhere(name, 4 * ChunkSize, original);
    QVERIFY(!record.m_fileName.isEmpty());

    RecordingPrompter prompter;
    CPageDownload page(prompter);
    page.show();
    searchAndWait(page);
    const int row = rowOf(page, name);
    QVERIFY(row >= 0);
    page.list().selectRow(row);
    click(page, CPageDownload::Start);
    // Progress becomes visible once the transfer is under way; only then is Cancel enabled and
    // Start disabled.
    QTRY_VERIFY_WITH_TIMEOUT(page.view().isItemVisible(CPageDownload::Progress), kWaitMs);
    QVERIFY(page.view().isItemEnabled(CPageDownload::Cancel));
    QVERIFY(!page.view().isItemEnabled(CPageDownload::Start));
    click(page, CPageDownload::Cancel);
    QTRY_VERIFY_WITH_TIMEOUT(!page.isDownloading(), kWaitMs);

    QVERIFY(prompter.warningIds().isEmpty());
    // Cancelling adds no catalogue row, and any partial file stays shorter than the recording.
    QCOMPARE(LocalRecordings::catalogueStatus(m_user, name), -1);
    QVERIFY(QFileInfo(record.m_localPath).size() < record.m_size);
    QVERIFY(!page.view().isItemVisible(CPageDownload::Progress));
    QVERIFY(!page.view().isItemVisible(CPageDownload::Status));
    QVERIFY(page.view().isItemEnabled(CPageDownload::Start));
    QVERIFY(!page.view().isItemEnabled(CPageDownload::Cancel));
}

void TestPageDownload::failedDownloadLeavesTheCatalogueAsItWas()
{
    ReferenceService failing;
    REQUIRE_REFERENCE_SERVICE(failing, true);
    failing.stop();
    // This service answers every exchange with its failure flag.
    QVERIFY2(failing.start(false, {QStringLiteral("--fail-flag")}), qPrintable(failing.error()));
    useService(failing);

    RecordingPrompter prompter;
    CPageDownload page(prompter);
    page.show();
    searchAndWait(page);
    QVERIFY(page.list().itemCount() > 0);
    const int rows = page.list().itemCount();
    const DataFileInformation chosen = page.records().first();
    page.list().selectRow(0);
    click(page, CPageDownload::Start);
    QTRY_VERIFY_WITH_TIMEOUT(!page.isDownloading(), kWaitMs);

    // A single warning 4016, whose text is followed by the file name and UiText 4733, each on its
    // own line.
    QTRY_COMPARE(prompter.warningIds(), (QList<int>{4016}));
    // The service answered every exchange with its failure flag: the box names the recording and says
    // that the service has no data for it (a refusal: not tried again).
    QCOMPARE(prompter.requests().constFirst().message.literal, UiResources::instance().text(4016) + QLatin1Char('\n')
                                                                   + chosen.m_fileName + QLatin1Char('\n')
                                                                   + UiText::text(4733));
    QCOMPARE(LocalRecordings::catalogueStatus(m_user, chosen.m_fileName), -1);
    // No file and no catalogue row are left behind.
    QVERIFY(!QFileInfo::exists(chosen.m_localPath));
    // The list is not reloaded after a transfer.
    QCOMPARE(page.list().itemCount(), rows);
    QCOMPARE(page.list().cellText(0, 0), chosen.m_fileName);
    QVERIFY(page.view().isItemEnabled(CPageDownload::Start));
    // The refused download stays in the queue with its reason until it is queued again or cancelled.
    QVERIFY(page.view().isItemEnabled(CPageDownload::Cancel));
    // The state cell shows text 4871 with %s replaced by the reason, and its tooltip repeats the
    // same text.
    QTRY_COMPARE(stateOf(page, 0), UiResources::instance().text(4871).replace(QLatin1String("%s"), UiText::text(4733)));
    QCOMPARE(page.list().cellToolTip(0, CListDownLoadDataCtrl::kStateColumn), stateOf(page, 0));
}

void TestPageDownload::severalChosenRowsQueueAndShowTheirStates()
{
    ReferenceService slow;
    REQUIRE_REFERENCE_SERVICE(slow, true);
    slow.stop();
    // Each transfer answer waits, so that the first download still runs while the page is looked at.
    QVERIFY2(slow.start(false, {QStringLiteral("--delay-ms"), QStringLiteral("300")}), qPrintable(slow.error()));
    useService(slow);
    const QStringList names = {QStringLiteral("20240603080000_01.rcd"), QStringLiteral("20240604080000_01.rcd")};
    for (const QString& name : names) {
        QByteArray original;
        QVERIFY(!uploadedElsewhere(name, 4 * ChunkSize, original).m_fileName.isEmpty());
    }

    RecordingPrompter prompter;
    CPageDownload page(prompter);
    page.show();
    searchAndWait(page);
    // Rows are sorted so that rows[0] is the one earlier in the list, which the queue downloads
    // first.
    QList<int> rows = {rowOf(page, names[0]), rowOf(page, names[1])};
    QVERIFY(rows[0] >= 0 && rows[1] >= 0);
    std::sort(rows.begin(), rows.end());
    page.list().clearSelection();
    for (int row : rows) {
        // Both rows are added to the selection with whole-row selection before Start is clicked.
        page.list().selectionModel()->select(page.list().model()->index(row, 0),
                                             QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    click(page, CPageDownload::Start);

    // Queued in list order: the first row downloads with its percentage, the second waits its turn.
    const QString downloading = text(2506) + QLatin1Char(' ');
    QTRY_VERIFY_WITH_TIMEOUT(stateOf(page, rows[0]).startsWith(downloading), kWaitMs);
    QVERIFY(stateOf(page, rows[0]).endsWith(QLatin1String(" %")));
    QCOMPARE(stateOf(page, rows[1]), text(4741));
    // Progress moves the first row's percentage on.
    const QString before = stateOf(page, rows[0]);
    // The percentage has to change while the first row is still downloading.
    QTRY_VERIFY_WITH_TIMEOUT(stateOf(page, rows[0]) != before, kWaitMs);
    QVERIFY(stateOf(page, rows[0]).startsWith(downloading));

    // Cancel with both chosen takes both out of the queue; neither is on this PC.
    QVERIFY(page.view().isItemEnabled(CPageDownload::Cancel));
    // With both rows chosen, one Cancel takes both out of the queue and both show text 2505 again.
    click(page, CPageDownload::Cancel);
    QTRY_VERIFY_WITH_TIMEOUT(!page.isDownloading(), kWaitMs);
    QTRY_COMPARE(stateOf(page, rows[0]), text(2505));
    QCOMPARE(stateOf(page, rows[1]), text(2505));
    QVERIFY(prompter.warningIds().isEmpty());
}

void TestPageDownload::resetEmptiesThePage()
{
    RecordingPrompter prompter;
    CPageDownload page(prompter);
    page.show();
    searchAndWait(page);
    QVERIFY(page.list().itemCount() > 0);
    page.list().selectRow(0);
    // clear() empties the list, resets the pager to one page and disables both buttons, even with
    // a row chosen.
    page.clear();
    QCOMPARE(page.list().itemCount(), 0);
    QCOMPARE(page.pager().lastPage(), 0);
    QVERIFY(!page.view().isItemEnabled(CPageDownload::Start));
    QVERIFY(!page.view().isItemEnabled(CPageDownload::Cancel));

    // A query started before a reset shows nothing; the search after it runs once it has ended.
    page.search();
    // The query is still running when clear() is called, so its late answer must not fill the
    // emptied list.
    QVERIFY(page.isQueryRunning());
    page.clear();
    // The start-time field is found by its object name, which is the item id as a number.
    auto* from = page.findChild<COwnerEdit*>(QString::number(CPageDownload::StartTime));
    QVERIFY(from);
    // A start time after every recording makes the follow-up search come back empty, so rows from
    // the cleared query would show.
    from->setFieldText(QStringLiteral("2099-01-01 00:00:00"));
    page.search();
    QTRY_VERIFY_WITH_TIMEOUT(!page.isQueryRunning(), kWaitMs);
    QCOMPARE(page.list().itemCount(), 0);
    QVERIFY(prompter.warningIds().isEmpty());
}

QTEST_MAIN(TestPageDownload)
#include "test_pagedownload.moc"
