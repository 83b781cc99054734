#include "transferserver/transferserver.h"
#include "transferserver/transferstore.h"

#include "core/transfer/downloadconversation.h"
#include "core/transfer/transfersocket.h"
#include "core/transfer/uploadconversation.h"

#include <QCryptographicHash>
#include <QFile>
#include <QMutex>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

using namespace TransferProtocol;

namespace {

class MemoryStore : public TransferStore
{
public:
    bool isIssuedToken(const QByteArray& token) override { return token == "good-token"; }
    std::optional<qint64> registeredSize(const QByteArray& dataId) override
    {
        const QMutexLocker lock(&mutex);
        return registered.contains(dataId) ? std::optional(registered.value(dataId)) : std::nullopt;
    }
    void uploadComplete(const QByteArray& dataId, const QString& path) override
    {
        const QMutexLocker lock(&mutex);
        complete.insert(dataId, path);
    }
    std::optional<QString> recordingPath(const QByteArray& dataId) override
    {
        const QMutexLocker lock(&mutex);
        return complete.contains(dataId) ? std::optional(complete.value(dataId)) : std::nullopt;
    }
    std::optional<QByteArray> reportPages(const QByteArray& dataId) override
    {
        return dataId == "report-1" ? std::optional(pages) : std::nullopt;
    }

    QMutex mutex;
    QHash<QByteArray, qint64> registered;
    QHash<QByteArray, QString> complete;
    QByteArray pages;
};

QByteArray sha256File(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

} // namespace

class TestTransferServer : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    MemoryStore m_store;
    std::unique_ptr<TransferServer> m_server;
    std::atomic<int> m_state{TransferState::Running};
    std::atomic<qint64> m_speed{0};
    std::atomic<qint64> m_remaining{0};
    QList<int> m_events;

    TransferJob job(const QByteArray& dataId, const QString& path, qint32 size = 0,
                    const QByteArray& token = "good-token")
    {
        TransferJob job;
        job.host = QStringLiteral("127.0.0.1");
        job.port = QString::number(m_server->port());
        job.token = token;
        job.dataId = dataId;
        job.size = size;
        job.localPath = path;
        job.state = &m_state;
        job.speed = &m_speed;
        job.remainingTime = &m_remaining;
        job.notify = [this](int code, int) { m_events.append(code); };
        job.ioTimeoutMs = 10000;
        return job;
    }

    QString writeRandomFile(const QString& name, qint64 size)
    {
        QByteArray data(size, '\0');
        QRandomGenerator generator(42);
        for (char& c : data) {
            c = char(generator.bounded(256));
        }
        const QString path = m_dir.filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(data);
        return path;
    }

private Q_SLOTS:
    void init()
    {
        m_server = std::make_unique<TransferServer>(m_store, m_dir.filePath(QStringLiteral("service")));
        QVERIFY(m_server->listen(0));
        m_state = TransferState::Running;
        m_events.clear();
    }

    void cleanup() { m_server.reset(); }

    void interruptedUploadResumesWithTheMissingChunksOnly()
    {
        const qint64 size = 2 * ChunkSize + 12345;
        const QString original = writeRandomFile(QStringLiteral("up.rcd"), size);
        m_store.registered.insert("ds-up", size);

        m_server->faults().dropAfterChunks = 2;
        TransferJob first = job("ds-up", original, qint32(size));
        QCOMPARE(runUploadConversation(first), 0);
        QCOMPARE(m_events.last(), 1);
        QCOMPARE(m_server->counters().chunksReceived.load(), 2);
        QVERIFY(!m_store.complete.contains("ds-up"));

        TransferJob second = job("ds-up", original, qint32(size));
        QCOMPARE(runUploadConversation(second), 1);
        QCOMPARE(m_events.last(), 2);
        // Chunk 1 was kept from the first run: only chunks 2 and 3 travel again.
        QCOMPARE(m_server->counters().chunksReceived.load(), 4);
        QCOMPARE(sha256File(m_store.complete.value("ds-up")), sha256File(original));
    }

    void downloadResumesAPartialFile()
    {
        const qint64 size = ChunkSize + 999;
        const QString original = writeRandomFile(QStringLiteral("served.rcd"), size);
        m_store.complete.insert("ds-down", original);
        const QString local = m_dir.filePath(QStringLiteral("local.rcd"));
        QFile::copy(original, local);
        QFile partial(local);
        QVERIFY(partial.resize(500000));

        TransferJob download = job("ds-down", local);
        QCOMPARE(runDownloadConversation(download), 1);
        QCOMPARE(m_events.last(), 2);
        QCOMPARE(sha256File(local), sha256File(original));
    }

    void refusals_data()
    {
        QTest::addColumn<QByteArray>("token");
        QTest::addColumn<QByteArray>("dataId");
        QTest::addColumn<bool>("failFlag");
        QTest::newRow("token not issued") << QByteArray("stolen") << QByteArray("ds-r") << false;
        QTest::newRow("unregistered recording") << QByteArray("good-token") << QByteArray("ds-unknown") << false;
        QTest::newRow("failure switch") << QByteArray("good-token") << QByteArray("ds-r") << true;
    }

    void refusals()
    {
        QFETCH(QByteArray, token);
        QFETCH(QByteArray, dataId);
        QFETCH(bool, failFlag);
        m_store.registered.insert("ds-r", 10);
        m_server->faults().failFlag = failFlag;
        const QString path = writeRandomFile(QStringLiteral("r.rcd"), 10);
        TransferJob upload = job(dataId, path, 10, token);
        QCOMPARE(runUploadConversation(upload), 0);
        QCOMPARE(m_events, QList<int>{1});
        QCOMPARE(m_server->counters().chunksReceived.load(), 0);
    }

    void stripFileIsReadByOffsetAndLength()
    {
        m_store.pages = QByteArray("\x01\x00\x00\x00\x0C\x00\x00\x00\x03\x00\x00\x00PNG", 15);
        TransferSocket socket;
        socket.Connect(QStringLiteral("127.0.0.1"), QString::number(m_server->port()), "good-token");
        char reply[64];
        const auto read = [&](qint32 offset, qint32 length) {
            const QByteArray request = buildRequest("report-1", KindReportPages, offset, length);
            int replyLength = sizeof reply;
            const int ok =
                socket.Exchange(Command::ReadData, request.constData(), int(request.size()), reply, &replyLength);
            return ok == 1 ? QByteArray(reply, replyLength) : QByteArray("failed");
        };
        QCOMPARE(read(0, 0), QByteArray("\x0F\x00\x00\x00", 4));
        QCOMPARE(read(0, 4), QByteArray("\x01\x00\x00\x00", 4));
        QCOMPARE(read(12, 3), QByteArray("PNG"));
        QCOMPARE(read(12, 100), QByteArray("PNG"));
        QCOMPARE(read(-1, 4), QByteArray("failed"));
    }
};

QTEST_GUILESS_MAIN(TestTransferServer)
#include "transferserver_e2e.moc"
