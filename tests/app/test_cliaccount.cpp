#include "support/referenceservice.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// movira-cli account and remote commands against the reference service.
class TestCliAccount : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void login_data();
    void login();
    void recorderOwner();
    void usageErrors_data();
    void usageErrors();

private:
    int run(const QStringList& args, const QByteArray& input = {}, QByteArray* out = nullptr,
            QByteArray* err = nullptr);

    ReferenceService m_service;
    QTemporaryDir m_programDir;
};

void TestCliAccount::initTestCase()
{
    REQUIRE_REFERENCE_SERVICE(m_service, true);
    QFile ini(QDir(m_programDir.path()).filePath(QStringLiteral("MOVIRA.ini")));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write(QStringLiteral("[DEFAULT]\nLANGUAGE=0\n[SERVER]\nurl=127.0.0.1\napiport=%1\n")
                  .arg(m_service.httpPort())
                  .toUtf8());
}

int TestCliAccount::run(const QStringList& args, const QByteArray& input, QByteArray* out, QByteArray* err)
{
    QProcess cli;
    cli.start(QStringLiteral(MOVIRA_CLI_PATH), QStringList{QStringLiteral("--program-dir"), m_programDir.path()} + args);
    cli.write(input);
    cli.closeWriteChannel();
    cli.waitForFinished(30000);
    if (out) {
        *out = cli.readAllStandardOutput();
    }
    if (err) {
        *err = cli.readAllStandardError();
    }
    return cli.exitCode();
}

void TestCliAccount::login_data()
{
    QTest::addColumn<QByteArray>("password");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("output");
    QTest::newRow("right password") << QByteArray("123456\n") << 0 << QByteArray("\t演示用户\n");
    QTest::newRow("wrong password") << QByteArray("000000\n") << 1 << QByteArray("登录密码错误\n");
}

void TestCliAccount::login()
{
    QFETCH(QByteArray, password);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, output);
    QByteArray out;
    QByteArray err;
    QCOMPARE(run({QStringLiteral("login"), m_service.demoUser()}, password, &out, &err), exitCode);
    QVERIFY((exitCode == 0 ? out : err).endsWith(output));
}

void TestCliAccount::recorderOwner()
{
    QByteArray out;
    QCOMPARE(run({QStringLiteral("recorder"), QStringLiteral("owner"), m_service.demoDevice()}, {}, &out), 0);
    QCOMPARE(out, m_service.demoUser().toUtf8() + '\n');
    QCOMPARE(run({QStringLiteral("recorder"), QStringLiteral("owner"), QStringLiteral("MVR&x")}, {}, &out), 0);
    QCOMPARE(out, QByteArray("\n"));
}

void TestCliAccount::usageErrors_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("login without user") << QStringList{QStringLiteral("login")};
    QTest::newRow("register without fields")
        << QStringList{QStringLiteral("register"), QStringLiteral("--name"), QStringLiteral("x")};
    QTest::newRow("reports bad state")
        << QStringList{QStringLiteral("reports"), QStringLiteral("list"), QStringLiteral("--state"), QStringLiteral("00")};
    QTest::newRow("remote bad time") << QStringList{QStringLiteral("remote"), QStringLiteral("list"),
                                                    QStringLiteral("--from"), QStringLiteral("yesterday")};
    QTest::newRow("report without ds") << QStringList{QStringLiteral("report"), QStringLiteral("show")};
    QTest::newRow("user unknown verb") << QStringList{QStringLiteral("user"), QStringLiteral("delete")};
}

void TestCliAccount::usageErrors()
{
    QFETCH(QStringList, args);
    QCOMPARE(run(args), 2);
}

QTEST_GUILESS_MAIN(TestCliAccount)
#include "test_cliaccount.moc"
