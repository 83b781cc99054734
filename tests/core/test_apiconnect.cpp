/*
 * Drives ApiConnect against a local FakeHttpServer and pins down how the outcome of a request is
 * decided: the return value (1 for a usable answer, 0 otherwise), whether the caller's response
 * string is overwritten, and which TransportFailure is reported. Each test first points the
 * service client at the fake server's port, sometimes with a stall window as the second argument.
 * It then queues scripted replies and calls ApiConnect. The cancellation tests run the blocking
 * call on a jthread, and the main thread waits until the server holds the connection before it
 * cancels.
 */
#include "core/common/workdeadline.h"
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
    void drippingReplyEndsByTheOverallDeadline();
    void failuresAreToldApart_data();
    void failuresAreToldApart();
    void workDeadlineCancelEndsTheRequest();
    void passedWorkDeadlineSendsNothing();
};

// Registering both types lets failuresAreToldApart carry them in QTest data columns.
Q_DECLARE_METATYPE(TransportFailure)
Q_DECLARE_METATYPE(FakeHttpServer::Reply)

void TestApiConnect::sendsPlainGetWithUserAgent()
{
    FakeHttpServer server;
    pointServiceClientAt(server.port());
    QString response;
    // No reply is queued, and the server answers {"en":0}. The single recorded target and
    // User-Agent show that exactly one request went out, for the path as given.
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
    // An error status gives 0 and leaves the caller's string as it was ("before"). A 2xx status
    // gives 1 and replaces the string with the body, so a 204 with no body leaves an empty string,
    // not the old text.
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
    // 1024 = 3 × 341 + 1, so the first piece boundary falls one byte into a character and later
    // boundaries shift by one byte each time. The equality check below fails if any piece is
    // decoded on its own.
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
    // A stall window of 1 lets the silent server be given up on quickly. The 10 s bound shows that
    // this window, not some longer limit, ended the call.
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
    // An Endless reply keeps sending body bytes. The call has to stop on its own, return 0 and
    // leave no partial body in the response.
    server.push({200, {}, FakeHttpServer::Reply::Kind::Endless});
    pointServiceClientAt(server.port());
    QString response = QStringLiteral("before");
    QCOMPARE(ApiConnect(QStringLiteral("/api/x"), response), 0);
    QCOMPARE(response, QStringLiteral("before"));
}

void TestApiConnect::unreachableServiceFails()
{
    // The server goes out of scope, which frees its port. The request below then finds nothing
    // listening there.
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
    // ApiConnect blocks, so it runs on its own thread. The atomic starts at -1 so that "not
    // returned yet" can be told apart from 0 and 1.
    std::jthread request([&] { result = ApiConnect(QStringLiteral("/api/x"), response); });
    // Should the cancel fail, the held connection is let go before the request's thread is joined.
    const auto release = qScopeGuard([&] { server.releaseHeld(); });
    // Waiting until the server holds the connection makes sure the cancel below meets a request
    // that is already running, not one that has not started.
    QTRY_COMPARE(server.heldConnections(), 1);
    ApiCancelRunning();
    QTRY_COMPARE(result.load(), 0);
    request.join();
    QCOMPARE(response, QStringLiteral("before"));
    server.releaseHeld();

    // Cancelling ends what was running, not what comes after.
    server.pushJson(R"({"en":0})");
    // A result of 1 here shows that ApiCancelRunning left no lasting cancelled state behind for
    // later requests.
    QCOMPARE(ApiConnect(QStringLiteral("/api/x"), response), 1);
}

void TestApiConnect::drippingReplyEndsByTheOverallDeadline()
{
    // A byte every 200 ms never looks stalled; the whole reply would take about a minute.
    FakeHttpServer server;
    server.push({200, QByteArray(200, ' ') + "{}", FakeHttpServer::Reply::Kind::Drip});
    // A stall window of 60 is far longer than the 200 ms gap between bytes, so only the 1500 ms
    // requestDeadlineMs can end this reply. The 10 s bound and TimedOut show that it did.
    pointServiceClientAt(server.port(), 60);
    ServiceConfig::Values values = ServiceConfig::instance().values();
    values.requestDeadlineMs = 1500;
    ServiceConfig::instance().setValues(values);
    QString response = QStringLiteral("before");
    TransportFailure failure = TransportFailure::None;
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(ApiConnect(QStringLiteral("/api/x"), response, &failure, nullptr), 0);
    QVERIFY2(timer.elapsed() < 10000, qPrintable(QString::number(timer.elapsed())));
    QCOMPARE(failure, TransportFailure::TimedOut);
    QCOMPARE(response, QStringLiteral("before"));
}

void TestApiConnect::failuresAreToldApart_data()
{
    QTest::addColumn<bool>("listening");
    QTest::addColumn<FakeHttpServer::Reply>("reply");
    QTest::addColumn<TransportFailure>("failure");
    // Each row pairs one way a request can end with the failure it must report. A refused
    // connection gives Unreachable, a silent listener TimedOut, a 500 status ServiceError, and a
    // normal 200 None.
    QTest::newRow("refused") << false << FakeHttpServer::Reply{} << TransportFailure::Unreachable;
    QTest::newRow("never answers") << true << FakeHttpServer::Reply{200, {}, FakeHttpServer::Reply::Kind::NeverAnswer}
                                   << TransportFailure::TimedOut;
    QTest::newRow("status 500") << true << FakeHttpServer::Reply{500, "{}"} << TransportFailure::ServiceError;
    QTest::newRow("answered") << true << FakeHttpServer::Reply{200, "{}"} << TransportFailure::None;
}

void TestApiConnect::failuresAreToldApart()
{
    QFETCH(bool, listening);
    QFETCH(FakeHttpServer::Reply, reply);
    FakeHttpServer server;
    server.push(reply);
    // For the refused row the client targets unusedLoopbackPort instead, so the reply pushed to
    // the server is never served.
    pointServiceClientAt(listening ? server.port() : unusedLoopbackPort(), 1);
    QString response;
    // The failure starts at Cancelled, a value no row expects, so every row proves that ApiConnect
    // wrote it.
    TransportFailure failure = TransportFailure::Cancelled;
    ApiConnect(QStringLiteral("/api/x"), response, &failure, nullptr);
    QTEST(failure, "failure");
}

void TestApiConnect::workDeadlineCancelEndsTheRequest()
{
    FakeHttpServer server;
    server.push({200, {}, FakeHttpServer::Reply::Kind::NeverAnswer});
    pointServiceClientAt(server.port(), 600);
    // A ten-minute deadline cannot run out during the test, so only its cancel() can end the held
    // request, and the failure must be Cancelled, not TimedOut.
    WorkDeadline deadline(std::chrono::minutes(10));
    QString response = QStringLiteral("before");
    std::atomic<int> result{-1};
    TransportFailure failure = TransportFailure::None;
    std::jthread request([&] { result = ApiConnect(QStringLiteral("/api/x"), response, &failure, &deadline); });
    const auto release = qScopeGuard([&] { server.releaseHeld(); });
    QTRY_COMPARE(server.heldConnections(), 1);
    deadline.cancel();
    // The cancelled WorkDeadline has 2000 ms to end the blocked call.
    QTRY_COMPARE_WITH_TIMEOUT(result.load(), 0, 2000);
    request.join();
    QCOMPARE(failure, TransportFailure::Cancelled);
    QCOMPARE(response, QStringLiteral("before"));
}

void TestApiConnect::passedWorkDeadlineSendsNothing()
{
    FakeHttpServer server;
    pointServiceClientAt(server.port());
    // A zero-length deadline has already passed when ApiConnect starts. The empty target list
    // proves the call checks the deadline before connecting, and it reports TimedOut.
    const WorkDeadline deadline(std::chrono::milliseconds(0));
    QString response;
    TransportFailure failure = TransportFailure::None;
    QCOMPARE(ApiConnect(QStringLiteral("/api/x"), response, &failure, &deadline), 0);
    QCOMPARE(failure, TransportFailure::TimedOut);
    QVERIFY(server.targets().isEmpty());
}

QTEST_GUILESS_MAIN(TestApiConnect)
#include "test_apiconnect.moc"
