#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// `cmake --install` of this build: the usual places of a Linux desktop program, a valid desktop entry,
// and an installed program that reads its files from share/movira/.
class TestInstall : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_prefix;

    QString installed(const QString& relative) const { return m_prefix.filePath(relative); }

    static int runLogged(const QString& program, const QStringList& args, QByteArray* output = nullptr)
    {
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(program, args);
        process.waitForFinished(120000);
        const QByteArray text = process.readAll();
        if (output) {
            *output = text;
        }
        if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
            qWarning("%s", text.constData());
            return -1;
        }
        return 0;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Both programs are named so that the build makes them before this test: the install needs them.
        QVERIFY(QFile::exists(QStringLiteral(MOVIRA_PATH)));
        QVERIFY(QFile::exists(QStringLiteral(MOVIRA_CLI_PATH)));
        const QString cmake = QStandardPaths::findExecutable(QStringLiteral("cmake"));
        if (cmake.isEmpty()) {
            QSKIP("cmake is not on PATH: the installation cannot be tried");
        }
        QCOMPARE(runLogged(cmake, {QStringLiteral("--install"), QStringLiteral(MOVIRA_BINARY_DIR),
                                   QStringLiteral("--prefix"), m_prefix.path()}),
                 0);
    }

    void filesInTheUsualPlaces_data()
    {
        QTest::addColumn<QString>("path");
        for (const char* path : {"bin/movira", "bin/movira-cli", "share/movira/log4cxx.properties",
                                 "share/movira/zelmarindlife.html", "share/movira/ServiceAgreement.html",
                                 "share/movira/ServiceAgreement_en.html", "share/movira/ServiceAgreement_zh-TW.html",
                                 "share/movira/ServiceAgreement.css", "share/applications/movira.desktop",
                                 "share/icons/hicolor/256x256/apps/movira.png", "share/mime/packages/movira.xml"}) {
            QTest::newRow(path) << QString::fromLatin1(path);
        }
    }
    void filesInTheUsualPlaces()
    {
        QFETCH(QString, path);
        QVERIFY2(QFile::exists(installed(path)), qPrintable(path));
    }

    void desktopEntryIsValid()
    {
        const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
        if (validator.isEmpty()) {
            QSKIP("desktop-file-validate is absent (Debian package desktop-file-utils, installed by scripts/setup)");
        }
        QByteArray output;
        QCOMPARE(runLogged(validator, {installed(QStringLiteral("share/applications/movira.desktop"))}, &output), 0);
        // The validator passes entries with hints and warnings too; this one has none.
        QCOMPARE(output, QByteArray());
    }

    // A file manager offers the program for recordings: the entry names their type and takes the file.
    void desktopEntryOpensRecordings()
    {
        QFile entry(installed(QStringLiteral("share/applications/movira.desktop")));
        QVERIFY(entry.open(QIODevice::ReadOnly));
        const QByteArray text = entry.readAll();
        QVERIFY(text.contains("\nMimeType=application/x-movira-recording;\n"));
        QVERIFY(text.contains("\nExec=movira %f\n"));
    }

    // The installed type is well-formed, and the desktop's MIME database built from it maps "*.rcd" to
    // the recordings' type.
    void recordingTypeIsKnownToTheMimeDatabase()
    {
        const QString package = installed(QStringLiteral("share/mime/packages/movira.xml"));
        const QString xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
        if (!xmllint.isEmpty()) {
            QCOMPARE(runLogged(xmllint, {QStringLiteral("--noout"), package}), 0);
        }
        const QString update = QStandardPaths::findExecutable(QStringLiteral("update-mime-database"));
        if (update.isEmpty()) {
            QSKIP("update-mime-database is absent (Debian package shared-mime-info)");
        }
        QTemporaryDir database;
        QVERIFY(QDir().mkpath(database.filePath(QStringLiteral("mime/packages"))));
        QVERIFY(QFile::copy(package, database.filePath(QStringLiteral("mime/packages/movira.xml"))));
        QCOMPARE(runLogged(update, {database.filePath(QStringLiteral("mime"))}), 0);
        QVERIFY(QFile::exists(database.filePath(QStringLiteral("mime/application/x-movira-recording.xml"))));
        QFile globs(database.filePath(QStringLiteral("mime/globs2")));
        QVERIFY(globs.open(QIODevice::ReadOnly));
        QVERIFY(globs.readAll().contains(":application/x-movira-recording:*.rcd"));
    }

    // The installed program takes its logging configuration from share/movira/, not from bin/.
    void installedProgramReadsShareMovira()
    {
        QFile properties(installed(QStringLiteral("share/movira/log4cxx.properties")));
        QVERIFY(properties.open(QIODevice::ReadOnly));
        QByteArray text = properties.readAll();
        properties.close();
        QVERIFY(text.contains("${MOVIRA_LOG_DIR}movira.log"));
        text.replace("${MOVIRA_LOG_DIR}movira.log", "${MOVIRA_LOG_DIR}installed.log");
        QVERIFY(properties.open(QIODevice::WriteOnly | QIODevice::Truncate));
        properties.write(text);
        properties.close();

        QTemporaryDir home;
        QProcess cli;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        cli.setProcessEnvironment(environment);
        cli.start(installed(QStringLiteral("bin/movira-cli")), {QStringLiteral("settings"), QStringLiteral("get"),
                                                                QStringLiteral("DEFAULT"), QStringLiteral("LANGUAGE")});
        QVERIFY(cli.waitForFinished());
        QCOMPARE(cli.exitCode(), 0);
        // Where the log lands depends on whether bin/ is writable for whoever runs the test.
        QVERIFY(QFile::exists(installed(QStringLiteral("bin/installed.log")))
                || QFile::exists(home.filePath(QStringLiteral("data/movira/installed.log"))));
    }
};

QTEST_GUILESS_MAIN(TestInstall)
#include "test_install.moc"
