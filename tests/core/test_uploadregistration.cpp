/*
 * Checks that UploadRegistration::Register builds the expected datahashidnew request and reads the
 * reply correctly, using a fake HTTP server that records each request target and answers from
 * queued JSON replies. Each test points the service client at a fresh server, queues replies,
 * calls Register on the fixed sample() registration, and then inspects the return value, the
 * dataId and message out-parameters, and the recorded targets. The service token comes from the
 * ServiceToken singleton. init() sets it before every test, and noTokenSendsNothing() clears it to
 * show that nothing is sent without one.
 */
#include "core/service/servicetoken.h"
#include "core/service/uploadregistration.h"
#include "support/fakehttpserver.h"
#include "support/servicetarget.h"

#include <QTest>

#include <ctime>

class TestUploadRegistration : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void requestString();
    void outcomes_data();
    void outcomes();
    void noTokenSendsNothing();

private:
    static UploadRegistration sample();
};

void TestUploadRegistration::initTestCase()
{
    // Start and stop go out as local time; the expected string is written for UTC.
    qputenv("TZ", "UTC");
    // tzset makes the C library reread TZ after qputenv. Without it, the local-time conversion
    // could keep the previous zone, and the dst/det fields would not match the UTC-based expected
    // string.
    tzset();
}

void TestUploadRegistration::init()
{
    // init runs before every test function, so each test starts with token T1 even after
    // noTokenSendsNothing has cleared it.
    ServiceToken::instance().replace(QStringLiteral("T1"));
}

UploadRegistration TestUploadRegistration::sample()
{
    // 1704099600 is 2024-01-01 09:00:00 UTC, which gives dst=20240101090000; adding 3600 seconds
    // gives det=20240101100000. The name contains a space and CJK characters, and the remarks
    // contain '&', so the expected target shows percent-encoding.
    UploadRegistration registration;
    registration.deviceNumber = QStringLiteral("MVR1");
    registration.fileName = QStringLiteral("20240101090000_01.rcd");
    registration.size = 1500000;
    registration.startSeconds = 1704099600;
    registration.durationSeconds = 3600;
    registration.name = QStringLiteral("张 三");
    registration.age = QStringLiteral("45");
    registration.remarks = QStringLiteral("a&b");
    return registration;
}

void TestUploadRegistration::requestString()
{
    FakeHttpServer server;
    pointServiceClientAt(server.port());
    server.pushJson(R"({"en":0,"ds":"D1"})");
    QString dataId;
    QString message;
    QCOMPARE(sample().Register(dataId, message), 1);
    // The space in the name comes out as %20, not '+'. The '&' in the remarks comes out as %26 so
    // that it cannot split the query into an extra field.
    QCOMPARE(server.targets().value(0),
             QStringLiteral("/api/datahashidnew?tk=T1&dt=1&ec=MVR1&dn=20240101090000_01.rcd&ds=1500000"
                            "&dst=20240101090000&det=20240101100000&un=%E5%BC%A0%20%E4%B8%89&ua=45&ii=a%26b"));
    QCOMPARE(dataId, QStringLiteral("D1"));
}

void TestUploadRegistration::outcomes_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("dataId");
    QTest::addColumn<QString>("message");
    // An en of 2 is a success, just like 0: ds is copied into dataId and message stays empty.
    QTest::newRow("en 2 counts as 0") << 200 << QByteArray(R"({"en":2,"msg":"known","ds":"D2"})") << 1
                                      << QStringLiteral("D2") << QString();
    // Every failing row expects dataId to still be "old", so a refusal must not overwrite it. An
    // en of 1 gives a fixed text whatever msg says, while other en values pass msg through.
    QTest::newRow("en 1: no recorder bound") << 200 << QByteArray(R"({"en":1,"msg":"x"})") << 0 << QStringLiteral("old")
                                             << QStringLiteral("登录用户未绑定设备");
    QTest::newRow("other en") << 200 << QByteArray(R"({"en":6,"msg":"满了"})") << 0 << QStringLiteral("old")
                              << QStringLiteral("满了");
    // An HTTP failure gives a different text from a reply that arrives but cannot be used, such as
    // non-JSON, a non-string ds, or an empty or missing ds.
    QTest::newRow("status 500") << 500 << QByteArray() << 0 << QStringLiteral("old")
                                << QStringLiteral("采集文件信息上传失败");
    QTest::newRow("not json") << 200 << QByteArray("ok") << 0 << QStringLiteral("old")
                              << QStringLiteral("远程服务器处理错误");
    QTest::newRow("ds a number") << 200 << QByteArray(R"({"en":0,"ds":12})") << 0 << QStringLiteral("old")
                                 << QStringLiteral("远程服务器处理错误");
    // Every transfer request names the recording by its identifier: a reply without one is no registration.
    QTest::newRow("ds empty") << 200 << QByteArray(R"({"en":0,"ds":""})") << 0 << QStringLiteral("old")
                              << QStringLiteral("远程服务器处理错误");
    QTest::newRow("ds missing") << 200 << QByteArray(R"({"en":0})") << 0 << QStringLiteral("old")
                                << QStringLiteral("远程服务器处理错误");
    QTest::newRow("en 2 without ds") << 200 << QByteArray(R"({"en":2,"ds":null})") << 0 << QStringLiteral("old")
                                     << QStringLiteral("远程服务器处理错误");
}

void TestUploadRegistration::outcomes()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    FakeHttpServer server;
    pointServiceClientAt(server.port());
    server.pushJson(body, status);
    // dataId is preset to "old" so that the failing rows can show Register left it untouched.
    QString dataId = QStringLiteral("old");
    QString message;
    QTEST(sample().Register(dataId, message), "result");
    QTEST(dataId, "dataId");
    QTEST(message, "message");
}

void TestUploadRegistration::noTokenSendsNothing()
{
    // Clearing the token makes Register fail before any request: it returns 0 with the same text
    // as a status 500 reply, and the server records no targets.
    ServiceToken::instance().clear();
    FakeHttpServer server;
    pointServiceClientAt(server.port());
    QString dataId;
    QString message;
    QCOMPARE(sample().Register(dataId, message), 0);
    QCOMPARE(message, QStringLiteral("采集文件信息上传失败"));
    QVERIFY(server.targets().isEmpty());
}

// GUILESS_MAIN runs the tests under a QCoreApplication. The .moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestUploadRegistration)
#include "test_uploadregistration.moc"
