/*
 * Runs the movira-cli program as a child process against the reference service and checks login,
 * recorder owner lookup, usage errors, and commands that log in by themselves from a remembered
 * login. initTestCase writes one MOVIRA.ini into a temporary program folder that every test
 * shares. run passes that folder with --program-dir, feeds stdin, and returns the exit status,
 * with stdout and stderr on request. A remembered login stays in that folder from one test to the
 * next. For that reason each commandsLogInAutomatically row remembers it again, and
 * failedAutoLoginClearsDefault runs last, since QtTest runs slots in declaration order.
 */
#include "support/referenceservice.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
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
    void commandsLogInAutomatically_data();
    void commandsLogInAutomatically();
    // Changes the demo password and back: keep it last.
    void failedAutoLoginClearsDefault();

private:
    // Logs the demo user in with --remember and --auto, so that later commands given without a
    // login log in by themselves; the check fails unless that login exits 0.
    void rememberDemoUser(const QString& password);
    int run(const QStringList& args, const QByteArray& input = {}, QByteArray* out = nullptr,
            QByteArray* err = nullptr);

    // Each test talks to this one service, and some of them change its state, such as the demo
    // password.
    ReferenceService m_service;
    // Holds MOVIRA.ini and whatever the CLI remembers, such as the automatic login, for the whole
    // run; the folder is removed when the test object is destroyed.
    QTemporaryDir m_programDir;
};

void TestCliAccount::initTestCase()
{
    REQUIRE_REFERENCE_SERVICE(m_service, true);
    // The CLI reads its server address and API port from this file, which is why each run points
    // --program-dir at this folder.
    QFile ini(QDir(m_programDir.path()).filePath(QStringLiteral("MOVIRA.ini")));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write(QStringLiteral("[DEFAULT]\nLANGUAGE=0\n[SERVER]\nurl=127.0.0.1\napiport=%1\n")
                  .arg(m_service.httpPort())
                  .toUtf8());
}

// Gives the exit status: in these tests 0 means success, 1 a failed command and 2 a usage error.
int TestCliAccount::run(const QStringList& args, const QByteArray& input, QByteArray* out, QByteArray* err)
{
    QProcess cli;
    cli.start(QStringLiteral(MOVIRA_CLI_PATH),
              QStringList{QStringLiteral("--program-dir"), m_programDir.path()} + args);
    cli.write(input);
    // Closing stdin after the input means a command that reads more lines than were given (a
    // password prompt, say) sees end of input instead of waiting out the 30 second limit.
    cli.closeWriteChannel();
    cli.waitForFinished(30000);
    // Output is read only after the process has finished, and only into the buffers the caller
    // asked for.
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
    // The password goes in as one stdin line; a right one ends stdout with a tab and the demo
    // user's name, a wrong one ends stderr with the wrong-password message and exit 1.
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
    // Success text is looked for on stdout and failure text on stderr, and only at the end, so
    // anything printed before it does not matter.
    QVERIFY((exitCode == 0 ? out : err).endsWith(output));
}

void TestCliAccount::recorderOwner()
{
    QByteArray out;
    // No login is given; a known device yields its owner's user name and a newline.
    QCOMPARE(run({QStringLiteral("recorder"), QStringLiteral("owner"), m_service.demoDevice()}, {}, &out), 0);
    QCOMPARE(out, m_service.demoUser().toUtf8() + '\n');
    // An identifier that has no owner still exits 0, with an empty line.
    QCOMPARE(run({QStringLiteral("recorder"), QStringLiteral("owner"), QStringLiteral("MVR&x")}, {}, &out), 0);
    QCOMPARE(out, QByteArray("\n"));
}

void TestCliAccount::usageErrors_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("login without user") << QStringList{QStringLiteral("login")};
    QTest::newRow("register without fields")
        << QStringList{QStringLiteral("register"), QStringLiteral("--name"), QStringLiteral("x")};
    QTest::newRow("reports bad state") << QStringList{QStringLiteral("reports"), QStringLiteral("list"),
                                                      QStringLiteral("--state"), QStringLiteral("00")};
    QTest::newRow("remote bad time") << QStringList{QStringLiteral("remote"), QStringLiteral("list"),
                                                    QStringLiteral("--from"), QStringLiteral("yesterday")};
    QTest::newRow("report without ds") << QStringList{QStringLiteral("report"), QStringLiteral("show")};
    QTest::newRow("user unknown verb") << QStringList{QStringLiteral("user"), QStringLiteral("delete")};
}

void TestCliAccount::usageErrors()
{
    QFETCH(QStringList, args);
    // Each row lacks a required argument, has a malformed value or uses an unknown verb, and each
    // must end in status 2 rather than 1.
    QCOMPARE(run(args), 2);
}

void TestCliAccount::rememberDemoUser(const QString& password)
{
    QByteArray err;
    QCOMPARE(
        run({QStringLiteral("login"), m_service.demoUser(), QStringLiteral("--remember"), QStringLiteral("--auto")},
            password.toUtf8() + '\n', nullptr, &err),
        0);
}

void TestCliAccount::commandsLogInAutomatically_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("rows");
    // rows: the length of a JSON array, or -1 for an object whose key must be set.
    QTest::newRow("user show") << QStringList{QStringLiteral("user"), QStringLiteral("show")} << QStringLiteral("user")
                               << -1;
    QTest::newRow("remote list") << QStringList{QStringLiteral("remote"), QStringLiteral("list")}
                                 << QStringLiteral("ds") << 5;
    QTest::newRow("reports list") << QStringList{QStringLiteral("reports"), QStringLiteral("list")}
                                  << QStringLiteral("ds") << 5;
    // DS is a placeholder: the test puts in the data identifier of the first report the account
    // lists before running it.
    QTest::newRow("report show") << QStringList{QStringLiteral("report"), QStringLiteral("show"), QStringLiteral("DS")}
                                 << QStringLiteral("hbc") << -1;
}

void TestCliAccount::commandsLogInAutomatically()
{
    QFETCH(QStringList, args);
    QFETCH(QString, key);
    QFETCH(int, rows);
    // Done for every row, so that no row depends on the logins of the rows before it.
    rememberDemoUser(m_service.demoPassword());
    if (args.contains(QStringLiteral("DS"))) {
        QByteArray reports;
        QCOMPARE(run({QStringLiteral("reports"), QStringLiteral("list"), QStringLiteral("--json")}, {}, &reports), 0);
        // With no reports the chain yields an empty string, and the check below fails instead of
        // running report show with a bad identifier.
        const QString ds =
            QJsonDocument::fromJson(reports).array().at(0).toObject().value(QLatin1String("ds")).toString();
        QVERIFY(!ds.isEmpty());
        args.replace(args.indexOf(QStringLiteral("DS")), ds);
    }
    QByteArray out;
    QByteArray err;
    // The same command is run with --json added, so its output can be parsed.
    QCOMPARE(run(args + QStringList{QStringLiteral("--json")}, {}, &out, &err), 0);
    const QJsonDocument document = QJsonDocument::fromJson(out);
    if (rows < 0) {
        // For an object row the given key only has to hold a non-empty string, for example user
        // for user show; the raw output is the failure message.
        QVERIFY2(!document.object().value(key).toString().isEmpty(), out.constData());
        return;
    }
    const QJsonArray array = document.array();
    // For an array row the count must match (5 for both lists of the demo account), and every
    // element must carry the key.
    QCOMPARE(array.size(), rows);
    for (const QJsonValue& row : array) {
        QVERIFY(!row.toObject().value(key).toString().isEmpty());
    }
}

void TestCliAccount::failedAutoLoginClearsDefault()
{
    const QString oldPassword = m_service.demoPassword();
    const QString newPassword = QStringLiteral("654321");
    const QStringList show{QStringLiteral("user"), QStringLiteral("show")};
    const QStringList changePassword{QStringLiteral("user"), QStringLiteral("password")};
    // The remembered login uses the old password, which the password change below makes stale.
    rememberDemoUser(oldPassword);
    // The history still holds the digest of the old password afterwards.
    QCOMPARE(run(changePassword, (oldPassword + QLatin1Char('\n') + newPassword + QLatin1Char('\n')).toUtf8()), 0);
    QByteArray err;
    // The automatic login now fails with the server's wrong-password message and exit 1.
    QCOMPARE(run(show, {}, nullptr, &err), 1);
    QVERIFY2(err.endsWith("登录密码错误\n"), err.constData());
    // The default was cleared: no second try with the stale password.
    QCOMPARE(run(show, {}, nullptr, &err), 1);
    QVERIFY2(err.contains("not logged in"), err.constData());

    // Restores the old password through the new one so that later runs find the demo account
    // unchanged; a failed check above returns before this point.
    rememberDemoUser(newPassword);
    QCOMPARE(run(changePassword, (newPassword + QLatin1Char('\n') + oldPassword + QLatin1Char('\n')).toUtf8()), 0);
}

// The test runs with no GUI application, since it only starts processes.
QTEST_GUILESS_MAIN(TestCliAccount)
#include "test_cliaccount.moc"
