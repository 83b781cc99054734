#include "core/transfer/inflatingreply.h"
#include "core/transfer/inflationthread.h"

#include <QRandomGenerator>
#include <QTest>

#include <cstring>
#include <zlib.h>

namespace {

QByteArray compressed(const QByteArray& content)
{
    uLongf length = compressBound(uLong(content.size()));
    QByteArray body(qsizetype(length), '\0');
    compress2(reinterpret_cast<Bytef*>(body.data()), &length, reinterpret_cast<const Bytef*>(content.constData()),
              uLong(content.size()), 1);
    body.resize(qsizetype(length));
    return body;
}

// Content that compresses to many pieces' worth: noise over a slow ramp.
QByteArray content(int size)
{
    QByteArray bytes(size, '\0');
    QRandomGenerator random(7);
    for (int i = 0; i < size; ++i) {
        bytes[i] = char(i / 300 + random.bounded(4));
    }
    return bytes;
}

// Puts `body` into the reply piece by piece, inflating what came after each piece as the socket does
// before it waits; false when a catch-up already found the body wrong.
bool arriveInPieces(InflatingReply& reply, const QByteArray& body, int pieces)
{
    const int piece = std::max<int>(1, int(body.size()) / pieces);
    for (int at = 0; at < body.size(); at += piece) {
        const int length = std::min<int>(piece, int(body.size()) - at);
        std::memcpy(reply.receiveArea(), body.constData() + at, size_t(length));
        reply.received(length);
        if (reply.missing() > 0 && !reply.catchUp()) {
            return false;
        }
    }
    return true;
}

} // namespace

// A reply body inflated partly while it arrives and the rest later on another thread, as a download
// does, gives back exactly the content; a body that is not the announced one is found as soon as what
// arrived shows it.
class TestInflatingReply : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void finishedOnAnotherThreadGivesTheContent_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("pieces");
        QTest::newRow("a range in one piece") << 720720 << 1;
        QTest::newRow("a range in 7 pieces") << 720720 << 7;
        QTest::newRow("a range in 500 pieces") << 720720 << 500;
        QTest::newRow("a short last range") << 307700 << 3;
        QTest::newRow("one byte") << 1 << 1;
    }
    void finishedOnAnotherThreadGivesTheContent()
    {
        QFETCH(int, size);
        QFETCH(int, pieces);
        const QByteArray expected = content(size);
        const QByteArray body = compressed(expected);
        QByteArray out(size + 100, '\0');
        InflatingReply reply;
        InflationThread inflation;
        // The same reply twice: a reused one starts afresh.
        for (int round = 0; round < 2; ++round) {
            QVERIFY(reply.begin(int(body.size()), 0, out.data(), int(out.size())));
            QVERIFY(arriveInPieces(reply, body, pieces));
            inflation.start(reply);
            QCOMPARE(inflation.wait(), size);
            QCOMPARE(out.left(size), expected);
        }
    }

    void wrongBodyIsFoundByWhatArrived_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("announced");
        QTest::addColumn<int>("capacity");
        QTest::addColumn<QString>("error");
        const QByteArray honest = compressed(content(50000));
        QTest::newRow("announces more than its stream")
            << honest << int(honest.size()) + 10 << 50000
            << QStringLiteral("reply announces %1 body bytes, its stream ends after %2")
                   .arg(honest.size() + 10)
                   .arg(honest.size());
        QTest::newRow("not a zlib stream")
            << honest.mid(2) << int(honest.size()) << 50000 << QStringLiteral("reply body is not a zlib stream");
        QTest::newRow("inflates past the capacity")
            << honest << int(honest.size()) << 49999 << QStringLiteral("reply body inflates past 49999 bytes");
    }
    void wrongBodyIsFoundByWhatArrived()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, announced);
        QFETCH(int, capacity);
        QFETCH(QString, error);
        QByteArray out(capacity, '\0');
        InflatingReply reply;
        QVERIFY(reply.begin(announced, 0, out.data(), capacity));
        // All it sends, then a wait for the rest (if any is announced): the catch-up tells at once.
        std::memcpy(reply.receiveArea(), body.constData(), size_t(body.size()));
        reply.received(int(body.size()));
        const bool good = reply.missing() > 0 ? reply.catchUp() : reply.finish() >= 0;
        QVERIFY(!good);
        QCOMPARE(reply.error(), error);
    }
};

QTEST_MAIN(TestInflatingReply)
#include "test_inflatingreply.moc"
