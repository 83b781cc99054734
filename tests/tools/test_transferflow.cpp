/*
 * Runs uploads and downloads through UploadController and DownloadController against the reference
 * service on loopback, with a temporary program directory and database set up once in
 * initTestCase. RecordingPage stands in for the window: the transfer thread reports events to it
 * under a mutex, and a hook can ask the controller to stop from inside an event. Tests compare
 * progress percents with chunksOf, hash the local file against the service's assembled copy found
 * through assembledPath, and read catalogue statuses. init points the client at the shared service
 * before each test; tests that start a service with special options call useService on it
 * themselves.
 */
#include "core/common/appsettings.h"
#include "core/common/programpaths.h"
#include "core/data/datafileinfolist.h"
#include "core/db/dbcontrol.h"
#include "core/recording/datahead.h"
#include "core/transfer/downloadcontroller.h"
#include "core/transfer/downloadconversation.h"
#include "core/transfer/transferjob.h"
#include "core/transfer/transferprotocol.h"
#include "core/transfer/uploadcontroller.h"
#include "support/localrecordings.h"
#include "support/referenceservice.h"
#include "support/servicetarget.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <mutex>
#include <thread>

using TransferProtocol::ChunkSize;

namespace {

struct Event
{
    QString fileName; // the controller's current record when the event came
    // A TransferEvent value, or the TransferState value reported when a stop ends the transfer.
    int code;
    // Only read for Progress events, by percents().
    int percent;
};

// The page of a test: records every event with the record it belongs to; a hook may act on an event
// (ask for a stop) while the transfer thread waits, as a window would.
class RecordingPage : public UploadController::Page
{
public:
    // Optional; when set, names the record each event is stored with, which lets a test tell two
    // uploads' events apart.
    std::function<QString()> currentName;
    // Optional; called on the transfer thread after the event is stored and the lock released.
    std::function<void(int code)> hook;

    void transferEvent(int code, int percent) override
    {
        {
            const std::lock_guard lock(m_mutex);
            // The lock guards the lists because events arrive on the transfer thread while the
            // test thread may be reading them.
            m_events.append({currentName ? currentName() : QString(), code, percent});
        }
        // Called outside the lock, so a hook that leads to another event on this thread cannot
        // block on a mutex it already holds.
        if (hook) {
            hook(code);
        }
    }
    void refused(const QString& message) override
    {
        const std::lock_guard lock(m_mutex);
        m_refusals.append(message);
    }

    QList<Event> events() const
    {
        const std::lock_guard lock(m_mutex);
        return m_events;
    }
    QList<int> percents() const
    {
        QList<int> values;
        for (const Event& event : events()) {
            if (event.code == TransferEvent::Progress) {
                values.append(event.percent);
            }
        }
        return values;
    }
    // 0 when nothing has been reported yet.
    int last() const { return events().isEmpty() ? 0 : events().last().code; }
    QStringList refusals() const
    {
        const std::lock_guard lock(m_mutex);
        return m_refusals;
    }

private:
    // Mutable so the const readers can lock it.
    mutable std::mutex m_mutex;
    QList<Event> m_events;
    QStringList m_refusals;
};

// Rounds up: 1 byte gives 1 chunk, ChunkSize bytes 1, ChunkSize + 1 bytes 2, 3 × ChunkSize + 5
// bytes 4.
int chunksOf(qint64 size)
{
    return int((size + ChunkSize - 1) / ChunkSize);
}

} // namespace

// Uploads and downloads through the page's controllers against the reference service on loopback:
// the bytes that arrive, the events the page sees, and the catalogue statuses they leave.
class TestTransferFlow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void uploadThenDownload_data();
    void uploadThenDownload();
    void interruptedUploadSendsOnlyTheMissingChunks();
    void stoppedUploadGoesBackToNotUploadedAndResumes_data();
    void stoppedUploadGoesBackToNotUploadedAndResumes();
    void interruptedDownloadResumes();
    void failuresLeaveTheCatalogueAsItWas();
    void automaticUploadWaitsForTheRunningOne();

private:
    // Points the client at a service and logs its demo user in.
    void useService(ReferenceService& service);
    // A recording in the local store and a catalogue row in status 0, as an import leaves it.
    DataFileInformation addRecording(const QString& fileName, qint64 size);
    // The row's status, -1 when the catalogue has no row of that name.
    int catalogueStatus(const QString& fileName) const;
    // The service's list entry of a recording (a record in status 3 with its place in the store).
    std::optional<DataFileInformation> remoteRecord(const QString& dataId) const;
    // Makes a recording "not on this PC": the local copy goes, and with it the catalogue row.
    void forgetLocally(const DataFileInformation& record);
    static QString assembledPath(const ReferenceService& service, const QString& dataId);
    static int chunkFilesOf(const ReferenceService& service, const QString& dataId);

    QTemporaryDir m_home;
    ReferenceService m_service;
    QString m_user;
    QString m_device;
};

void TestTransferFlow::initTestCase()
{
    QVERIFY(m_home.isValid());
    // Set before anything else, so the files and database these tests create live in the temporary
    // directory.
    ProgramPaths::instance().setProgramDir(m_home.path() + QLatin1Char('/'));
    DbControl::DBInit(m_home.filePath(QStringLiteral("movira.db")));
    REQUIRE_REFERENCE_SERVICE(m_service, true);
}

void TestTransferFlow::init()
{
    // Each test starts on the shared service, so a test that switched to a service of its own
    // leaves nothing behind for the next.
    useService(m_service);
}

void TestTransferFlow::cleanupTestCase()
{
    DbControl::DBDeInit();
}

void TestTransferFlow::useService(ReferenceService& service)
{
    // m_user and m_device key every local recording and catalogue lookup that follows.
    m_user = useDemoAccount(service);
    m_device = service.demoDevice();
    QVERIFY(!m_user.isEmpty());
}

DataFileInformation TestTransferFlow::addRecording(const QString& fileName, qint64 size)
{
    return LocalRecordings::add(m_user, m_device, fileName, size);
}

int TestTransferFlow::catalogueStatus(const QString& fileName) const
{
    return LocalRecordings::catalogueStatus(m_user, fileName);
}

std::optional<DataFileInformation> TestTransferFlow::remoteRecord(const QString& dataId) const
{
    DataFileInfoList list(AppSettings::instance().dataRoot());
    // Pages through the service's list from page 1, stopping at the first record with this
    // identifier, at the last page, or when a page query fails.
    for (int page = 1; list.GetDownLoadQueryData(page) == 1; ++page) {
        for (const DataFileInformation& record : list.m_records) {
            if (record.m_dataId == dataId) {
                return record;
            }
        }
        list.updatePageCount();
        if (page >= list.m_pageCount) {
            break;
        }
    }
    return std::nullopt;
}

void TestTransferFlow::forgetLocally(const DataFileInformation& record)
{
    QVERIFY(QFile::remove(record.m_localPath));
    QCOMPARE(record.CheckLocalValid(m_user), 0);
    QCOMPARE(catalogueStatus(record.m_fileName), -1);
}

QString TestTransferFlow::assembledPath(const ReferenceService& service, const QString& dataId)
{
    // The service names its files by the hex of the identifier's Latin-1 bytes: identifier "12"
    // gives recording-3132.rcd, with its chunks in chunks-3132.
    return service.dataDir() + QStringLiteral("/recordings/recording-") + QString::fromLatin1(dataId.toLatin1().toHex())
           + QStringLiteral(".rcd");
}

int TestTransferFlow::chunkFilesOf(const ReferenceService& service, const QString& dataId)
{
    return int(
        QDir(service.dataDir() + QStringLiteral("/recordings/chunks-") + QString::fromLatin1(dataId.toLatin1().toHex()))
            .entryList(QDir::Files)
            .size());
}

void TestTransferFlow::uploadThenDownload_data()
{
    QTest::addColumn<qint64>("size");
    // The one-byte row is also the one that takes the early return below, since no recording is
    // made from a single byte.
    QTest::newRow("one byte") << qint64(1);
    QTest::newRow("exactly one chunk") << qint64(ChunkSize);
    QTest::newRow("one byte more") << qint64(ChunkSize + 1);
    QTest::newRow("three chunks and a bit") << qint64(3 * ChunkSize + 5);
}

void TestTransferFlow::uploadThenDownload()
{
    QFETCH(qint64, size);
    const QString name = QStringLiteral("upload-%1.rcd").arg(size);
    const DataFileInformation record = addRecording(name, size);
    QVERIFY(!record.m_fileName.isEmpty());
    const QByteArray original = LocalRecordings::sha256Of(record.m_localPath);

    RecordingPage page;
    UploadController uploads(page);
    SubjectInfo subject;
    subject.name = QStringLiteral("吴九");
    subject.sex = QStringLiteral("1");
    QString message;
    // wait() returns once the transfer thread has finished, so the page then holds every event.
    QCOMPARE(uploads.start(record, subject, message), 1);
    uploads.wait();
    const QList<Event> events = page.events();
    QCOMPARE(events.first().code, TransferEvent::Started);
    QCOMPARE(page.last(), TransferEvent::Finished);
    // One progress event per chunk: 4 for the 3 × ChunkSize + 5 row.
    QCOMPARE(page.percents().size(), chunksOf(size));
    QCOMPARE(page.percents().last(), 100);
    QCOMPARE(catalogueStatus(name), 2);
    const QString dataId = uploads.current().m_dataId;
    QCOMPARE(LocalRecordings::sha256Of(assembledPath(m_service, dataId)), original);

    // Still on this PC: the download page refuses it.
    std::optional<DataFileInformation> remote = remoteRecord(dataId);
    QVERIFY(remote);
    QCOMPARE(remote->m_personName, subject.name);
    QCOMPARE(remote->m_status, 3);
    // The service's entry points at the same local path the recording had, which is why a download
    // is refused while that file exists.
    QCOMPARE(remote->m_localPath, record.m_localPath);
    RecordingPage downloadPage;
    DownloadController downloads(downloadPage);
    QCOMPARE(downloads.start(*remote), DownloadController::Start::AlreadyLocal);

    // With the file gone, the same entry starts a download into that path.
    forgetLocally(record);
    QCOMPARE(downloads.start(*remote), DownloadController::Start::Started);
    downloads.wait();
    QCOMPARE(downloadPage.percents().size(), chunksOf(size));
    if (size < DATA_HEAD::Size) {
        // Uploaded as it was, but no recording comes back from a byte: nothing is kept of it.
        QCOMPARE(downloadPage.last(), TransferEvent::Failed);
        QCOMPARE(downloads.transfer().m_failure.load(), TransportFailure::NotARecording);
        QVERIFY(!QFileInfo::exists(record.m_localPath));
        QCOMPARE(catalogueStatus(name), -1);
        return;
    }
    QCOMPARE(downloadPage.last(), TransferEvent::Finished);
    QCOMPARE(LocalRecordings::sha256Of(record.m_localPath), original);
    QCOMPARE(catalogueStatus(name), 5);
    // Once downloaded, the entry counts as local again and a second start is refused.
    QCOMPARE(downloads.start(*remote), DownloadController::Start::AlreadyLocal);
}

void TestTransferFlow::interruptedUploadSendsOnlyTheMissingChunks()
{
    // A service of its own, restarted with the drop option so the shared one keeps working
    // normally.
    ReferenceService dropping;
    REQUIRE_REFERENCE_SERVICE(dropping, true);
    // The service closes the connection, unanswered, when the third chunk arrives.
    dropping.stop();
    QVERIFY2(dropping.start(false, {QStringLiteral("--drop-after-chunks"), QStringLiteral("3")}),
             qPrintable(dropping.error()));
    useService(dropping);
    // Five chunks, the last 100 bytes short, so each is 20 %: chunks 1 and 2 report 20 and 40, and
    // the connection ends at the third.
    const qint64 size = 5 * ChunkSize - 100;
    const DataFileInformation record = addRecording(QStringLiteral("20240502080000_01.rcd"), size);

    RecordingPage page;
    UploadController uploads(page);
    QString message;
    QCOMPARE(uploads.start(record, SubjectInfo(), message), 1);
    uploads.wait();
    QCOMPARE(page.last(), TransferEvent::Failed);
    QCOMPARE(page.percents(), (QList<int>{20, 40}));
    // The failed upload leaves the row at 0 while the service keeps the two chunks it stored.
    QCOMPARE(catalogueStatus(record.m_fileName), 0);
    const QString dataId = uploads.current().m_dataId;
    QCOMPARE(chunkFilesOf(dropping, dataId), 2);

    // Registered again, the same identifier; the service's bitmap holds chunks 1 and 2.
    RecordingPage again;
    UploadController resumed(again);
    QCOMPARE(resumed.start(record, SubjectInfo(), message), 1);
    resumed.wait();
    QCOMPARE(resumed.current().m_dataId, dataId);
    // Only chunks 3 to 5 are sent again, and their percents still count against all five.
    QCOMPARE(again.percents(), (QList<int>{60, 80, 100}));
    QCOMPARE(again.last(), TransferEvent::Finished);
    QCOMPARE(catalogueStatus(record.m_fileName), 2);
    QCOMPARE(LocalRecordings::sha256Of(assembledPath(dropping, dataId)), LocalRecordings::sha256Of(record.m_localPath));
}

void TestTransferFlow::stoppedUploadGoesBackToNotUploadedAndResumes_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<int>("statusBefore");
    QTest::addColumn<int>("statusAfterStop");
    QTest::newRow("not uploaded") << QStringLiteral("20240503080000_01.rcd") << 0 << 0;
    // A row that a process ended during its upload left behind: nothing uploads it now.
    QTest::newRow("left uploading") << QStringLiteral("20240503090000_01.rcd") << 1 << 0;
    // Uploaded again by the command-line tool: the service still holds the earlier upload.
    QTest::newRow("uploaded") << QStringLiteral("20240503100000_01.rcd") << 2 << 2;
}

void TestTransferFlow::stoppedUploadGoesBackToNotUploadedAndResumes()
{
    QFETCH(QString, fileName);
    QFETCH(int, statusBefore);
    QFETCH(int, statusAfterStop);
    DataFileInformation record = addRecording(fileName, 4 * ChunkSize);
    // Both the row and the in-memory record get statusBefore, since the controller works from the
    // record it is given.
    QCOMPARE(record.UpDateLoadStatus(statusBefore, QString(), m_user), 1);
    record.m_status = statusBefore;
    RecordingPage page;
    UploadController uploads(page);
    // The user cancels while the first chunk's progress is shown.
    page.hook = [&uploads](int code) {
        if (code == TransferEvent::Progress) {
            // Runs on the transfer thread inside transferEvent, so the stop is asked for while the
            // first chunk is being reported.
            uploads.stop();
        }
    };
    QString message;
    QCOMPARE(uploads.start(record, SubjectInfo(), message), 1);
    uploads.wait();
    // Four chunks of 25 % each; the stop takes effect after the first.
    QCOMPARE(page.percents(), (QList<int>{25}));
    // The stop reaches the page with the StopRequested state as its code.
    QCOMPARE(page.last(), TransferState::StopRequested);
    QCOMPARE(catalogueStatus(record.m_fileName), statusAfterStop);
    QCOMPARE(uploads.current().m_status, statusAfterStop);
    QCOMPARE(uploads.transfer().m_transferState.load(), TransferState::Idle);

    page.hook = nullptr;
    QCOMPARE(uploads.start(record, SubjectInfo(), message), 1);
    uploads.wait();
    QCOMPARE(page.last(), TransferEvent::Finished);
    // The page still holds the first run's 25, so the second run reported only 50, 75 and 100:
    // chunk 1 was not sent again.
    QCOMPARE(page.percents(), (QList<int>{25, 50, 75, 100}));
    QCOMPARE(catalogueStatus(record.m_fileName), 2);
    QCOMPARE(LocalRecordings::sha256Of(assembledPath(m_service, uploads.current().m_dataId)),
             LocalRecordings::sha256Of(record.m_localPath));
}

void TestTransferFlow::interruptedDownloadResumes()
{
    // Four chunks, the last 7 bytes short.
    const DataFileInformation record = addRecording(QStringLiteral("20240504080000_01.rcd"), 4 * ChunkSize - 7);
    const QByteArray original = LocalRecordings::sha256Of(record.m_localPath);
    RecordingPage page;
    UploadController uploads(page);
    QString message;
    QCOMPARE(uploads.start(record, SubjectInfo(), message), 1);
    uploads.wait();
    QCOMPARE(page.last(), TransferEvent::Finished);
    const std::optional<DataFileInformation> remote = remoteRecord(uploads.current().m_dataId);
    QVERIFY(remote);
    forgetLocally(record);

    RecordingPage downloadPage;
    DownloadController downloads(downloadPage);
    downloadPage.hook = [&downloads](int code) {
        if (code == TransferEvent::Progress) {
            downloads.stop();
        }
    };
    QCOMPARE(downloads.start(*remote), DownloadController::Start::Started);
    downloads.wait();
    QCOMPARE(downloadPage.last(), TransferState::StopRequested);
    // The first range's progress asks for the stop, which comes once the two ranges in hand are written.
    QCOMPARE(QFileInfo(downloadPartPath(record.m_localPath)).size(), qint64(2 * ChunkSize));
    // The download writes to a separate part file; the recording's own path and its row only
    // appear once it completes.
    QVERIFY(!QFileInfo::exists(record.m_localPath));
    QCOMPARE(catalogueStatus(record.m_fileName), -1);

    // The partial file is extended from its length.
    downloadPage.hook = nullptr;
    QCOMPARE(downloads.start(*remote), DownloadController::Start::Started);
    downloads.wait();
    QCOMPARE(downloadPage.last(), TransferEvent::Finished);
    // Across both runs the page sees each quarter once: the resumed run does not repeat what the
    // part file already holds.
    QCOMPARE(downloadPage.percents(), (QList<int>{25, 50, 75, 100}));
    QCOMPARE(LocalRecordings::sha256Of(record.m_localPath), original);
    QCOMPARE(catalogueStatus(record.m_fileName), 5);
}

void TestTransferFlow::failuresLeaveTheCatalogueAsItWas()
{
    ReferenceService failing;
    REQUIRE_REFERENCE_SERVICE(failing, true);
    failing.stop();
    QVERIFY2(failing.start(false, {QStringLiteral("--fail-flag")}), qPrintable(failing.error()));
    useService(failing);

    // The registration succeeds over HTTP; the transfer endpoint refuses the status query.
    const DataFileInformation record = addRecording(QStringLiteral("20240505080000_01.rcd"), ChunkSize + 3);
    RecordingPage page;
    UploadController uploads(page);
    QString message;
    QCOMPARE(uploads.start(record, SubjectInfo(), message), 1);
    uploads.wait();
    // A single event: the refusal ends the upload before any start or progress is reported.
    QCOMPARE(page.events().size(), 1);
    QCOMPARE(page.last(), TransferEvent::Failed);
    QCOMPARE(catalogueStatus(record.m_fileName), 0);

    // A recording of the service's list: no row and no local file after the refused size query.
    DataFileInfoList list(AppSettings::instance().dataRoot());
    QCOMPARE(list.GetDownLoadQueryData(1), 1);
    QVERIFY(!list.m_records.isEmpty());
    // Any entry the service lists will do; the first one on page 1 is taken.
    const DataFileInformation remote = list.m_records.first();
    RecordingPage downloadPage;
    DownloadController downloads(downloadPage);
    QCOMPARE(downloads.start(remote), DownloadController::Start::Started);
    downloads.wait();
    QCOMPARE(downloadPage.last(), TransferEvent::Failed);
    QCOMPARE(catalogueStatus(remote.m_fileName), -1);
    QVERIFY(!QFileInfo::exists(remote.m_localPath));
}

void TestTransferFlow::automaticUploadWaitsForTheRunningOne()
{
    ReferenceService slow;
    REQUIRE_REFERENCE_SERVICE(slow, true);
    slow.stop();
    // The 40 ms delay keeps the first upload running while the second start and the automatic
    // upload are tried.
    QVERIFY2(slow.start(false, {QStringLiteral("--delay-ms"), QStringLiteral("40")}), qPrintable(slow.error()));
    useService(slow);
    const DataFileInformation first = addRecording(QStringLiteral("20240506080000_01.rcd"), 3 * ChunkSize);
    const DataFileInformation second = addRecording(QStringLiteral("20240506120000_01.rcd"), 10);

    RecordingPage page;
    UploadController uploads(page);
    // Tags each event with the record the controller is on, which is how the order check below
    // tells the two uploads apart.
    page.currentName = [&uploads] { return uploads.current().m_fileName; };
    QString message;
    QCOMPARE(uploads.start(first, SubjectInfo(), message), 1);
    // A manual start while one runs is refused; the import's hand-over waits instead.
    QCOMPARE(uploads.start(second, SubjectInfo(), message), 0);
    SubjectInfo subject;
    subject.name = QStringLiteral("郑十");
    // autoUpload is called from another thread, as an import would call it; after join, wait()
    // lets whichever upload is still running finish.
    std::thread import([&] { uploads.autoUpload(second, subject); });
    import.join();
    uploads.wait();

    QStringList order;
    for (const Event& event : page.events()) {
        if (event.code != TransferEvent::Progress) {
            // Keeps the non-progress events with the first 12 characters of their record's name,
            // enough to tell the two recordings apart.
            order.append(QStringLiteral("%1:%2").arg(event.fileName.left(12)).arg(event.code));
        }
    }
    // Both of the first recording's events must come before either of the second's.
    QCOMPARE(order, (QStringList{QStringLiteral("202405060800:3"), QStringLiteral("202405060800:2"),
                                 QStringLiteral("202405061200:3"), QStringLiteral("202405061200:2")}));
    // The automatic upload was never refused, though it arrived while another was running.
    QVERIFY(page.refusals().isEmpty());
    QCOMPARE(catalogueStatus(first.m_fileName), 2);
    QCOMPARE(catalogueStatus(second.m_fileName), 2);
    // current() is now the second recording, whose entry carries the subject given to autoUpload.
    const std::optional<DataFileInformation> remote = remoteRecord(uploads.current().m_dataId);
    QVERIFY(remote);
    QCOMPARE(remote->m_personName, subject.name);
}

QTEST_GUILESS_MAIN(TestTransferFlow)
#include "test_transferflow.moc"
