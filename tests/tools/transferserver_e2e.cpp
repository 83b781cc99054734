#include "transferserver/transferserver.h"
#include "transferserver/transferstore.h"

#include "core/transfer/downloadconversation.h"
#include "core/transfer/transfersocket.h"
#include "core/transfer/uploadconversation.h"
#include "support/loopbacktransfer.h"
#include "support/rawclient.h"
#include "support/recordingfiles.h"

#include <QCryptographicHash>
#include <QFile>
#include <QMutex>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

#include <zlib.h>

#include <chrono>
#include <thread>

using namespace TransferProtocol;
using namespace std::chrono_literals;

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

// A whole message asking for the size of the strip file "report-1".
QByteArray stripSizeMessage()
{
    const QByteArray request = buildRequest("report-1", KindReportPages, 0, 0);
    QByteArray body(qsizetype(compressBound(uLong(request.size()))), '\0');
    uLongf length = uLongf(body.size());
    compress2(reinterpret_cast<Bytef*>(body.data()), &length, reinterpret_cast<const Bytef*>(request.constData()),
              uLong(request.size()), CompressionLevel);
    body.resize(qsizetype(length));
    QByteArray header(HeaderSize, '\0');
    writeTextField(header.data(), "good-token");
    header[CommandOffset] = char(Command::ReadData);
    writeLe32(header.data() + LengthOffset, quint32(body.size()));
    return header + body;
}

QByteArray sha256File(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

} // namespace

// The service's warnings (written from its worker threads) while `work` runs.
QStringList refusalLog(const std::function<void()>& work)
{
    static QMutex mutex;
    static QStringList lines;
    {
        const QMutexLocker lock(&mutex);
        lines.clear();
    }
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
            const QMutexLocker lock(&mutex);
            lines.append(text);
        });
    work();
    qInstallMessageHandler(previous);
    const QMutexLocker lock(&mutex);
    return lines;
}

class TestTransferServer : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    MemoryStore m_store;
    std::unique_ptr<TransferServer> m_server;
    LoopbackTransfer m_transfer;
    QList<int> m_events;

    TransferJob job(const QByteArray& dataId, const QString& path, qint32 size = 0,
                    const QByteArray& token = "good-token")
    {
        TransferJob job = m_transfer.job(m_server->port(), token, dataId, path, size);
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

    bool restartWithIdleTimeout(std::chrono::milliseconds timeout)
    {
        m_server = std::make_unique<TransferServer>(m_store, m_dir.filePath(QStringLiteral("service")));
        ConnectionPolicy policy;
        policy.idleTimeout = timeout;
        m_server->setPolicy(policy);
        return m_server->listen(0);
    }

private Q_SLOTS:
    void init()
    {
        m_server = std::make_unique<TransferServer>(m_store, m_dir.filePath(QStringLiteral("service")));
        QVERIFY(m_server->listen(0));
        m_transfer.state = TransferState::Running;
        m_events.clear();
    }

    void cleanup() { m_server.reset(); }

    void connectionWithoutProgressIsClosed_data()
    {
        QTest::addColumn<int>("sentBytes");
        QTest::addColumn<bool>("answered");
        const int whole = int(stripSizeMessage().size());
        QTest::newRow("nothing sent") << 0 << false;
        QTest::newRow("half a header") << HeaderSize / 2 << false;
        QTest::newRow("header without its body") << HeaderSize << false;
        QTest::newRow("body cut short") << whole - 3 << false;
        QTest::newRow("silent after an answer") << whole << true;
    }

    void connectionWithoutProgressIsClosed()
    {
        QFETCH(int, sentBytes);
        QFETCH(bool, answered);
        m_store.pages = QByteArray("PNG");
        QVERIFY(restartWithIdleTimeout(300ms));
        RawClient client(m_server->port());
        QVERIFY(client.connected());
        QVERIFY(client.send(stripSizeMessage().left(sentBytes)));
        if (answered) {
            const QByteArray header = client.receive(HeaderSize);
            QCOMPARE(header.size(), HeaderSize);
            const auto bodyLength = qsizetype(readLe32(header.constData() + LengthOffset));
            QCOMPARE(client.receive(bodyLength).size(), bodyLength);
        }
        QVERIFY(client.closedByPeer());
    }

    void slowButSteadyClientIsServed()
    {
        m_store.pages = QByteArray("PNG");
        QVERIFY(restartWithIdleTimeout(1000ms));
        RawClient client(m_server->port());
        QVERIFY(client.connected());
        // The whole request takes several idle time-outs to arrive, but no pause between pieces is
        // near one.
        const QByteArray message = stripSizeMessage();
        for (qsizetype at = 0; at < message.size(); at += 6) {
            QVERIFY(client.send(message.mid(at, 6)));
            std::this_thread::sleep_for(200ms);
        }
        const QByteArray header = client.receive(HeaderSize);
        QCOMPARE(header.size(), HeaderSize);
        QCOMPARE(header.at(FlagOffset), '\0');
    }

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
        const QByteArray served = RecordingFiles::recording(ChunkSize + 999);
        const QString original = m_dir.filePath(QStringLiteral("served.rcd"));
        QVERIFY(RecordingFiles::write(original, served));
        m_store.complete.insert("ds-down", original);
        const QString local = m_dir.filePath(QStringLiteral("local.rcd"));
        QVERIFY(RecordingFiles::write(downloadPartPath(local), served.left(500000)));

        TransferJob download = job("ds-down", local, qint32(served.size()));
        QCOMPARE(runDownloadConversation(download), 1);
        QCOMPARE(m_events.last(), 2);
        QCOMPARE(sha256File(local), sha256File(original));
    }

    void refusals_data()
    {
        QTest::addColumn<QByteArray>("token");
        QTest::addColumn<QByteArray>("dataId");
        QTest::addColumn<bool>("failFlag");
        // What the service's log says: the reason of a refusal, nothing for the test switch.
        QTest::addColumn<QString>("logged");
        QTest::newRow("token not issued")
            << QByteArray("stolen") << QByteArray("ds-r") << false << QStringLiteral("token was not issued by a login");
        QTest::newRow("unregistered recording")
            << QByteArray("good-token") << QByteArray("ds-unknown") << false
            << QStringLiteral("\"ds-unknown\": upload of an unknown data identifier");
        QTest::newRow("size not the registered one") << QByteArray("good-token") << QByteArray("ds-r9") << false
                                                     << QStringLiteral("upload with the size 10, registered with 9");
        QTest::newRow("failure switch") << QByteArray("good-token") << QByteArray("ds-r") << true << QString();
    }

    void refusals()
    {
        QFETCH(QByteArray, token);
        QFETCH(QByteArray, dataId);
        QFETCH(bool, failFlag);
        QFETCH(QString, logged);
        m_store.registered.insert("ds-r", 10);
        m_store.registered.insert("ds-r9", 9);
        m_server->faults().failFlag = failFlag;
        const QString path = writeRandomFile(QStringLiteral("r.rcd"), 10);
        TransferJob upload = job(dataId, path, 10, token);
        const QStringList log = refusalLog([&] { QCOMPARE(runUploadConversation(upload), 0); });
        QCOMPARE(m_events, QList<int>{1});
        QCOMPARE(m_server->counters().chunksReceived.load(), 0);
        if (logged.isEmpty()) {
            QCOMPARE(log, QStringList());
        } else {
            QCOMPARE(log.size(), 1);
            QVERIFY2(log.first().startsWith(QLatin1String("transfer port: refused a request"))
                         && log.first().contains(logged),
                     qPrintable(log.first()));
        }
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
