#include "core/common/appsettings.h"
#include "core/common/programpaths.h"
#include "core/data/datafileinfolist.h"
#include "core/db/dbcontrol.h"
#include "core/transfer/queuereconciler.h"
#include "core/transfer/transferjob.h"
#include "core/transfer/transferlock.h"
#include "core/transfer/transferprotocol.h"
#include "core/transfer/transferqueue.h"
#include "support/localrecordings.h"
#include "support/referenceservice.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <mutex>

using TransferProtocol::ChunkSize;

namespace {

// A clock whose waits end at once: the queue's back-off costs no real time, and the waits it asked
// for are kept.
class JumpingClock : public QueueClock
{
public:
    qint64 nowMs() const override { return m_now.load(); }
    void waitUntil(std::unique_lock<std::mutex>&, std::condition_variable&, qint64 atMs) override
    {
        const std::lock_guard lock(m_mutex);
        m_waits.append(atMs - m_now.load());
        m_now = qMax(m_now.load(), atMs);
    }
    QList<qint64> waits() const
    {
        const std::lock_guard lock(m_mutex);
        return m_waits;
    }

private:
    std::atomic<qint64> m_now{1'000'000};
    mutable std::mutex m_mutex;
    QList<qint64> m_waits;
};

struct Ended
{
    QString fileName;
    TransferQueue::Observer::Ending ending;
    QString reason;
};

// Records what the queue tells a page; a hook may act on an event while the transfer thread waits.
class RecordingObserver : public TransferQueue::Observer
{
public:
    std::function<void(int code)> onEvent;
    std::function<void(const Ended&)> onEnded;

    void transferEvent(int code, int percent) override
    {
        {
            const std::lock_guard lock(m_mutex);
            m_events.append({code, percent});
        }
        if (onEvent) {
            onEvent(code);
        }
    }
    void queueChanged() override {}
    void entryEnded(const QueuedTransfer& entry, Ending ending, const QString& reason, qint64) override
    {
        const Ended ended{entry.record.m_fileName, ending, reason};
        {
            const std::lock_guard lock(m_mutex);
            m_ended.append(ended);
        }
        if (onEnded) {
            onEnded(ended);
        }
    }

    int count(int code) const
    {
        const std::lock_guard lock(m_mutex);
        return int(std::count_if(m_events.begin(), m_events.end(), [code](const auto& e) { return e.first == code; }));
    }
    QList<Ended> ended() const
    {
        const std::lock_guard lock(m_mutex);
        return m_ended;
    }
    QList<TransferQueue::Observer::Ending> endings() const
    {
        QList<Ending> list;
        for (const Ended& e : ended()) {
            list.append(e.ending);
        }
        return list;
    }

private:
    mutable std::mutex m_mutex;
    QList<QPair<int, int>> m_events;
    QList<Ended> m_ended;
};

using Ending = TransferQueue::Observer::Ending;

int chunksOf(qint64 size)
{
    return int((size + ChunkSize - 1) / ChunkSize);
}

} // namespace

// The transfer queue against the reference service on loopback, with faults injected: connections that
// drop, a service that refuses, a service out of reach, a queue stopped half-way and started again, and
// the rows a killed program left "uploading". Every recording arrives once and whole, and no chunk the
// service holds is sent again.
class TestTransferQueue : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void dropsOnEveryConnectionAreRetriedWithBackoff();
    void refusalIsNotRetried();
    void unreachableServiceIsRetriedUntilTheDeadline();
    void restartWithTheQueueHalfDone();
    void interruptedUploadIsReconciled();
    void recordingClaimedElsewhereIsNotMoved();
    void vanishedFileIsRefusedWithItsPath();
    void downloadGoesThroughTheQueue();

private:
    void useService(ReferenceService& service);
    // A recording in the store with its catalogue row in status 0, as an import leaves it.
    DataFileInformation addRecording(const QString& fileName, qint64 size);
    int status(const QString& fileName) const { return LocalRecordings::catalogueStatus(m_user, fileName); }
    // The service's list entry of a recording, by its file name.
    std::optional<DataFileInformation> remoteRecord(const QString& fileName) const;
    // The bytes the service assembled for a recording equal the local file's.
    bool arrivedWhole(const ReferenceService& service, const DataFileInformation& record) const;
    QList<QueuedTransfer> queued(TransferDirection direction = TransferDirection::Upload) const
    {
        return TransferQueueTable::entries(m_user, direction);
    }
    QString dataFolder() const { return AppSettings::instance().dataRoot(); }

    QTemporaryDir m_home;
    ReferenceService m_service;
    QString m_user;
    QString m_device;
};

void TestTransferQueue::initTestCase()
{
    QVERIFY(m_home.isValid());
    ProgramPaths::instance().setProgramDir(m_home.path() + QLatin1Char('/'));
    DbControl::DBInit(m_home.filePath(QStringLiteral("movira.db")));
    REQUIRE_REFERENCE_SERVICE(m_service, true);
}

void TestTransferQueue::init()
{
    useService(m_service);
}

void TestTransferQueue::cleanupTestCase()
{
    DbControl::DBDeInit();
}

void TestTransferQueue::useService(ReferenceService& service)
{
    m_user = useDemoAccount(service);
    m_device = service.demoDevice();
    QVERIFY(!m_user.isEmpty());
}

DataFileInformation TestTransferQueue::addRecording(const QString& fileName, qint64 size)
{
    return LocalRecordings::add(m_user, m_device, fileName, size);
}

std::optional<DataFileInformation> TestTransferQueue::remoteRecord(const QString& fileName) const
{
    DataFileInfoList list(AppSettings::instance().dataRoot());
    for (int page = 1; list.GetDownLoadQueryData(page) == 1; ++page) {
        for (const DataFileInformation& record : list.m_records) {
            if (record.m_fileName == fileName) {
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

bool TestTransferQueue::arrivedWhole(const ReferenceService& service, const DataFileInformation& record) const
{
    const std::optional<DataFileInformation> remote = remoteRecord(record.m_fileName);
    if (!remote) {
        return false;
    }
    const QString assembled = service.dataDir() + QStringLiteral("/recordings/recording-")
                              + QString::fromLatin1(remote->m_dataId.toLatin1().toHex()) + QStringLiteral(".rcd");
    return LocalRecordings::sha256Of(assembled) == LocalRecordings::sha256Of(record.m_localPath);
}

void TestTransferQueue::dropsOnEveryConnectionAreRetriedWithBackoff()
{
    ReferenceService dropping;
    QVERIFY2(dropping.start(true, {QStringLiteral("--drop-every-connection-at-chunk"), QStringLiteral("3")}),
             qPrintable(dropping.error()));
    useService(dropping);
    const qint64 size = 5 * ChunkSize - 100;
    const DataFileInformation record = addRecording(QStringLiteral("20240701080000_01.rcd"), size);

    RecordingObserver observer;
    JumpingClock clock;
    TransferQueue queue(TransferDirection::Upload, m_user, dataFolder(), observer, clock,
                        RetryBackoff([] { return 0.0; }));
    QVERIFY(queue.add(record));
    QVERIFY(queue.runUntilIdle(clock.nowMs() + 3600 * 1000));

    // Two chunks a connection, the third dropped: two waits, doubling.
    QCOMPARE(clock.waits(), (QList<qint64>{2000, 4000}));
    QCOMPARE(observer.endings(), (QList<Ending>{Ending::Retrying, Ending::Retrying, Ending::Done}));
    const QString endpoint = QStringLiteral("127.0.0.1:%1").arg(dropping.tcpPort());
    QVERIFY2(observer.ended().first().reason.contains(endpoint), qPrintable(observer.ended().first().reason));
    QVERIFY2(observer.ended().first().reason.contains(QStringLiteral("40 %")), qPrintable(observer.ended().first().reason));
    // A progress event per chunk that the service took: none was sent twice.
    QCOMPARE(observer.count(TransferEvent::Progress), chunksOf(size));
    QCOMPARE(status(record.m_fileName), 2);
    QVERIFY(arrivedWhole(dropping, record));
    QVERIFY(queued().isEmpty());
}

void TestTransferQueue::refusalIsNotRetried()
{
    ReferenceService refusing;
    QVERIFY2(refusing.start(true, {QStringLiteral("--fail-flag")}), qPrintable(refusing.error()));
    useService(refusing);
    const DataFileInformation record = addRecording(QStringLiteral("20240702080000_01.rcd"), 2 * ChunkSize);

    RecordingObserver observer;
    JumpingClock clock;
    TransferQueue queue(TransferDirection::Upload, m_user, dataFolder(), observer, clock);
    QVERIFY(queue.add(record));
    // A refused entry waits for the user, not for the queue: the queue is idle.
    QVERIFY(queue.runUntilIdle(clock.nowMs() + 3600 * 1000));
    QVERIFY(clock.waits().isEmpty());
    QCOMPARE(observer.endings(), QList<Ending>{Ending::Refused});
    QCOMPARE(queue.pendingCount(), 0);
    const QList<TransferQueue::Row> rows = queue.rows();
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().state, TransferQueue::State::Refused);
    QCOMPARE(rows.first().reason, observer.ended().first().reason);
    QVERIFY(!rows.first().reason.isEmpty());
    QCOMPARE(status(record.m_fileName), 0);

    // Queued again by the user, it is tried again (and refused again).
    QVERIFY(queue.add(record));
    QCOMPARE(queue.pendingCount(), 1);
    QVERIFY(queue.runUntilIdle(clock.nowMs() + 1000));
    QCOMPARE(observer.endings().size(), 2);
    queue.removeAll();
    QVERIFY(queued().isEmpty());
}

void TestTransferQueue::unreachableServiceIsRetriedUntilTheDeadline()
{
    const DataFileInformation record = addRecording(QStringLiteral("20240703080000_01.rcd"), 1000);
    // The registration reaches the service; its transfer port answers nobody.
    AppSettings::WriteValue(QStringLiteral("SERVER"), QStringLiteral("tcpport"), QStringLiteral("1"));
    QVERIFY(AppSettings::instance().Read());

    RecordingObserver observer;
    JumpingClock clock;
    TransferQueue queue(TransferDirection::Upload, m_user, dataFolder(), observer, clock,
                        RetryBackoff([] { return 0.0; }));
    QVERIFY(queue.add(record));
    QVERIFY(!queue.runUntilIdle(clock.nowMs() + 600 * 1000));
    QCOMPARE(clock.waits(), (QList<qint64>{2000, 4000, 8000, 16000, 32000, 64000, 120000, 120000, 120000}));
    QVERIFY2(queue.lastReason().contains(QStringLiteral("127.0.0.1:1")), qPrintable(queue.lastReason()));
    // Still queued, waiting for its next try; the row is not left "uploading".
    QCOMPARE(queue.pendingCount(), 1);
    QCOMPARE(queue.rows().first().state, TransferQueue::State::Retrying);
    QCOMPARE(status(record.m_fileName), 0);

    // The service is back: the same queue finishes the job.
    useService(m_service);
    QVERIFY(queue.runUntilIdle(clock.nowMs() + 600 * 1000));
    QCOMPARE(status(record.m_fileName), 2);
    QVERIFY(arrivedWhole(m_service, record));
}

void TestTransferQueue::restartWithTheQueueHalfDone()
{
    const qint64 size = 2 * ChunkSize + 5;
    QList<DataFileInformation> records;
    for (const char* name : {"20240704080000_01.rcd", "20240704090000_01.rcd", "20240704100000_01.rcd"}) {
        records.append(addRecording(QString::fromLatin1(name), size));
    }
    RecordingObserver first;
    int progress = 0;
    {
        JumpingClock clock;
        TransferQueue queue(TransferDirection::Upload, m_user, dataFolder(), first, clock);
        // Leaving the program during the second recording's first chunk.
        first.onEvent = [&](int code) {
            if (code == TransferEvent::Progress && ++progress == chunksOf(size) + 1) {
                queue.stop();
            }
        };
        for (const DataFileInformation& record : records) {
            QVERIFY(queue.add(record));
        }
        QVERIFY(!queue.runUntilIdle(clock.nowMs() + 1000));
    }
    QCOMPARE(status(records.at(0).m_fileName), 2);
    QCOMPARE(queued().size(), 2);

    RecordingObserver second;
    JumpingClock clock;
    TransferQueue restarted(TransferDirection::Upload, m_user, dataFolder(), second, clock);
    QVERIFY(restarted.runUntilIdle(clock.nowMs() + 1000));
    // Each chunk went once: the second recording resumed after the chunk that had arrived.
    QCOMPARE(first.count(TransferEvent::Progress) + second.count(TransferEvent::Progress), 3 * chunksOf(size));
    for (const DataFileInformation& record : records) {
        QCOMPARE(status(record.m_fileName), 2);
        QVERIFY(arrivedWhole(m_service, record));
    }
    QVERIFY(queued().isEmpty());
}

void TestTransferQueue::interruptedUploadIsReconciled()
{
    // Rows that died "uploading": one no program holds, one a live program is uploading right now.
    const DataFileInformation orphan = addRecording(QStringLiteral("20240705080000_01.rcd"), ChunkSize + 1);
    const DataFileInformation busy = addRecording(QStringLiteral("20240705090000_01.rcd"), 1000);
    QCOMPARE(orphan.UpDateLoadStatus(1, QString(), m_user), 1);
    QCOMPARE(busy.UpDateLoadStatus(1, QString(), m_user), 1);
    QueuedTransfer busyEntry{TransferDirection::Upload, m_user, busy, SubjectInfo(), false, QString()};
    const std::optional<TransferLock> elsewhere = TransferLock::tryClaim(dataFolder(), busyEntry);
    QVERIFY(elsewhere);

    QCOMPARE(QueueReconciler::reconcile(m_user, dataFolder()), 1);
    QCOMPARE(status(orphan.m_fileName), 0);
    QCOMPARE(status(busy.m_fileName), 1);
    QCOMPARE(queued().size(), 1);
    QCOMPARE(queued().first().record.m_fileName, orphan.m_fileName);
    // Twice is once.
    QCOMPARE(QueueReconciler::reconcile(m_user, dataFolder()), 0);
    QCOMPARE(queued().size(), 1);

    RecordingObserver observer;
    JumpingClock clock;
    TransferQueue queue(TransferDirection::Upload, m_user, dataFolder(), observer, clock);
    QVERIFY(queue.runUntilIdle(clock.nowMs() + 1000));
    QCOMPARE(status(orphan.m_fileName), 2);
    QVERIFY(arrivedWhole(m_service, orphan));
    QCOMPARE(busy.UpDateLoadStatus(0, QString(), m_user), 1);
}

void TestTransferQueue::recordingClaimedElsewhereIsNotMoved()
{
    const DataFileInformation record = addRecording(QStringLiteral("20240706080000_01.rcd"), 1000);
    QueuedTransfer entry{TransferDirection::Upload, m_user, record, SubjectInfo(), false, QString()};
    RecordingObserver observer;
    JumpingClock clock;
    TransferQueue queue(TransferDirection::Upload, m_user, dataFolder(), observer, clock);
    QVERIFY(queue.add(record));
    {
        const std::optional<TransferLock> elsewhere = TransferLock::tryClaim(dataFolder(), entry);
        QVERIFY(elsewhere);
        QVERIFY(!queue.runUntilIdle(clock.nowMs() + 10000));
        QCOMPARE(observer.count(TransferEvent::Started), 0);
        QCOMPARE(status(record.m_fileName), 0);
    }
    QVERIFY(queue.runUntilIdle(clock.nowMs() + 10000));
    QCOMPARE(status(record.m_fileName), 2);
}

void TestTransferQueue::vanishedFileIsRefusedWithItsPath()
{
    const DataFileInformation record = addRecording(QStringLiteral("20240707080000_01.rcd"), 1000);
    const DataFileInformation grown = addRecording(QStringLiteral("20240707090000_01.rcd"), 1000);
    QVERIFY(QFile::remove(record.m_localPath));
    QFile file(grown.m_localPath);
    QVERIFY(file.open(QIODevice::Append));
    QCOMPARE(file.write("more"), qint64(4));
    file.close();

    RecordingObserver observer;
    JumpingClock clock;
    TransferQueue queue(TransferDirection::Upload, m_user, dataFolder(), observer, clock);
    QVERIFY(queue.add(record));
    QVERIFY(queue.add(grown));
    QVERIFY(queue.runUntilIdle(clock.nowMs() + 1000));
    QCOMPARE(observer.endings(), (QList<Ending>{Ending::Refused, Ending::Refused}));
    QVERIFY(observer.ended().at(0).reason.contains(record.m_localPath));
    QVERIFY(observer.ended().at(1).reason.contains(grown.m_localPath));
    QVERIFY(observer.ended().at(0).reason != observer.ended().at(1).reason);
    QCOMPARE(observer.count(TransferEvent::Started), 0);
    queue.removeAll();
}

void TestTransferQueue::downloadGoesThroughTheQueue()
{
    const DataFileInformation record = addRecording(QStringLiteral("20240708080000_01.rcd"), ChunkSize + 77);
    const QByteArray sha = LocalRecordings::sha256Of(record.m_localPath);
    RecordingObserver observer;
    JumpingClock clock;
    {
        TransferQueue uploads(TransferDirection::Upload, m_user, dataFolder(), observer, clock);
        QVERIFY(uploads.add(record));
        QVERIFY(uploads.runUntilIdle(clock.nowMs() + 1000));
    }
    // On another PC: neither the file nor its row.
    QVERIFY(QFile::remove(record.m_localPath));
    QCOMPARE(record.CheckLocalValid(m_user), 0);
    const std::optional<DataFileInformation> remote = remoteRecord(record.m_fileName);
    QVERIFY(remote);

    TransferQueue downloads(TransferDirection::Download, m_user, dataFolder(), observer, clock);
    QVERIFY(downloads.add(*remote));
    QVERIFY(downloads.runUntilIdle(clock.nowMs() + 1000));
    QCOMPARE(LocalRecordings::sha256Of(remote->m_localPath), sha);
    QCOMPARE(status(record.m_fileName), 5);
    QVERIFY(queued(TransferDirection::Download).isEmpty());
}

QTEST_GUILESS_MAIN(TestTransferQueue)
#include "test_transferqueue.moc"
