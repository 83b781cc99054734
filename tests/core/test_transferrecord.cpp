#include "core/common/appsettings.h"
#include "core/common/programpaths.h"
#include "core/data/datafileinformation.h"
#include "core/data/datafiletransfer.h"
#include "core/service/serviceconfig.h"
#include "core/transfer/downloadconversation.h"
#include "core/transfer/transferjob.h"
#include "core/transfer/transferobserver.h"
#include "core/transfer/transferprotocol.h"
#include "support/faketransferpeer.h"
#include "support/recordingfiles.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <mutex>

using namespace TransferProtocol;

namespace {

QByteArray le32(qint32 value)
{
    QByteArray out(4, '\0');
    writeLe32(out.data(), static_cast<quint32>(value));
    return out;
}

class EventLog : public TransferObserver
{
public:
    std::function<void(int code)> hook;

    void transferEvent(int code, int) override
    {
        {
            const std::lock_guard lock(m_mutex);
            m_codes.append(code);
        }
        if (hook) {
            hook(code);
        }
    }
    // A copy of its own: a copy sharing the list's data would be released after the lock, while the
    // transfer thread may already append to the list in place (the shared count is read unordered).
    QList<int> codes() const
    {
        const std::lock_guard lock(m_mutex);
        return QList<int>(m_codes.cbegin(), m_codes.cend());
    }

private:
    mutable std::mutex m_mutex;
    QList<int> m_codes;
};

// A download peer for a recording of `total` bytes: the size query gives total; every data request is
// answered after a pause, long enough for the test to act while the thread waits for it.
FakeTransferPeer::Script slowDownload(qint32 total)
{
    const QByteArray source = RecordingFiles::recording(total);
    return [source](int, const FakeTransferPeer::Request& request) {
        const qint32 length = static_cast<qint32>(readLe32(request.content.constData() + 64));
        if (length == 0) {
            return FakeTransferPeer::reply(le32(qint32(source.size())));
        }
        QThread::msleep(100);
        return FakeTransferPeer::reply(
            source.mid(static_cast<qint32>(readLe32(request.content.constData() + 60)), length));
    };
}

} // namespace

// The transfer owns its thread: the thread never outlives the transfer, and the page may reset the
// record and the transfer while it handles the final event.
class TestTransferRecord : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    void pointAt(int port)
    {
        ProgramPaths::instance().setProgramDir(m_dir.path() + QLatin1Char('/'));
        AppSettings::WriteValue(QStringLiteral("SERVER"), QStringLiteral("tcpport"), QString::number(port));
        QVERIFY(AppSettings::instance().Read());
        ServiceConfig::Values values = ServiceConfig::instance().values();
        values.host = QStringLiteral("127.0.0.1");
        ServiceConfig::instance().setValues(values);
    }

private Q_SLOTS:
    void destroyingTheRecordStopsAndWaitsForItsThread()
    {
        FakeTransferPeer peer(slowDownload(5 * ChunkSize));
        pointAt(peer.port());
        EventLog log;
        const QString path = m_dir.filePath(QStringLiteral("destroyed.rcd"));
        {
            DataFileInformation record;
            record.m_dataId = QStringLiteral("ds-1");
            record.m_size = 5 * ChunkSize;
            record.m_localPath = path;
            DataFileTransfer transfer;
            transfer.setObserver(&log);
            transfer.m_transferState = TransferState::Running;
            QCOMPARE(transfer.DownLoad(record, QStringLiteral("7")), 1);
            QTRY_VERIFY(log.codes().contains(TransferEvent::Started));
        }
        // Gone before the five chunks: the thread stopped after the request it was in, and reported it.
        QCOMPARE(log.codes().last(), TransferState::StopRequested);
        const QFileInfo partial(downloadPartPath(path));
        QVERIFY(partial.size() < 5 * ChunkSize);
        QCOMPARE(partial.size() % ChunkSize, 0);
    }

    void resetDuringTheFinalEventIsSafe()
    {
        FakeTransferPeer peer(slowDownload(ChunkSize));
        pointAt(peer.port());
        EventLog log;
        DataFileInformation record;
        record.m_dataId = QStringLiteral("ds-2");
        record.m_size = ChunkSize;
        record.m_localPath = m_dir.filePath(QStringLiteral("reset.rcd"));
        DataFileTransfer transfer;
        transfer.setObserver(&log);
        transfer.m_transferState = TransferState::Running;
        log.hook = [&record, &transfer](int code) {
            if (code == TransferEvent::Finished) {
                record = DataFileInformation();
                transfer.Reset();
            }
        };
        QCOMPARE(transfer.DownLoad(record, QStringLiteral("7")), 1);
        transfer.WaitTransfer();
        QCOMPARE(log.codes().last(), TransferEvent::Finished);
        QVERIFY(record.m_localPath.isEmpty());
        QCOMPARE(transfer.m_transferState.load(), TransferState::Idle);
    }

    void nextTransferStartedFromTheFinalEvent()
    {
        // One connection per peer: the second download goes to the second.
        FakeTransferPeer peer(slowDownload(ChunkSize));
        FakeTransferPeer next(slowDownload(ChunkSize));
        pointAt(peer.port());
        EventLog log;
        DataFileInformation record;
        record.m_dataId = QStringLiteral("ds-3");
        record.m_size = ChunkSize;
        record.m_localPath = m_dir.filePath(QStringLiteral("first.rcd"));
        DataFileTransfer transfer;
        transfer.setObserver(&log);
        transfer.m_transferState = TransferState::Running;
        // A page that starts its next download while it handles the end of the previous one.
        log.hook = [this, &record, &transfer, &log, &next](int code) {
            if (code == TransferEvent::Finished && log.codes().count(TransferEvent::Finished) == 1) {
                pointAt(next.port());
                record.m_localPath = QFileInfo(record.m_localPath).dir().filePath(QStringLiteral("second.rcd"));
                transfer.m_transferState = TransferState::Running;
                transfer.DownLoad(record, QStringLiteral("7"));
            }
        };
        QCOMPARE(transfer.DownLoad(record, QStringLiteral("7")), 1);
        QTRY_COMPARE(log.codes().count(TransferEvent::Finished), 2);
        transfer.WaitTransfer();
        QCOMPARE(QFileInfo(m_dir.filePath(QStringLiteral("second.rcd"))).size(), qint64(ChunkSize));
    }
};

QTEST_GUILESS_MAIN(TestTransferRecord)
#include "test_transferrecord.moc"
