#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// movira-cli settings: the same INI file and rules as the desktop program.
class TestCliSettings : public QObject
{
    Q_OBJECT

private:
    static int run(const QString& programDir, const QStringList& args, QByteArray* out = nullptr)
    {
        QProcess cli;
        cli.start(QStringLiteral(MOVIRA_CLI_PATH), QStringList{QStringLiteral("--program-dir"), programDir} + args);
        cli.waitForFinished();
        if (out) {
            *out = cli.readAllStandardOutput();
        }
        return cli.exitCode();
    }

private Q_SLOTS:
    void setThenGet()
    {
        QTemporaryDir dir;
        QCOMPARE(run(dir.path(), {QStringLiteral("settings"), QStringLiteral("set"), QStringLiteral("SERVER"),
                                  QStringLiteral("Footer"), QStringLiteral("心电中心")}),
                 0);
        QByteArray out;
        QCOMPARE(run(dir.path(), {QStringLiteral("settings"), QStringLiteral("get"), QStringLiteral("server"),
                                  QStringLiteral("footer")},
                     &out),
                 0);
        QCOMPARE(out, QByteArray("心电中心\n"));
        QFile ini(dir.filePath(QStringLiteral("MOVIRA.ini")));
        QVERIFY(ini.open(QIODevice::ReadOnly));
        QCOMPARE(ini.readAll(), QByteArray("[DEFAULT]\nLANGUAGE=0\n[SERVER]\nFooter=心电中心\n"));
    }

    void usageErrors_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("no verb") << QStringList{QStringLiteral("settings")};
        QTest::newRow("get without key") << QStringList{QStringLiteral("settings"), QStringLiteral("get"), QStringLiteral("A")};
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
