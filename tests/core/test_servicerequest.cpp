/*
 * Checks the pieces that build a service query. EscapeQueryValue percent-encodes a value,
 * ServiceRequest joins a path and its keys into text, withToken reads the process-wide
 * ServiceToken, and HashPassword turns a password into lowercase hex text. The token test clears
 * the singleton both before and after itself, because that state outlives the test.
 */
#include "core/service/passwordhash.h"
#include "core/service/servicerequest.h"
#include "core/service/servicetoken.h"

#include <QTest>

class TestServiceRequest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void escapes_data();
    void escapes();
    void keyRules();
    void tokenRequestNeedsToken();
    void hashesPassword_data();
    void hashesPassword();
};

void TestServiceRequest::escapes_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("escaped");
    QTest::newRow("digits unchanged") << QStringLiteral("10086") << QStringLiteral("10086");
    QTest::newRow("hash unchanged") << QStringLiteral("8d969eef6ecad3c2") << QStringLiteral("8d969eef6ecad3c2");
    // Each delimiter becomes '%' and two uppercase hex digits, so a value can never start a new
    // key or end the query.
    QTest::newRow("delimiters") << QStringLiteral("a&b=c+d?e#f;g$h,i@j")
                                << QStringLiteral("a%26b%3Dc%2Bd%3Fe%23f%3Bg%24h%2Ci%40j");
    // '%' itself is escaped, so a value that already looks escaped is not read as an escape.
    QTest::newRow("percent and space") << QStringLiteral("5% x") << QStringLiteral("5%25%20x");
    // Characters outside ASCII are escaped one UTF-8 byte at a time.
    QTest::newRow("chinese as utf-8") << QStringLiteral("张三") << QStringLiteral("%E5%BC%A0%E4%B8%89");
    QTest::newRow("slash and control") << QStringLiteral("a/b\n") << QStringLiteral("a%2Fb%0A");
}

void TestServiceRequest::escapes()
{
    QFETCH(QString, value);
    QTEST(EscapeQueryValue(value), "escaped");
}

void TestServiceRequest::keyRules()
{
    ServiceRequest request(QStringLiteral("/api/datalistquery"));
    // always keys appear even when empty, as 'srt=' and 'od=' do, while an empty optional key such
    // as 'un' is left out. Keys keep the order of the calls.
    request.always("tk", QStringLiteral("T1"))
        .optional("un", QString())
        .optional("st", QStringLiteral("20240101000000"))
        .always("pg", QStringLiteral("0"))
        .always("srt", QString())
        .always("od", QString());
    QCOMPARE(request.text(), QStringLiteral("/api/datalistquery?tk=T1&st=20240101000000&pg=0&srt=&od="));
}

void TestServiceRequest::tokenRequestNeedsToken()
{
    ServiceToken::instance().clear();
    // With no token held, withToken gives no request at all rather than one without 'tk'.
    QVERIFY(!ServiceRequest::withToken(QStringLiteral("/api/userquery")).has_value());
    ServiceToken::instance().replace(QStringLiteral("a&b"));
    const std::optional<ServiceRequest> request = ServiceRequest::withToken(QStringLiteral("/api/userquery"));
    QVERIFY(request.has_value());
    // The token is escaped like any other value, so its '&' becomes '%26'.
    QCOMPARE(request->text(), QStringLiteral("/api/userquery?tk=a%26b"));
    ServiceToken::instance().clear();
}

void TestServiceRequest::hashesPassword_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("hash");
    QTest::newRow("six digits") << QStringLiteral("123456")
                                << QStringLiteral("8d969eef6ecad3c29a3a629280e686cf0c3f5d5a86aff3ca12020c923adc6c92");
    // An empty password still hashes to a fixed 64-character digest instead of failing.
    QTest::newRow("empty") << QString()
                           << QStringLiteral("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

void TestServiceRequest::hashesPassword()
{
    QFETCH(QString, password);
    QString hash;
    // Returns 0 on success and writes the digest into the out parameter.
    QCOMPARE(HashPassword(password, hash), 0);
    QTEST(hash, "hash");
}

QTEST_GUILESS_MAIN(TestServiceRequest)
#include "test_servicerequest.moc"
