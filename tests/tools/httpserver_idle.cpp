// The reference service's HTTP side closes connections whose client makes no progress, and serves a
// client that sends its request slowly but steadily.
#include "service/httpserver.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QTest>

// Each test builds its own echo server with a chosen idle time-out; cleanup() destroys it so the
// next test starts fresh.
class TestHttpServerIdle : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<HttpServer> m_server;

    bool startServer(int idleTimeoutMs)
    {
        m_server = std::make_unique<HttpServer>(
            [](const HttpRequest& request) {
                // The body is the request path without its query, which the slow-client test
                // checks for.
                return HttpResponse{200, request.path.toUtf8()};
            },
            nullptr);
        ConnectionPolicy policy;
        policy.idleTimeout = std::chrono::milliseconds(idleTimeoutMs);
        m_server->setPolicy(policy);
        return m_server->listen(0);
    }

    static bool connectTo(QTcpSocket& client, quint16 port)
    {
        client.connectToHost(QHostAddress::LocalHost, port);
        return client.waitForConnected(10000);
    }

private Q_SLOTS:
    void cleanup() { m_server.reset(); }

    void connectionWithoutProgressIsClosed_data()
    {
        QTest::addColumn<QByteArray>("sent");
        QTest::newRow("nothing sent") << QByteArray();
        QTest::newRow("half a request line") << QByteArray("GET /api/pi");
        QTest::newRow("head without its blank line") << QByteArray("GET /api/ping HTTP/1.1\r\nHost: x\r\n");
    }

    // With a 300 ms idle time-out, every row leaves the server waiting for more bytes; the client
    // must see the close within 10 s and get nothing back, not even an error reply.
    void connectionWithoutProgressIsClosed()
    {
        QFETCH(QByteArray, sent);
        QVERIFY(startServer(300));
        QTcpSocket client;
        QVERIFY(connectTo(client, m_server->port()));
        client.write(sent);
        QTRY_COMPARE_WITH_TIMEOUT(client.state(), QAbstractSocket::UnconnectedState, 10000);
        QVERIFY(client.readAll().isEmpty());
    }

    void slowButSteadyClientIsServed()
    {
        QVERIFY(startServer(1000));
        QTcpSocket client;
        QVERIFY(connectTo(client, m_server->port()));
        // The head takes several idle time-outs to arrive, but no pause between pieces is near one.
        const QByteArray head("GET /api/ping?a=1 HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        // The 47-byte head goes in 12 pieces of at most 4 bytes every 200 ms, about 2.4 s in all
        // against a 1 s idle time-out.
        for (qsizetype at = 0; at < head.size(); at += 4) {
            // Checked before each piece, so a close in mid-request fails at once.
            QCOMPARE(client.state(), QAbstractSocket::ConnectedState);
            client.write(head.mid(at, 4));
            QTest::qWait(200);
        }
        // The server closes after replying, so waiting for the close makes sure the whole reply is
        // in before it is read.
        QTRY_COMPARE_WITH_TIMEOUT(client.state(), QAbstractSocket::UnconnectedState, 10000);
        const QByteArray reply = client.readAll();
        QVERIFY2(reply.startsWith("HTTP/1.1 200 OK\r\n"), reply.constData());
        QVERIFY(reply.endsWith("\r\n\r\n/api/ping"));
    }
};

QTEST_GUILESS_MAIN(TestHttpServerIdle)
#include "httpserver_idle.moc"
