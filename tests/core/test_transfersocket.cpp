/*
 * Tests TransferSocket against FakeTransferPeer, a local server that answers each request with
 * what its script returns and records what it received. Each test connects, runs one or two
 * Exchange calls with a request from buildRequest and checks what comes back. That means the
 * result (1 or 0), the reply length written back through the in-out pointer, the bytes the peer
 * saw, and lastFailure, which names why an exchange failed. Timeouts, a WorkDeadline, and peers
 * that sleep, drip bytes or close early drive the failure cases. The last two tests check
 * chunkHeld and buildRequest on fixed bytes.
 */
#include "core/common/workdeadline.h"
#include "core/transfer/transfersocket.h"
#include "support/faketransferpeer.h"
#include "support/servicetarget.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTest>
#include <QThread>

#include <thread>
#include <vector>

using namespace TransferProtocol;

namespace {

// Lets expected wire bytes be written out as small integers; each value is cut to a char.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values) {
        out.append(static_cast<char>(v));
    }
    return out;
}

QByteArray zeros(int n)
{
    return QByteArray(n, '\0');
}

} // namespace

Q_DECLARE_METATYPE(TransportFailure)

class TestTransferSocket : public QObject
{
    Q_OBJECT

private:
    // Holds what one exchange produced: the return value, the length Exchange wrote back, and the
    // reply bytes up to that length.
    struct Outcome
    {
        int result;
        int replyLength;
        QByteArray reply;
    };

    // Uses a fresh socket per call, and passes ioMs as the second timeout so that silent-peer
    // tests can shorten it.
    static Outcome exchangeOnce(FakeTransferPeer& peer, int capacity = BodySizeLimit, int ioMs = 60000)
    {
        TransferSocket socket;
        socket.setTimeouts(2000, ioMs);
        socket.Connect(QStringLiteral("127.0.0.1"), QString::number(peer.port()), "tok");
        return exchange(socket, capacity);
    }

    static Outcome exchange(TransferSocket& socket, int capacity = BodySizeLimit)
    {
        // Any request will do, since callers look only at how the reply is handled.
        const QByteArray request = buildRequest("ds1", KindRecording, 10, 0);
        std::vector<char> reply(static_cast<size_t>(capacity));
        // Exchange reads this as the buffer's capacity and writes back the reply length, which is
        // 0 after most failures. qMax keeps the copy from using a negative length.
        int length = capacity;
        const int result = socket.Exchange(Command::Upload, request.constData(), static_cast<int>(request.size()),
                                           reply.data(), &length);
        return {result, length, QByteArray(reply.data(), qMax(length, 0))};
    }

    // Seeded with the size, so every run sends the same bytes. Random bytes barely shrink under
    // zlib, so the compressed reply stays about as long as the data.
    static QByteArray noise(int size)
    {
        QByteArray data(size, '\0');
        QRandomGenerator generator(size);
        for (char& c : data) {
            c = static_cast<char>(generator.bounded(256));
        }
        return data;
    }

private Q_SLOTS:
    void firstRequestBytes()
    {
        FakeTransferPeer peer([](int, const FakeTransferPeer::Request&) {
            return FakeTransferPeer::reply(bytes({0, 0, 0, 0, 0x7F}));
        });
        TransferSocket socket;
        socket.Connect(QStringLiteral("127.0.0.1"), QString::number(peer.port()), "0123456789abcdef");
        const QByteArray request = buildRequest("ds123", KindRecording, 1500000, 0);
        char reply[16];
        int length = sizeof reply;
        QCOMPARE(socket.Exchange(Command::Upload, request.constData(), int(request.size()), reply, &length), 1);
        QCOMPARE(QByteArray(reply, length), bytes({0, 0, 0, 0, 0x7F}));

        // The peer keeps every request in arrival order; index 0 is this socket's only exchange.
        const FakeTransferPeer::Request sent = peer.requests().at(0);
        // Token, NUL-terminated, then zeros; command 2; flag 1; two reserved zero bytes.
        QCOMPARE(sent.header.left(60), QByteArray("0123456789abcdef") + zeros(40) + bytes({2, 1, 0, 0}));
        // Status query: identifier, kind 1, file size 1500000 (0x0016E360), chunk 0.
        QCOMPARE(sent.content,
                 QByteArray("ds123") + zeros(51) + bytes({1, 0, 0, 0, 0x60, 0xE3, 0x16, 0x00, 0, 0, 0, 0}));
    }

    // Each later request carries the token returned in the previous reply, not the one given to
    // Connect. Here that is 55 bytes of 'T' followed by a NUL.
    void tokenFieldRepeatsThePreviousReply()
    {
        const QByteArray replyToken = QByteArray(55, 'T');
        FakeTransferPeer peer([&](int, const FakeTransferPeer::Request&) {
            return FakeTransferPeer::reply(bytes({0, 0, 0, 0, 0}), 0, replyToken);
        });
        TransferSocket socket;
        socket.Connect(QStringLiteral("127.0.0.1"), QString::number(peer.port()), "first");
        const QByteArray request = buildRequest("d", KindRecording, 1, 0);
        char reply[8];
        for (int i = 0; i < 2; ++i) {
            int length = sizeof reply;
            QCOMPARE(socket.Exchange(Command::ReadData, request.constData(), int(request.size()), reply, &length), 1);
        }
        const auto requests = peer.requests();
        QCOMPARE(requests.at(0).header.left(6), QByteArray("first") + zeros(1));
        QCOMPARE(requests.at(1).header.left(56), replyToken + zeros(1));
        // ReadData goes out as command byte 1.
        QCOMPARE(requests.at(1).header.at(CommandOffset), char(1));
    }

    void failedReplies_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("capacity");
        QTest::addColumn<int>("expectedLength");

        // The token field takes 56 bytes and the command byte follows, so byte 57 is the flag.
        // Setting it to 2 fails the exchange, yet the body still inflates and its length, 3, is
        // reported.
        QTest::newRow("flag 2 with a good body")
            << FakeTransferPeer::reply(bytes({1, 2, 3})).replace(57, 1, "\x02") << 100 << 3;
        // The other rows fail before any body is delivered, so the length written back is 0. They
        // cover an empty body, a length past BufferSize, data that is not zlib, and a body that
        // inflates to 101 bytes for a 100-byte buffer. They also cover replies cut off after 30
        // bytes or after 70 bytes of a 5000-byte body.
        QTest::newRow("length field 0") << FakeTransferPeer::replyWithRawBody({}, 0) << 100 << 0;
        QTest::newRow("length past the buffer")
            << FakeTransferPeer::replyWithRawBody(QByteArray(16, 'x'), BufferSize) << 100 << 0;
        QTest::newRow("not a zlib stream") << FakeTransferPeer::replyWithRawBody("garbage", 7) << 100 << 0;
        QTest::newRow("inflates past the capacity") << FakeTransferPeer::reply(QByteArray(101, 'a')) << 100 << 0;
        QTest::newRow("closed inside the header") << FakeTransferPeer::reply(bytes({1})).left(30) << 100 << 0;
        QTest::newRow("closed inside the body")
            << FakeTransferPeer::reply(QByteArray(5000, 'a')).left(70) << 10000 << 0;
    }

    void failedReplies()
    {
        QFETCH(QByteArray, answer);
        QFETCH(int, capacity);
        QFETCH(int, expectedLength);
        // The peer closes after its one answer, so truncated answers end early.
        FakeTransferPeer peer([&](int, const FakeTransferPeer::Request&) { return answer; }, 1);
        const Outcome outcome = exchangeOnce(peer, capacity);
        QCOMPARE(outcome.result, 0);
        QCOMPARE(outcome.replyLength, expectedLength);
    }

    // The peer sleeps 1500 ms before sending nothing, far past the 200 ms limit, so the exchange
    // fails with no reply.
    void silentPeerTimesOut()
    {
        FakeTransferPeer peer([](int, const FakeTransferPeer::Request&) {
            QThread::msleep(1500);
            return QByteArray();
        });
        const Outcome outcome = exchangeOnce(peer, 100, 200);
        QCOMPARE(outcome.result, 0);
        QCOMPARE(outcome.replyLength, 0);
    }

    void drippingPeerEndsByTheExchangeDeadline()
    {
        // About 400 bytes, one every 50 ms: never idle, but 20 s for the whole reply.
        FakeTransferPeer peer([](int, const FakeTransferPeer::Request&) { return FakeTransferPeer::reply(noise(300)); },
                              -1, 50);
        TransferSocket socket;
        // A byte arrives every 50 ms, which keeps any idle limit from tripping. Ending in under
        // 5000 ms with TimedOut therefore shows a bound on the whole exchange, here the third
        // value.
        socket.setTimeouts(2000, 5000, 1000);
        socket.Connect(QStringLiteral("127.0.0.1"), QString::number(peer.port()), "tok");
        QElapsedTimer timer;
        timer.start();
        const Outcome outcome = exchange(socket, 1000);
        QVERIFY2(timer.elapsed() < 5000, qPrintable(QString::number(timer.elapsed())));
        QCOMPARE(outcome.result, 0);
        QCOMPARE(socket.lastFailure(), TransportFailure::TimedOut);
    }

    void failuresAreToldApart_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("sleepMs");
        QTest::addColumn<TransportFailure>("failure");
        // An intact three-byte reply; the other rows alter one part of it or replace it.
        const QByteArray honest = FakeTransferPeer::reply(bytes({1, 2, 3}));
        QTest::newRow("answered") << honest << 0 << TransportFailure::None;
        QTest::newRow("silent") << QByteArray() << 1500 << TransportFailure::TimedOut;
        // A flag of 2 counts as a refusal by the service, told apart from a reply that cannot be
        // decoded.
        QTest::newRow("flag 2") << QByteArray(honest).replace(FlagOffset, 1, "\x02") << 0
                                << TransportFailure::ServiceError;
        QTest::newRow("not a zlib stream")
            << FakeTransferPeer::replyWithRawBody("garbage", 7) << 0 << TransportFailure::BadReply;
        QByteArray longer = honest;
        // The length field is raised by one, so the reply carries a byte less than it announces.
        // The expected failure is BadReply, not TimedOut.
        writeLe32(longer.data() + LengthOffset, readLe32(honest.constData() + LengthOffset) + 1);
        QTest::newRow("announces more than it carries") << longer << 0 << TransportFailure::BadReply;
    }

    void failuresAreToldApart()
    {
        QFETCH(QByteArray, answer);
        QFETCH(int, sleepMs);
        FakeTransferPeer peer([&](int, const FakeTransferPeer::Request&) {
            QThread::msleep(static_cast<unsigned long>(sleepMs));
            return answer;
        });
        TransferSocket socket;
        // 500 ms is below the silent row's 1500 ms sleep.
        socket.setTimeouts(2000, 500);
        socket.Connect(QStringLiteral("127.0.0.1"), QString::number(peer.port()), "tok");
        exchange(socket, 100);
        QTEST(socket.lastFailure(), "failure");
    }

    void refusedConnectionIsUnreachable()
    {
        TransferSocket socket;
        // No listener is on this port; Unreachable is reported by the exchange that follows the
        // connect.
        socket.Connect(QStringLiteral("127.0.0.1"), QString::number(unusedLoopbackPort()), "t");
        QCOMPARE(exchange(socket, 100).result, 0);
        QCOMPARE(socket.lastFailure(), TransportFailure::Unreachable);
    }

    void cancelEndsAWaitingExchange()
    {
        FakeTransferPeer peer([](int, const FakeTransferPeer::Request&) {
            QThread::msleep(3000);
            return QByteArray();
        });
        // The deadline is ten minutes, so only cancel can end the wait within the test.
        WorkDeadline deadline(std::chrono::minutes(10));
        TransferSocket socket;
        socket.setWorkDeadline(&deadline);
        socket.Connect(QStringLiteral("127.0.0.1"), QString::number(peer.port()), "tok");
        // A jthread joins when it leaves scope, so the cancelling thread has finished before the
        // test returns.
        std::jthread canceller([&deadline] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            deadline.cancel();
        });
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(exchange(socket, 100).result, 0);
        // The peer sleeps 3000 ms, so ending in under 1500 ms shows the cancel, made after about
        // 200 ms, cut the wait short.
        QVERIFY2(timer.elapsed() < 1500, qPrintable(QString::number(timer.elapsed())));
        QCOMPARE(socket.lastFailure(), TransportFailure::Cancelled);
    }

    void refusedConnectionFailsTheFirstExchange_data()
    {
        QTest::addColumn<QString>("port");
        QTest::newRow("nobody listening") << QStringLiteral("1");
        QTest::newRow("empty port") << QString();
        QTest::newRow("not a number") << QStringLiteral("abc");
    }

    void refusedConnectionFailsTheFirstExchange()
    {
        QFETCH(QString, port);
        TransferSocket socket;
        // Connect returns 1 alike for a closed port, an empty port and a non-numeric one. The
        // failure shows at the first Exchange, which returns 0 and sets the length to 0.
        QCOMPARE(socket.Connect(QStringLiteral("127.0.0.1"), port, "t"), 1);
        const QByteArray request = buildRequest("d", KindRecording, 0, 0);
        char reply[8];
        int length = sizeof reply;
        QCOMPARE(socket.Exchange(Command::ReadData, request.constData(), int(request.size()), reply, &length), 0);
        QCOMPARE(length, 0);
    }

    void chunkBitmap_data()
    {
        QTest::addColumn<QByteArray>("bitmap");
        QTest::addColumn<QList<int>>("held");
        QTest::addColumn<QList<int>>("missing");
        // Chunks are numbered from 1, and each byte's high bit stands for its lowest chunk. In
        // 0x7F only the high bit is clear, so chunk 1 is missing. In 0x9F the next two bits are
        // clear, so chunks 2 and 3 are missing.
        QTest::newRow("0x7F") << bytes({0x7F}) << QList<int>{2, 3, 4, 5, 6, 7, 8} << QList<int>{1};
        QTest::newRow("0x9F") << bytes({0x9F}) << QList<int>{1, 4, 5, 6, 7, 8} << QList<int>{2, 3};
        // In the second byte, 0x01 sets only the low bit, which is chunk 16. Chunk 0, negative
        // chunks and chunks beyond the bitmap's bytes count as missing.
        QTest::newRow("second byte") << bytes({0xFF, 0x01}) << QList<int>{8, 16} << QList<int>{9, 15};
        QTest::newRow("past the end") << bytes({0xFF}) << QList<int>{} << QList<int>{0, 9, -1};
    }

    void chunkBitmap()
    {
        QFETCH(QByteArray, bitmap);
        QFETCH(QList<int>, held);
        QFETCH(QList<int>, missing);
        for (int chunk : held) {
            QVERIFY2(chunkHeld(bitmap.constData(), int(bitmap.size()), chunk), qPrintable(QString::number(chunk)));
        }
        for (int chunk : missing) {
            QVERIFY2(!chunkHeld(bitmap.constData(), int(bitmap.size()), chunk), qPrintable(QString::number(chunk)));
        }
    }

    void tokenAndIdentifierAreCutTo55Bytes()
    {
        // The identifier field holds 55 bytes and a NUL, so 80 bytes are cut to 55. Kind, file
        // size and chunk follow as little-endian 32-bit values, with -1 as FF FF FF FF and 720720
        // (0x000AFF50) as 50 FF 0A 00.
        const QByteArray request = buildRequest(QByteArray(80, 'x'), KindReportPages, -1, 720720);
        QCOMPARE(request.size(), RequestHeadSize);
        QCOMPARE(request.left(56), QByteArray(55, 'x') + zeros(1));
        QCOMPARE(request.mid(56), bytes({3, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0x50, 0xFF, 0x0A, 0x00}));
    }
};

QTEST_GUILESS_MAIN(TestTransferSocket)
#include "test_transfersocket.moc"
