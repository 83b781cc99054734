/*
 * Runs the built movira program with help or version arguments in an environment that has no
 * display variables. For each row it checks that the program exits normally with code 0, that
 * standard output contains the expected text, and that standard error says nothing about a
 * platform. The data function supplies each argument list and the text that must appear; the test
 * function fetches one row at a time.
 */
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

// `movira --help` and `--version` answer on a terminal without a display, where the window system
// cannot start.
class TestDesktopCommandLine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void answersWithoutDisplay_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("expected");
        QTest::newRow("--help") << QStringList{QStringLiteral("--help")} << "--recorder-folder <DIR>";
        QTest::newRow("-h") << QStringList{QStringLiteral("-h")} << "Usage: ";
        QTest::newRow("--help-all") << QStringList{QStringLiteral("--help-all")} << "--recorder-folder <DIR>";
        QTest::newRow("--version") << QStringList{QStringLiteral("--version")} << "movira 1.3.3\n";
        QTest::newRow("-v") << QStringList{QStringLiteral("-v")} << "movira 1.3.3\n";
        // This row puts a window-system option before --help, so the program must answer the help
        // request instead of trying to open that platform.
        QTest::newRow("with a window-system option")
            << QStringList{QStringLiteral("-platform"), QStringLiteral("xcb"), QStringLiteral("--help")} << "Usage: ";
    }
    void answersWithoutDisplay()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, expected);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Removing these three variables leaves Qt no display to connect to and no platform to
        // pick, so a program that started its window system here would fail or print a platform
        // error.
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            environment.remove(QString::fromLatin1(name));
        QProcess movira;
        movira.setProcessEnvironment(environment);
        movira.start(QStringLiteral(MOVIRA_PATH), args);
        QVERIFY(movira.waitForFinished(30000));
        const QByteArray out = movira.readAllStandardOutput();
        const QByteArray err = movira.readAllStandardError();
        QCOMPARE(movira.exitStatus(), QProcess::NormalExit);
        QVERIFY2(movira.exitCode() == 0, err.constData());
        QVERIFY2(out.contains(expected.toUtf8()), out.constData());
        QVERIFY2(!err.contains("platform"), err.constData());
    }
};

QTEST_GUILESS_MAIN(TestDesktopCommandLine)
#include "test_desktopcommandline.moc"
