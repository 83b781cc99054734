/*
 * Exercises Updater::runUpdateStep with small shell scripts written under the names Updater gives.
 * With no updater file it returns false. With one, it returns only after the script has ended.
 * When a waiting copy is present, that copy is what runs at each start, and it is still there
 * afterwards.
 */
#include "platform/updater.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestUpdater : public QObject
{
    Q_OBJECT

private:
    static void writeScript(const QString& path, const QByteArray& body)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("#!/bin/sh\n" + body);
        file.close();
        // The #!/bin/sh line together with the owner's execute bit lets the file be run directly.
        QVERIFY(file.setPermissions(file.permissions() | QFile::ExeOwner));
    }

    static QByteArray read(const QString& path)
    {
        QFile file(path);
        // A file that cannot be opened yields an empty array, so the comparison that follows
        // fails.
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }

private Q_SLOTS:
    void missingUpdaterIsSkipped()
    {
        QTemporaryDir dir;
        QVERIFY(!Updater::runUpdateStep(dir.path() + QLatin1Char('/')));
    }

    void startWaitsUntilTheUpdaterHasEnded()
    {
        QTemporaryDir dir;
        const QString programDir = dir.path() + QLatin1Char('/');
        // The script sleeps 0.3 s before writing $0.ran, so reading that file right after the call
        // passes only if the step waited.
        writeScript(programDir + Updater::updaterName(), "sleep 0.3; echo done > \"$0.ran\"\n");
        QVERIFY(Updater::runUpdateStep(programDir));
        QCOMPARE(read(programDir + Updater::updaterName() + QStringLiteral(".ran")), QByteArray("done\n"));
    }

    void waitingCopyReplacesTheUpdaterAtEveryStart()
    {
        QTemporaryDir dir;
        const QString programDir = dir.path() + QLatin1Char('/');
        writeScript(programDir + Updater::updaterName(), "echo old >> \"$(dirname \"$0\")/log\"\n");
        writeScript(programDir + Updater::waitingCopyName(), "echo new >> \"$(dirname \"$0\")/log\"\n");
        QVERIFY(Updater::runUpdateStep(programDir));
        QVERIFY(Updater::runUpdateStep(programDir));
        // Two "new" lines and no "old" show the waiting copy ran at both starts.
        QCOMPARE(read(programDir + QStringLiteral("log")), QByteArray("new\nnew\n"));
        QVERIFY(QFile::exists(programDir + Updater::waitingCopyName()));
    }
};

QTEST_GUILESS_MAIN(TestUpdater)
#include "test_updater.moc"
