#include "core/service/apiconnect.h"
#include "core/service/serviceconfig.h"
#include "support/fakehttpserver.h"
#include "support/servicetarget.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QTest>

#include <atomic>
#include <thread>

class TestApiConnect : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sendsPlainGetWithUserAgent();
    void statusDecides_data();
    void statusDecides();
    void multiByteBodyDecodesWhole();
    void silentServerTimesOut();
    void oversizeBodyIsRefused();
    void unreachableServiceFails();
    void cancelEndsAWaitingRequest();
};

void TestApiConnect::sendsPlainGetWithUserAgent()
{
    FakeHttpServer server;
    pointServiceClientAt(server.port());
    QString response;
    QCOMPARE(ApiConnect(QStringLiteral("/api/taskquery?tk=abc"), response), 1);
    QCOMPARE(server.targets(), QStringList{QStringLiteral("/api/taskquery?tk=abc")});
    QCOMPARE(server.userAgents(), QStringList{QStringLiteral("zelmarind pc")});
    QCOMPARE(response, QStringLiteral("{\"en\":0}"));
}

void TestApiConnect::statusDecides_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("response");
    QTest::newRow("404 keeps the response") << 404 << QByteArray("{\"en\":0}") << 0 << QStringLiteral("before");
    QTest::newRow("500 keeps the response") << 500 << QByteArray("oops") << 0 << QStringLiteral("before");
    QTest::newRow("204 empties it") << 204 << QByteArray() << 1 << QString();
    QTest::newRow("201 with a body") << 201 << QByteArray("{}") << 1 << QStringLiteral("{}");
}

void TestApiConnect::statusDecides()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    FakeHttpServer server;
    server.pushJson(body, status);
    pointServiceClientAt(server.port());
    QString response = QStringLiteral("before");
    QTEST(ApiConnect(QStringLiteral("/api/x"), response), "result");
    QTEST(response, "response");
}

void TestApiConnect::multiByteBodyDecodesWhole()
{
    // 3-byte characters at every position, so every 1024-byte piece boundary cuts through one.
    const QString text = QString(3000, QChar(0x6D4B));
    FakeHttpServer server;
    server.pushJson(text.toUtf8());
    pointServiceClientAt(server.port());
    QString response;
    QCOMPARE(ApiConnect(QStringLiteral("/api/x"), response), 1);
    QCOMPARE(response, text);
}

void TestApiConnect::silentServerTimesOut()
{
    FakeHttpServer server;
    server.push({200, {}, FakeHttpServer::Reply::Kind::NeverAnswer});
    pointServiceClientAt(server.port(), 1);
    QString response = QStringLiteral("before");
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(ApiConnect(QStringLiteral("/api/x"), response), 0);
    QVERIFY(timer.elapsed() < 10000);
    QCOMPARE(response, QStringLiteral("before"));
}

void TestApiConnect::oversizeBodyIsRefused()
{
    FakeHttpServer server;
    server.push({200, {}, FakeHttpServer::Reply::Kind::Endless});
    pointServiceClientAt(server.port());
    QString response = QStringLiteral("before");
    QCOMPARE(ApiConnect(QStringLiteral("/api/x"), response), 0);
    QCOMPARE(response, QStringLiteral("before"));
}

void TestApiConnect::unreachableServiceFails()
{
    int port = 0;
    {
        const FakeHttpServer closed;
        port = closed.port();
    }
    pointServiceClientAt(port);
    QString response = QStringLiteral("before");
    QCOMPARE(ApiConnect(QStringLiteral("/api/x"), response), 0);
    QCOMPARE(response, QStringLiteral("before"));
}

void TestApiConnect::cancelEndsAWaitingRequest()
{
    FakeHttpServer server;
    server.push({200, {}, FakeHttpServer::Reply::Kind::NeverAnswer});
    // A stall window far longer than the test may wait: only the cancel can end the request.
    pointServiceClientAt(server.port(), 600);
    QString response = QStringLiteral("before");
    std::atomic<int> result{-1};
    std::jthread request([&] { result = ApiConnect(QStringLiteral("/api/x"), response); });
    // Should the cancel fail, the held connection is let go before the request's thread is joined.
    const auto release = qScopeGuard([&] { server.releaseHeld(); });
    QTRY_COMPARE(server.heldConnections(), 1);
    ApiCancelRunning();
    QTRY_COMPARE(result.load(), 0);
    request.join();
    QCOMPARE(response, QStringLiteral("before"));
    server.releaseHeld();

    // Cancelling ends what was running, not what comes after.
    server.pushJson(R"({"en":0})");
    QCOMPARE(ApiConnect(QStringLiteral("/api/x"), response), 1);
}

QTEST_GUILESS_MAIN(TestApiConnect)
#include "test_apiconnect.moc"
