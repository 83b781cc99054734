// The reference service under floods of idle connections and against clients that stall, trickle or
// send what its ports do not take, on loopback.
#include "support/rawclient.h"
#include "support/referenceservice.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <sys/resource.h>

#include <memory>
#include <vector>

namespace {

// Idle connections opened on each of the two ports; initTestCase needs twice this many descriptors
// plus 256 of slack, 4256 in all.
constexpr int FloodPerPort = 2000;
// The service runs its main thread, the transfer side's event loop and workers, and Qt's own few.
constexpr int FewThreads = 24;
// The transfer request's fixed header: the body length is read from LengthOffset, low byte first
// as the 1000-byte example below shows (0xe8, 0x03), and the service's answer carries its flag at
// FlagOffset.
constexpr int HeaderSize = 64;
constexpr int LengthOffset = 60;
constexpr int FlagOffset = 57;

// Reads the Threads: line of the process's Linux /proc status file; -1 when the file cannot be
// opened or has no such line.
int threadCount(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("Threads:")) {
            return line.mid(8).trimmed().toInt();
        }
    }
    return -1;
}

// Builds a complete GET head ending in its blank line. When padTo exceeds the bare head, an X-Pad
// header brings the result to exactly padTo bytes: the 11 taken off are the 7 of "X-Pad: " and two
// CRLFs. For the equipment query the bare head is 59 bytes, so padTo 400 gives 330 'p's and 59 + 7
// + 330 + 2 + 2 = 400.
QByteArray httpHead(const QByteArray& target, qsizetype padTo = 0)
{
    QByteArray head = "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    if (padTo > head.size()) {
        head += "X-Pad: " + QByteArray(padTo - head.size() - 11, 'p') + "\r\n";
    }
    return head + "\r\n";
}

// The JSON body of a GET, or an empty object when the reply is not a 200 with one.
QJsonObject httpGet(int port, const QByteArray& target)
{
    RawClient client(port);
    if (!client.connected() || !client.send(httpHead(target))) {
        return {};
    }
    const QByteArray reply = client.receiveAll();
    if (!reply.startsWith("HTTP/1.1 200 ")) {
        return {};
    }
    // The body starts after the first blank line; a body that is not a JSON object also yields an
    // empty object.
    return QJsonDocument::fromJson(reply.mid(reply.indexOf("\r\n\r\n") + 4)).object();
}

// A first transfer request with a token the service never issued: answered with flag 1, then closed.
QByteArray unknownTokenRequest()
{
    // Zeros except the token field's first bytes, a length of 4 and four body bytes, so the
    // service reads a whole, well-formed request before it turns down the token.
    QByteArray message(HeaderSize, '\0');
    message.replace(0, 6, "nobody");
    message[LengthOffset] = 4;
    return message + QByteArray(4, 'x');
}

} // namespace

class TestServiceLoad : public QObject
{
    Q_OBJECT

private:
    // Started once for the class with short idle and exchange timeouts; the flood test starts an
    // instance of its own.
    ReferenceService m_service;
    // Token and user number of the account initTestCase registers, used by accountDetails and the
    // usermodify requests.
    QByteArray m_token;
    QByteArray m_userNumber;

    // The account's details as the service returns them now; empty when the query fails.
    QJsonObject accountDetails()
    {
        return httpGet(m_service.httpPort(), "/api/userquery?tk=" + m_token + "&lc=" + m_userNumber);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The flood holds thousands of sockets in this process as well.
        rlimit limit{};
        ::getrlimit(RLIMIT_NOFILE, &limit);
        // Raises the soft limit to the hard one; if even that is below the flood's need, every
        // test is skipped rather than failing on socket errors.
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
        if (limit.rlim_cur < rlim_t(2 * FloodPerPort + 256)) {
            QSKIP("the open-file limit is too low for the flood");
        }
        // Idle timeout 1.5 s and exchange deadline 3 s: tricklingClientIsClosed depends on both
        // values.
        QVERIFY2(m_service.start(false, {QStringLiteral("--idle-timeout-ms"), QStringLiteral("1500"),
                                         QStringLiteral("--exchange-timeout-ms"), QStringLiteral("3000")}),
                 qPrintable(m_service.error()));
        // Any 64-character string serves as the password hash; the same one logs in. The new
        // account's number comes back as the integer field lc, the session token as tk.
        const QByteArray hash(64, 'a');
        const QJsonObject registered =
            httpGet(m_service.httpPort(), "/api/userregister?un=Li&ic=110101199001010011&ct=Xi&pw=" + hash);
        m_userNumber = QByteArray::number(registered.value(QStringLiteral("lc")).toInteger());
        const QJsonObject login = httpGet(m_service.httpPort(), "/api/userlogin?lc=" + m_userNumber + "&pw=" + hash);
        m_token = login.value(QStringLiteral("tk")).toString().toLatin1();
        QVERIFY(!m_token.isEmpty());
    }

    void floodOfIdleConnectionsIsSurvived_data()
    {
        // 6000 exceeds the flood's 4000 connections; 500 is below the 2000 sent to each port.
        QTest::addColumn<int>("maxConnections");
        QTest::newRow("within the limit") << 3 * FloodPerPort;
        QTest::newRow("beyond the limit") << FloodPerPort / 4;
    }

    void floodOfIdleConnectionsIsSurvived()
    {
        QFETCH(int, maxConnections);
        // A separate instance, so the flood and the connection limit leave the shared service
        // alone.
        ReferenceService service;
        QVERIFY2(service.start(false, {QStringLiteral("--max-connections"), QString::number(maxConnections)}),
                 qPrintable(service.error()));
        std::vector<std::unique_ptr<RawClient>> flood;
        // All 2000 on the HTTP port are opened before the 2000 on the transfer port, and each must
        // connect even beyond the limit: refusal shows up afterwards as a close.
        for (const int port : {service.httpPort(), service.tcpPort()}) {
            for (int i = 0; i < FloodPerPort; ++i) {
                flood.push_back(std::make_unique<RawClient>(port));
                QVERIFY(flood.back()->connected());
            }
        }
        // With a zero wait this counts only the clients already closed by the service at the time
        // of the call.
        const auto closedByService = [&flood] {
            int closed = 0;
            for (const auto& client : flood) {
                closed += client->closedByPeer(0) ? 1 : 0;
            }
            return closed;
        };
        // 6000 takes this branch; 500 takes the other, where the limit counts per port: 1500 of
        // each port's 2000 are closed, 2 × 1500 = 3000 in all.
        if (maxConnections >= FloodPerPort) {
            // Answered after the flood's connections, which came first.
            QCOMPARE(httpGet(service.httpPort(), "/api/equipmentquery?ec=none").value(QStringLiteral("en")).toInt(),
                     1);
            RawClient transfer(service.tcpPort());
            QVERIFY(transfer.send(unknownTokenRequest()));
            const QByteArray answer = transfer.receiveAll();
            QVERIFY(answer.size() >= HeaderSize);
            QCOMPARE(answer.at(FlagOffset), '\1');
            QCOMPARE(closedByService(), 0);
        } else {
            // Those beyond the limit are closed as they come, on each port.
            QTRY_COMPARE_WITH_TIMEOUT(closedByService(), 2 * (FloodPerPort - maxConnections), 10000);
        }
        // Measured while the flood is still open: thousands of connections must not cost a thread
        // each.
        const int threadsDuring = threadCount(service.processId());
        QVERIFY2(threadsDuring <= FewThreads, qPrintable(QString::number(threadsDuring)));
        // Closes every flood socket from this side, freeing the service's slots.
        flood.clear();
        // Once the flood has gone, new clients are served again.
        QTRY_COMPARE_WITH_TIMEOUT(
            httpGet(service.httpPort(), "/api/equipmentquery?ec=none").value(QStringLiteral("en")).toInt(), 1, 10000);
        QVERIFY(service.isRunning());
        QVERIFY(threadCount(service.processId()) <= FewThreads);
    }

    void tricklingClientIsClosed_data()
    {
        QTest::addColumn<bool>("transferPort");
        QTest::addColumn<QByteArray>("request");
        // 400 bytes in all, two minutes at the trickle rate.
        QTest::newRow("HTTP head") << false << httpHead("/api/equipmentquery?ec=none", 400);
        QByteArray transfer(HeaderSize, '\0');
        transfer[LengthOffset] = char(0xe8);
        transfer[LengthOffset + 1] = 0x03; // a body of 1000 bytes
        // 1064 bytes to send, over five minutes at one byte per 300 ms.
        QTest::newRow("transfer request") << true << transfer + QByteArray(1000, 'x');
    }

    void tricklingClientIsClosed()
    {
        QFETCH(bool, transferPort);
        QFETCH(QByteArray, request);
        RawClient client(transferPort ? m_service.tcpPort() : m_service.httpPort());
        QVERIFY(client.connected());
        // A byte every 300 ms is never idle for the service's 1.5 s, but the whole request would take
        // two minutes: the 3 s exchange deadline ends it.
        QElapsedTimer elapsed;
        elapsed.start();
        qsizetype sent = 0;
        // Each pass waits up to 300 ms for a close before sending the next byte, and the loop
        // gives up after 15 s, so at most about 50 bytes go out.
        while (sent < request.size() && !client.closedByPeer(300) && elapsed.elapsed() < 15000) {
            client.send(request.mid(sent++, 1));
        }
        QVERIFY2(client.closedByPeer(0), qPrintable(QStringLiteral("%1 bytes sent").arg(sent)));
        // A close that came only after the whole request was sent would not show the deadline at
        // work.
        QVERIFY(sent < request.size());
    }

    void oversizedHeadIsRefused_data()
    {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<QByteArray>("status");
        const QByteArray target = "/api/equipmentquery?ec=none";
        // Both refused rows exceed 16 KiB; "no end yet" drops the final CRLF, so the blank line
        // never arrives and size alone must trigger the refusal. The accepted row is a complete
        // head of 16382 bytes.
        QTest::newRow("64 KiB head") << httpHead(target, 64 * 1024) << QByteArray("431");
        QTest::newRow("17 KiB, no end yet") << httpHead(target, 17 * 1024).chopped(2) << QByteArray("431");
        QTest::newRow("just within 16 KiB") << httpHead(target, 16 * 1024 - 2) << QByteArray("200");
    }

    void oversizedHeadIsRefused()
    {
        QFETCH(QByteArray, head);
        QFETCH(QByteArray, status);
        RawClient client(m_service.httpPort());
        QVERIFY(client.connected());
        QVERIFY(client.send(head));
        const QByteArray reply = client.receiveAll();
        // The first 40 bytes of the reply are printed when the status does not match.
        QVERIFY2(reply.startsWith("HTTP/1.1 " + status + ' '), reply.left(40).constData());
        // Refused in the service's envelope, as a bad request.
        QVERIFY(status == "200" || reply.endsWith(R"({"en":4,"msg":"request too large"})"));
        // The service closes the connection after replying, for the accepted head as well.
        QVERIFY(client.closedByPeer(0));
    }

    void accountDetailsMustBeText_data()
    {
        QTest::addColumn<QByteArray>("field");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("accepted");
        // Each refused value percent-decodes to bytes that are not plain text; the accepted ones
        // decode to ordinary UTF-8 text.
        QTest::newRow("NUL in the name") << QByteArray("un") << QByteArray("Li%00Admin") << false;
        QTest::newRow("U+FFFD in the city") << QByteArray("ct") << QByteArray("Xi%EF%BF%BDan") << false;
        QTest::newRow("not UTF-8 in the address") << QByteArray("ad") << QByteArray("Road%FF1") << false;
        QTest::newRow("line feed in the phone") << QByteArray("ph") << QByteArray("136%0A00") << false;
        QTest::newRow("C1 control in the e-mail") << QByteArray("em") << QByteArray("a%C2%85b@q.cn") << false;
        QTest::newRow("plain name") << QByteArray("un") << QByteArray("Li%20Ming") << true;
        QTest::newRow("Chinese city") << QByteArray("ct") << QByteArray("%E8%A5%BF%E5%AE%89") << true;
    }

    void accountDetailsMustBeText()
    {
        QFETCH(QByteArray, field);
        QFETCH(QByteArray, value);
        QFETCH(bool, accepted);
        // Read first so a refused request can be shown to have changed nothing.
        const QJsonObject before = accountDetails();
        QVERIFY(!before.isEmpty());
        // Another detail in the same request is not written either when one is refused.
        const QJsonObject reply = httpGet(m_service.httpPort(), "/api/usermodify?tk=" + m_token + "&lc=" + m_userNumber
                                                                    + "&ic=110101199001010099&" + field + '='
                                                                    + value);
        // Read in both cases: an accepted value must come back percent-decoded and read as UTF-8,
        // "Li%20Ming" as "Li Ming".
        const QJsonObject after = accountDetails();
        if (accepted) {
            QCOMPARE(reply.value(QStringLiteral("en")).toInt(), 0);
            QCOMPARE(after.value(QLatin1String(field)).toString(),
                     QString::fromUtf8(QByteArray::fromPercentEncoding(value)));
        } else {
            QCOMPARE(reply.value(QStringLiteral("en")).toInt(), 4);
            QVERIFY(!reply.value(QStringLiteral("msg")).toString().isEmpty());
            QCOMPARE(after, before);
        }
    }
};

QTEST_GUILESS_MAIN(TestServiceLoad)
#include "test_serviceload.moc"

