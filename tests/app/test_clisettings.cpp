/*
 * Runs the CLI as a child process in a fresh temporary program folder for each test and checks the
 * INI file it writes, its exit codes and what it prints on each stream. Exit code 0 is success, 1
 * a failed settings write and 2 a usage or name error, with usage text going to stdout only when
 * help is asked for. Lookups ignore case while the file keeps the spelling given to set, and a
 * MOVIRA.ini that is not a small regular file is refused by name, with the defaults used instead.
 */
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

// movira-cli settings: the same INI file and rules as the desktop program.
class TestCliSettings : public QObject
{
    Q_OBJECT

private:
    // Waits with the QProcess default of 30 seconds; stdout and stderr are read only into the
    // buffers passed.
    static int run(const QString& programDir, const QStringList& args, QByteArray* out = nullptr,
                   QByteArray* err = nullptr)
    {
        QProcess cli;
        cli.start(QStringLiteral(MOVIRA_CLI_PATH), QStringList{QStringLiteral("--program-dir"), programDir} + args);
        cli.waitForFinished();
        if (out) {
            *out = cli.readAllStandardOutput();
        }
        if (err) {
            *err = cli.readAllStandardError();
        }
        return cli.exitCode();
    }

private Q_SLOTS:
    void setThenGet()
    {
        QTemporaryDir dir;
        // Set with one spelling, read with another: lower-case server and footer must still find
        // the value written under SERVER and Footer.
        QCOMPARE(run(dir.path(), {QStringLiteral("settings"), QStringLiteral("set"), QStringLiteral("SERVER"),
                                  QStringLiteral("Footer"), QStringLiteral("心电中心")}),
                 0);
        QByteArray out;
        QCOMPARE(
            run(dir.path(),
                {QStringLiteral("settings"), QStringLiteral("get"), QStringLiteral("server"), QStringLiteral("footer")},
                &out),
            0);
        QCOMPARE(out, QByteArray("心电中心\n"));
        QFile ini(dir.filePath(QStringLiteral("MOVIRA.ini")));
        QVERIFY(ini.open(QIODevice::ReadOnly));
        // The file keeps set's spelling, stores the UTF-8 value unescaped, and carries the DEFAULT
        // section's LANGUAGE=0 first even though it was never set.
        QCOMPARE(ini.readAll(), QByteArray("[DEFAULT]\nLANGUAGE=0\n[SERVER]\nFooter=心电中心\n"));
    }

    void namesThatWouldChangeTheFileAreRefused_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        // Each row would add a section or key line if written verbatim; for example,
        // "x\n[DATABASE]\nKey" would open a DATABASE section.
        QTest::newRow("line break in the section") << "SERVER]\n[DATABASE"
                                                   << "Key";
        QTest::newRow("bracket in the section") << "SERVER]"
                                                << "Key";
        QTest::newRow("line break in the key") << "SERVER"
                                               << "x\n[DATABASE]\nKey";
        QTest::newRow("equals sign in the key") << "DATABASE"
                                                << "Key=x";
    }

    // Refused with the reason before anything is written.
    void namesThatWouldChangeTheFileAreRefused()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QTemporaryDir dir;
        QByteArray err;
        QCOMPARE(run(dir.path(), {QStringLiteral("settings"), QStringLiteral("set"), section, key, QStringLiteral("v")},
                     nullptr, &err),
                 2);
        QVERIFY2(err.contains("invalid section or key name"), err.constData());
        QFile ini(dir.filePath(QStringLiteral("MOVIRA.ini")));
        QVERIFY(ini.open(QIODevice::ReadOnly));
        // The file still holds only the default section, so the refused name left nothing behind.
        QCOMPARE(ini.readAll(), QByteArray("[DEFAULT]\nLANGUAGE=0\n"));
    }

    void refusedFileIsNamed_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("FIFO") << "fifo"
                              << "不是普通文件";
        QTest::newRow("folder") << "folder"
                                << "不是普通文件";
        QTest::newRow("link to a device") << "device"
                                          << "不是普通文件";
        QTest::newRow("300 MB") << "large"
                                << "文件过大";
    }

    // The program goes on with the defaults, and says why: the file is not a settings file.
    void refusedFileIsNamed()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("MOVIRA.ini"));
        if (kind == QLatin1String("fifo")) {
            // A FIFO at the INI path; like the folder and the /dev/zero link below, it is not a
            // regular file.
            QCOMPARE(::mkfifo(QFile::encodeName(ini).constData(), 0600), 0);
        } else if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(ini));
        } else if (kind == QLatin1String("device")) {
            // The path itself is a symlink, and the refusal is expected for what it points to, a
            // device.
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), ini));
        } else {
            QFile large(ini);
            QVERIFY(large.open(QIODevice::WriteOnly));
            // 300 × 1024 × 1024 = 314572800 bytes; this row expects the size reason rather than
            // the file-type one.
            QVERIFY(large.resize(300LL * 1024 * 1024)); // sparse: no disk space taken
        }
        QByteArray out;
        QByteArray err;
        QCOMPARE(run(dir.path(),
                     {QStringLiteral("settings"), QStringLiteral("get"), QStringLiteral("DEFAULT"),
                      QStringLiteral("LANGUAGE")},
                     &out, &err),
                 0);
        // With the file refused, get still exits 0 and prints an empty value followed by a
        // newline.
        QCOMPARE(out, QByteArray("\n"));
        const QString said = QString::fromUtf8(err);
        // The message names the full path, then " refused: ", then the reason.
        QVERIFY2(said.contains(ini + QStringLiteral(" refused: ")) && said.contains(reason), err.constData());

        // set cannot save over a refused file, so it fails with 1, not the usage code 2, and
        // repeats the reason.
        QCOMPARE(run(dir.path(),
                     {QStringLiteral("settings"), QStringLiteral("set"), QStringLiteral("SERVER"),
                      QStringLiteral("Footer"), QStringLiteral("x")},
                     nullptr, &err),
                 1);
        QVERIFY2(QString::fromUtf8(err).contains(reason), err.constData());
    }

    void help_data()
    {
        QTest::addColumn<QString>("argument");
        QTest::newRow("--help") << "--help";
        QTest::newRow("-h") << "-h";
        QTest::newRow("help") << "help";
    }

    // Asked-for help is a success: the usage goes to stdout, not to stderr.
    void help()
    {
        QFETCH(QString, argument);
        QTemporaryDir dir;
        QByteArray out;
        QByteArray err;
        QCOMPARE(run(dir.path(), {argument}, &out, &err), 0);
        QVERIFY2(out.startsWith("usage: movira-cli"), out.constData());
        QVERIFY(out.contains("settings get SECTION KEY"));
        QVERIFY2(!err.contains("usage"), err.constData());
    }

    void unknownCommandIsNamed()
    {
        QTemporaryDir dir;
        QByteArray out;
        QByteArray err;
        QCOMPARE(run(dir.path(), {QStringLiteral("no-such-command")}, &out, &err), 2);
        QVERIFY2(err.contains("unknown command: no-such-command\n"), err.constData());
        QVERIFY(err.contains("usage: movira-cli"));
        QCOMPARE(out, QByteArray());
    }

    void usageErrors_data()
    {
        QTest::addColumn<QStringList>("args");
        // Too few arguments and an unknown command share exit code 2 with the name errors above.
        QTest::newRow("no verb") << QStringList{QStringLiteral("settings")};
        QTest::newRow("get without key") << QStringList{QStringLiteral("settings"), QStringLiteral("get"),
                                                        QStringLiteral("A")};
        QTest::newRow("unknown command") << QStringList{QStringLiteral("no-such-command")};
    }

    void usageErrors()
    {
        QFETCH(QStringList, args);
        QTemporaryDir dir;
        QCOMPARE(run(dir.path(), args), 2);
    }
};

QTEST_GUILESS_MAIN(TestCliSettings)
#include "test_clisettings.moc"
