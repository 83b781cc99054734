#include "core/transfer/chunkcompressor.h"
#include "core/transfer/transferprotocol.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <zlib.h>

using namespace TransferProtocol;

namespace {

// Samples of a slow sine with noise: compressible like a recording, never all alike.
QByteArray recordingLike(qsizetype size)
{
    QByteArray data(size, '\0');
    QRandomGenerator noise(7);
    for (qsizetype i = 0; i + 1 < size; i += 2) {
        const auto v = qint16(800 * std::sin(double(i) / 900.0) + noise.bounded(40));
        data[i] = char(v & 0xFF);
        data[i + 1] = char((v >> 8) & 0xFF);
    }
    return data;
}

// What the service expects on the wire for chunk k: compress2 at level 9 of the whole request.
QByteArray expectedBody(const QByteArray& data, int chunk)
{
    const QByteArray bytes = data.mid(qsizetype(chunk - 1) * ChunkSize, ChunkSize);
    const QByteArray request =
        buildRequest("ds-7", KindRecording, qint32(data.size()), chunk, bytes.constData(), int(bytes.size()));
    QByteArray body(qsizetype(compressBound(uLong(request.size()))), '\0');
    uLongf length = uLongf(body.size());
    compress2(reinterpret_cast<Bytef*>(body.data()), &length, reinterpret_cast<const Bytef*>(request.constData()),
              uLong(request.size()), CompressionLevel);
    body.resize(qsizetype(length));
    return body;
}

int threadCount()
{
    return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

} // namespace

// The upload's chunks compressed ahead on worker threads: the same bytes as compressing each request
// in turn, whatever the order the service's bitmap asks for them in, and workers that are joined
// however the upload ends.
class TestChunkCompressor : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void bodiesAreThoseOfAPlainCompress_data();
    void bodiesAreThoseOfAPlainCompress();
    void workersPrepareAheadAndAreJoinedWhenTheUploadStops();

private:
    QTemporaryDir m_dir;
    QByteArray m_data;
    QFile m_file;
};

void TestChunkCompressor::initTestCase()
{
    // Six chunks and a short seventh.
    m_data = recordingLike(6 * ChunkSize + 12345);
    m_file.setFileName(m_dir.filePath(QStringLiteral("r.rcd")));
    QVERIFY(m_file.open(QIODevice::ReadWrite));
    QCOMPARE(m_file.write(m_data), m_data.size());
    QVERIFY(m_file.flush());
}

void TestChunkCompressor::bodiesAreThoseOfAPlainCompress_data()
{
    QTest::addColumn<QList<int>>("order");
    QTest::addColumn<int>("workers");
    QTest::addColumn<int>("ahead");
    QTest::newRow("in order, two workers") << QList<int>{1, 2, 3, 4, 5, 6, 7} << 2 << 3;
    QTest::newRow("gaps, as a resumed upload") << QList<int>{2, 3, 6, 7} << 2 << 3;
    QTest::newRow("one worker, one ahead") << QList<int>{1, 2, 3, 4, 5, 6, 7} << 1 << 1;
    QTest::newRow("past the end: no chunk bytes") << QList<int>{7, 8} << 3 << 4;
}

// The conversation lists what it will send from the current chunk on and takes the current one, as it
// does after each reply.
void TestChunkCompressor::bodiesAreThoseOfAPlainCompress()
{
    QFETCH(QList<int>, order);
    QFETCH(int, workers);
    QFETCH(int, ahead);
    ChunkCompressor compressor(m_file.handle(), "ds-7", qint32(m_data.size()), workers, ahead);
    for (qsizetype i = 0; i < order.size(); ++i) {
        compressor.setUpcoming(std::vector<int>(order.begin() + i, order.end()));
        const ChunkCompressor::Chunk chunk = compressor.take(order.at(i));
        QCOMPARE(chunk.readErrno, 0);
        QCOMPARE(chunk.bytesRead,
                 qMax<qint64>(0, qMin<qint64>(ChunkSize, m_data.size() - qint64(order.at(i) - 1) * ChunkSize)));
        QVERIFY2(chunk.body == expectedBody(m_data, order.at(i)), qPrintable(QString::number(order.at(i))));
    }
}

// While the conversation waits for the service, the workers prepare the next chunks; a stop after the
// first chunk (the object goes with chunks in hand) joins them at once.
void TestChunkCompressor::workersPrepareAheadAndAreJoinedWhenTheUploadStops()
{
    const int before = threadCount();
    QElapsedTimer clock;
    {
        ChunkCompressor compressor(m_file.handle(), "ds-7", qint32(m_data.size()), 2, 3);
        QCOMPARE(threadCount(), before + 2);
        compressor.setUpcoming({1, 2, 3, 4, 5, 6, 7});
        QVERIFY(compressor.take(1).body == expectedBody(m_data, 1));
        // The workers go on with 2, 3 and 4 (three ahead) without being asked again.
        QTRY_COMPARE_WITH_TIMEOUT(compressor.preparedByWorkers(), 4, 30000);
        QTest::qWait(100);
        QCOMPARE(compressor.preparedByWorkers(), 4);
        compressor.setUpcoming({2, 3, 4, 5, 6, 7});
        clock.start();
    }
    QVERIFY(clock.elapsed() < 5000);
    QCOMPARE(threadCount(), before);
}

QTEST_GUILESS_MAIN(TestChunkCompressor)
#include "test_chunkcompressor.moc"
