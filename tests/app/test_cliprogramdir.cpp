#include "core/common/uitext.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

// Where movira-cli keeps what it writes, and what it prints, when it starts in a folder it has never seen.
class TestCliProgramDir : public QObject
{
    Q_OBJECT

private:
    struct Result
    {
        int exitCode = -1;
        QByteArray out;
        QByteArray err;
    };

    static Result run(const QString& program, const QStringList& args, const QProcessEnvironment& environment,
                      const QStringList& prefix = {})
    {
        QProcess cli;
        cli.setProcessEnvironment(environment);
        if (prefix.isEmpty()) {
            cli.start(program, args);
        } else {
            cli.start(prefix.first(), prefix.mid(1) + QStringList{program} + args);
        }
        cli.closeWriteChannel();
        cli.waitForFinished();
        return {cli.exitStatus() == QProcess::NormalExit ? cli.exitCode() : -1, cli.readAllStandardOutput(),
                cli.readAllStandardError()};
    }

    // A terminal's environment without the runtime folder that a login session would provide.
    static QProcessEnvironment bareEnvironment(const QString& home)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        environment.remove(QStringLiteral("QT_LOGGING_RULES"));
        environment.insert(QStringLiteral("HOME"), home);
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
        return environment;
    }

    static QByteArray readAll(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private Q_SLOTS:
    void freshProgramDirectoryKeepsTheTerminalQuiet_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QByteArray>("err");
        QTest::newRow("a setting") << QStringList{QStringLiteral("settings"), QStringLiteral("get"),
                                                  QStringLiteral("DEFAULT"), QStringLiteral("LANGUAGE")}
                                   << 0 << QByteArray();
        // No service is configured: the failure's own text is all that is printed, the service out of
        // reach at no address and the default port.
        QTest::newRow("a failed login") << QStringList{QStringLiteral("login"), QStringLiteral("10000001")} << 1
                                        << (UiText::filled(4091, QStringLiteral(":80")) + QLatin1Char('\n')).toUtf8();
    }

    // No logging configuration and no runtime folder: the shipped logging applies and Qt's notices go to
    // the log instead of the terminal.
    void freshProgramDirectoryKeepsTheTerminalQuiet()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QByteArray, err);
        QTemporaryDir dir;
        const Result result =
            run(QStringLiteral(MOVIRA_CLI_PATH), QStringList{QStringLiteral("--program-dir"), dir.path()} + args,
                bareEnvironment(dir.filePath(QStringLiteral("home"))));
        QCOMPARE(result.exitCode, exitCode);
        QCOMPARE(result.err, err);
        const QByteArray log = readAll(dir.filePath(QStringLiteral("movira.log")));
        QVERIFY2(log.contains("XDG_RUNTIME_DIR"), log.constData());
    }

    // An installed program's folder is not writable by its users: the configuration goes to the user's
    // configuration folder, the database and the logs to the user's data folder, nothing into the program's.
    void unwritableProgramDirectoryUsesTheUserFolders()
    {
        QTemporaryDir root;
        QVERIFY(QFile::setPermissions(root.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                       | QFileDevice::ExeOwner | QFileDevice::ReadOther
                                                       | QFileDevice::ExeOther));
        const QString bin = root.filePath(QStringLiteral("bin"));
        const QString home = root.filePath(QStringLiteral("home"));
        QVERIFY(QDir().mkpath(bin));
        QVERIFY(QDir().mkpath(home));
        const QString program = bin + QStringLiteral("/movira-cli");
        QVERIFY(QFile::copy(QStringLiteral(MOVIRA_CLI_PATH), program));
        QVERIFY(QFile::setPermissions(bin, QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther
                                               | QFileDevice::ExeOther));
        // Root writes anywhere, so as root the program runs as an unprivileged user who owns only home.
        QStringList prefix;
        if (::geteuid() == 0) {
            if (QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty()) {
                QSKIP("running as root without setpriv (util-linux): no unprivileged user to try it with");
            }
            QVERIFY(QProcess::execute(QStringLiteral("chown"), {QStringLiteral("65534:65534"), home}) == 0);
            prefix =
                QStringList{QStringLiteral("setpriv"), QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                            QStringLiteral("--clear-groups"), QStringLiteral("--")};
        }

        const Result result = run(program,
                                  {QStringLiteral("settings"), QStringLiteral("set"), QStringLiteral("SERVER"),
                                   QStringLiteral("url"), QStringLiteral("127.0.0.1")},
                                  bareEnvironment(home), prefix);
        QVERIFY2(result.exitCode == 0, result.err.constData());
        QCOMPARE(result.err, QByteArray());
        QCOMPARE(readAll(home + QStringLiteral("/config/movira/MOVIRA.ini")),
                 QByteArray("[DEFAULT]\nLANGUAGE=0\n[SERVER]\nurl=127.0.0.1\n"));
        QVERIFY(QFile::exists(home + QStringLiteral("/data/movira/movira.db")));
        QVERIFY(QFile::exists(home + QStringLiteral("/data/movira/movira.log")));
        QCOMPARE(QDir(bin).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("movira-cli")});
    }

    // A program directory its user may write keeps everything, as it always has.
    void writableProgramDirectoryKeepsEverything()
    {
        QTemporaryDir dir;
        const QString home = dir.filePath(QStringLiteral("home"));
        const Result result =
            run(QStringLiteral(MOVIRA_CLI_PATH),
                {QStringLiteral("--program-dir"), dir.path(), QStringLiteral("settings"), QStringLiteral("set"),
                 QStringLiteral("SERVER"), QStringLiteral("url"), QStringLiteral("127.0.0.1")},
                bareEnvironment(home));
        QCOMPARE(result.exitCode, 0);
        for (const char* name : {"MOVIRA.ini", "movira.db", "movira.log"}) {
            QVERIFY2(QFile::exists(dir.filePath(QString::fromLatin1(name))), name);
        }
        QVERIFY(!QFile::exists(home + QStringLiteral("/config/movira")));
    }
};

QTEST_GUILESS_MAIN(TestCliProgramDir)
#include "test_cliprogramdir.moc"
