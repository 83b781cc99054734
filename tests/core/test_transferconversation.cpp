/*
 * Runs the upload and download conversations against a FakeTransferPeer on a loopback port, with
 * scripts that answer each request by its index and content. Each test builds its TransferJob
 * through job(), which routes every notify call into m_events, and then checks the requests the
 * peer recorded, the events, the shared LoopbackTransfer's failure and the files in the temporary
 * folder. Scripts can set m_transfer.state to StopRequested while a request is being answered, to
 * stop the conversation mid-transfer. init() resets that shared state before each test, because
 * every slot reuses the same m_transfer.
 */
#include "core/common/fileio.h"
#include "core/transfer/downloadconversation.h"
#include "core/transfer/transferprotocol.h"
#include "core/transfer/uploadconversation.h"
#include "support/faketransferpeer.h"
#include "support/faultcases.h"
#include "support/hostiletransfer.h"
#include "support/loopbacktransfer.h"
#include "support/recordingfiles.h"
#include "support/servicetarget.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

using namespace TransferProtocol;

namespace {

// One notify call as recorded: its code and percent. operator== lets QCOMPARE compare whole lists
// of events.
struct Event
{
    int code;
    int percent;
    bool operator==(const Event& other) const { return code == other.code && percent == other.percent; }
};

// The generator is seeded with the size, so the same size gives the same bytes on every run, and a
// failing row can be reproduced.
QByteArray randomBytes(qsizetype size)
{
    QByteArray data(size, '\0');
    QRandomGenerator generator(size);
    for (char& c : data) {
        c = static_cast<char>(generator.bounded(256));
    }
    return data;
}

// Reads the 32-bit value at offset with readLe32. The content must hold at least offset + 4 bytes.
qint32 field(const QByteArray& content, int offset)
{
    return static_cast<qint32>(readLe32(content.constData() + offset));
}

// Inverse of field(): writes value into four bytes with writeLe32, as a reply's leading word or a
// size reply.
QByteArray le32(qint32 value)
{
    QByteArray out(4, '\0');
    writeLe32(out.data(), static_cast<quint32>(value));
    return out;
}

// An upload reply: 4 unused bytes, then the bitmap.
QByteArray bitmapReply(const QByteArray& bitmap)
{
    return FakeTransferPeer::reply(le32(0) + bitmap);
}

} // namespace

// Registers TransportFailure with the metatype system, so the hostile rows can carry it in a
// QFETCH column.
Q_DECLARE_METATYPE(TransportFailure)

class TestTransferConversation : public QObject
{
    Q_OBJECT

private:
    // Holds every file the tests write. Names are reused only where writeFile truncates them, or
    // where a tag or counter makes them unique.
    QTemporaryDir m_dir;
    // Read by the conversations for the stop request and written with the failure reason. It is
    // shared by all slots.
    LoopbackTransfer m_transfer;
    // Every notify call of the current test, in order.
    QList<Event> m_events;

    // Every job uses the same token and the id "ds-42". The upload test finds "ds-42" followed by
    // a NUL at the start of a request. size defaults to 0 where a test needs no listed size.
    TransferJob job(int port, const QString& path, qint32 size = 0)
    {
        TransferJob job = m_transfer.job(port, "token", "ds-42", path, size);
        job.notify = [this](int code, int percent) { m_events.append({code, percent}); };
        job.ioTimeoutMs = 5000;
        return job;
    }

    // Truncate lets rows that reuse a name, such as uploadWalks' w.rcd, start from the new
    // content.
    QString writeFile(const QString& name, const QByteArray& data)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(data);
        return path;
    }

    // One field of every request the peer received: 64 is an upload's chunk number, 60 a download's offset.
    static QList<int> fieldOfEachRequest(const FakeTransferPeer& peer, int offset)
    {
        QList<int> values;
        for (const auto& request : peer.requests()) {
            values.append(field(request.content, offset));
        }
        return values;
    }

private Q_SLOTS:
    // Without this, a StopRequested state or a failure left by one test would carry into the next.
    void init()
    {
        m_transfer.state = TransferState::Running;
        m_transfer.failure = TransportFailure::None;
        m_events.clear();
    }

    // Status request first, then only the missing chunks, with the bytes each chunk covers.
    void uploadSendsOnlyTheChunksTheBitmapLacks()
    {
        const QByteArray data = randomBytes(1500000);
        const QString path = writeFile(QStringLiteral("a.rcd"), data);
        // 0x9F: chunks 2 and 3 are missing; each reply marks the chunk just received.
        FakeTransferPeer peer([](int index, const FakeTransferPeer::Request&) {
            // Index 0 answers the status request with 0x9F. Index 1 (chunk 2) answers 0x9F | 0x40
            // = 0xDF, and index 2 (chunk 3) answers 0xDF | 0x20 = 0xFF.
            static const char* bitmaps[] = {"\x9F", "\xDF", "\xFF"};
            return bitmapReply(QByteArray(bitmaps[index], 1));
        });
        TransferJob upload = job(peer.port(), path, 1500000);
        QCOMPARE(runUploadConversation(upload), 1);

        // Chunk number 0 marks the status request. Chunk c carries the file from (c - 1) *
        // ChunkSize on.
        QCOMPARE(fieldOfEachRequest(peer, 64), (QList<int>{0, 2, 3}));
        const auto requests = peer.requests();
        QCOMPARE(requests.at(1).content.mid(RequestHeadSize), data.mid(ChunkSize, ChunkSize));
        QCOMPARE(requests.at(2).content.mid(RequestHeadSize), data.mid(2 * ChunkSize));
        // A chunk request's field at 60 carries the whole file size, 1500000 here.
        QCOMPARE(field(requests.at(2).content, 60), 1500000);
        QCOMPARE(requests.at(2).content.left(6), QByteArray("ds-42\0", 6));
        // Started, one Progress for each of the two chunks sent, ending at 100, then Finished.
        QCOMPARE(m_events.size(), 4);
        QCOMPARE(m_events.first(), (Event{TransferEvent::Started, 0}));
        QCOMPARE(m_events.at(1).code, TransferEvent::Progress);
        QCOMPARE(m_events.at(2), (Event{TransferEvent::Progress, 100}));
        QCOMPARE(m_events.last(), (Event{TransferEvent::Finished, 0}));
    }

    // Bit (0x80 >> ((c - 1) % 8)) of byte (c - 1) / 8 stands for chunk c. A clear bit is sent even
    // when the chunk starts past the end of the file.
    void uploadWalks_data()
    {
        QTest::addColumn<int>("fileSize");
        QTest::addColumn<QByteArray>("statusBitmap");
        QTest::addColumn<QList<int>>("chunksSent");
        QTest::addColumn<QList<int>>("bytesPerChunk");

        // 0xFF holds chunks 1 to 8: only the status request goes out.
        QTest::newRow("all held") << 3000000 << QByteArray("\xFF") << QList<int>{} << QList<int>{};
        QTest::newRow("0x7F, 1-byte file") << 1 << QByteArray("\x7F") << QList<int>{1} << QList<int>{1};
        QTest::newRow("exactly one chunk") << ChunkSize << QByteArray("\x7F") << QList<int>{1} << QList<int>{ChunkSize};
        // 0x3F leaves chunks 1 and 2. ChunkSize + 1 bytes split into a full chunk and a single
        // byte.
        QTest::newRow("one byte more") << ChunkSize + 1 << QByteArray("\x3F") << QList<int>{1, 2}
                                       << QList<int>{ChunkSize, 1};
        // A 10-byte file fits in chunk 1, so chunk 2 goes out with no data.
        QTest::newRow("chunk past the end") << 10 << QByteArray("\x3F") << QList<int>{1, 2} << QList<int>{10, 0};
        // Only the lowest bit of byte 1 is clear: (16 - 1) / 8 = 1 and 0x80 >> (15 % 8) = 0x01, so
        // chunk 16 is sent, empty.
        QTest::newRow("second bitmap byte") << 10 << QByteArray("\xFF\xFE") << QList<int>{16} << QList<int>{0};
    }

    void uploadWalks()
    {
        QFETCH(int, fileSize);
        QFETCH(QByteArray, statusBitmap);
        QFETCH(QList<int>, chunksSent);
        QFETCH(QList<int>, bytesPerChunk);
        const QString path = writeFile(QStringLiteral("w.rcd"), randomBytes(fileSize));
        // Every chunk reply repeats the status bitmap with the chunk's bit set.
        QByteArray bitmap = statusBitmap;
        // Captures bitmap by reference, so each reply builds on the one before. The status request
        // (chunk 0) leaves it unchanged.
        FakeTransferPeer peer([&](int, const FakeTransferPeer::Request& request) {
            const int chunk = field(request.content, 64);
            if (chunk > 0) {
                bitmap[(chunk - 1) / 8] = char(bitmap[(chunk - 1) / 8] | (0x80 >> ((chunk - 1) % 8)));
            }
            return bitmapReply(bitmap);
        });
        TransferJob upload = job(peer.port(), path, fileSize);
        QCOMPARE(runUploadConversation(upload), 1);
        const auto requests = peer.requests();
        QCOMPARE(fieldOfEachRequest(peer, 64), QList<int>{0} + chunksSent);
        for (int i = 0; i < bytesPerChunk.size(); ++i) {
            // Request i + 1, because request 0 is the status request.
            QCOMPARE(requests.at(i + 1).content.size() - RequestHeadSize, bytesPerChunk.at(i));
        }
        QCOMPARE(m_events.last().code, TransferEvent::Finished);
    }

    // 0x07 leaves chunks 1 to 5 missing and is never updated. Only the stop ends the walk.
    void uploadStopsAfterTheCurrentChunk()
    {
        const QString path = writeFile(QStringLiteral("s.rcd"), randomBytes(5 * ChunkSize));
        FakeTransferPeer peer([this](int, const FakeTransferPeer::Request& request) {
            // The stop arrives while chunk 2 is being answered. That chunk completes, and chunk 3
            // is never asked for.
            if (field(request.content, 64) == 2) {
                m_transfer.state = TransferState::StopRequested;
            }
            return bitmapReply(QByteArray("\x07"));
        });
        TransferJob upload = job(peer.port(), path, 5 * ChunkSize);
        QCOMPARE(runUploadConversation(upload), 1);
        QCOMPARE(fieldOfEachRequest(peer, 64), (QList<int>{0, 1, 2}));
        // The closing notify carries the state value as its code. The conversation still returns
        // 1.
        QCOMPARE(m_events.last(), (Event{TransferState::StopRequested, 0}));
    }

    // Each row fails right after the status request. A missing file and an empty file are treated
    // alike.
    void uploadFailures_data()
    {
        QTest::addColumn<QByteArray>("fileContent");
        QTest::addColumn<QByteArray>("statusReply");
        QTest::addColumn<bool>("fileExists");

        // bitmapReply("\x00") builds from an empty C string, so the reply is only the four leading
        // bytes.
        QTest::newRow("empty file") << QByteArray() << bitmapReply("\x00") << true;
        QTest::newRow("missing file") << QByteArray() << bitmapReply("\x00") << false;
        QTest::newRow("reply under 4 bytes") << QByteArray("x") << FakeTransferPeer::reply("abc") << true;
        QTest::newRow("bitmap over 200 bytes") << QByteArray("x") << bitmapReply(QByteArray(201, '\0')) << true;
        // Same layout as a good reply, but with the reply's flag argument set to 1.
        QTest::newRow("failure flag") << QByteArray("x") << FakeTransferPeer::reply(le32(0) + "\x00", 1) << true;
    }

    void uploadFailures()
    {
        QFETCH(QByteArray, fileContent);
        QFETCH(QByteArray, statusReply);
        QFETCH(bool, fileExists);
        const QString path =
            fileExists ? writeFile(QStringLiteral("f.rcd"), fileContent) : m_dir.filePath(QStringLiteral("none"));
        FakeTransferPeer peer([&](int, const FakeTransferPeer::Request&) { return statusReply; });
        TransferJob upload = job(peer.port(), path, int(fileContent.size()));
        QCOMPARE(runUploadConversation(upload), 0);
        // No Started event comes before Failed: the upload fails before it begins.
        QCOMPARE(m_events, (QList<Event>{{TransferEvent::Failed, 0}}));
        QCOMPARE(peer.requests().size(), 1);
    }

    // d.rcd.part is the file's partial form, named as downloadPartPath gives it for d.rcd.
    void downloadResumesFromThePartialFile()
    {
        const QByteArray source = RecordingFiles::recording(2000000);
        const QString path = m_dir.filePath(QStringLiteral("d.rcd"));
        writeFile(QStringLiteral("d.rcd.part"), source.left(1000000));
        FakeTransferPeer peer(HostileTransfer::honest(source));
        TransferJob download = job(peer.port(), path, qint32(source.size()));
        QCOMPARE(runDownloadConversation(download), 1);

        const auto requests = peer.requests();
        // The size request, then a range from 1000000 and one for the rest.
        QCOMPARE(requests.size(), 3);
        QCOMPARE(field(requests.at(1).content, 60), 1000000);
        // Field 60 is the offset and field 64 the length asked. Command byte 1 marks a range
        // request.
        QCOMPARE(field(requests.at(1).content, 64), ChunkSize);
        QCOMPARE(requests.at(1).header.at(CommandOffset), char(1));
        // A first range of at most ChunkSize bytes reaches 86 % of 2000000 only because the
        // progress also counts the 1000000 bytes already in the partial file.
        QCOMPARE(m_events.at(1), (Event{TransferEvent::Progress, 86}));
        QCOMPARE(m_events.last(), (Event{TransferEvent::Finished, 0}));
        QCOMPARE(RecordingFiles::read(path), source);
        // Once finished, the partial file is gone and its content is under the recording's name.
        QVERIFY(!QFile::exists(downloadPartPath(path)));
    }

    void downloadOfACompletePartialFileOnlyAsksTheSize()
    {
        const QByteArray source = RecordingFiles::recording(5000);
        const QString path = m_dir.filePath(QStringLiteral("c.rcd"));
        writeFile(QStringLiteral("c.rcd.part"), source);
        FakeTransferPeer peer(HostileTransfer::honest(source));
        TransferJob download = job(peer.port(), path, qint32(source.size()));
        QCOMPARE(runDownloadConversation(download), 1);
        QCOMPARE(peer.requests().size(), 1);
        // Nothing is left to fetch, so no Progress event comes between Started and Finished.
        QCOMPARE(m_events, (QList<Event>{{TransferEvent::Started, 0}, {TransferEvent::Finished, 0}}));
        QCOMPARE(RecordingFiles::read(path), source);
    }

    void downloadStoppedKeepsTheDataOfTheLastRequest()
    {
        const QByteArray source = RecordingFiles::recording(3 * ChunkSize);
        const QString path = m_dir.filePath(QStringLiteral("stop.rcd"));
        const FakeTransferPeer::Script honest = HostileTransfer::honest(source);
        FakeTransferPeer peer([&](int index, const FakeTransferPeer::Request& request) {
            // Index 1 is the first range request. Its reply is still served whole before the stop
            // takes effect.
            if (index == 1) {
                m_transfer.state = TransferState::StopRequested;
            }
            return honest(index, request);
        });
        TransferJob download = job(peer.port(), path, qint32(source.size()));
        QCOMPARE(runDownloadConversation(download), 1);
        QCOMPARE(m_events.last(), (Event{TransferState::StopRequested, 0}));
        // The partial file keeps exactly that one range, and nothing is published under the
        // recording's name.
        QCOMPARE(QFileInfo(downloadPartPath(path)).size(), qint64(ChunkSize));
        QVERIFY(!QFile::exists(path));
    }

    // Ranges are inflated two at a time, but the partial file grows only by whole ranges in order: a
    // broken third range leaves the first two, from which a later download goes on.
    void downloadBrokenMidwayKeepsTheRangesBeforeIt()
    {
        const QByteArray source = RecordingFiles::recording(4 * ChunkSize + 500);
        const QString path = m_dir.filePath(QStringLiteral("midway.rcd"));
        const FakeTransferPeer::Script honest = HostileTransfer::honest(source);
        FakeTransferPeer broken([&](int index, const FakeTransferPeer::Request& request) {
            // Index 3 is the third range, one byte short of ChunkSize, which the conversation
            // rejects as BadReply.
            return index == 3 ? FakeTransferPeer::reply(source.mid(2 * ChunkSize, ChunkSize - 1))
                              : honest(index, request);
        });
        TransferJob first = job(broken.port(), path, qint32(source.size()));
        QCOMPARE(runDownloadConversation(first), 0);
        QCOMPARE(m_transfer.failure.load(), TransportFailure::BadReply);
        QCOMPARE(RecordingFiles::read(downloadPartPath(path)), source.left(2 * ChunkSize));

        FakeTransferPeer healed(honest);
        TransferJob again = job(healed.port(), path, qint32(source.size()));
        QCOMPARE(runDownloadConversation(again), 1);
        // The size request (offset 0), then the offsets that follow the two kept ranges. The last
        // one fetches the remaining 500 bytes.
        QCOMPARE(fieldOfEachRequest(healed, 60), (QList<int>{0, 2 * ChunkSize, 3 * ChunkSize, 4 * ChunkSize}));
        QCOMPARE(RecordingFiles::read(path), source);
    }

    // A connection that drops keeps every range that came whole before it, the one being inflated on the
    // second thread included.
    void downloadDroppedKeepsEveryRangeReceived()
    {
        const QByteArray source = RecordingFiles::recording(5 * ChunkSize);
        const QString path = m_dir.filePath(QStringLiteral("dropped.rcd"));
        // The size, then three ranges, then the connection closes.
        FakeTransferPeer peer(HostileTransfer::honest(source), 4);
        TransferJob download = job(peer.port(), path, qint32(source.size()));
        QCOMPARE(runDownloadConversation(download), 0);
        QCOMPARE(m_transfer.failure.load(), TransportFailure::Dropped);
        QCOMPARE(RecordingFiles::read(downloadPartPath(path)), source.left(3 * ChunkSize));
    }

    void downloadRejectsBrokenReplies_data()
    {
        // The size request is the one asking for length 0 at field 64. Its reply is total cut to
        // sizeReplyLength bytes. Every range reply is dataLength bytes of 'z'.
        QTest::addColumn<qint32>("total");
        QTest::addColumn<int>("sizeReplyLength");
        QTest::addColumn<int>("dataLength");
        QTest::newRow("negative total") << -5 << 4 << 0;
        QTest::newRow("size reply under 4 bytes") << 100 << 3 << 100;
        // A range of ChunkSize is asked, and ChunkSize + 10 bytes come back.
        QTest::newRow("more than asked") << 2 * ChunkSize << 4 << ChunkSize + 10;
        // 200 bytes come back for a recording listed at 100.
        QTest::newRow("past the total") << 100 << 4 << 200;
    }

    void downloadRejectsBrokenReplies()
    {
        QFETCH(qint32, total);
        QFETCH(int, sizeReplyLength);
        QFETCH(int, dataLength);
        const QString path =
            m_dir.filePath(QStringLiteral("broken-%1.rcd").arg(QString::fromLatin1(QTest::currentDataTag())));
        FakeTransferPeer peer([&](int, const FakeTransferPeer::Request& request) {
            return FakeTransferPeer::reply(field(request.content, 64) == 0 ? le32(total).left(sizeReplyLength)
                                                                           : QByteArray(dataLength, 'z'));
        });
        TransferJob download = job(peer.port(), path, total);
        QCOMPARE(runDownloadConversation(download), 0);
        QCOMPARE(m_events.last(), (Event{TransferEvent::Failed, 0}));
        // QFileInfo reports 0 for a missing file as well, so this accepts either an absent or an
        // empty partial file.
        QCOMPARE(QFileInfo(downloadPartPath(path)).size(), qint64(0));
        QVERIFY(!QFile::exists(path));
    }

    // A hostile service: its sizes, offsets and data lie in every way a reply can. Each lie ends the
    // download at once with its reason, never as finished and never with a file under the recording's
    // name; a file that is not a recording is not kept either.
    void downloadFromAHostilePeerFailsAtOnce_data() { HostileTransfer::addRows(); }

    void downloadFromAHostilePeerFailsAtOnce()
    {
        QFETCH(QByteArray, served);
        QFETCH(qint32, announced);
        QFETCH(HostileTransfer::Lie, lie);
        QFETCH(QByteArray, rawReply);
        QFETCH(TransportFailure, failure);
        QFETCH(int, requests);
        const QString path =
            m_dir.filePath(QStringLiteral("hostile-%1.rcd").arg(QString::fromLatin1(QTest::currentDataTag())));
        // The rows come from HostileTransfer::addRows: the served recording, the announced size,
        // the kind of lie, a raw reply, the expected failure and the number of requests.
        const FakeTransferPeer::Script lies = HostileTransfer::script(served, announced, lie, rawReply);
        FakeTransferPeer peer([&](int index, const FakeTransferPeer::Request& request) {
            // A download that keeps asking is stopped after a few requests, so that it cannot pass.
            if (index > 3) {
                m_transfer.state = TransferState::StopRequested;
            }
            return lies(index, request);
        });
        TransferJob download = job(peer.port(), path, HostileTransfer::ListedSize);
        // The I/O timeout is far above the 5000 ms limit checked below. A conversation that passed
        // only by waiting for a timeout would fail that check.
        download.ioTimeoutMs = 20000;
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(runDownloadConversation(download), 0);
        QVERIFY2(timer.elapsed() < 5000, qPrintable(QString::number(timer.elapsed())));
        QCOMPARE(m_events.last(), (Event{TransferEvent::Failed, 0}));
        QCOMPARE(m_transfer.failure.load(), failure);
        // The request count shows at which reply the lie was caught.
        QCOMPARE(peer.requests().size(), requests);
        QVERIFY(!QFile::exists(path));
        // Only for NotARecording must the partial file also be gone. Other lies may leave
        // resumable data.
        if (failure == TransportFailure::NotARecording) {
            QVERIFY(!QFile::exists(downloadPartPath(path)));
        }
    }

    void nothingListedIsNoRecording()
    {
        const QString path = m_dir.filePath(QStringLiteral("empty.rcd"));
        // A recording listed at 0 bytes.
        FakeTransferPeer peer(HostileTransfer::honest(QByteArray()));
        TransferJob download = job(peer.port(), path, 0);
        QCOMPARE(runDownloadConversation(download), 0);
        QCOMPARE(m_transfer.failure.load(), TransportFailure::NotARecording);
        QVERIFY(!QFile::exists(path));
        QVERIFY(!QFile::exists(downloadPartPath(path)));
    }

    // A 6000-byte partial file cannot be the start of a 5000-byte recording.
    void partialFileLongerThanTheRecordingIsDropped()
    {
        const QByteArray source = RecordingFiles::recording(5000);
        const QString path = m_dir.filePath(QStringLiteral("long.rcd"));
        writeFile(QStringLiteral("long.rcd.part"), RecordingFiles::recording(6000));
        {
            FakeTransferPeer peer(HostileTransfer::honest(source));
            TransferJob download = job(peer.port(), path, qint32(source.size()));
            QCOMPARE(runDownloadConversation(download), 0);
            QCOMPARE(m_transfer.failure.load(), TransportFailure::SizeDisagrees);
            // Dropping the partial file is what lets the second download below start over and
            // finish.
            QVERIFY(!QFile::exists(downloadPartPath(path)));
        }
        FakeTransferPeer again(HostileTransfer::honest(source));
        TransferJob download = job(again.port(), path, qint32(source.size()));
        QCOMPARE(runDownloadConversation(download), 1);
        QCOMPARE(RecordingFiles::read(path), source);
    }

    void downloadFailureSaysWhy()
    {
        // unusedLoopbackPort gives a port that nothing listens on, so the connection fails as
        // Unreachable.
        TransferJob download = job(unusedLoopbackPort(), m_dir.filePath(QStringLiteral("refused.rcd")));
        QCOMPARE(runDownloadConversation(download), 0);
        QCOMPARE(m_transfer.failure.load(), TransportFailure::Unreachable);
    }

    void downloadWriteFaults_data() { FaultCases::addRows(true); }

    void downloadWriteFaults()
    {
        // Each write, the final flush or the rename that publishes the file fails in turn: the download
        // reports the failure, never completion, nothing is under the recording's name, and the partial
        // file is the start of the recording, so that the next download resumes from there to the whole.
        QFETCH(FileIo::Call, call);
        QFETCH(FileIo::Fault, fault);
        const QByteArray source = RecordingFiles::recording(2 * ChunkSize + 1000);
        // Fault point at = 0, 1, 2, … fails the at-th matching call. Once a run makes fewer than
        // at + 1 such calls, the plan never strikes and every point has been tried.
        for (int at = 0;; ++at) {
            const QString path = m_dir.filePath(
                QStringLiteral("fault-%1-%2.rcd").arg(QString::fromLatin1(QTest::currentDataTag())).arg(at));
            m_events.clear();
            // One connection each.
            const FakeTransferPeer peer(HostileTransfer::honest(source));
            TransferJob download = job(peer.port(), path, qint32(source.size()));
            int result = -1;
            bool struck = false;
            {
                // The plan's scope ends before the resume, so the resumed download runs without
                // the fault.
                const FileIo::FaultPlan plan(call, fault, at);
                result = runDownloadConversation(download);
                struck = plan.struck();
            }
            if (!struck) {
                // At least one earlier point must have struck, or the row tested nothing.
                QVERIFY(at > 0);
                QCOMPARE(result, 1);
                break;
            }
            QCOMPARE(result, 0);
            QCOMPARE(m_events.last(), (Event{TransferEvent::Failed, 0}));
            QVERIFY(!QFile::exists(path));
            // The partial file may be empty or missing, since startsWith accepts an empty read.
            QVERIFY(source.startsWith(RecordingFiles::read(downloadPartPath(path))));

            m_events.clear();
            const FakeTransferPeer resumed(HostileTransfer::honest(source));
            TransferJob again = job(resumed.port(), path, qint32(source.size()));
            QCOMPARE(runDownloadConversation(again), 1);
            QCOMPARE(m_events.last(), (Event{TransferEvent::Finished, 0}));
            QCOMPARE(RecordingFiles::read(path), source);
        }
    }

    void rateWithoutElapsedTimeDoesNotDivide()
    {
        // A zero second argument gives speed 0, and a zero first argument gives remainingTime 0,
        // with no division by zero.
        QCOMPARE(computeRate(1000, 0, 500).speed, 0);
        QCOMPARE(computeRate(0, 1000, 500).remainingTime, 0);
        const TransferRate rate = computeRate(2000, 1000, 5000);
        QCOMPARE(rate.speed, 2000);
        QCOMPARE(rate.remainingTime, 2);
    }
};

// A GUI-less test application is enough, since only networking and files are used.
QTEST_GUILESS_MAIN(TestTransferConversation)
#include "test_transferconversation.moc"
